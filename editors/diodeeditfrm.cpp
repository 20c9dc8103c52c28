#include "editors/diodeeditfrm.h"

#include <QVBoxLayout>

#include "platform/gui/dialogbuttons.h"
#include "platform/gui/qtext.h"

TDiodeEditForm* DiodeEditForm = nullptr;

TDiodeEditForm::TDiodeEditForm(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("DiodeEditForm"));
  BindText(this, "Eigenschaften von Diode");
  resize(807, 570);
  auto* v = new QVBoxLayout(this);
  v->addStretch(1);
  AddOkCancelRow(this, v);
}

void TDiodeEditForm::Retranslate() { RetranslateBound(this); }
