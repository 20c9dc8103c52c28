#pragma once
// The parameter sweep dialog.
#include <QDialog>

#include "platform/gui/retranslatable.h"

class Tparamsweepform : public QDialog, public Retranslatable {
  Q_OBJECT
 public:
  explicit Tparamsweepform(QWidget* parent = nullptr);
  void Retranslate() override;
};

extern Tparamsweepform* paramsweepform;
