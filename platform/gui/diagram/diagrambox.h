#pragma once
// A paint box for diagrams: shows the kit's reduced picture and reports the
// mouse. `OnPaint` (the window's paint routine) runs when the box is resized
// or first shown without a picture of its size, or, with DrawOnEveryPaint, at
// every paint event (so update() redraws the diagram).
//
//   box->OnPaint = [this] { RepaintGraph(); };
//   AttachNavigation(box, view_, [this] { RepaintGraph(); });  // standard 3-D navigation
#include <QImage>
#include <QWidget>
#include <functional>

#include "platform/gui/diagram/diagram.h"

class DiagramBox : public QWidget {
  Q_OBJECT
 public:
  explicit DiagramBox(QWidget* parent = nullptr);
  void SetPicture(const QImage& picture);
  const QImage& Picture() const { return picture_; }
  std::function<void()> OnPaint;
  bool DrawOnEveryPaint = false;

 signals:
  void MousePressed(QPoint pos, Qt::MouseButton button);
  // The same press with every button held and the modifier keys.
  void MousePressedWith(QPoint pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers mods);
  void MouseReleased(QPoint pos, Qt::MouseButton button);
  void MouseMoved(QPoint pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers mods);
  // Whole wheel steps, positive up.
  void WheelTurned(int steps);
  void MouseEntered();
  void MouseLeft();

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void wheelEvent(QWheelEvent*) override;
  void enterEvent(QEnterEvent*) override;
  void leaveEvent(QEvent*) override;

 private:
  QImage picture_;
  int wheelRest_ = 0;
  bool painting_ = false;
  QSize requested_;
};

// The standard navigation of the 3-D views on `box`: enter/leave, press,
// release (repaint), left/right drags, wheel; `repaint` after every change.
// `state` must outlive the box.
void AttachNavigation(DiagramBox* box, DiagramViewState& state, std::function<void()> repaint);
