#pragma once
// A number edit that keeps its value to `decimals` places but shows it
// without trailing zeros ("400", "0,95"), in the widget's locale. Its value
// changes (and valueChanged fires) on Enter, on leaving the edit and on the
// arrow steps, not on every key typed.
//
// An edit that shows a stored value (ShowValue) shows it as it is and gives
// it back unchanged (Value, ReadChanged) until the edit is changed: by the
// user (typing, arrows, wheel) or by code that sets a value (setValue, a
// remote command). Only a changed edit's value goes through its range and
// decimals.
#include <QDoubleSpinBox>

class TFloatEdit : public QDoubleSpinBox {
  Q_OBJECT
 public:
  TFloatEdit(double minimum, double maximum, int decimals, QWidget* parent);

  // Shows a stored value; the edit counts as unchanged afterwards.
  // valueChanged fires when the edit's own value moves (callers hold their
  // guard flags as for setValue).
  void ShowValue(double stored);
  // A value set as a change of the edit (a remote command): it counts as
  // changed, and goes through the range and decimals, unless it equals the
  // stored value of an unchanged edit.
  void ChangeValue(double value);
  // True once the edit was changed since the last ShowValue (also while a
  // typed text is not yet confirmed).
  bool Modified() const;
  // The stored value while unchanged, otherwise the edit's value (a typed
  // text that is not yet confirmed included).
  double Value();
  // Writes the changed value, through `convert`, into `field`; an unchanged
  // edit leaves the field as it is.
  template <class T, class Convert>
  void ReadChanged(T& field, Convert convert) {
    if (Modified()) field = convert(Value());
  }

  // Wide enough for five digits, whatever the range (the range's end values
  // would make the edit as wide as its largest number).
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  // An unchanged edit steps from the stored value it shows.
  void stepBy(int steps) override;
  // The edit's text when it is wider than the edit shows (a stored value
  // finer than the decimals); empty otherwise. Shown as the tooltip.
  QString CutOffText() const;

 protected:
  bool event(QEvent* event) override;
  QString textFromValue(double value) const override;

 private:
  QString Format(double value, int decimals) const;
  void Refresh();
  void EditingFinished();
  QSize Capped(QSize hint) const;

  double stored_ = 0;
  double shownValue_ = 0;  // the edit's own value after ShowValue
  bool hasStored_ = false;
  bool modified_ = false;
  bool typed_ = false;
  bool showing_ = false;
  QString shownText_;
  QString typedText_;
};
