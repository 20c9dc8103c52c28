#include "editors/resistoreditfrm.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/gui/qtext.h"

Tresistoreditform* resistoreditform = nullptr;

Tresistoreditform::Tresistoreditform(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("resistoreditform"));
  BindText(this, "Eigenschaften von Widerstand");
  resize(420, 360);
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

void Tresistoreditform::Retranslate() { RetranslateBound(this); }
