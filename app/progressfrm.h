#pragma once
// The calculation progress window: two bars with percentage labels, the
// remaining-time estimate from the lower bar and "Berechnung abbrechen". A
// running loop sees the button through CancelPressed once it lets pending
// input through (the main window's CalcProgressCancelPressed does).
#include <QDateTime>
#include <QWidget>

#include "platform/gui/retranslatable.h"

class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class TaskbarProgress;

class Tprogressform : public QWidget, public Retranslatable {
  Q_OBJECT
 public:
  explicit Tprogressform(TaskbarProgress* taskbar, QWidget* parent = nullptr);
  void Retranslate() override;

  // Notes the start time of the run.
  void Start();
  // Updates the remaining-time line from the lower bar and repaints at once.
  void myRefresh();
  // The button's handler.
  void Button1Click();

  bool CancelPressed = false;
  QGroupBox* GroupBox1;
  QLabel* Label1;
  QProgressBar* Progressbar1;
  QLabel* ProgressLbl1;
  QProgressBar* Progressbar2;
  QLabel* ProgressLbl2;
  QLabel* Label2;
  QPushButton* Button1;

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  TaskbarProgress* taskbar_;
  QDateTime StartTime;
};

extern Tprogressform* progressform;

// The remaining-time text for a bar at `position` of `maximum` after
// `elapsedSeconds`; empty while the position is 0 or less.
QString RemainingTimeText(double elapsedSeconds, int position, int maximum);
