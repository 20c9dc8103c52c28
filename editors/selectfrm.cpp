#include "editors/selectfrm.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QVBoxLayout>

#include "platform/gui/dialogbuttons.h"
#include "platform/gui/qtext.h"

Tselectform* selectform = nullptr;

Tselectform::Tselectform(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("selectform"));
  BindText(this, "Auswahl...");
  resize(621, 362);
  auto* v = new QVBoxLayout(this);
  auto* lists = new QHBoxLayout;
  GroupBox1 = new QGroupBox(this);
  BindText(GroupBox1, " Bitte wählen... ");
  ListBox1 = new QListWidget(GroupBox1);
  (new QVBoxLayout(GroupBox1))->addWidget(ListBox1);
  GroupBox2 = new QGroupBox(this);
  BindText(GroupBox2, " Bitte wählen... ");
  ListBox2 = new QListWidget(GroupBox2);
  (new QVBoxLayout(GroupBox2))->addWidget(ListBox2);
  lists->addWidget(GroupBox1);
  lists->addWidget(GroupBox2);
  v->addLayout(lists, 1);
  AddOkCancelRow(this, v);
}

void Tselectform::Retranslate() { RetranslateBound(this); }
