#pragma once
// The two-list selection dialog, shown modally: the caller fills ListBox1 and
// the group captions (and may hide GroupBox2) and reads both selections after
// OK. OK needs a selection in ListBox1 and, while GroupBox2 shows, in ListBox2.
#include <QDialog>
#include <string>

#include "engine/model.h"
#include "platform/gui/retranslatable.h"

class QGroupBox;
class QListWidget;
class QPushButton;

class Tselectform : public QDialog, public Retranslatable {
  Q_OBJECT
 public:
  explicit Tselectform(QWidget* parent = nullptr);
  void Retranslate() override;
  void accept() override;

  // While GroupBox2 shows: fills ListBox2 from the rows of the TypeOfLosses
  // record of Device at ListBox1's selection.
  void ListBox1Click();

  PDevice Device = nullptr;
  std::string TypeOfLosses;
  QGroupBox* GroupBox1;
  QListWidget* ListBox1;
  QGroupBox* GroupBox2;
  QListWidget* ListBox2;
  QPushButton* OKBtn = nullptr;

 private:
  bool HasSelection() const;
  void UpdateOk();
};

extern Tselectform* selectform;
