#include "app/paramsweepfrm.h"

#include <QVBoxLayout>

#include "platform/gui/dialogbuttons.h"
#include "platform/gui/qtext.h"

Tparamsweepform* paramsweepform = nullptr;

Tparamsweepform::Tparamsweepform(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("paramsweepform"));
  BindText(this, "Parameter-Sweep");
  resize(560, 420);
  auto* v = new QVBoxLayout(this);
  v->addStretch(1);
  AddOkCancelRow(this, v);
}

void Tparamsweepform::Retranslate() { RetranslateBound(this); }
