#include "app/graphicviewfrm.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/gui/qtext.h"

Tgraphicviewform* graphicviewform = nullptr;

Tgraphicviewform::Tgraphicviewform(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("graphicviewform"));
  BindText(this, "Grafische Ansicht");
  resize(632, 450);
  auto* v = new QVBoxLayout(this);
  v->addStretch(1);
}

void Tgraphicviewform::Retranslate() { RetranslateBound(this); }
