#pragma once
// The benchmark window (non-modal): the operating-point grids over input
// voltage and power factor, the power steps, the run with its progress, the
// result table and texts, and the data export. The run itself is
// TBenchmarkSession; the window binds its controls to it.
#include <QWidget>
#include <memory>

#include "engine/benchmark_session.h"
#include "platform/gui/retranslatable.h"

class QCheckBox;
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
