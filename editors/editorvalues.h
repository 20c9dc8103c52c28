#pragma once
// Numbers between the editors' controls and the device data.
#include <QDoubleSpinBox>
#include <QLocale>
#include <QString>
#include <algorithm>

// Showing a stored value in a number edit and writing the edit back must not
// change the value: an edit rounds to its decimals and limits to its range,
// so the stored value stays while the edit still shows it.

// The stored value while the edit shows it, otherwise the edit's value.
inline double Kept(double stored, const QDoubleSpinBox* edit) {
  const double shown =
      std::clamp(QString::number(stored, 'f', edit->decimals()).toDouble(), edit->minimum(), edit->maximum());
  return shown == edit->value() ? stored : edit->value();
}

// The decimal separator of the user's locale, for the number formatting module.
inline char UserLocaleSeparator() { return static_cast<char>(QLocale().decimalPoint().at(0).toLatin1()); }
