#pragma once
// The batch processing dialog: the list of projects to calculate.
#include <QDialog>

#include "platform/gui/retranslatable.h"

class QPlainTextEdit;
class QPushButton;

class Tbatchprocessingform : public QDialog, public Retranslatable {
  Q_OBJECT
 public:
  explicit Tbatchprocessingform(QWidget* parent = nullptr);
  void Retranslate() override;

  QPlainTextEdit* StapleListMemo;
  QPushButton* AddStapleFilesBtn;
  QPushButton* StartCalcBtn;
  QPushButton* CancelBtn;
};

extern Tbatchprocessingform* batchprocessingform;
