#include "app/chipoptimizerfrm.h"

#include <QVBoxLayout>

#include "platform/gui/dialogbuttons.h"
#include "platform/gui/qtext.h"

Tchipoptimizerform* chipoptimizerform = nullptr;

Tchipoptimizerform::Tchipoptimizerform(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("chipoptimizerform"));
  BindText(this, "Chipoptimierung");
  resize(480, 360);
  auto* v = new QVBoxLayout(this);
  v->addStretch(1);
  AddOkCancelRow(this, v);
}

void Tchipoptimizerform::Retranslate() { RetranslateBound(this); }
