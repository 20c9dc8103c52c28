/*
 * Builds a window with an editable list of project files and three buttons. The dialog calculates
 * nothing itself: it closes as accepted or rejected, and the caller then reads the list out of
 * StapleListMemo.
 */
#include "app/batchprocessingfrm.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/paramsweepfrm.h"
#include "platform/gui/command.h"
#include "platform/gui/qtext.h"

Tbatchprocessingform* batchprocessingform = nullptr;

Tbatchprocessingform::Tbatchprocessingform(QWidget* parent) : QDialog(parent, Qt::Window) {
  setObjectName(QStringLiteral("batchprocessingform"));
  BindText(this, "Stapelverarbeitung");
  resize(560, 360);
  auto* v = new QVBoxLayout(this);
  auto* sub = new QLabel(this);
  BindText(sub, "Automatisches Berechnen mehrerer Zephalon-Projekte");
  v->addWidget(sub);
  StapleListMemo = new QPlainTextEdit(this);
  StapleListMemo->setObjectName(QStringLiteral("StapleListMemo"));
  StapleListMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
  // The stretch factor gives the list the spare height when the window grows.
  v->addWidget(StapleListMemo, 1);
  auto* buttons = new QDialogButtonBox(this);
  // A button with ActionRole emits neither accepted nor rejected, so adding files leaves the
  // dialog open, and its click needs a connection of its own below.
  AddStapleFilesBtn = buttons->addButton(QString(), QDialogButtonBox::ActionRole);
  BindText(AddStapleFilesBtn, "Dateien hinzufügen");
  StartCalcBtn = buttons->addButton(QString(), QDialogButtonBox::AcceptRole);
  StartCalcBtn->setObjectName(QStringLiteral("StartCalcBtn"));
  BindText(StartCalcBtn, "Berechnung starten");
  CancelBtn = buttons->addButton(QString(), QDialogButtonBox::RejectRole);
  CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
  BindText(CancelBtn, "Abbrechen");
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(AddStapleFilesBtn, &QPushButton::clicked, this, Command([this] { AddStapleFile(StapleListMemo); }));
  v->addWidget(buttons);
}

void Tbatchprocessingform::Retranslate() { RetranslateBound(this); }
