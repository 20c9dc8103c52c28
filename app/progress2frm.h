#pragma once
// The processing progress window (one bar, a remaining-time estimate, no
// cancel), shown while a project file opens.
#include <QDateTime>
#include <QWidget>

#include "platform/gui/retranslatable.h"

class QGroupBox;
class QLabel;
class QProgressBar;
class TaskbarProgress;

class Tprogress2form : public QWidget, public Retranslatable {
  Q_OBJECT
 public:
  explicit Tprogress2form(TaskbarProgress* taskbar, QWidget* parent = nullptr);
  void Retranslate() override;

  void Start();
  void myRefresh();

  QGroupBox* GroupBox1;
  QLabel* Label1;
  QProgressBar* Progressbar1;
  QLabel* ProgressLbl1;
  QLabel* Label2;

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  TaskbarProgress* taskbar_;
  QDateTime StartTime;
};

extern Tprogress2form* progress2form;
