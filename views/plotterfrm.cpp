#include "views/plotterfrm.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/gui/qtext.h"

Tplotterform* plotterform = nullptr;

Tplotterform::Tplotterform(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("plotterform"));
  BindText(this, "Funktionsplotter");
  resize(800, 560);
  auto* v = new QVBoxLayout(this);
  PaintBox1 = new QWidget(this);
  v->addWidget(PaintBox1, 1);
}

void Tplotterform::Retranslate() { RetranslateBound(this); }

void Tplotterform::RepaintGraph() { PaintBox1->update(); }
