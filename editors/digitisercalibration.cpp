/*
 * Turns pixel positions on a datasheet picture into axis values, using three handles as reference:
 * the origin, the top of the vertical axis and the right end of the horizontal one. The move
 * methods keep both axes parallel to the screen edges, and the pixel converters measure distances
 * from the origin. Problem tries the same conversions that Converted uses and has to come back
 * empty first, because Converted puts 0 in place of a missing value.
 */
#include "editors/digitisercalibration.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/helpers.h"
#include "platform/gui/qtext.h"

namespace {

// Value at `offset` pixels along an axis of signed `length` pixels.
std::optional<double> AxisValue(const DigitiserAxis& a, int offset, int length) {
  // Handles that coincide or have changed sides give no scale; this also keeps the division below
  // away from zero.
  if (length <= 0) return std::nullopt;
  double v;
  if (a.Log) {
    v = LogAxisValue(offset, length, a.Min, a.Max);
    // Values between positive logarithmic bounds are positive, so -1 can only mean failure.
    if (v == -1) return std::nullopt;
  } else {
    if (a.Min == a.Max) return std::nullopt;
    // Also extrapolates beyond the handles: with Min 0, Max 10 and length 200, offset 50 gives 2.5
    // and offset -20 gives -1. Max may be below Min.
    v = a.Min + (a.Max - a.Min) * offset / length;
  }
  if (!std::isfinite(v)) return std::nullopt;
  return v;
}

QString AxisProblem(const DigitiserAxis& a, int length, bool x) {
  if (length <= 0)
    return x ? qzt("Die X-Achse ist ungültig: „Xmax“ muss rechts von „Null“ liegen.")
             : qzt("Die Y-Achse ist ungültig: „Ymax“ muss über „Null“ liegen.");
  if (a.Log) {
    // The negated comparisons reject NaN bounds too.
    if (!(a.Min > 0) || !(a.Max > a.Min))
      return x ? qzt("Die logarithmische X-Achse braucht 0 < min < max.")
               : qzt("Die logarithmische Y-Achse braucht 0 < min < max.");
  } else if (a.Min == a.Max) {
    return x ? qzt("Die X-Achse ist ungültig: min und max sind gleich.")
             : qzt("Die Y-Achse ist ungültig: min und max sind gleich.");
  }
  return {};
}

}  // namespace

void DigitiserCalibration::Reset(int width, int height, int count, int stepX, int stepY) {
  PointTop = QPoint(20, 20);
  PointZero = QPoint(20, height - 20);
  PointRight = QPoint(width - 20, height - 20);
  Points.resize(std::max(count, 0));
  for (int i = 0; i < int(Points.size()); ++i) Points[i] = QPoint(50 + stepX * i, height - 50 - stepY * i);
}

void DigitiserCalibration::MoveTop(QPoint p) {
  PointTop = p;
  // The origin follows sideways so that the Y axis stays vertical.
  PointZero.setX(p.x());
}

void DigitiserCalibration::MoveZero(QPoint p) {
  PointZero = p;
  PointTop.setX(p.x());
  PointRight.setY(p.y());
}

void DigitiserCalibration::MoveRight(QPoint p) {
  PointRight = p;
  PointZero.setY(p.y());
}

int DigitiserCalibration::HitTest(QPoint p) const {
  // Hits up to 4 pixels away in both directions.
  auto near = [&](QPoint q) { return std::abs(p.x() - q.x()) < 5 && std::abs(p.y() - q.y()) < 5; };
  if (near(PointTop)) return 0;
  if (near(PointZero)) return 1;
  if (near(PointRight)) return 2;
  for (int i = 0; i < int(Points.size()); ++i)
    if (near(Points[i])) return 3 + i;
  return -1;
}

std::optional<double> DigitiserCalibration::PixelToX(int x) const {
  return AxisValue(XAxis, x - PointZero.x(), PointRight.x() - PointZero.x());
}

std::optional<double> DigitiserCalibration::PixelToY(int y) const {
  return AxisValue(YAxis, PointZero.y() - y, PointZero.y() - PointTop.y());
}

QString DigitiserCalibration::Problem() const {
  QString p = AxisProblem(XAxis, PointRight.x() - PointZero.x(), true);
  if (p.isEmpty()) p = AxisProblem(YAxis, PointZero.y() - PointTop.y(), false);
  if (!p.isEmpty()) return p;
  for (const QPoint& q : Points)
    if (!PixelToX(q.x()) || !PixelToY(q.y())) return qzt("Ein Stützpunkt ergibt keinen endlichen Wert.");
  return {};
}

std::vector<TStuetzpunkt> DigitiserCalibration::Converted() const {
  std::vector<TStuetzpunkt> out;
  out.reserve(Points.size());
  for (const QPoint& q : Points) {
    const double h = PixelToX(q.x()).value_or(0), v = PixelToY(q.y()).value_or(0);
    out.push_back(SwapAxes ? TStuetzpunkt{v, h} : TStuetzpunkt{h, v});
  }
  // Stable, so points with equal X keep their order from Points.
  std::stable_sort(out.begin(), out.end(),
                   [](const TStuetzpunkt& a, const TStuetzpunkt& b) { return a.X < b.X; });
  return out;
}
