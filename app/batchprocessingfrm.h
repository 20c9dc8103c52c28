#pragma once
// The batch processing dialog.
#include <QDialog>

#include "platform/gui/retranslatable.h"

class Tbatchprocessingform : public QDialog, public Retranslatable {
  Q_OBJECT
 public:
  explicit Tbatchprocessingform(QWidget* parent = nullptr);
  void Retranslate() override;
};

extern Tbatchprocessingform* batchprocessingform;
