#include "views/operationareafrm.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/gui/qtext.h"

Toperationareaform* operationareaform = nullptr;

Toperationareaform::Toperationareaform(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("operationareaform"));
  BindText(this, "Betriebsbereich");
  resize(640, 420);
  auto* v = new QVBoxLayout(this);
  auto* h = new QHBoxLayout;
  PaintBox1 = new QWidget(this);
  PaintBox2 = new QWidget(this);
  h->addWidget(PaintBox1, 1);
  h->addWidget(PaintBox2, 1);
  v->addLayout(h, 1);
}

void Toperationareaform::Retranslate() { RetranslateBound(this); }
