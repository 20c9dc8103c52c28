#include "app/floatedit.h"

#include <QHelpEvent>
#include <QLineEdit>
#include <QLocale>
#include <QSignalBlocker>
#include <QToolTip>
#include <algorithm>

TFloatEdit::TFloatEdit(double minimum, double maximum, int decimals, QWidget* parent) : QDoubleSpinBox(parent) {
  setDecimals(decimals);
  setRange(minimum, maximum);
  setKeyboardTracking(false);
  setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
  setAccelerated(true);
  // Connected first, so the edit knows it was changed before any handler runs.
  connect(this, &QDoubleSpinBox::valueChanged, this, [this] {
    if (!showing_) modified_ = true;
  });
  connect(lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
    typed_ = true;
    typedText_ = text;
  });
  connect(this, &QAbstractSpinBox::editingFinished, this, [this] { EditingFinished(); });
}

void TFloatEdit::ShowValue(double stored) {
  stored_ = stored;
  hasStored_ = true;
  modified_ = false;
  typed_ = false;
  showing_ = true;
  setValue(stored);
  showing_ = false;
  shownValue_ = value();
  Refresh();
  shownText_ = lineEdit()->text();
}

void TFloatEdit::ChangeValue(double value) {
  // The value the edit holds already is no change.
  if (hasStored_ && !Modified() && value == stored_) return;
  const double before = this->value();
  typed_ = false;
  modified_ = true;
  setValue(value);
  if (this->value() == before) {
    Refresh();
    emit valueChanged(this->value());
  }
}

bool TFloatEdit::Modified() const { return modified_ || (typed_ && typedText_ != shownText_); }

double TFloatEdit::Value() {
  if (!Modified()) return hasStored_ ? stored_ : value();
  if (!modified_) {
    // Typed, not yet confirmed: the text as the edit reads it.
    const QSignalBlocker block(this);
    interpretText();
  }
  return value();
}

void TFloatEdit::stepBy(int steps) {
  if (hasStored_ && !Modified() && stored_ != value()) {
    const double next = std::clamp(stored_ + steps * singleStep(), minimum(), maximum());
    // A step never moves against its direction (from outside the range).
    if ((steps > 0 && next > stored_) || (steps < 0 && next < stored_)) ChangeValue(next);
    return;
  }
  QDoubleSpinBox::stepBy(steps);
}

void TFloatEdit::EditingFinished() {
  if (!typed_) return;
  typed_ = false;
  if (modified_) return;
  // Enter or leaving the edit after typing: a text other than the one shown is
  // a change, even when the edit's value stays (a stored value outside the
  // range, a finer one).
  if (typedText_ == shownText_ || !hasStored_) {
    Refresh();
    return;
  }
  modified_ = true;
  Refresh();
  emit valueChanged(value());
}

QString TFloatEdit::Format(double value, int decimals) const {
  QLocale l = locale();
  l.setNumberOptions(l.numberOptions() | QLocale::OmitGroupSeparator);
  QString text = l.toString(value, 'f', decimals);
  const QString point = l.decimalPoint();
  if (decimals > 0 && text.contains(point)) {
    while (text.endsWith(QLatin1Char('0'))) text.chop(1);
    if (text.endsWith(point)) text.chop(point.size());
  }
  return text;
}

QString TFloatEdit::textFromValue(double value) const {
  // An unchanged edit shows the stored value itself: up to 15 significant
  // digits, whatever the range and decimals.
  if (hasStored_ && !modified_ && !typed_ && !showing_ && value == shownValue_ &&
      this->value() == shownValue_) {
    const QString general = QString::number(stored_, 'g', 15);
    if (!general.contains(QLatin1Char('e'))) {
      const qsizetype point = general.indexOf(QLatin1Char('.'));
      return Format(stored_, point < 0 ? 0 : static_cast<int>(general.size() - point - 1));
    }
  }
  return Format(value, decimals());
}

QString TFloatEdit::CutOffText() const {
  const QLineEdit* line = lineEdit();
  const QString text = line->text();
  const int room = line->contentsRect().width() - 4;
  return line->fontMetrics().horizontalAdvance(text) > room ? text : QString();
}

bool TFloatEdit::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip && toolTip().isEmpty()) {
    const QString text = CutOffText();
    if (text.isEmpty()) QToolTip::hideText();
    else QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), text, this);
    return true;
  }
  return QDoubleSpinBox::event(event);
}

void TFloatEdit::Refresh() {
  // Rewrites the text from the value (setting the prefix redraws it).
  setPrefix(prefix());
}

QSize TFloatEdit::Capped(QSize hint) const {
  const int digits = fontMetrics().horizontalAdvance(QStringLiteral("00000"));
  const int arrows = hint.height();  // the buttons are about as wide as the edit is high
  hint.setWidth(std::min(hint.width(), digits + arrows + 8));
  return hint;
}

QSize TFloatEdit::sizeHint() const { return Capped(QDoubleSpinBox::sizeHint()); }
QSize TFloatEdit::minimumSizeHint() const { return Capped(QDoubleSpinBox::minimumSizeHint()); }
