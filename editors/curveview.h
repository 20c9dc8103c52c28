#pragma once
// The curve view of a device editor's family tab: the 3-D view state shared
// by all views of one editor, its mouse navigation, and the paint box that
// draws the view's frame.
#include <QPoint>
#include <QString>
#include <QWidget>
#include <functional>

// View state of an editor's 3-D views (kept between openings).
struct TCurveViewState {
  int PaintScale = 100;    // zoom, percent
  int PaintPosition = 35;  // azimuth, degrees
  int PaintHeight = 20;    // elevation, degrees
  int PaintMode = 4;
  int PaintSymbol = 2;
  int MouseOverPaintbox = 0;  // 0 over a view, -1 after the pointer left one
  QPoint LastMouseDown;
  bool MouseIsDown = false;
};

constexpr int kMinCurveViewScale = 3;
constexpr int kMaxCurveViewScale = 2000;

// Exactly the left button: both angles held within 0..90; exactly the right
// button: the azimuth wraps (below 0 -> 359, above 359 -> 0) and the elevation
// is held within -90..90. Other buttons or modifiers change nothing. True when
// the view changed.
bool CurveViewMouseMove(TCurveViewState& s, QPoint pos, Qt::MouseButtons buttons,
                        Qt::KeyboardModifiers mods);
// Wheel steps (positive up), 3 % each, only while the pointer is over a view;
// the zoom stays within kMinCurveViewScale..kMaxCurveViewScale.
bool CurveViewWheel(TCurveViewState& s, int steps);
// One auto-rotation step: azimuth + 1, 360 becoming 0.
void CurveViewAutoRotate(TCurveViewState& s);

// What the frame of a view shows.
struct CurveViewFrame {
  QString xCaption, yCaption, zCaption;
};

// The paint box of one family tab. Painting asks `Frame` for the captions.
class TCurveView : public QWidget {
  Q_OBJECT
 public:
  TCurveView(TCurveViewState& state, QWidget* parent = nullptr);
  std::function<CurveViewFrame()> Frame;
  // Runs after every change of the view state by the mouse (the editor redraws).
  std::function<void()> Changed;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void enterEvent(QEnterEvent*) override;
  void leaveEvent(QEvent*) override;

 private:
  TCurveViewState& state_;
};

// Draws the empty frame of a curve view into `rect`.
void DrawCurveViewFrame(QPainter& p, const QRect& rect, const CurveViewFrame& frame);
