#pragma once
// A number edit that keeps its value to `decimals` places but shows it
// without trailing zeros ("400", "0,95"), in the widget's locale. Its value
// changes (and valueChanged fires) on Enter, on leaving the edit and on the
// arrow steps, not on every key typed.
#include <QDoubleSpinBox>

class TFloatEdit : public QDoubleSpinBox {
  Q_OBJECT
 public:
  TFloatEdit(double minimum, double maximum, int decimals, QWidget* parent);

  // Wide enough for five digits, whatever the range (the range's end values
  // would make the edit as wide as its largest number).
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  QString textFromValue(double value) const override;

 private:
  QSize Capped(QSize hint) const;
};
