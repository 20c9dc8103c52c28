#include "editors/importfrm.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/gui/qtext.h"

Timportform* importform = nullptr;

Timportform::Timportform(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("importform"));
  BindText(this, "Verlustdaten aus PDF- oder Bilddatei ermitteln...");
  resize(584, 631);
  auto* v = new QVBoxLayout(this);
  v->addStretch(1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto* ok = new QPushButton(this);
  BindText(ok, "OK");
  auto* cancel = new QPushButton(this);
  BindText(cancel, "Abbrechen");
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  v->addLayout(buttons);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void Timportform::Retranslate() { RetranslateBound(this); }
