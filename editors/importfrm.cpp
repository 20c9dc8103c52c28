#include "editors/importfrm.h"

#include <QVBoxLayout>

#include "platform/gui/dialogbuttons.h"
#include "platform/gui/qtext.h"

Timportform* importform = nullptr;

Timportform::Timportform(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("importform"));
  BindText(this, "Verlustdaten aus PDF- oder Bilddatei ermitteln...");
  resize(584, 631);
  auto* v = new QVBoxLayout(this);
  v->addStretch(1);
  AddOkCancelRow(this, v);
}

void Timportform::Retranslate() { RetranslateBound(this); }
