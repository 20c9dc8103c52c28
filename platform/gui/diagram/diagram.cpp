/*
 * Draws 2-D and 3-D diagrams into a buffer enlarged m times, which FinishDiagram averages down to
 * the shown picture, or straight onto a target when one is set. A drawing goes through SizeBuffer,
 * Start, PlotArea, axes or 3-D frame, curves and texts, and Finish. MoveTo and DrawTo merely
 * gather points in path_; Flush paints them as one polyline, so changes of pen, font or plot area
 * flush first. Lengths are given in buffer pixels and multiplied by scale_ on the way out. An
 * attached recorder logs the items next to the painting.
 */
#include "platform/gui/diagram/diagram.h"

#include <QDir>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QLocale>
#include <QSvgGenerator>
#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/gui/diagram/diagrambox.h"
#include "platform/gui/diagram/recorder.h"

namespace {

constexpr int kDotsPerMeter = 3780;  // 96 dpi
constexpr int kMaxSide = 12000;      // buffer side limit, px
constexpr double kMaxCoord = 1e6;    // pixel coordinates are held within this

bool Finite(double v) { return std::isfinite(v); }

// An infinity becomes plus or minus 1e6, but a NaN passes through unchanged, so data values need
// their own Finite test.
double ClampCoord(double v) { return std::clamp(v, -kMaxCoord, kMaxCoord); }

// Asks the font database on each call, so a face added by RegisterDiagramFonts counts from the
// next TitleFont or LabelFont on.
const char* FamilyOr(const char* wanted) {
  return QFontDatabase::hasFamily(QString::fromLatin1(wanted)) ? wanted : "Times New Roman";
}

}  // namespace

// ---------------------------------------------------------------- navigation

void NavMouseEnter(DiagramViewState& s) { s.MouseOverPaintbox = 0; }
// A negative value means outside; NavMouseWheel tests for it and then ignores the wheel.
void NavMouseLeave(DiagramViewState& s) { s.MouseOverPaintbox = -1; }

void NavMousePress(DiagramViewState& s, QPoint pos) {
  s.MouseIsDown = true;
  s.LastMouseDown = pos;
}

void NavMouseRelease(DiagramViewState& s) { s.MouseIsDown = false; }

// Returns true when the event was used for turning the view. The button must be the only one held:
// both together end in the last branch. One pixel of movement is one degree, measured from the
// last handled position. A left drag keeps both angles within 0 to 90, so a view turned to 200 by
// the right button goes to 90 on the first left move.
bool NavMouseMove(DiagramViewState& s, QPoint pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers mods) {
  if (mods != Qt::NoModifier) return false;
  const int dx = pos.x() - s.LastMouseDown.x();
  const int dy = pos.y() - s.LastMouseDown.y();
  if (buttons == Qt::LeftButton) {
    s.PaintPosition = std::clamp(s.PaintPosition + dx, 0, 90);
    s.PaintHeight = std::clamp(s.PaintHeight + dy, 0, 90);
  } else if (buttons == Qt::RightButton) {
    int a = s.PaintPosition + dx;
    // Passing either end continues at the other and drops the rest: 5 with dx = -20 gives 359.
    if (a < 0) a = 359;
    else if (a >= 360) a = 0;
    s.PaintPosition = a;
    s.PaintHeight = std::clamp(s.PaintHeight + dy, -90, 90);
  } else {
    return false;
  }
  s.LastMouseDown = pos;
  return true;
}

bool NavMouseWheel(DiagramViewState& s, int steps) {
  if (s.MouseOverPaintbox < 0 || steps == 0) return false;
  // Widened before the multiplication, so that a huge step count cannot overflow int before the
  // clamp brings the value back into range.
  const long long v = static_cast<long long>(s.PaintScale) + 3LL * steps;
  s.PaintScale = static_cast<int>(std::clamp<long long>(v, kMinPaintScale, kMaxPaintScale));
  return true;
}

void NavAutoRotate(DiagramViewState& s) {
  s.PaintPosition += 1;
  if (s.PaintPosition >= 360) s.PaintPosition = 0;
}

// ---------------------------------------------------------------- axes

void NormaliseRange(double& lo, double& hi) {
  // Makes the range fit for the division by hi - lo in Map2D. One infinite or NaN bound discards
  // both, because the remaining one says nothing about the span.
  if (!Finite(lo) || !Finite(hi)) {
    lo = 0;
    hi = 1;
  }
  if (lo > hi) std::swap(lo, hi);
  // A span this small against its bounds is mostly rounding error, so it is widened by a tenth to
  // either side: 5 to 5 becomes 4.5 to 5.5. For 0 to 0 a tenth would still be nothing, hence the
  // fixed 1, giving -1 to 1.
  if (hi - lo <= std::max(std::abs(lo), std::abs(hi)) * 1e-12) {
    const double d = lo == 0 ? 1 : std::abs(lo) * 0.1;
    lo -= d;
    hi += d;
  }
}

// Twelve intervals make 13 ticks, both ends included: 0 to 6 gives a step of 0.5.
double DefaultTickStep(double min, double max) { return (max - min) / 12; }

