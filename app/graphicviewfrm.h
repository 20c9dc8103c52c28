#pragma once
// The graphic view: every device as a block on a tiled background with its
// texts, losses of the last calculation, chip counts and junction temperature
// in the current preset. Blocks are dragged, snapped to a grid and selected
// as a group; the wheel changes a device's chip counts. A timer composes the
// frame off screen every 50 ms while the window is shown.
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QWidget>

#include "engine/model.h"
#include "platform/gui/retranslatable.h"

class QCheckBox;
class QSpinBox;
class QTimer;
class Tgraphicviewform;

// The paint area; hands its mouse and wheel events to the view.
class TGraphicPaintBox : public QWidget {
 public:
  TGraphicPaintBox(Tgraphicviewform& view, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  Tgraphicviewform& view_;
};

class Tgraphicviewform : public QWidget, public Retranslatable {
  Q_OBJECT
 public:
  explicit Tgraphicviewform(QWidget* parent = nullptr);
  void Retranslate() override;

  // Size of a block: it covers (X, Y) to (X + 39, Y + 39).
  static constexpr int kBlockSize = 40;
  // A coordinate snapped to a grid of size g: to the nearest multiple, a
  // half going up (the whole part of c / g, plus 1 from a fraction of 0.5).
  static int SnapToGrid(int c, int g);

  TGraphicPaintBox* PaintBox1;
  QCheckBox* RasterCheckbox;
  QSpinBox* RasterEdit;
  QTimer* RepaintTimer;
  // The composed frame.
  QImage Buffer;

  // Composes the frame and shows it (each timer tick).
  void RepaintTimerTimer();

  // Events of the paint area (positions in its coordinates).
  void PaintBox1MouseMove(const QPoint& pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
  void PaintBox1MouseDown(const QPoint& pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
  void PaintBox1MouseUp(const QPoint& pos);
  void PaintBox1MouseLeave();
  void PaintBox1DblClick();
  // `steps` > 0 up, < 0 down.
  void PaintBox1MouseWheel(int steps, Qt::KeyboardModifiers modifiers);

  int MouseOverIndex() const { return mouseOverIndex_; }
  int MouseOnIndex() const { return mouseOnIndex_; }
  // The selection rectangle being drawn (empty when none).
  QRect Auswahl() const { return QRect(QPoint(auswahl_[0], auswahl_[1]), QPoint(auswahl_[2], auswahl_[3])); }

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void RedrawBackground(const QSize& size);
  void DrawDevice(class QPainter& p, const TDevice& d, int index, const TCircuitData* preset);
  void RepaintDeviceTree();
  void SelectInRectangle(bool add);

  QImage BackgroundBuffer;
  QImage Image321;  // the background tile
  QImage igbticon, mosfeticon, diodeicon, resistoricon;
  int mouseOnIndex_ = -1;
  int mouseOverIndex_ = -1;
  QPoint MouseDownPoint;
  int auswahl_[4] = {0, 0, 0, 0};  // left, top, right, bottom as drawn
  bool selecting_ = false;
  TDeviceSetup DeviceSetup;
};

extern Tgraphicviewform* graphicviewform;
