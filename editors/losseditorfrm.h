#pragma once
// The loss-fraction editor, shown modally on a working copy of a loss fraction.
// The caller sets CircuitData, Device and LossFraction, fills the controls
// under GUIUpdate, then calls ValueChanged and shows the window; every change
// of a control is written into the working copy at once.
#include <QDialog>
#include <QImage>
#include <functional>

#include "editors/losseditorviews.h"
#include "platform/gui/diagram/diagram.h"
#include "engine/model.h"

#include "platform/gui/retranslatable.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class DiagramBox;
class QSplitter;
class QTabWidget;

// A paint box of the two period views: shows the supersampled image reduced
// to the box's size and hands its mouse and resize events to the window.
class TLossPaintBox : public QWidget {
  Q_OBJECT
 public:
  explicit TLossPaintBox(QWidget* parent);
  QImage Buffer;   // at the supersampling factor
  QImage Picture;  // Buffer reduced to the box
  std::function<void()> OnResize;
  std::function<void(QMouseEvent*)> OnMouseDown, OnMouseMove, OnMouseUp;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
};

class Tlosseditorform : public QDialog, public Retranslatable {
  Q_OBJECT
 public:
  explicit Tlosseditorform(QWidget* parent = nullptr);
  void Retranslate() override;

  PCircuitData CircuitData = nullptr;
  PDevice Device = nullptr;
  PLossFraction LossFraction = nullptr;
  // While set, ValueChanged does nothing (the caller is filling the controls).
  bool GUIUpdate = false;

  // Writes every control into LossFraction and evaluates its formulas with
  // the host's evaluator. A list without a selection (the preset has no
  // level or stage for the stored number) leaves that number as it is.
  void ValueChanged();
  // Enables the controls that apply to the chosen device current, then
  // ValueChanged.
  void DeviceCurrentBoxChange();
  // The two formula dialogs: a formula that does not compile is refused and
  // asked for again; Cancel keeps the stored one.
  void EditOwnEquationBtnClick();
  void EditOwnDCModulationBtnClick();

  // What the views are drawn from, and the views as drawn last.
  LossViewInput ViewInput() const;
  LossViewGeometry ViewGeometry() const;
  DutyCycleView LastDutyCycleView;
  // Record what PaintBox1 and PaintBox2 draw when set (tests).
  DiagramRecorder* DutyCycleRecorder = nullptr;
  DiagramRecorder* CurrentRecorder = nullptr;
  CurrentView LastCurrentView;
  LevelView LastLevelVoltageView, LastLevelDutyView;
  // Recompute the duty-cycle and current views (PaintBox1 and PaintBox2), and
  // the two level views; with `draw` they are drawn too.
  void PaintBox2Paint(bool draw = true);
  void PaintLevelViews(bool draw = true);

  // Border dragging on PaintBox2 (screen pixels of the box).
  void PaintBox2MouseDown(QPoint pos);
  void PaintBox2MouseMove(QPoint pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers keys);
  void PaintBox2MouseUp();

  double BorderL() const { return BorderL_; }
  double BorderR() const { return BorderR_; }
  int MouseOnObject = 0;  // -1 none, 1 left border, 2 right border
  double BorderDistance = 0;
  double DeviceCurrentOwnEquationPeak = 1.0;

  // Item texts of the three fixed lists (German source texts).
  static const char* const kModulationItems[12];
  static const char* const kGatingItems[4];
  static const char* const kDeviceCurrentItems[7];

  QTabWidget* PageControl;
  // " Allgemeine Einstellungen "
  QLineEdit* DescriptionEdit;
  QComboBox* SemiconductorLevelBox;
  QComboBox* DCDCNumberBox;
  // " Bauteilstrom "
  QComboBox* DeviceCurrentBox;
  QDoubleSpinBox* DeviceCurrentScaleEdit;
  QDoubleSpinBox* DeviceCurrentOffsetEdit;
  QPushButton* EditOwnEquationBtn;
  QCheckBox* UseNegativeCurrentCheckbox;
  QCheckBox* ExchangeSwOnOffCurrentCheckbox;
  // " Modulationseinstellungen "
  QComboBox* modulationbox;
  QDoubleSpinBox* DutyCycleScaleEdit;
  QDoubleSpinBox* DutyCycleOffsetEdit;
  QCheckBox* UseOwnDCModulationCheckbox;
  QPushButton* EditOwnDCModulationBtn;
  // " Erweiterte Einstellungen "
  QCheckBox* InvertModulationCheck;
  QCheckBox* AboveOneToZeroCheckbox;
  QCheckBox* CalcSwitchingLossesForAllDCCheckBox;
  QCheckBox* DuringNegativeHalfwaveCheckbox;
  QComboBox* gatebox;
  // " Integrationseinstellungen "
  QGroupBox* GroupBox7;
  QDoubleSpinBox* BorderLEdit;
  QDoubleSpinBox* BorderREdit;
  QLabel* actualdvaluelbl;
  // Views of the first tab, and of the tab "DutyCycle-Übersicht"
  QSplitter* Splitter1;
  TLossPaintBox *PaintBox1, *PaintBox2;
  DiagramBox *PaintBox3, *PaintBox4;
  // The kit of the two level views (one buffer for both).
  DiagramKit LevelKit;
  // Tab "Erweiterte Einstellungen"
  QCheckBox* CalcConductionLossesCheckbox;
  QDoubleSpinBox* ConductionLossScaleEdit;
  QCheckBox* CalcSwitchingOnLossesCheckbox;
  QCheckBox* CalcSwitchingOffLossesCheckbox;
  QCheckBox* CalcSwitchingRecLossesCheckbox;
  QLineEdit* SwitchingVoltageEdit;
  QLineEdit* SwitchingFrequencyEdit;
  QLineEdit* CurrentRippleEdit;
  QDoubleSpinBox* SwitchingOnLossScaleEdit;
  QDoubleSpinBox* SwitchingOffLossScaleEdit;
  QDoubleSpinBox* SwitchingRecLossScaleEdit;
  QCheckBox *rth1checkbox, *rth2checkbox, *rth3checkbox, *zthcheckbox;
  QCheckBox *scalerth1checkbox, *scalerth2checkbox, *scalerth3checkbox, *scalezthcheckbox;
  // " Vorschau für thermische Widerstände "
  QLabel *rth1lbl, *rth2lbl, *rth3lbl, *zth10slbl, *rthsumlbl;
  // Bottom bar
  QLabel* LevelLbl;
  QPushButton* OKBtn;
  QPushButton* CancelBtn;

 protected:
  // Each opening shows the first tab and enables the controls for the
  // device current.
  void showEvent(QShowEvent* event) override;

 private:
  void BuildFirstTab(QWidget* page);
  void BuildSecondTab(QWidget* page);
  void BuildOverviewTab(QWidget* page);
  void FillFixedLists();
  void EditChanged();
  // Keeps 0 <= left < right <= 2 (units of π) when the user edits a border.
  void BorderEditChanged(bool left);
  // A switching formula edit was left: a text that does not compile is refused.
  void FormulaEditFinished(QLineEdit* edit, const std::string& stored);
  void ThermalPreview();
  void RecomputeOwnEquationPeak();
  void ShowDutyAtBorder(double border);
  double BorderL_ = 0, BorderR_ = 1;
  // The user ticked "Negativer DC-Drosselstrom" or chose a stage since the
  // last check: only then a stage without CCM is warned about.
  bool negativeCurrentAsked_ = false;
  bool periodViewsStale_ = true, levelViewsStale_ = true;
};

extern Tlosseditorform* losseditorform;