// Ticks count from the lower bound, not from multiples of the step: 1 to 10 with step 4 gives 1, 5
// and 9. An empty or non-finite range gives no ticks.
std::vector<double> TickValues(double min, double max, double step) {
  std::vector<double> r;
  if (!Finite(min) || !Finite(max)) return r;
  double lo = std::min(min, max), hi = std::max(min, max);
  const double range = hi - lo;
  if (!(range > 0)) return r;
  // Besides unusable steps this catches very fine ones: 0 to 1000 with step 1 would need 1000
  // intervals, so it falls back to twelve.
  if (!Finite(step) || !(step > 0) || range / step > 500) step = range / 12;
  // The tolerance admits a last tick that rounding pushed just past hi, and turns near-zero values
  // into 0: -0.3 + 3 * 0.1 comes out near 5.6e-17.
  const double eps = step * 1e-9;
  for (int i = 0;; ++i) {
    // Multiplying afresh for each tick keeps rounding errors from adding up along the axis.
    double v = lo + i * step;
    if (v > hi + eps || i > 500) break;
    if (std::abs(v) < eps) v = 0;
    r.push_back(v);
  }
  return r;
}

QString TickLabel(double value, double step) {
  QLocale loc;
  loc.setNumberOptions(QLocale::OmitGroupSeparator);
  // The step takes part so that the 0 of an axis with very large or very small steps gets the same
  // notation as its neighbours.
  const double a = std::max(std::abs(value), std::abs(step));
  if (a >= 1e7 || (a > 0 && a < 1e-5)) return loc.toString(value, 'g', 4);
  int dec = -1;
  if (Finite(step) && step > 0) {
    // Looks for the fewest decimals that show the step exactly: 0.25 gives 0.25, 2.5 and then 25,
    // a whole number, so two decimals.
    for (int d = 0; d <= 4; ++d) {
      const double s = step * std::pow(10.0, d);
      if (std::abs(s - std::nearbyint(s)) < 1e-9 * std::max(1.0, s)) {
        dec = d;
        break;
      }
    }
    // A step with no short decimal form gets about two significant digits: 1/12 = 0.0833 has a
    // logarithm of -1.08, floored to -2, hence three decimals.
    if (dec < 0) dec = std::clamp(1 - static_cast<int>(std::floor(std::log10(step))), 0, 6);
  } else {
    dec = 2;
  }
  // A value that would round to zero is made exactly 0, so that -0.004 with two decimals does not
  // appear with a minus sign.
  if (std::abs(value) < 0.5 * std::pow(10.0, -dec)) value = 0;
  return loc.toString(value, 'f', dec);
}

// ---------------------------------------------------------------- helpers

void RegisterDiagramFonts(const QString& folder) {
  static QStringList done;
  if (done.contains(folder)) return;
  // Noted before the files are looked for, so a folder without the fonts is not searched again
  // either.
  done << folder;
  const QDir dir(folder);
  for (const char* f : {"lmroman12-regular.otf", "lmroman17-regular.otf"}) {
    const QString p = dir.filePath(QLatin1String(f));
    if (QFile::exists(p)) QFontDatabase::addApplicationFont(p);
  }
}

// Averages each m by m block of pixels into one. With m of 1 or less, or a null image, the source
// itself is returned.
QImage ReduceImage(const QImage& src, int m) {
  if (m <= 1 || src.isNull()) return src;
  // The loops below read whole 32-bit words with eight bits per channel, so other formats are
  // converted first.
  const QImage in = src.format() == QImage::Format_RGB32 || src.format() == QImage::Format_ARGB32
                        ? src
                        : src.convertToFormat(QImage::Format_RGB32);
  // Integer division drops an incomplete block at the right and bottom edge: 101 pixels with m = 2
  // give 50.
  const int w = in.width() / m, h = in.height() / m;
  QImage out(std::max(w, 1), std::max(h, 1), QImage::Format_RGB32);
  out.setDotsPerMeterX(kDotsPerMeter);
  out.setDotsPerMeterY(kDotsPerMeter);
  if (w < 1 || h < 1) {
    out.fill(Qt::white);
    return out;
  }
  // Two channels share a word in 16-bit lanes. Four values of 255 plus the rounding 2 make 1022,
  // so no carry reaches the neighbouring lane.
  if (m == 2) {
    for (int y = 0; y < h; ++y) {
      const auto* a = reinterpret_cast<const quint32*>(in.constScanLine(2 * y));
      const auto* b = reinterpret_cast<const quint32*>(in.constScanLine(2 * y + 1));
      auto* o = reinterpret_cast<quint32*>(out.scanLine(y));
      for (int x = 0; x < w; ++x) {
        const quint32 p0 = a[2 * x], p1 = a[2 * x + 1], p2 = b[2 * x], p3 = b[2 * x + 1];
        // Red and blue in one lane pair, green and alpha in the other; +2 rounds.
        const quint32 rb = (p0 & 0x00FF00FF) + (p1 & 0x00FF00FF) + (p2 & 0x00FF00FF) + (p3 & 0x00FF00FF) +
                           0x00020002;
        const quint32 ag = ((p0 >> 8) & 0x00FF00FF) + ((p1 >> 8) & 0x00FF00FF) + ((p2 >> 8) & 0x00FF00FF) +
                           ((p3 >> 8) & 0x00FF00FF) + 0x00020002;
        // The shift divides both lanes by four at once; the mask removes the two bits that fall
        // from the upper lane into the lower one.
        o[x] = ((rb >> 2) & 0x00FF00FF) | (((ag >> 2) & 0x00FF00FF) << 8);
      }
    }
    return out;
  }
  const int n = m * m;
  // One sum per channel for a single output row; it is cleared for each row and filled from m
  // source rows.
  std::vector<quint32> acc(static_cast<size_t>(w) * 4);
  for (int y = 0; y < h; ++y) {
    std::fill(acc.begin(), acc.end(), 0);
    for (int r = 0; r < m; ++r) {
      const auto* s = reinterpret_cast<const quint32*>(in.constScanLine(y * m + r));
      for (int x = 0; x < w; ++x)
        for (int c = 0; c < m; ++c) {
          const quint32 p = s[x * m + c];
          acc[4 * x] += p & 0xFF;
          acc[4 * x + 1] += (p >> 8) & 0xFF;
          acc[4 * x + 2] += (p >> 16) & 0xFF;
          acc[4 * x + 3] += p >> 24;
        }
    }
    auto* o = reinterpret_cast<quint32*>(out.scanLine(y));
    for (int x = 0; x < w; ++x) {
      quint32 v = 0;
      // Adding n / 2 rounds to nearest: with m = 3, n is 9 and a sum of 1004 gives 1008 / 9 = 112,
      // where plain division would give 111.
      for (int c = 0; c < 4; ++c) v |= ((acc[4 * x + c] + n / 2) / n) << (8 * c);
      o[x] = v;
    }
  }
  return out;
}

