/*
 * Tracks a long calculation with two bars, a remaining-time text and a cancel button. Start stamps
 * the time, and myRefresh bases its estimate on Progressbar2 alone. Cancelling only raises
 * CancelPressed: the calculation has to read the flag and stop itself. RemainingTimeText also
 * serves the one-bar progress window.
 */
#include "app/progressfrm.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "engine/helpers.h"
#include "platform/gui/qtext.h"
#include "platform/gui/taskbar.h"
#include "platform/numeric.h"

Tprogressform* progressform = nullptr;

// Assumes the rest runs at the average pace so far: 30 s at position 25 of 100 gives 30 * 75 / 25
// = 90 s. Position 0 would divide by zero, so the result is empty there and the callers keep their
// old text.
QString RemainingTimeText(double elapsedSeconds, int position, int maximum) {
  if (position <= 0) return {};
  const double remaining = RoundHalfEven(elapsedSeconds * (maximum - position) / position);
  return qzt("Verbleibende Berechnungszeit:") + ' ' +
         QString::fromStdString(SecondsToText(RoundToInt(remaining)));
}

Tprogressform::Tprogressform(TaskbarProgress* taskbar, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      taskbar_(taskbar) {
  setObjectName(QStringLiteral("progressform"));
  BindText(this, "Berechnung läuft...");
  setFixedSize(409, 161);
  // Input reaches only this window while a run shows it.
  setWindowModality(Qt::ApplicationModal);
  auto* v = new QVBoxLayout(this);
  GroupBox1 = new QGroupBox(this);
  BindText(GroupBox1, " Verlustberechnung wird durchgeführt... ");
  auto* g = new QGridLayout(GroupBox1);
  Label1 = new QLabel(QStringLiteral("..."), GroupBox1);
  g->addWidget(Label1, 0, 0, 1, 2);
  Progressbar1 = new QProgressBar(GroupBox1);
  Progressbar2 = new QProgressBar(GroupBox1);
  for (QProgressBar* b : {Progressbar1, Progressbar2}) {
    b->setRange(0, 100);
    b->setValue(0);
    b->setTextVisible(false);
  }
  ProgressLbl1 = new QLabel(QStringLiteral("0%"), GroupBox1);
  ProgressLbl2 = new QLabel(QStringLiteral("0%"), GroupBox1);
  for (QLabel* l : {ProgressLbl1, ProgressLbl2}) {
    l->setAlignment(Qt::AlignCenter);
    l->setMinimumWidth(40);
  }
  g->addWidget(Progressbar1, 1, 0);
  g->addWidget(ProgressLbl1, 1, 1);
  g->addWidget(Progressbar2, 2, 0);
  g->addWidget(ProgressLbl2, 2, 1);
  Label2 = new QLabel(QStringLiteral("..."), GroupBox1);
  g->addWidget(Label2, 3, 0, 1, 2);
  v->addWidget(GroupBox1);
  auto* h = new QHBoxLayout;
  h->addStretch(1);
  Button1 = new QPushButton(this);
  BindText(Button1, "Berechnung abbrechen");
  h->addWidget(Button1);
  v->addLayout(h);
  connect(Button1, &QPushButton::clicked, this, &Tprogressform::Button1Click);
}

void Tprogressform::Retranslate() { RetranslateBound(this); }

void Tprogressform::Start() { StartTime = QDateTime::currentDateTime(); }

void Tprogressform::myRefresh() {
  // Without a Start the stamp is invalid and elapsed counts as 0.
  const double elapsed = StartTime.isValid() ? StartTime.msecsTo(QDateTime::currentDateTime()) / 1000.0 : 0.0;
  const QString text = RemainingTimeText(elapsed, Progressbar2->value(), Progressbar2->maximum());
  if (!text.isEmpty()) Label2->setText(text);
  // repaint() draws at once instead of waiting for the event loop, which a busy calculation on
  // this thread may not reach.
  if (isVisible()) repaint();
}

void Tprogressform::Button1Click() { CancelPressed = true; }

void Tprogressform::showEvent(QShowEvent* event) {
  if (taskbar_) {
    taskbar_->SetState(TaskbarProgress::State::Normal);
    taskbar_->SetValue(0);
  }
  // Drops a cancel left from the previous run. Hiding does not touch the flag, so it can still be
  // read after the window has gone.
  CancelPressed = false;
  QWidget::showEvent(event);
}

void Tprogressform::hideEvent(QHideEvent* event) {
  if (taskbar_) taskbar_->SetState(TaskbarProgress::State::NoProgress);
  QWidget::hideEvent(event);
}
