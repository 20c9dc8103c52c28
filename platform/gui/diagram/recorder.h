#pragma once
// The recording back end of the diagram kit: every primitive the kit draws,
// with its role, colour, pen, buffer-pixel points and (for data drawing) the
// data coordinates, so tests check what a view draws without comparing pixels.
//
//   DiagramRecorder rec;
//   kit.SetRecorder(&rec);
//   view.RepaintGraph();
//   auto curves = rec.Of("curve");            // polylines drawn with MoveTo/DrawTo
//   rec.Texts("legend")                       // legend texts in order
#include <QColor>
#include <QPolygonF>
#include <QString>
#include <QStringList>
#include <QSize>
#include <algorithm>
#include <array>
#include <vector>

struct DiagramItem {
  enum Kind { Line, Polygon, Text, Marker, Rect };
  Kind kind = Line;
  // "title", "caption-x", "caption-y", "caption-z", "tick-x", "tick-y", "tick-z",
  // "tick-mark", "grid", "frame", "zero", "curve", "text", "marker", "legend",
  // "legend-line", "legend-frame", "wall", "edge".
  QString role;
  QColor color;
  double width = 0;
  int style = 0;  // DiagramLineStyle
  QPolygonF points;  // buffer pixels (a text: its anchor)
  std::vector<std::array<double, 3>> data;  // data units for curves, texts and markers
  QString text;
  int markerKind = 0;
  double size = 0;  // marker size, font size in points
};

class DiagramRecorder {
 public:
  std::vector<DiagramItem> items;
  // Number of Start calls seen (one per paint).
  int starts = 0;
  size_t lastStart = 0;  // index of the first item of the last paint
  QSize drawingSize;

  void Clear() {
    items.clear();
    starts = 0;
    lastStart = 0;
  }
  std::vector<DiagramItem> LastPaint() const {
    return {items.begin() + static_cast<std::ptrdiff_t>(std::min(lastStart, items.size())), items.end()};
  }
  std::vector<DiagramItem> Of(const QString& role) const {
    std::vector<DiagramItem> r;
    for (const auto& i : items)
      if (i.role == role) r.push_back(i);
    return r;
  }
  QStringList Texts(const QString& role) const {
    QStringList r;
    for (const auto& i : items)
      if (i.role == role && i.kind == DiagramItem::Text) r << i.text;
    return r;
  }
  int Count(const QString& role) const {
    int n = 0;
    for (const auto& i : items) n += i.role == role;
    return n;
  }
};