// ---------------------------------------------------------------- kit

DiagramKit::DiagramKit() = default;

DiagramKit::~DiagramKit() {
  // Members are destroyed only after this body, so painting ends while the buffer still exists.
  if (painter_ && painter_->isActive()) painter_->end();
}

void DiagramKit::SizeBuffer(QSize box, int m) {
  m = std::clamp(m, 1, 8);
  // The limit holds for the enlarged buffer: with m = 4 a box may have at most 12000 / 4 = 3000
  // pixels per side. The lower bound of 1 keeps the image from being null.
  box = QSize(std::clamp(box.width(), 1, kMaxSide / m), std::clamp(box.height(), 1, kMaxSide / m));
  m_ = m;
  box_ = box;
  const QSize want = box * m;
  // An unchanged size keeps the buffer and its contents; Start clears it. Otherwise the painter
  // must end before the image under it is replaced.
  if (buffer_.size() != want) {
    if (painter_ && painter_->isActive()) painter_->end();
    buffer_ = QImage(want, QImage::Format_RGB32);
    buffer_.setDotsPerMeterX(kDotsPerMeter);
    buffer_.setDotsPerMeterY(kDotsPerMeter);
    buffer_.fill(Qt::white);
  }
}

// Resets the state of the previous drawing and opens a new painter. The size comes from the buffer
// even when painting goes to a target, so SizeBuffer belongs before it.
void DiagramKit::Start() {
  if (painter_ && painter_->isActive()) painter_->end();
  if (buffer_.isNull()) SizeBuffer(QSize(1, 1), m_);
  path_.clear();
  pathData_.clear();
  lastValid_ = false;
  legend_.clear();
  xAxis_ = yAxis_ = Axis{};
  taken_.clear();
  yCaption_.clear();
  have3d_ = false;
  titles3_ = {};
  // The plot area is the whole drawing until PlotArea narrows it, and size_ keeps the full extent
  // for later margins.
  plot_ = QRectF(QPointF(0, 0), QSizeF(buffer_.size()) * scale_);
  size_ = plot_.size();
  painter_ = std::make_unique<QPainter>();
  // An SVG generator takes its size and view box only before painting begins.
  if (svg_) {
    svg_->setSize(size_.toSize());
    svg_->setViewBox(QRect(QPoint(0, 0), size_.toSize()));
  }
  QPaintDevice* dev = target_ ? target_ : static_cast<QPaintDevice*>(&buffer_);
  if (!target_) buffer_.fill(Qt::white);
  if (painter_->begin(dev)) {
    // Lines in the buffer are smoothed by the averaging in ReduceImage; a target has no such step
    // and needs antialiasing from the painter.
    painter_->setRenderHint(QPainter::Antialiasing, target_ != nullptr);
    painter_->setRenderHint(QPainter::TextAntialiasing, true);
    if (target_) painter_->fillRect(plot_, Qt::white);
  }
  pen_ = Qt::black;
  penWidth_ = m_;
  style_ = DiagramLineStyle::Solid;
  // Comes after begin, because ApplyFont hands the font to the painter only while it is active.
  LabelFont();
  if (recorder_) {
    recorder_->starts++;
    // Items of earlier drawings stay in the recorder, so this index marks where the current one
    // begins.
    recorder_->lastStart = recorder_->items.size();
    recorder_->drawingSize = size_.toSize();
  }
}

bool DiagramKit::Painting() const { return painter_ && painter_->isActive(); }

// The arguments are margins from the four edges: a drawing 800 wide with left 60 and right 20 has
// its plot area from 60 to 780. Margins that leave no room give a side of 1, so the mapping does
// not collapse.
void DiagramKit::PlotArea(double left, double right, double top, double bottom) {
  Flush();
  const double s = scale_;
  plot_ = QRectF(QPointF(left * s, top * s), QPointF(size_.width() - right * s, size_.height() - bottom * s));
  if (plot_.width() < 1) plot_.setWidth(1);
  if (plot_.height() < 1) plot_.setHeight(1);
}

