#include "editors/curveview.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

bool CurveViewMouseMove(TCurveViewState& s, QPoint pos, Qt::MouseButtons buttons,
                        Qt::KeyboardModifiers mods) {
  if (mods & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) return false;
  const QPoint d = pos - s.LastMouseDown;
  if (buttons == Qt::LeftButton) {
    s.PaintPosition = std::clamp(s.PaintPosition + d.x(), 0, 90);
    s.PaintHeight = std::clamp(s.PaintHeight + d.y(), 0, 90);
  } else if (buttons == Qt::RightButton) {
    s.PaintPosition += d.x();
    if (s.PaintPosition < 0) s.PaintPosition = 359;
    else if (s.PaintPosition > 359) s.PaintPosition = 0;
    s.PaintHeight = std::clamp(s.PaintHeight + d.y(), -90, 90);
  } else {
    return false;
  }
  s.LastMouseDown = pos;
  return true;
}

bool CurveViewWheel(TCurveViewState& s, int steps) {
  if (s.MouseOverPaintbox < 0 || steps == 0) return false;
  const int before = s.PaintScale;
  s.PaintScale = std::clamp(s.PaintScale + 3 * steps, kMinCurveViewScale, kMaxCurveViewScale);
  return s.PaintScale != before;
}

void CurveViewAutoRotate(TCurveViewState& s) {
  s.PaintPosition += 1;
  if (s.PaintPosition >= 360) s.PaintPosition = 0;
}

TCurveView::TCurveView(TCurveViewState& state, QWidget* parent) : QWidget(parent), state_(state) {
  setMinimumSize(120, 120);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  setMouseTracking(false);
}

void TCurveView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  DrawCurveViewFrame(p, rect(), Frame ? Frame() : CurveViewFrame{});
}

void TCurveView::mousePressEvent(QMouseEvent* e) {
  state_.MouseIsDown = true;
  state_.LastMouseDown = e->position().toPoint();
}

void TCurveView::mouseReleaseEvent(QMouseEvent*) {
  state_.MouseIsDown = false;
  if (Changed) Changed();
}

void TCurveView::mouseMoveEvent(QMouseEvent* e) {
  if (CurveViewMouseMove(state_, e->position().toPoint(), e->buttons(), e->modifiers()) && Changed) Changed();
}

void TCurveView::enterEvent(QEnterEvent*) { state_.MouseOverPaintbox = 0; }
void TCurveView::leaveEvent(QEvent*) { state_.MouseOverPaintbox = -1; }

void DrawCurveViewFrame(QPainter& p, const QRect& rect, const CurveViewFrame& frame) {
  p.fillRect(rect, Qt::white);
  const QRect box = rect.adjusted(40, 20, -20, -40);
  p.setPen(QPen(Qt::gray, 1));
  p.drawRect(box);
  p.setPen(Qt::black);
  p.drawText(QRect(box.left(), box.bottom() + 4, box.width(), 30), Qt::AlignHCenter | Qt::AlignTop,
             frame.xCaption);
  p.save();
  p.translate(rect.left() + 14, box.center().y());
  p.rotate(-90);
  p.drawText(QRect(-box.height() / 2, -10, box.height(), 20), Qt::AlignCenter, frame.yCaption);
  p.restore();
  if (!frame.zCaption.isEmpty())
    p.drawText(QRect(box.left(), rect.top() + 2, box.width(), 18), Qt::AlignHCenter | Qt::AlignTop,
               frame.zCaption);
}
