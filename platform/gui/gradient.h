#pragma once
// A vertical colour gradient: every line from top to bottom (inclusive), from
// left up to but not including right; colour channels interpolated linearly
// from `colorA` at the top to `colorB` at the bottom, rounded halves to even.
// Nothing is drawn when bottom < top; a single line gets `colorA`.
#include <QColor>

class QPainter;

void DrawVerticalGradient(QPainter& painter, const QColor& colorA, const QColor& colorB, int left,
                          int top, int right, int bottom);