void DiagramKit::ApplyFont(const char* family, double points) {
  Flush();
  font_ = QFont(QString::fromLatin1(family));
  font_.setStyleHint(QFont::Serif);
  // Qt refuses point sizes of zero or less, hence the floor of 1. fontPoints_ keeps the size
  // before scaling.
  font_.setPointSizeF(std::max(1.0, points * scale_));
  fontPoints_ = points;
  if (Painting()) painter_->setFont(font_);
}

void DiagramKit::TitleFont() { ApplyFont(FamilyOr("LM Roman 17"), 17.0 * m_); }
// Enlarged like everything else in the buffer: with m = 3 the font has 36 points and is back at 12
// after the reduction.
void DiagramKit::LabelFont() { ApplyFont(FamilyOr("LM Roman 12"), 12.0 * m_); }

// Flat caps keep dashes at their set length, and bevel joins keep sharp turns of a curve from
// growing long spikes. In Qt a width of 0 still draws, as a line one pixel wide.
QPen DiagramKit::MakePen(const QColor& c, double width) const {
  QPen p(c, std::max(0.0, width * scale_));
  p.setCapStyle(Qt::FlatCap);
  p.setJoinStyle(Qt::BevelJoin);
  return p;
}

void DiagramKit::Record(DiagramItem item) {
  if (recorder_) recorder_->items.push_back(std::move(item));
}

void DiagramKit::DrawLine(const QPolygonF& pts, const QPen& pen, const QString& role, bool clip,
                          std::vector<std::array<double, 3>> data) {
  if (pts.size() < 2) return;
  if (Painting()) {
    const double w = pen.widthF();
    // Clipping is skipped when the polyline lies inside anyway. The margin of one pen width keeps
    // a line running along the border at full thickness.
    clip = clip && !plot_.adjusted(-w, -w, w, w).contains(pts.boundingRect());
    if (clip) {
      painter_->save();
      painter_->setClipRect(plot_.adjusted(-pen.widthF(), -pen.widthF(), pen.widthF(), pen.widthF()));
    }
    painter_->setPen(pen);
    painter_->setBrush(Qt::NoBrush);
    painter_->drawPolyline(pts);
    if (clip) painter_->restore();
  }
  // Recording does not depend on an active painter, so items are logged even when nothing can be
  // painted.
  if (recorder_) {
    DiagramItem it;
    it.kind = DiagramItem::Line;
    it.role = role;
    it.color = pen.color();
    it.width = pen.widthF();
    it.style = pen.style() == Qt::SolidLine ? 0 : pen.style() == Qt::DotLine ? 2 : 1;
    it.points = pts;
    it.data = std::move(data);
    Record(std::move(it));
  }
}

void DiagramKit::DrawText(const QPointF& at, int align, const QString& text, const QColor& c, const QString& role,
                          double angle, std::vector<std::array<double, 3>> data) {
  if (text.isEmpty()) return;
  if (Painting()) {
    painter_->save();
    painter_->setPen(c);
    painter_->setFont(font_);
    // Moving the origin to the anchor first makes the rotation turn the text about that point.
    painter_->translate(at);
    if (angle != 0) painter_->rotate(angle);
    const double big = 1e5;
    // The huge rectangle leaves room for any usual text; pulling one edge to the origin pins the
    // text there. AlignRight gives -1e5 to 0, so the text ends at the anchor, while centred
    // directions keep the symmetric rectangle.
    QRectF r(-big, -big, 2 * big, 2 * big);
    if (align & Qt::AlignLeft) r.setLeft(0);
    if (align & Qt::AlignRight) r.setRight(0);
    if (align & Qt::AlignTop) r.setTop(0);
    if (align & Qt::AlignBottom) r.setBottom(0);
    painter_->drawText(r, align | Qt::TextDontClip, text);
    painter_->restore();
  }
  if (recorder_) {
    DiagramItem it;
    it.kind = DiagramItem::Text;
    it.role = role;
    it.color = c;
    it.points = QPolygonF{at};
    it.text = text;
    it.size = fontPoints_;
    it.data = std::move(data);
    Record(std::move(it));
  }
}

QSizeF DiagramKit::TextSize(const QString& text) const {
  // Measured against the buffer because its 96 dpi decide how many pixels a point size takes. The
  // cast is needed as the constructor wants a non-const device.
  const QFontMetricsF fm(font_, const_cast<QImage*>(&buffer_));
  return {fm.horizontalAdvance(text), fm.height()};
}

void DiagramKit::Title(const QString& text) {
  Flush();
  const QPointF at(size_.width() / 2, 12.0 * m_ * scale_);
  const QSizeF ts = TextSize(text);
  // Noted so that DrawYCaption can keep clear of the title.
  if (!text.isEmpty()) taken_.push_back(QRectF(at.x() - ts.width() / 2, at.y(), ts.width(), ts.height()));
  DrawText(at, Qt::AlignHCenter | Qt::AlignTop, text, Qt::black, QStringLiteral("title"));
}

void DiagramKit::SetPen(const QColor& c, double width) {
  if (c == pen_ && width == penWidth_) return;  // the polyline goes on
  Flush();
  pen_ = c;
  penWidth_ = width;
}

void DiagramKit::SetLineStyle(DiagramLineStyle s, double dash) {
  Flush();
  style_ = s;
  // A length of zero or less selects the default of 8.
  dash_ = dash > 0 ? dash : 8;
}

