/*
 * Shows how far a task has come in a small fixed-size window and mirrors its visibility in the
 * taskbar. Start stamps the time; myRefresh then derives the remaining time from that stamp and
 * from Progressbar1, which the window's user moves through the public member. Start therefore
 * belongs before the first refresh.
 */
#include "app/progress2frm.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include "app/progressfrm.h"
#include "platform/gui/qtext.h"
#include "platform/gui/taskbar.h"

Tprogress2form* progress2form = nullptr;

// The taskbar pointer may be null and is not owned. CustomizeWindowHint with only a title leaves
// the window without a close button.
Tprogress2form::Tprogress2form(TaskbarProgress* taskbar, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      taskbar_(taskbar) {
  setObjectName(QStringLiteral("progress2form"));
  BindText(this, "Verarbeitung läuft...");
  setFixedSize(409, 105);
  auto* v = new QVBoxLayout(this);
  GroupBox1 = new QGroupBox(this);
  auto* g = new QGridLayout(GroupBox1);
  Label1 = new QLabel(QStringLiteral("..."), GroupBox1);
  g->addWidget(Label1, 0, 0, 1, 2);
  Progressbar1 = new QProgressBar(GroupBox1);
  Progressbar1->setRange(0, 100);
  Progressbar1->setValue(0);
  Progressbar1->setTextVisible(false);
  ProgressLbl1 = new QLabel(QStringLiteral("0%"), GroupBox1);
  ProgressLbl1->setAlignment(Qt::AlignCenter);
  ProgressLbl1->setMinimumWidth(40);
  g->addWidget(Progressbar1, 1, 0);
  g->addWidget(ProgressLbl1, 1, 1);
  Label2 = new QLabel(QStringLiteral("..."), GroupBox1);
  g->addWidget(Label2, 2, 0, 1, 2);
  v->addWidget(GroupBox1);
}

void Tprogress2form::Retranslate() { RetranslateBound(this); }

void Tprogress2form::Start() { StartTime = QDateTime::currentDateTime(); }

void Tprogress2form::myRefresh() {
  const double elapsed = StartTime.isValid() ? StartTime.msecsTo(QDateTime::currentDateTime()) / 1000.0 : 0.0;
  const QString text = RemainingTimeText(elapsed, Progressbar1->value(), Progressbar1->maximum());
  // At bar value 0 the estimate is empty and Label2 keeps its last text.
  if (!text.isEmpty()) Label2->setText(text);
  if (isVisible()) repaint();
}

// Only the taskbar goes back to 0 here; the bar and StartTime keep their values from the last run.
void Tprogress2form::showEvent(QShowEvent* event) {
  if (taskbar_) {
    taskbar_->SetState(TaskbarProgress::State::Normal);
    taskbar_->SetValue(0);
  }
  QWidget::showEvent(event);
}

void Tprogress2form::hideEvent(QHideEvent* event) {
  if (taskbar_) taskbar_->SetState(TaskbarProgress::State::NoProgress);
  QWidget::hideEvent(event);
}
