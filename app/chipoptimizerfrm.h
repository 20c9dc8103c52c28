#pragma once
// The chip optimiser dialog.
#include <QDialog>

#include "platform/gui/retranslatable.h"

class Tchipoptimizerform : public QDialog, public Retranslatable {
  Q_OBJECT
 public:
  explicit Tchipoptimizerform(QWidget* parent = nullptr);
  void Retranslate() override;
};

extern Tchipoptimizerform* chipoptimizerform;