QPen DiagramKit::CurvePen() const {
  QPen p = MakePen(pen_, penWidth_);
  if (style_ != DiagramLineStyle::Solid) {
    const double w = std::max(1.0, penWidth_ * scale_);
    // Qt counts dash patterns in pen widths, so the length is divided by the width: dash 8 with
    // width 2 gives 4, painted as 8 pixels. Dots are one width long with a gap of half the dash
    // length.
    const double d = dash_ * scale_ / w;
    p.setDashPattern(style_ == DiagramLineStyle::Dash ? QList<qreal>{d, d} : QList<qreal>{1, d / 2});
  }
  return p;
}

// Paints the gathered points as one polyline with the pen and role in force now, so it must run
// before either changes. A single point draws nothing. 3-D paths are not clipped to the plot area.
void DiagramKit::Flush() {
  if (path_.size() >= 2) DrawLine(path_, CurvePen(), curveRole_, !path3d_, std::move(pathData_));
  path_.clear();
  // The vector was moved from above; clearing gives it a definite empty state again.
  pathData_.clear();
}

// An axis not yet set counts as 0 to 1. Pixels run downwards, hence y is taken from the bottom.
// Example: axis 0 to 10, plot area from 60 with width 720, x = 2.5 gives 60 + 0.25 * 720 = 240.
QPointF DiagramKit::Map2D(double x, double y) const {
  double x0 = xAxis_.lo, x1 = xAxis_.hi, y0 = yAxis_.lo, y1 = yAxis_.hi;
  if (!xAxis_.set) x0 = 0, x1 = 1;
  if (!yAxis_.set) y0 = 0, y1 = 1;
  const double px = plot_.left() + (x - x0) / (x1 - x0) * plot_.width();
  const double py = plot_.bottom() - (y - y0) / (y1 - y0) * plot_.height();
  return {ClampCoord(px), ClampCoord(py)};
}

// Only remembers the start; LineTo puts it into the path with the first segment, so a move without
// a draw leaves no trace.
void DiagramKit::MoveTo(double x, double y) {
  Flush();
  path3d_ = false;
  lastValid_ = Finite(x) && Finite(y);
  if (lastValid_) {
    lastPixel_ = Map2D(x, y);
    last_ = {x, y, 0};
  }
}

void DiagramKit::DrawTo(double x, double y) { LineTo(Map2D(x, y), {x, y, 0}, false); }

void DiagramKit::MoveTo3D(double x, double y, double z) {
  Flush();
  path3d_ = true;
  lastValid_ = Finite(x) && Finite(y) && Finite(z);
  if (lastValid_) {
    lastPixel_ = Project3D(x, y, z);
    last_ = {x, y, z};
  }
}

void DiagramKit::DrawTo3D(double x, double y, double z) { LineTo(Project3D(x, y, z), {x, y, z}, true); }

void DiagramKit::LineTo(const QPointF& p, const std::array<double, 3>& d, bool is3d) {
  if (!Finite(d[0]) || !Finite(d[1]) || !Finite(d[2])) {
    // A gap: the next finite point starts a new line.
    Flush();
    lastValid_ = false;
    return;
  }
  // One path cannot hold both kinds, since Flush clips it as a whole or not at all.
  if (is3d != path3d_) {
    Flush();
    path3d_ = is3d;
  }
  if (path_.isEmpty()) {
    // After a Flush in mid-curve the new path begins at the last point, so a change of pen or
    // style leaves no hole in the line.
    if (lastValid_) {
      path_ << lastPixel_;
      pathData_.push_back(last_);
    }
  }
  path_ << p;
  pathData_.push_back(d);
  lastPixel_ = p;
  last_ = d;
  lastValid_ = true;
  // Bounds the length of one polyline. The next segment starts from the remembered point, so the
  // curve stays joined.
  if (path_.size() > 4096) Flush();
}

// Takes the colour of the pen in force, so it belongs after the SetPen of its curve. Nothing is
// drawn until DrawLegend.
void DiagramKit::LegendEntry(const QString& text) { legend_.push_back({text, pen_}); }

void DiagramKit::TextAt(const QColor& c, const QString& text, double x, double y) {
  Flush();
  if (!Finite(x) || !Finite(y)) return;
  // Shifts the text a little right and up, so that it does not sit on the point it names.
  const double g = 2.0 * m_ * scale_;
  DrawText(Map2D(x, y) + QPointF(g, -g), Qt::AlignLeft | Qt::AlignBottom, text, c, QStringLiteral("text"), 0,
           {{x, y, 0}});
}

void DiagramKit::TextAt3D(const QColor& c, const QString& text, double x, double y, double z) {
  Flush();
  if (!Finite(x) || !Finite(y) || !Finite(z)) return;
  const double g = 2.0 * m_ * scale_;
  DrawText(Project3D(x, y, z) + QPointF(g, -g), Qt::AlignLeft | Qt::AlignBottom, text, c, QStringLiteral("text"),
           0, {{x, y, z}});
}

