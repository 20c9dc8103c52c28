#include "editors/importtemperaturefrm.h"

#include <QVBoxLayout>

#include "platform/gui/dialogbuttons.h"
#include "platform/gui/qtext.h"

Timporttemperatureform* importtemperatureform = nullptr;

Timporttemperatureform::Timporttemperatureform(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("importtemperatureform"));
  BindText(this, "Verlustdaten aus Bilddatei ermitteln...");
  resize(584, 631);
  auto* v = new QVBoxLayout(this);
  v->addStretch(1);
  AddOkCancelRow(this, v);
}

void Timporttemperatureform::Retranslate() { RetranslateBound(this); }
