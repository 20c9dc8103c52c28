#pragma once
// The arithmetic of a datasheet digitiser, free of widgets: three handles
// calibrate a vertical and a horizontal screen axis, support points are
// converted into axis values.
#include <QPoint>
#include <QString>
#include <optional>
#include <vector>

#include "engine/model.h"

struct DigitiserAxis {
  double Min = 0, Max = 0;
  bool Log = false;
};

class DigitiserCalibration {
 public:
  // Handles of the Y maximum, the origin and the X maximum. PointTop.x() ==
  // PointZero.x() and PointZero.y() == PointRight.y() always hold.
  QPoint PointTop, PointZero, PointRight;
  std::vector<QPoint> Points;  // support points in their order
  DigitiserAxis XAxis;         // the screen's horizontal axis
  DigitiserAxis YAxis;         // the screen's vertical axis
  bool SwapAxes = false;       // the caller's X quantity on the vertical axis

  // Handles near the corners of a width x height area; `count` support points
  // from (50, height - 50) on, each `stepX` right of and `stepY` above the last.
  void Reset(int width, int height, int count, int stepX = 30, int stepY = 30);

  void MoveTop(QPoint p);
  void MoveZero(QPoint p);
  void MoveRight(QPoint p);

  // What lies under `p`: 0 Ymax, 1 origin, 2 Xmax, 3 + i support point i,
  // -1 nothing. Handles win over points, lower indices over higher ones.
  int HitTest(QPoint p) const;

  // Axis values of a pixel column / row; nothing while that axis is not
  // calibrated (handles not apart in the axis direction, min = max, invalid
  // logarithmic bounds) or the value is not finite.
  std::optional<double> PixelToX(int x) const;
  std::optional<double> PixelToY(int y) const;

  // The translated reason why the calibration gives no values; empty when it
  // does and every support point converts to finite values.
  QString Problem() const;

  // The support points in the caller's quantities ((X, Y), or (Y, X) with
  // SwapAxes), sorted by X. Only meaningful while Problem() is empty.
  std::vector<TStuetzpunkt> Converted() const;
};