void DiagramKit::DrawMarkerAt(QPointF p, int kind, double size, const QColor& c,
                              std::vector<std::array<double, 3>> data) {
  // Kind 0 or below means no marker, and none is recorded.
  if (kind <= 0) return;
  const double r = std::max(0.5, size * scale_ / 2);
  if (Painting()) {
    painter_->save();
    // MakePen multiplies by scale_, so the width is divided by it here. With size 12 and scale 1,
    // r is 6 and the outline 2 wide.
    QPen pen = MakePen(c, std::max(1.0, r / 3) / scale_);
    painter_->setPen(pen);
    painter_->setBrush(c);
    switch (kind) {
      case 1:
        painter_->drawRect(QRectF(p.x() - r, p.y() - r, 2 * r, 2 * r));
        break;
      case 3:
        painter_->drawPolygon(QPolygonF{{p.x(), p.y() - r}, {p.x() + r, p.y() + r}, {p.x() - r, p.y() + r}});
        break;
      case 4:
        painter_->drawLine(QPointF(p.x() - r, p.y() - r), QPointF(p.x() + r, p.y() + r));
        painter_->drawLine(QPointF(p.x() - r, p.y() + r), QPointF(p.x() + r, p.y() - r));
        break;
      case 5:
        painter_->drawLine(QPointF(p.x() - r, p.y()), QPointF(p.x() + r, p.y()));
        painter_->drawLine(QPointF(p.x(), p.y() - r), QPointF(p.x(), p.y() + r));
        break;
      case 6:
        painter_->drawPolygon(QPolygonF{{p.x(), p.y() - r}, {p.x() + r, p.y()}, {p.x(), p.y() + r}, {p.x() - r, p.y()}});
        break;
      // Kind 2 and numbers above 6 become a circle.
      default:
        painter_->drawEllipse(p, r, r);
        break;
    }
    painter_->restore();
  }
  if (recorder_) {
    DiagramItem it;
    it.kind = DiagramItem::Marker;
    it.role = QStringLiteral("marker");
    it.color = c;
    it.points = QPolygonF{p};
    it.markerKind = kind;
    it.size = size;
    it.data = std::move(data);
    Record(std::move(it));
  }
}

void DiagramKit::Marker(int kind, double size, const QColor& c, double x, double y) {
  Flush();
  if (!Finite(x) || !Finite(y)) return;
  DrawMarkerAt(Map2D(x, y), kind, size, c, {{x, y, 0}});
}

void DiagramKit::Marker3D(int kind, double size, const QColor& c, double x, double y, double z) {
  Flush();
  if (!Finite(x) || !Finite(y) || !Finite(z)) return;
  DrawMarkerAt(Project3D(x, y, z), kind, size, c, {{x, y, z}});
}

// Lays all entries in one framed row centred on centreX, measured with the current font. It must
// run before Finish, since DrawYCaption avoids the frame noted in taken_.
void DiagramKit::DrawLegend(double centreX, double top) {
  Flush();
  if (legend_.empty()) return;
  const double u = m_ * scale_;
  const double sample = 20 * u, gap = 5 * u, space = 15 * u, padX = 8 * u, padY = 3 * u;
  const double th = TextSize(QStringLiteral("Ag")).height();
  double w = 2 * padX;
  std::vector<double> tw;
  for (const auto& e : legend_) {
    tw.push_back(TextSize(e.text).width());
    w += sample + gap + tw.back();
  }
  // With u = 1 and texts 30 and 50 wide: padding 16, entries 55 and 75, one space of 15, in all
  // 161.
  w += space * (legend_.size() - 1);
  const double h = th + 2 * padY;
  const QRectF box(centreX * scale_ - w / 2, top * scale_, w, h);
  taken_.push_back(box);
  if (Painting()) {
    painter_->setPen(MakePen(pen_, m_));
    painter_->setBrush(Qt::white);
    painter_->drawRect(box);
  }
  if (recorder_) {
    DiagramItem it;
    it.kind = DiagramItem::Rect;
    it.role = QStringLiteral("legend-frame");
    it.color = pen_;
    it.width = m_ * scale_;
    it.points = QPolygonF(box);
    Record(std::move(it));
  }
  double x = box.left() + padX;
  const double cy = box.center().y();
  for (size_t i = 0; i < legend_.size(); ++i) {
    DrawLine(QPolygonF{{x, cy}, {x + sample, cy}}, MakePen(legend_[i].color, 2.0 * m_), QStringLiteral("legend-line"),
             false, {});
    x += sample + gap;
    DrawText(QPointF(x, cy), Qt::AlignLeft | Qt::AlignVCenter, legend_[i].text, Qt::black, QStringLiteral("legend"));
    x += tw[i] + space;
  }
}

void DiagramKit::DrawYCaption() {
  if (yCaption_.isEmpty()) return;
  // Taking the caption out leaves the member empty, so it is drawn once only.
  const QString text = std::exchange(yCaption_, QString());
  const QFont keep = font_;
  const double keepPoints = fontPoints_;
  // The font in force when YAxis ran is used for measuring and drawing. DrawText sets it on the
  // painter within save and restore, so only the two members need putting back.
  font_ = yCaptionFont_;
  fontPoints_ = yCaptionPoints_;
  // Nearest the axis first: just above the plot area, then above the band of
  // the legend, each from the left edge and only where neither the title nor
  // the legend is; else inside the plot area (the margin is the tick labels').
  const double u = m_ * scale_;
  const QSizeF ts = TextSize(text);
  const auto free = [&](double bottom) {
    const QRectF r(4 * u, bottom - ts.height(), ts.width(), ts.height());
    for (const QRectF& t : taken_)
      if (t.intersects(r)) return false;
    return r.top() >= 0;
  };
  // FinishDiagram places the legend at 50 by default, so 48 ends just above it; the minimum keeps
  // the caption from slipping below the axis position.
  const double nearAxis = plot_.top() - 3 * u, aboveLegend = std::min(nearAxis, 48 * u);
  if (free(nearAxis)) {
    DrawText(QPointF(4 * u, nearAxis), Qt::AlignLeft | Qt::AlignBottom, text, Qt::black, QStringLiteral("caption-y"));
  } else if (free(aboveLegend)) {
    DrawText(QPointF(4 * u, aboveLegend), Qt::AlignLeft | Qt::AlignBottom, text, Qt::black,
             QStringLiteral("caption-y"));
  } else {
    // Inside the plot area's top left corner, on white.
    const QPointF at(plot_.left() + 4 * u, plot_.top() + 3 * u);
    if (Painting()) painter_->fillRect(QRectF(at - QPointF(2 * u, u), ts + QSizeF(4 * u, 2 * u)), Qt::white);
    DrawText(at, Qt::AlignLeft | Qt::AlignTop, text, Qt::black, QStringLiteral("caption-y"));
  }
  font_ = keep;
  fontPoints_ = keepPoints;
}

