#include "app/chipoptimizerfrm.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/gui/qtext.h"

Tchipoptimizerform* chipoptimizerform = nullptr;

Tchipoptimizerform::Tchipoptimizerform(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("chipoptimizerform"));
  BindText(this, "Chipoptimierung");
  resize(480, 360);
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

void Tchipoptimizerform::Retranslate() { RetranslateBound(this); }
