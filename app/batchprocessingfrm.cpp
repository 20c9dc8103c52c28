#include "app/batchprocessingfrm.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/gui/qtext.h"

Tbatchprocessingform* batchprocessingform = nullptr;

Tbatchprocessingform::Tbatchprocessingform(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("batchprocessingform"));
  BindText(this, "Stapelverarbeitung");
  resize(560, 420);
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

void Tbatchprocessingform::Retranslate() { RetranslateBound(this); }
