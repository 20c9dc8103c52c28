#pragma once
// The parameter sweep dialog and the batch processing dialog: their settings
// and lists; the drivers are in batchruns.
#include <QDialog>

#include "platform/gui/retranslatable.h"

class QCheckBox;
class QComboBox;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

// The project files of a list: one path a line, blank lines left out.
QStringList StapleList(const QPlainTextEdit* memo);
// Appends a project file chosen in the open dialog to the list; false when
// the dialog was cancelled.
bool AddStapleFile(QPlainTextEdit* memo);

class Tparamsweepform : public QDialog, public Retranslatable {
  Q_OBJECT
 public:
  explicit Tparamsweepform(QWidget* parent = nullptr);
  void Retranslate() override;

  void ParameterAddBtnClick();
  void ParameterDeleteBtnClick();
  // Fills the grid from "Start,Ende,Anzahl" asked in an input box.
  void ParameterAdd2BtnClick();
  void AddStapleFilesBtnClick();
  // The texts of the value rows.
  QStringList Values() const;

  QComboBox* parameterbox;  // 0 AC switching frequency, 1 DC switching frequency
  QTableWidget* ParamGrid;  // row 0 the header
  QPushButton* ParameterAddBtn;
  QPushButton* ParameterAdd2Btn;
  QPushButton* ParameterDeleteBtn;
  QCheckBox* usechipoptimizercheckbox;
  QCheckBox* CalcAllCircuits;
  QCheckBox* StapleSweepCheckbox;
  QCheckBox* SaveProjectBeforeCalculationCheckbox;
  QCheckBox* AddParameterCheckbox;
  QPlainTextEdit* StapleListMemo;
  QPushButton* AddStapleFilesBtn;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void SetItemTexts();
};

extern Tparamsweepform* paramsweepform;