// The painter must have ended before the buffer is read or replaced. The caption comes last
// because title and legend are known only now.
void DiagramKit::Finish() {
  Flush();
  DrawYCaption();
  if (painter_ && painter_->isActive()) painter_->end();
  painter_.reset();
}

// ---------------------------------------------------------------- 2-D axes

void DiagramKit::XAxis(const QString& caption, double min, double max, double step) {
  Axis2D(false, caption, min, max, step);
}

void DiagramKit::YAxis(const QString& caption, double min, double max, double step) {
  Axis2D(true, caption, min, max, step);
}

void DiagramKit::Axis2D(bool vertical, const QString& caption, double min, double max, double step) {
  Flush();
  NormaliseRange(min, max);
  (vertical ? yAxis_ : xAxis_) = {caption, min, max, step, true};
  const double u = m_ * scale_;
  const QPen grid = MakePen(gridColor_, m_), frame = MakePen(Qt::black, m_);
  const auto ticks = TickValues(min, max, step);
  // Taken from the ticks themselves, as TickValues may have replaced the step; the labels then get
  // decimals that suit the real spacing.
  const double st = ticks.size() > 1 ? ticks[1] - ticks[0] : DefaultTickStep(min, max);
  const double th = TextSize(QStringLiteral("0")).height();
  const QRectF& p = plot_;
  double free = -1e300;  // where the last label ended (x to the right, y upwards)
  for (double t : ticks) {
    const QString label = TickLabel(t, st);
    if (vertical) {
      const double py = Map2D(0, t).y();
      DrawLine(QPolygonF{{p.left(), py}, {p.right(), py}}, grid, QStringLiteral("grid"), false, {});
      DrawLine(QPolygonF{{p.left() - 4 * u, py}, {p.left(), py}}, frame, QStringLiteral("tick-mark"), false, {});
      // Heights are negated to grow upwards like the ticks. With u = 1, th = 20 and the last label
      // at 200, free is -190: one at 175 gives -185 and is drawn, one at 180 gives -190 and is
      // left out.
      if (-(py + th / 2) > free + u) {  // labels that would overlap are left out
        DrawText(QPointF(p.left() - 6 * u, py), Qt::AlignRight | Qt::AlignVCenter, label, Qt::black,
                 QStringLiteral("tick-y"), 0, {{0, t, 0}});
        free = -(py - th / 2);
      }
    } else {
      const double px = Map2D(t, 0).x(), w = TextSize(label).width();
      DrawLine(QPolygonF{{px, p.top()}, {px, p.bottom()}}, grid, QStringLiteral("grid"), false, {});
      DrawLine(QPolygonF{{px, p.bottom()}, {px, p.bottom() + 4 * u}}, frame, QStringLiteral("tick-mark"), false, {});
      if (px - w / 2 > free + 2 * u) {
        DrawText(QPointF(px, p.bottom() + 6 * u), Qt::AlignHCenter | Qt::AlignTop, label, Qt::black,
                 QStringLiteral("tick-x"), 0, {{t, 0, 0}});
        free = px + w / 2;
      }
    }
  }
  if (vertical) {
    DrawLine(QPolygonF{p.topLeft(), p.bottomLeft()}, frame, QStringLiteral("frame"), false, {});
    DrawLine(QPolygonF{p.topRight(), p.bottomRight()}, frame, QStringLiteral("frame"), false, {});
    // Placed when the drawing finishes, clear of the title and the legend.
    yCaption_ = caption;
    yCaptionFont_ = font_;
    yCaptionPoints_ = fontPoints_;
  } else {
    DrawLine(QPolygonF{p.bottomLeft(), p.bottomRight()}, frame, QStringLiteral("frame"), false, {});
    DrawLine(QPolygonF{p.topLeft(), p.topRight()}, frame, QStringLiteral("frame"), false, {});
    // Tick labels start 6 units below the plot area and are th high, so the caption begins one
    // unit beneath them.
    DrawText(QPointF(p.center().x(), p.bottom() + 7 * u + th), Qt::AlignHCenter | Qt::AlignTop, caption,
             Qt::black, QStringLiteral("caption-x"));
  }
}

// ---------------------------------------------------------------- frames

