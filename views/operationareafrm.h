#pragma once
// The operating-area view ("Arbeitsbereich"): the input current (PaintBox1)
// and the AC power (PaintBox2) over the input voltage for the preset panel's
// inputs, coloured by the limiting region.
#include <QWidget>

#include "platform/gui/diagram/diagram.h"
#include "platform/gui/diagram/diagrambox.h"
#include "platform/gui/retranslatable.h"

class QSplitter;

class Toperationareaform : public QWidget, public Retranslatable {
  Q_OBJECT
 public:
  explicit Toperationareaform(QWidget* parent = nullptr);
  void Retranslate() override;

  // The paint handlers of the two boxes (update() on a box runs them too).
  void PaintBox1Paint();
  void PaintBox2Paint();

  DiagramBox* PaintBox1 = nullptr;
  DiagramBox* PaintBox2 = nullptr;
  QSplitter* Splitter1 = nullptr;
  // One buffer for both boxes.
  DiagramKit Kit;
};

extern Toperationareaform* operationareaform;
