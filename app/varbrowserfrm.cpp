#include "app/varbrowserfrm.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/gui/qtext.h"

Tvarbrowserform* varbrowserform = nullptr;

Tvarbrowserform::Tvarbrowserform(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("varbrowserform"));
  BindText(this, "Variablen-Browser");
  resize(615, 637);
  auto* v = new QVBoxLayout(this);
  v->addStretch(1);
}

void Tvarbrowserform::Retranslate() { RetranslateBound(this); }
