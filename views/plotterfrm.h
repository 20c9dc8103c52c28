#pragma once
// The function plotter.
#include <QWidget>

#include "platform/gui/retranslatable.h"

class Tplotterform : public QWidget, public Retranslatable {
  Q_OBJECT
 public:
  explicit Tplotterform(QWidget* parent = nullptr);
  void Retranslate() override;
  // Redraws the current diagram from the current preset and the devices.
  void RepaintGraph();

  QWidget* PaintBox1 = nullptr;
};

extern Tplotterform* plotterform;
