#pragma once
// The operating-area view: the I/U and P/U diagrams of the DC input range.
#include <QWidget>

#include "platform/gui/retranslatable.h"

class Toperationareaform : public QWidget, public Retranslatable {
  Q_OBJECT
 public:
  explicit Toperationareaform(QWidget* parent = nullptr);
  void Retranslate() override;

  QWidget* PaintBox1 = nullptr;
  QWidget* PaintBox2 = nullptr;
};

extern Toperationareaform* operationareaform;
