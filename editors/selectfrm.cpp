/*
 * Offers two lists where the second can depend on the first. A new row in ListBox1 refills
 * ListBox2 from the loss record that TypeOfLosses names, and each selection change re-evaluates
 * the OK button. Device and TypeOfLosses have to be set before ListBox1's row changes; with a null
 * device or an unknown type the second list stays empty.
 */
#include "editors/selectfrm.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

#include "platform/format.h"
#include "platform/gui/dialogbuttons.h"
#include "platform/gui/qtext.h"

Tselectform* selectform = nullptr;

Tselectform::Tselectform(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("selectform"));
  BindText(this, "Auswahl...");
  resize(621, 362);
  auto* v = new QVBoxLayout(this);
  auto* lists = new QSplitter(Qt::Horizontal, this);
  GroupBox1 = new QGroupBox(lists);
  BindText(GroupBox1, " Bitte wählen... ");
  ListBox1 = new QListWidget(GroupBox1);
  (new QVBoxLayout(GroupBox1))->addWidget(ListBox1);
  GroupBox2 = new QGroupBox(lists);
  BindText(GroupBox2, " Bitte wählen... ");
  ListBox2 = new QListWidget(GroupBox2);
  (new QVBoxLayout(GroupBox2))->addWidget(ListBox2);
  lists->addWidget(GroupBox1);
  lists->addWidget(GroupBox2);
  v->addWidget(lists, 1);
  AddOkCancelRow(this, v);
  // The row's first button is OK.
  for (QPushButton* b : findChildren<QPushButton*>())
    if (!OKBtn) OKBtn = b;
  connect(ListBox1, &QListWidget::currentRowChanged, this, [this] {
    ListBox1Click();
    UpdateOk();
  });
  connect(ListBox2, &QListWidget::currentRowChanged, this, &Tselectform::UpdateOk);
}

void Tselectform::Retranslate() { RetranslateBound(this); }

// Asks isHidden rather than isVisible: a group not explicitly hidden counts as shown even before
// the dialog itself is on screen.
bool Tselectform::HasSelection() const {
  return ListBox1->currentRow() >= 0 && (GroupBox2->isHidden() || ListBox2->currentRow() >= 0);
}

void Tselectform::UpdateOk() {
  if (OKBtn) OKBtn->setEnabled(HasSelection());
}

// Checks again, since accept can also be reached without the OK button.
void Tselectform::accept() {
  if (HasSelection()) QDialog::accept();
}

void Tselectform::ListBox1Click() {
  if (GroupBox2->isHidden()) {
    UpdateOk();
    return;
  }
  // Clearing also drops the old second selection, so OK stays disabled until a new row is picked.
  ListBox2->clear();
  const int i = ListBox1->currentRow();
  if (Device && i >= 0) {
    // The row number of ListBox1 is the index into the family; a row beyond its end adds nothing.
    auto voltages = [&](const auto& family) {
      if (size_t(i) < family.size())
        for (uint16_t u : family[i].Voltages) ListBox2->addItem(QString::number(u) + 'V');
    };
    if (TypeOfLosses == "SwitchingOnLosses") voltages(Device->SwitchingOnLosses);
    else if (TypeOfLosses == "SwitchingOffLosses") voltages(Device->SwitchingOffLosses);
    else if (TypeOfLosses == "SwitchingRecLosses") voltages(Device->SwitchingRecLosses);
    else if (TypeOfLosses == "SwitchingReverseRecoveryCharges" &&
             size_t(i) < Device->SwitchingReverseRecoveryCharges.size())
      for (uint16_t a : Device->SwitchingReverseRecoveryCharges[i].Currents)
        ListBox2->addItem(QString::fromStdString(FormatFixed(a, 15, 4, UserDecimalSeparator())) + 'A');
  }
  UpdateOk();
}
