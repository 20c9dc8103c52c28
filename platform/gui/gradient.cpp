/*
 * Paints a gradient as a stack of one-pixel horizontal lines, working out the colour of each from
 * its distance to the top, and leaves the painter's state as it found it.
 */
#include "platform/gui/gradient.h"

#include <QPainter>
#include <QPen>

#include "platform/numeric.h"

void DrawVerticalGradient(QPainter& painter, const QColor& colorA, const QColor& colorB, int left,
                          int top, int right, int bottom) {
  if (bottom < top || right <= left) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  const int span = bottom - top;
  auto channel = [&](int a, int b, int y) {
    // A single line would divide by zero below.
    if (span == 0) return a;
    return static_cast<int>(RoundHalfEven(a + double(y - top) * (b - a) / span));
  };
  for (int y = top; y <= bottom; ++y) {
    const QColor c(channel(colorA.red(), colorB.red(), y), channel(colorA.green(), colorB.green(), y),
                   channel(colorA.blue(), colorB.blue(), y));
    QPen pen(c);
    pen.setWidth(1);
    pen.setCosmetic(true);
    painter.setPen(pen);
    // Integer drawLine includes both end points, hence right - 1.
    painter.drawLine(left, y, right - 1, y);
  }
  painter.restore();
}
