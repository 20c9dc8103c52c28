#pragma once
// The benchmark window (non-modal): the operating-point grids over input
// voltage and power factor, the power steps, the run with its progress, the
// result table and texts, and the data export. The run itself is
// TBenchmarkSession; the window binds its controls to it.
#include <QWidget>
#include <functional>
#include <memory>

#include "engine/benchmark_session.h"
#include "platform/gui/diagram/diagram.h"
#include "platform/gui/retranslatable.h"

class DiagramBox;
class QCheckBox;
class QDoubleSpinBox;
class QGroupBox;
class QMenu;
class QTimer;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QTableWidget;
class TBenchmarkCharts;
class TBenchmarkSurface;

class Tbenchmarkform : public QWidget, public Retranslatable, public IBenchmarkView {
  Q_OBJECT
 public:
  explicit Tbenchmarkform(QWidget* parent = nullptr);
  ~Tbenchmarkform() override;
  void Retranslate() override;

  // "Berechnung starten": one run with the window's settings; returns when it
  // has ended. An error of the export step reaches the error box. The batch
  // and the sweep call StartCalc, which passes the error on and answers false
  // when no run could start (one is in progress).
  void StartCalcBtnClick();
  bool StartCalc();
  // "Berechnung abbrechen".
  void StopCalcBtnClick();
  // "Daten in Zwischenablage kopieren", "Info zu Exportstring".
  void ClipboardBtnClick();
  void ParseHelpBtnClick();

  // The run's inputs as the controls hold them.
  TBenchmarkInputs Inputs() const;
  TBenchmarkSession& Session() { return *session_; }

  // Tab "Einstellungen": the grid buttons, the prompt that fills the voltage
  // grid with an evenly spaced series, and the step count.
  void UinAddBtnClick();
  void UinAdd2BtnClick();
  void UinDeleteBtnClick();
  void CosphiAddBtnClick();
  void CosphiRemoveBtnClick();
  void UpdateCalcStepCount();
  // The live previews: efficiency, losses, worker bars.
  void PaintBox2Paint();
  void PaintBox3Paint();
  void PaintBox4Paint();
  // The main window applies a changed integration-steps value (and writes it back).
  std::function<void(int)> OnIntegrationStepsChange;

  // Tab "Diagramme".
  void Repaint2DGraph();
  void Repaint3DGraph();
  void RepaintGraph();  // 3-D or 2-D after use3dcheckbox
  void RadioButton1Click();
  void RadioButton2Click();
  void RadioButton6Click();
  void TitelEditChange();
  void DeviceSelectBoxDropDown();
  void use3dcheckboxClick();
  void CircuitDataIndexBoxChange();
  DiagramKit& Kit() { return kit_; }
  DiagramKit& Preview1Kit() { return preview1_; }
  DiagramKit& Preview2Kit() { return preview2_; }
  DiagramViewState& View() { return view_; }

  QTabWidget* PageControl1;
  // Tab "Einstellungen". One column each; row 0 holds the header text, rows 1.. the values.
  QTableWidget* UinGrid;
  QTableWidget* CosphiGrid;
  QSpinBox* PacStepCountEdit;
  QSpinBox* IntegrationStepsEdit;
  QRadioButton* CalcAllCircuits;
  QRadioButton* CalcCurrentCircuit;
  QComboBox* PacVerteilungCombobox;
  QLabel* timeleftlbl;
  QProgressBar* Progressbar1;
  QProgressBar* Progressbar2;
  QLabel* ProgressLbl1;
  QLabel* ProgressLbl2;
  QPushButton* StartCalcBtn;
  QPushButton* StopCalcBtn;
  QComboBox* JumpToPageBox;
  QPushButton* UinAddBtn;
  QPushButton* UinAdd2Btn;
  QPushButton* UinDeleteBtn;
  QPushButton* CosphiAddBtn;
  QPushButton* CosphiRemoveBtn;
  QLabel* NrOfCalcStepsLbl;
  DiagramBox* PaintBox2;  // efficiency preview
  DiagramBox* PaintBox3;  // loss preview
  DiagramBox* PaintBox4;  // worker bars
  QImage BufferProgress;
  // Tab "Datenexport".
  QCheckBox* ExportCheckbox;
  QCheckBox* CreateOwnFileEachCircuitpresetCheckbox;
  QLineEdit* ExportFileEdit;
  QCheckBox* InsertHeaderCheckbox;
  QRadioButton* InsertRadiobtn;
  QRadioButton* OverwriteRadiobtn;
  QLineEdit* ParseTextEdit;
  QPushButton* ClipboardBtn;
  QCheckBox* CopyToClipboardAutoCheckbox;
  QPushButton* ParseHelpBtn;
  QLineEdit* ClipboardCopyEdit;  // hidden: the last evaluated line
  QCheckBox* ExportChipareaGraphCheckbox;
  QCheckBox* ExportLossdistributionGraphCheckbox;
  QCheckBox* ExportCircuitComparisonGraphCheckbox;
  QCheckBox* ExportSurfaceGraphCheckbox[4];
  QCheckBox* ExportVectorCheckbox;
  QPushButton* CheckAllGraphsBtn;
  QPushButton* UncheckAllGraphsBtn;
  // Tabs "Chipflächenvergleich", "Verlustverteilung", "Schaltungsvergleich", "Oberflächendiagramm".
  TBenchmarkCharts* Charts;
  TBenchmarkSurface* Surface;
  // Tabs "Übersicht" and "Einzelwerte".
  QTableWidget* ResultGrid;
  QPlainTextEdit* Memo1;
  QPlainTextEdit* Memo2;
  QPlainTextEdit* Memo3;
  // Tab "Diagramme".
  DiagramBox* PaintBox1;
  QLineEdit* TitelEdit;
  QComboBox* CircuitDataIndexBox;
  QCheckBox* use3dcheckbox;
  QRadioButton* RadioButton1;  // efficiency
  QRadioButton* RadioButton2;  // losses
  QRadioButton* RadioButton6;  // one device's loss kind
  QComboBox* DeviceSelectBox;
  QComboBox* SemiconductorLossCombobox;
  QLineEdit* AchsentextXEdit;
  QLineEdit* AchsentextYEdit;
  QLineEdit* AchsentextZEdit;
  QDoubleSpinBox* AchseXMinEdit;
  QDoubleSpinBox* AchseXMaxEdit;
  QDoubleSpinBox* AchseYMinEdit;
  QDoubleSpinBox* AchseYMaxEdit;
  QDoubleSpinBox* AchseZMinEdit;
  QDoubleSpinBox* AchseZMaxEdit;
  QCheckBox* AutoScaleCheckbox;
  QGroupBox* Group2D;
  QRadioButton* RadioButton3;  // cosphi and Uin
  QRadioButton* RadioButton4;  // only cosphi
  QRadioButton* RadioButton5;  // only Uin
  QComboBox* cosphiuinselector;
  QGroupBox* Group3D;
  QCheckBox* nogridcheckbox;
  QComboBox* AchsenTextOptionEdit;
  QCheckBox* DrawSymbolsCheckbox;
  QSpinBox* ScaleEdit;
  QPushButton* ExportGraphBtn;
  QPushButton* CopyToClipboardBtn;
  QMenu* DiagramExportFileMenu;
  QMenu* DiagramClipboardMenu;
  QTimer* RotationTimer;
  bool DontRefresh = false;

