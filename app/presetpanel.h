#pragma once
// The right-hand group " Schaltungseigenschaften ": the preset list PresetBox
// with its commands and the page control of the current preset's inputs
// ("DC/AC", "Schaltung", "DC/DC", "Variablen", "Tools"). The panel shows a
// preset (ShowCircuit) and reads its controls back into one (ReadInto); the
// main window decides which preset and what follows (WriteCircuitToGUI,
// ReadCircuitFromGUI).
#include <QGroupBox>
#include <QString>
#include <array>

#include "engine/defaults.h"
#include "engine/model.h"
#include "platform/gui/retranslatable.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QToolButton;
class TFloatEdit;
class TStringGrid;
class TToolsCalculators;
class Tmainform;

class TPresetPanel : public QGroupBox, public Retranslatable {
  Q_OBJECT
 public:
  TPresetPanel(Tmainform& main, QWidget* parent);
  void Retranslate() override;

  // Fills every control from the preset (the caller holds GUIUpdate).
  void ShowCircuit(const TCircuitData& circuit);
  // Reads every control into the preset. All entries are checked first: a
  // variable value that is not a number with a decimal comma throws a
  // ConversionError naming its row, and the preset stays as it was. A DC/DC
  // type that is not one of the accepted texts is shown in a message for its
  // row and the stage keeps its type. Derived values are not computed here.
  void ReadInto(TCircuitData& circuit);
  // Writes the open cell editors of the three grids into their cells.
  void CommitGrids();

  // The DC/DC type texts accepted, in the order of the type list.
  static const char* const kDCDCTypes[8];
  // Text of the type list's item k (German source text).
  static const char* const kDCDCTypeCaptions[8];

  // ------------------------------------------------------- preset list
  QComboBox* PresetBox;
  QToolButton* PresetAddBtn;
  QToolButton* PresetRemoveBtn;
  QToolButton* CopyPresetBtn;
  QToolButton* PresetRenameBtn;
  QTabWidget* PageControl;

  // --------------------------------------------------------------- DC/AC
  TFloatEdit* PoutEdit;
  QLabel* PacLbl;
  TFloatEdit* PderateEdit;
  TFloatEdit* UinEdit;
  TFloatEdit* UinminEdit;
  TFloatEdit* UinmaxEdit;
  TFloatEdit* UmppmaxEdit;
  TFloatEdit* IinMaxEdit;
  TFloatEdit* UoutrmsEdit;
  TFloatEdit* cosphiEdit;
  QCheckBox* KapazitiveBlindleistungCheckbox;
  TFloatEdit* SwitchFrequencyACEdit;
  TFloatEdit* CurrentRippelACEdit;
  QLineEdit* InductorACEdit;
  QPushButton* SOABtn;

  // ----------------------------------------------------------- Schaltung
  TFloatEdit* NrOfVoltageLevelsEdit;
  QComboBox* NumberOfPhasesEdit;
  QCheckBox* AutoCalcACInductorCheckbox;
  QCheckBox* AutoCalcDCInductorCheckbox;
  TStringGrid* VoltageLevelGrid;

  // --------------------------------------------------------------- DC/DC
  TStringGrid* DCDCGrid;
  QComboBox* BoostSelectBox;  // the in-grid editor of the type column
  QPushButton* AddDCDCConverterBtn;
  QPushButton* RemoveDCDCConverterBtn;

  // ----------------------------------------------------------- Variablen
  TStringGrid* VariableGrid;

  // --------------------------------------------------------------- Tools
  TToolsCalculators* Tools;

  // ------------------------------------------------------------ commands
  void PresetAddBtnClick();
  void PresetRemoveBtnClick();
  void CopyPresetBtnClick();
  void PresetRenameBtnClick();
  void PresetBoxChange();
  void AddDCDCConverterBtnClick();
  void RemoveDCDCConverterBtnClick();
  // Enter in one of the grids: commit the panel and show it again.
  void DCDCGridKeyUp();
  // A cell of the DC/DC grid became current.
  void DCDCGridSelectCell(int row, int column);
  // Leaving the type list: its choice goes into the grid's cell.
  void BoostSelectBoxExit();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* BuildDCACPage();
  QWidget* BuildCircuitPage();
  QWidget* BuildDCDCPage();
  QWidget* BuildVariablesPage();
  void ConnectInputs();
  void SetHeaders();
  void ShowTypeList(int row);
  int CurrentIndex() const;

  Tmainform& main_;
  int typeRow_ = -1;
  // What ShowCircuit wrote: the phase item and the variable texts.
  int shownPhasesItem_ = -1;
  std::array<QString, 8> shownVariables_;  // grid row the type list was opened for
  bool selecting_ = false;
};

