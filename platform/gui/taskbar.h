#pragma once
// Progress of the program's taskbar button. Desktops without a progress
// display for task buttons show the progress in the main window's title.
#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

class TaskbarProgress : public QObject {
  Q_OBJECT
 public:
  enum class State { NoProgress, Indeterminate, Normal };

  explicit TaskbarProgress(QObject* parent = nullptr) : QObject(parent) {}

  // The window whose title carries the progress.
  void SetWindow(QWidget* window);
  void SetState(State state);
  void SetValue(int value);  // 0..Max
  State state() const { return state_; }
  int value() const { return value_; }
  static constexpr int Max = 100;

 private:
  void Show();
  QPointer<QWidget> window_;
  State state_ = State::NoProgress;
  int value_ = 0;
};