void DiagramKit::Prepare2DDiagram(QSize box, int m, const Frame2DSpec& f) {
  // The order counts: Start takes its size from the buffer and resets the plot area, PlotArea then
  // sets the margins, and the axes map through it. Margins are in pixels of the shown picture,
  // hence the factor m_.
  SizeBuffer(box, m);
  Start();
  PlotArea(f.left * m_, f.right * m_, f.top * m_, f.bottom * m_);
  SetGridColor(QColor(192, 192, 192));
  ClearLegend();
  TitleFont();
  Title(f.title);
  LabelFont();
  // A step of 0 asks for twelve intervals. For reversed bounds the default is negative, and
  // TickValues then picks twelve itself.
  XAxis(f.xCaption, f.xMin, f.xMax, f.xStep != 0 ? f.xStep : DefaultTickStep(f.xMin, f.xMax));
  YAxis(f.yCaption, f.yMin, f.yMax, f.yStep != 0 ? f.yStep : DefaultTickStep(f.yMin, f.yMax));
  if (f.zeroLines) {
    curveRole_ = QStringLiteral("zero");
    SetPen(Qt::black, m_);
    SetLineStyle(DiagramLineStyle::Solid);
    MoveTo(0, f.yMin);
    DrawTo(0, f.yMax);
    MoveTo(f.xMin, 0);
    DrawTo(f.xMax, 0);
    // The lines must be out before the role changes back, or the last one would be recorded as a
    // curve. A zero outside the axis range is clipped away.
    Flush();
    curveRole_ = QStringLiteral("curve");
  }
}

void DiagramKit::Prepare3DDiagram(QSize box, int m, const Frame3DSpec& f, const DiagramViewState& v) {
  SizeBuffer(box, m);
  Start();
  PlotArea(f.margin * m_, f.margin * m_, f.margin * m_, f.margin * m_);
  SetOption3D(100, 3);
  SetOption3D(110, 3);
  SetOption3D(120, 3);
  ClearLegend();
  TitleFont();
  Title(f.title);
  LabelFont();
  Box3D(f.xMin, f.xMax, f.yMin, f.yMax, f.zMin, f.zMax, f.yFactor, f.zFactor, f.zoom);
  AxisTitles3D(f.xCaption, f.yCaption, f.zCaption, f.textOrientation[0], f.textOrientation[1],
               f.textOrientation[2]);
  View3D(v.PaintPosition, v.PaintHeight);
  // While a mouse button is down the grid is switched off, so it returns only with a redraw after
  // the release.
  Frame3D(v.PaintMode, f.fill, f.grid && !v.MouseIsDown);
}

void DiagramKit::FinishDiagram(DiagramBox* box, double legendTop) {
  // DrawLegend frames its box in the current pen colour, which would otherwise be that of the last
  // curve.
  SetPen(Qt::black, m_);
  // A negative legendTop selects the default. Both values are buffer pixels, which DrawLegend
  // scales.
  DrawLegend(buffer_.width() / 2.0, legendTop < 0 ? 50.0 * m_ : legendTop);
  Finish();
  if (target_) return;  // a vector export: the buffer and the box stay as they were
  picture_ = ReduceImage(buffer_, m_);
  if (box) box->SetPicture(picture_);
}

// ---------------------------------------------------------------- own drawings

void DiagramKit::FillPolygon(const QPolygonF& px, const QColor& fill, const QColor& outline, double width,
                             const QString& role, std::vector<std::array<double, 3>> data) {
  Flush();
  if (px.size() < 3) return;
  QPolygonF pts = px;
  // Works on a copy, so the caller's points stay in buffer pixels.
  for (QPointF& p : pts) p *= scale_;
  if (Painting()) {
    // An invalid outline colour means no outline; the empty pen is set expressly, or the previous
    // one would draw it.
    painter_->setPen(outline.isValid() ? MakePen(outline, width) : QPen(Qt::NoPen));
    painter_->setBrush(fill);
    painter_->drawPolygon(pts);
  }
  if (recorder_) {
    DiagramItem it;
    it.kind = DiagramItem::Polygon;
    it.role = role;
    it.color = fill;
    it.width = outline.isValid() ? width : 0;
    it.points = pts;
    it.data = std::move(data);
    Record(std::move(it));
  }
}

void DiagramKit::GradientRect(const QRectF& px, const QColor& top, const QColor& bottom, const QString& role) {
  Flush();
  const QRectF r(px.topLeft() * scale_, px.size() * scale_);
  if (Painting()) {
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    painter_->fillRect(r, g);
  }
  if (recorder_) {
    DiagramItem it;
    it.kind = DiagramItem::Rect;
    it.role = role;
    it.color = top;
    it.points = QPolygonF(r);
    // The item has room for one colour, so both ends of the gradient travel as data; a 32-bit
    // colour value fits a double exactly.
    it.data = {{double(top.rgb()), double(bottom.rgb()), 0}};
    Record(std::move(it));
  }
}

// The position is in buffer pixels from the top left corner, not in axis values as for TextAt.
void DiagramKit::TextPx(const QPointF& at, int align, const QString& text, const QColor& c, const QString& role) {
  Flush();
  DrawText(at * scale_, align, text, c, role);
}

void DiagramKit::SetFontPixels(const QString& family, double pixels) {
  Flush();
  font_ = QFont(family);
  // Qt needs a pixel size of at least 1. The fraction is cut off: 13.5 becomes 13.
  font_.setPixelSize(std::max(1, static_cast<int>(pixels * scale_)));
  // Holds pixels here, so texts recorded with this font carry their size in pixels.
  fontPoints_ = pixels;
  if (Painting()) painter_->setFont(font_);
}
