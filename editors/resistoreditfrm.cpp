#include "editors/resistoreditfrm.h"

#include <QVBoxLayout>

#include "platform/gui/dialogbuttons.h"
#include "platform/gui/qtext.h"

Tresistoreditform* resistoreditform = nullptr;

Tresistoreditform::Tresistoreditform(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("resistoreditform"));
  BindText(this, "Eigenschaften von Widerstand");
  resize(420, 360);
  auto* v = new QVBoxLayout(this);
  v->addStretch(1);
  AddOkCancelRow(this, v);
}

void Tresistoreditform::Retranslate() { RetranslateBound(this); }
