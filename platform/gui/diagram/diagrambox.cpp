/*
 * Shows a stored picture and passes mouse input on as signals. A paint event may first call
 * OnPaint, which can hand over a new picture through SetPicture; the box then draws whatever
 * picture it holds. The painting_ flag ties the two together and keeps a drawing in progress from
 * starting another. AttachNavigation links the signals to a view state and a repaint callback.
 */
#include "platform/gui/diagram/diagrambox.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

DiagramBox::DiagramBox(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Without tracking, move events arrive only while a button is held down.
  setMouseTracking(false);
}

void DiagramBox::SetPicture(const QImage& picture) {
  picture_ = picture;
  // During OnPaint the picture is drawn by the paint event already running; an update here would
  // queue another one, without end under DrawOnEveryPaint.
  if (!painting_) update();
}

void DiagramBox::paintEvent(QPaintEvent*) {
  // A new size asks the window for a new drawing, once per size.
  if (OnPaint && !painting_ && (DrawOnEveryPaint || (picture_.size() != size() && requested_ != size()))) {
    // Noted before the call, so a drawing that fails or delivers no picture of this size is not
    // retried on each paint event.
    requested_ = size();
    painting_ = true;
    try {
      OnPaint();
    } catch (...) {
      // Painting has no failure path: the box keeps its last picture.
    }
    painting_ = false;
  }
  QPainter p(this);
  // The widget is declared opaque, so Qt does not clear it; this fill covers what the picture
  // leaves free.
  p.fillRect(rect(), Qt::white);
  if (!picture_.isNull()) p.drawImage(QPoint(0, 0), picture_);
}

void DiagramBox::resizeEvent(QResizeEvent*) { update(); }

void DiagramBox::mousePressEvent(QMouseEvent* e) {
  emit MousePressed(e->position().toPoint(), e->button());
  emit MousePressedWith(e->position().toPoint(), e->buttons(), e->modifiers());
}

void DiagramBox::mouseReleaseEvent(QMouseEvent* e) { emit MouseReleased(e->position().toPoint(), e->button()); }

void DiagramBox::mouseMoveEvent(QMouseEvent* e) {
  emit MouseMoved(e->position().toPoint(), e->buttons(), e->modifiers());
}

void DiagramBox::wheelEvent(QWheelEvent* e) {
  // A wheel notch is 120 units, and fine-grained devices send less. Three events of 50 add up to
  // 150: one step is sent and 30 is kept. Division truncates towards zero, so turning down works
  // alike.
  wheelRest_ += e->angleDelta().y();
  const int steps = wheelRest_ / 120;
  wheelRest_ -= steps * 120;
  if (steps != 0) emit WheelTurned(steps);
  e->accept();
}

void DiagramBox::enterEvent(QEnterEvent*) { emit MouseEntered(); }

void DiagramBox::leaveEvent(QEvent*) { emit MouseLeft(); }

void AttachNavigation(DiagramBox* box, DiagramViewState& state, std::function<void()> repaint) {
  DiagramViewState* s = &state;
  QObject::connect(box, &DiagramBox::MouseEntered, box, [s] { NavMouseEnter(*s); });
  QObject::connect(box, &DiagramBox::MouseLeft, box, [s] { NavMouseLeave(*s); });
  QObject::connect(box, &DiagramBox::MousePressed, box, [s](QPoint p, Qt::MouseButton) { NavMousePress(*s, p); });
  QObject::connect(box, &DiagramBox::MouseReleased, box, [s, repaint](QPoint, Qt::MouseButton) {
    NavMouseRelease(*s);
    if (repaint) repaint();
  });
  QObject::connect(box, &DiagramBox::MouseMoved, box,
                   [s, repaint](QPoint p, Qt::MouseButtons b, Qt::KeyboardModifiers k) {
                     // The state is updated first, so navigation is tracked even without a repaint
                     // callback.
                     if (NavMouseMove(*s, p, b, k) && repaint) repaint();
                   });
  QObject::connect(box, &DiagramBox::WheelTurned, box, [s, repaint](int steps) {
    if (NavMouseWheel(*s, steps) && repaint) repaint();
  });
}