  // Tab indices.
  enum Page { Einstellungen, Datenexport, Uebersicht, Einzelwerte, Chipflaechenvergleich, Verlustverteilung,
              Schaltungsvergleich, Diagramme, Oberflaechendiagramm, PageCount };

  // IBenchmarkView
  void SetRunning(bool running) override;
  void SetStopEnabled(bool enabled) override;
  void SetResultTabsEnabled(bool enabled) override;
  void SetProgress(int bar, int percent) override;
  void SetTimeLeft(const std::string& text) override;
  void Poll() override;
  void ShowMessage(const std::string& text) override;
  void ResultTextsChanged() override;
  void SetClipboardLine(const std::string& line) override;
  void CopyClipboardLine() override;
  void JumpToPage(int page) override;
  void PrepareViews() override;
  void SavePicture(TBenchmarkPicture which, int preset, const std::string& path) override;
  void PrepareChartViews();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void SetHeaders();
  // The items of the drop-down lists in the current language.
  void SetItemTexts();
  QWidget* BuildSettingsTab();
  QWidget* BuildExportTab();
  QWidget* BuildOverviewTab();
  QWidget* BuildSingleValuesTab();
  QWidget* BuildDiagramTab();
  void ConnectDiagramTab();
  void SetDiagramItemTexts();
  void PrepareDiagramTab();
  // One preview: efficiency (true) or losses.
  void PaintPreview(bool efficiency);
  // The shown quantity's texts and, with automatic scaling, ranges; kind 0
  // efficiency, 1 losses, 2 one device's loss kind.
  void QuantityClick(int kind);
  // The value of step k of point p in the checked quantity (false: none).
  bool CurveValue(const TScharValue& p, size_t k, double& value) const;
  // The polyline of the checked quantity through the points that have a value.
  void DrawCurve(const TScharValue& p, bool in3d);
  void Draw2DCurve(int i, int j);
  void Draw3DCurve(int i, int j, bool legendEntry);
  void Draw3DGridLines(int i, int j);
  const std::vector<std::vector<TScharValue>>* ShownPreset() const;
  DiagramKit kit_, preview1_, preview2_;
  DiagramViewState view_;
  // Sets an edit of the tab "Diagramme" to a translated text that follows
  // the language until the user types another one.
  void SetDefaultText(QLineEdit* edit, const char* german);
  struct DefaultText {
    QLineEdit* edit;
    const char* german;
    QString shown;
  };
  std::vector<DefaultText> defaultTexts_;
  // The workers' fractions of the last run, for the bars after it.
  std::vector<double> workerProgress_;
  // The controls a run reads; locked while it runs.
  std::vector<QWidget*> inputs_;
  std::vector<QWidget*> resultPages_;
  std::unique_ptr<TBenchmarkSession> session_;
};

extern Tbenchmarkform* benchmarkform;

// Sets a one-column grid to `rows` rows: the header in row 0, `values` below.
void FillGridColumn(QTableWidget* grid, int rows, const QString& header, const QStringList& values);
// The text of a grid cell (empty for a cell never written).
QString GridCell(const QTableWidget* grid, int row, int column = 0);
