#pragma once
// The two-list selection dialog, shown modally: the caller fills ListBox1 and
// the group captions (and may hide GroupBox2) and reads both selections after OK.
#include <QDialog>
#include <string>

#include "engine/model.h"
#include "platform/gui/retranslatable.h"

class QGroupBox;
class QListWidget;

class Tselectform : public QDialog, public Retranslatable {
  Q_OBJECT
 public:
  explicit Tselectform(QWidget* parent = nullptr);
  void Retranslate() override;

  PDevice Device = nullptr;
  std::string TypeOfLosses;
  QGroupBox* GroupBox1;
  QListWidget* ListBox1;
  QGroupBox* GroupBox2;
  QListWidget* ListBox2;
};

extern Tselectform* selectform;
