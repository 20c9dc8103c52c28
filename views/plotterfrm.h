#pragma once
// The function plotter ("Funktions-Plotter"): a family of efficiency curves
// over the AC power from a sweep of one circuit parameter (3-D or 2-D), or
// functions of time of the current preset, drawn with the diagram kit.
#include <QComboBox>
#include <QWidget>
#include <initializer_list>

#include "platform/gui/diagram/diagram.h"
#include "platform/gui/diagram/diagrambox.h"
#include "engine/waveforms.h"
#include "platform/gui/retranslatable.h"

class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

// A combo box that tells before it opens its list.
class DropDownComboBox : public QComboBox {
  Q_OBJECT
 public:
  using QComboBox::QComboBox;
  void showPopup() override;
 signals:
  void DroppedDown();
};

class Tplotterform : public QWidget, public Retranslatable {
  Q_OBJECT
 public:
  explicit Tplotterform(QWidget* parent = nullptr);
  void Retranslate() override;

  // Draws the view chosen in DrawSelectBox from the current preset and the devices.
  void RepaintGraph();

  void CalcEtasBtnClick();
  void DrawSelectBoxChange();
  void DeviceSelectBoxDropDown();
  void DeviceSelectBoxChange();
  void LossFractionSelectBoxChange();
  void ExportGraphBtnClick();

  // The views.
  void DrawEfficiency3D();
  void DrawEfficiency2D();
  void DrawDCInductorCurrents();
  void DrawACInductorCurrent();
  void DrawACOutputQuantities();
  void DrawSemiconductorLosses();
  void DrawDutyCycle();

  DiagramBox* PaintBox1 = nullptr;
  QWidget* Panel1 = nullptr;
  QLineEdit* TitelEdit;
  QCheckBox* DrawSymbolsCheckbox;
  QLineEdit *AchsentextXEdit, *AchsentextYEdit, *AchsentextZEdit;
  QComboBox* AchsenTextOptionEdit;
  QDoubleSpinBox *AchseXMinEdit, *AchseXMaxEdit, *AchseYMinEdit, *AchseYMaxEdit, *AchseZMinEdit, *AchseZMaxEdit;
  QSpinBox* ScaleEdit;
  QPushButton* ExportGraphBtn;
  DropDownComboBox* DeviceSelectBox;
  QComboBox* LossFractionSelectBox;
  QComboBox* DrawSelectBox;
  QSpinBox* CurveResolutionEdit;
  QSpinBox* EtaStepCountEdit;
  QDoubleSpinBox* EtaMaxPowerEdit;
  QComboBox* PacVerteilungCombobox;
  QDoubleSpinBox *ScharStartEdit, *ScharEndEdit;
  QSpinBox* ScharStepsEdit;
  QComboBox* ScharParameterSelectBox;
  QPushButton* CalcEtasBtn;

  DiagramViewState View;
  DiagramKit Kit;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  struct Choice;
  void BuildPanel();
  void FillItems();
  void OnMousePress(QPoint pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers mods);
  void Prepare2DDiagram();
  void FinishDiagram();
  int M() const;
  // The current preset, the chosen device and loss fraction (nullptr when not valid).
  TCircuitData* CurrentCircuit() const;
  bool ValidChoice(const TDevice*& device, const TLossFraction*& fraction) const;
  template <class F>
  void DrawTimeFunction(const QString& caption, const QColor& colour, F&& f, double scale, bool clamp);
  void DrawIntegrationBorders(const TLossFraction& lf);
  // One curve of a time-function view: a function with or without the evaluator.
  struct TimeCurve {
    const char* caption;
    bool translate;
    QColor colour;
    TTimeFunction fn = nullptr;
    TParserTimeFunction pfn = nullptr;
    double scale = 1;
    bool clamp = false;
  };
  // The standard frame with the curves; `needsChoice`: only with a valid device
  // and loss fraction, whose values are evaluated into a copy.
  void DrawTimeView(std::initializer_list<TimeCurve> curves, bool needsChoice, bool borders);
  void SetRange(QDoubleSpinBox* lo, QDoubleSpinBox* hi, double a, double b);

  bool sweeping_ = false;
  bool filling_ = false;
};

extern Tplotterform* plotterform;
