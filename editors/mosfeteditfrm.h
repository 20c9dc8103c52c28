#pragma once
// The MOSFET editor window: the controls of a device editor without behaviour;
// only "OK" works and closes it with the result OK.
#include <QDialog>

#include "engine/model.h"
#include "platform/gui/retranslatable.h"

class TMosfetEditForm : public QDialog, public Retranslatable {
  Q_OBJECT
 public:
  explicit TMosfetEditForm(QWidget* parent = nullptr);
  void Retranslate() override;

  PDevice Device = nullptr;
};

extern TMosfetEditForm* MosfetEditForm;
