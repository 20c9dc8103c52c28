#include "app/floatedit.h"

#include <QLocale>
#include <algorithm>

TFloatEdit::TFloatEdit(double minimum, double maximum, int decimals, QWidget* parent) : QDoubleSpinBox(parent) {
  setDecimals(decimals);
  setRange(minimum, maximum);
  setKeyboardTracking(false);
  setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
  setAccelerated(true);
}

QString TFloatEdit::textFromValue(double value) const {
  QLocale l = locale();
  l.setNumberOptions(l.numberOptions() | QLocale::OmitGroupSeparator);
  QString text = l.toString(value, 'f', decimals());
  const QString point = l.decimalPoint();
  if (decimals() > 0 && text.contains(point)) {
    while (text.endsWith(QLatin1Char('0'))) text.chop(1);
    if (text.endsWith(point)) text.chop(point.size());
  }
  return text;
}

QSize TFloatEdit::Capped(QSize hint) const {
  const int digits = fontMetrics().horizontalAdvance(QStringLiteral("00000"));
  const int arrows = hint.height();  // the buttons are about as wide as the edit is high
  hint.setWidth(std::min(hint.width(), digits + arrows + 8));
  return hint;
}

QSize TFloatEdit::sizeHint() const { return Capped(QDoubleSpinBox::sizeHint()); }
QSize TFloatEdit::minimumSizeHint() const { return Capped(QDoubleSpinBox::minimumSizeHint()); }
