#include "app/batchprocessingfrm.h"

#include <QVBoxLayout>

#include "platform/gui/dialogbuttons.h"
#include "platform/gui/qtext.h"

Tbatchprocessingform* batchprocessingform = nullptr;

Tbatchprocessingform::Tbatchprocessingform(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("batchprocessingform"));
  BindText(this, "Stapelverarbeitung");
  resize(560, 420);
  auto* v = new QVBoxLayout(this);
  v->addStretch(1);
  AddOkCancelRow(this, v);
}

void Tbatchprocessingform::Retranslate() { RetranslateBound(this); }
