#include "app/losstablefrm.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/gui/qtext.h"

Tlosstableform* losstableform = nullptr;

Tlosstableform::Tlosstableform(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("losstableform"));
  BindText(this, "Verlusttabelle");
  resize(776, 308);
  auto* v = new QVBoxLayout(this);
  v->addStretch(1);
}

void Tlosstableform::Retranslate() { RetranslateBound(this); }
