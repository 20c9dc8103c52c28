#pragma once
// One curve-family tab of the device editors: the list of the family's sets
// (one per junction temperature), for families that have them the list of a
// set's sub-sets (one curve per commutation voltage or forward current), the
// grid of the selected curve's support points, the set's own values, the fit
// coefficients, the count of support points and the curve view. The family is
// reached through CurveFamilyAccess, so the IGBT and the diode editor share the tab.
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/model.h"
#include "platform/gui/diagram/diagram.h"

class DiagramBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QTableWidgetItem;
class QVBoxLayout;

// Access to one curve family of the edited device.
class CurveFamilyAccess {
 public:
  virtual ~CurveFamilyAccess() = default;
  virtual int SetCount() const = 0;
  virtual int32_t Temperature(int set) const = 0;
  virtual void SetTemperature(int set, int32_t t) = 0;
  // Appends a set with six zero points; a family with sub-sets gives it one
  // sub-set of value `subValue`.
  virtual void AppendSet(int32_t temperature, uint16_t subValue) = 0;
  virtual void RemoveSet(int set) = 0;
  // Families without sub-sets have one curve per set (sub-set 0).
  virtual int SubSetCount(int /*set*/) const { return 1; }
  virtual uint16_t SubSetValue(int /*set*/, int /*sub*/) const { return 0; }
  virtual void SetSubSetValue(int /*set*/, int /*sub*/, uint16_t /*value*/) {}
  // Appends a sub-set of six zero points.
  virtual void AppendSubSet(int /*set*/, uint16_t /*value*/) {}
  virtual void RemoveSubSet(int /*set*/, int /*sub*/) {}
  // Support points of a curve in stored units; same length.
  virtual std::vector<double>& X(int set, int sub) = 0;
  virtual std::vector<double>& Y(int set, int sub) = 0;
  virtual TCoefficients Coefficients(int set, int sub) const = 0;
  // The set's own values, in the order of CurveFamilySpec::fields.
  virtual double Field(int /*set*/, int /*k*/) const { return 0; }
  virtual void SetField(int /*set*/, int /*k*/, double /*value*/) {}
};

// One edit of a set's own values.
struct CurveSetField {
  const char* name;   // object name of the edit
  const char* label;  // German caption
  const char* unit;
  const char* hint;
  int decimals = 1;
  double step = 1;
  double minimum = -1e6, maximum = 1e6;
};

struct CurveFamilySpec {
  const char* prefix;  // object names: prefix + "TemperatureBox", ...
  const char* xHeading;
  // Heading of the value column (it may name the energy unit).
  std::function<QString()> yHeading;
  // shown value = stored value × factor
  std::function<double()> xFactor = [] { return 1.0; };
  std::function<double()> yFactor = [] { return 1.0; };
  // Selection after a refill: rule B (keep an index inside the list, else the
  // first entry) instead of rule A (keep the index, the last entry when the
  // list has become shorter).
  bool ruleB = false;
  bool hasSubSets = false;
  // Changing a temperature (or a sub-set value) refuses one that another set
  // of the family (or sub-set of the set) already has.
  bool uniqueOnEdit = false;
  const char* subUnit = "V";     // list entries: value + unit
  const char* subBoxHint = "";
  const char* subCaption = "Spannung";
  const char* subAddPrompt = "";
  const char* subEditPrompt = "";
  const char* subDefault = "600";
  const char* subEditHint = "";
  const char* addHint = "Neuen Datensatz erstellen";
  const char* importHint = "";
  const char* scaleCaption = "";
  const char* scaleHint = "";
  std::vector<CurveSetField> fields;
  // Axis captions of the view (translated when drawn); no z caption: the
  // value column's heading. The y axis runs over the sub-set values of
  // families that have them, else over the temperatures.
  const char* xAxis = "";
  const char* yAxis = "";
  const char* zAxis = "";
};

