#include "editors/igbteditfrm.h"

#include <QVBoxLayout>

#include "platform/gui/dialogbuttons.h"
#include "platform/gui/qtext.h"

TIGBTEditForm* IGBTEditForm = nullptr;

TIGBTEditForm::TIGBTEditForm(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("IGBTEditForm"));
  BindText(this, "Eigenschaften von Schalter");
  resize(807, 570);
  auto* v = new QVBoxLayout(this);
  v->addStretch(1);
  AddOkCancelRow(this, v);
}

void TIGBTEditForm::Retranslate() { RetranslateBound(this); }
