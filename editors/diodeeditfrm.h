#pragma once
// The diode editor, shown modally: it edits the device `Device` in place; a device
// file named in ZephalonFileToLoad is read when it is shown.
#include <QDialog>
#include <string>
#include "engine/model.h"

#include "platform/gui/retranslatable.h"

class TDiodeEditForm : public QDialog, public Retranslatable {
  Q_OBJECT
 public:
  explicit TDiodeEditForm(QWidget* parent = nullptr);
  void Retranslate() override;

  PDevice Device = nullptr;
  std::string ZephalonFileToLoad;
};

extern TDiodeEditForm* DiodeEditForm;
