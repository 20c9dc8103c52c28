/*
 * Shows progress as a prefix of the window title. Each change of state or value makes Show remove
 * the old prefix before adding a new one, so prefixes do not pile up.
 */
#include "platform/gui/taskbar.h"

#include <QWidget>
#include <algorithm>

void TaskbarProgress::SetWindow(QWidget* window) { window_ = window; }

void TaskbarProgress::SetState(State state) {
  state_ = state;
  Show();
}

void TaskbarProgress::SetValue(int value) {
  value_ = std::clamp(value, 0, Max);
  Show();
}

void TaskbarProgress::Show() {
  if (!window_) return;
  QString title = window_->windowTitle();
  // Strip an earlier progress prefix "[nn%] ".
  if (title.startsWith('[')) {
    const int end = title.indexOf(QStringLiteral("] "));
    if (end > 0) title = title.mid(end + 2);
  }
  // Value 42 turns "Report" into "[42%] Report"; the other states leave the title without a
  // prefix.
  if (state_ == State::Normal) title = QStringLiteral("[%1%] ").arg(value_) + title;
  if (title != window_->windowTitle()) window_->setWindowTitle(title);
}