// What a tab needs of its editor.
class CurveTabHost {
 public:
  virtual ~CurveTabHost() = default;
  virtual bool Updating() const = 0;  // controls are being filled: handlers do nothing
  virtual void RefreshGUI() = 0;
  virtual void UpdateControlStates() = 0;
  virtual void RecalcAndRefresh() = 0;
  virtual void SortCurves() = 0;
  virtual void PaintGraph() = 0;
};

// Grid numbers: written with a decimal comma and 5 decimals; read with a
// decimal comma or point.
QString CurveGridText(double value);
std::optional<double> ReadCurveGridNumber(const QString& text);
// Coefficient labels: exponent form, 4 significant digits, user locale.
QString CoefficientText(double value);

// Asks for a whole number in [lo, hi] that `accept` takes; a refused answer
// is told and asked again. Nothing when the box is cancelled.
std::optional<long long> AskWholeNumber(const QString& caption, const QString& prompt,
                                        const QString& defaultText, long long lo, long long hi,
                                        const std::function<bool(long long)>& accept = {});

class TCurveFamilyTab : public QWidget {
  Q_OBJECT
 public:
  TCurveFamilyTab(CurveFamilySpec spec, std::unique_ptr<CurveFamilyAccess> family, CurveTabHost& host,
                  DiagramViewState& view, QWidget* parent = nullptr);
  ~TCurveFamilyTab() override;

  // Display section of the editor's refresh (run under the editor's guard).
  void Refresh();
  // Selects the last set when none is selected and the list is not empty
  // (true: the editor refreshes again); then sets the enabled states.
  bool SelectDefault();
  void UpdateStates();

  bool ValidSet() const;
  bool ValidCurve() const;
  int SetIndex() const { return setIndex_; }
  int SubIndex() const { return spec_.hasSubSets ? subIndex_ : 0; }
  void SelectSet(int index) { setIndex_ = index; }
  void SelectSub(int index) { subIndex_ = index; }
  CurveFamilyAccess& Family() { return *family_; }
  const CurveFamilySpec& Spec() const { return spec_; }
  // Puts a widget into the left panel under the set's values.
  void AddPanelWidget(QWidget* w);
  void Retranslate();
  // The frame of the view: the axis captions, and ranges over all points of
  // the family with the x range cut at `xEnd` (1 = its largest x).
  Frame3DSpec ViewFrame(double xEnd);

  // Commands (the buttons' handlers).
  void AddSetClick();
  void EditSetClick();
  void RemoveSetClick();
  void AddSubClick();
  void EditSubClick();
  void RemoveSubClick();
  // Leaving the grid: refit and redraw.
  void GridExit();

  QComboBox* TemperatureBox;
  QPushButton* AddBtn;
  QPushButton* RemoveBtn;
  QPushButton* EditBtn;
  QComboBox* SubBox = nullptr;
  QPushButton* AddSubBtn = nullptr;
  QPushButton* RemoveSubBtn = nullptr;
  QPushButton* EditSubBtn = nullptr;
  QPushButton* ImportBtn;
  QPushButton* ScaleBtn;
  QTableWidget* Grid;
  QLabel* CoeffLabels[3];
  QSpinBox* CountEdit;
  std::vector<QDoubleSpinBox*> FieldEdits;
  DiagramBox* View;

 signals:
  // A click on a coefficient label.
  void CoefficientClicked();
  // "Import aus Verlustkurve..." and the scale-by-temperature button.
  void ImportRequested();
  void ScaleRequested();

 private:
  void Build();
  void SetChosen(int index);
  void SubChosen(int index);
  void CellChanged(QTableWidgetItem* item);
  void CountChanged(int value);
  void FieldChanged(int k, double value);
  void FocusChanged(QWidget* old, QWidget* now);
  void RefreshAll();
  QString SetText(int set) const;
  QString SubText(int set, int sub) const;

  CurveFamilySpec spec_;
  std::unique_ptr<CurveFamilyAccess> family_;
  CurveTabHost& host_;
  int setIndex_ = -1;
  int subIndex_ = -1;
  QVBoxLayout* panel_ = nullptr;
  std::vector<QLabel*> fieldLabels_;
  std::vector<QWidget*> translated_;
};
