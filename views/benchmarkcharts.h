#pragma once
// The benchmark's comparison charts: chip area per preset, the loss
// distribution of one operating point and the circuit comparison at one
// operating point. The Build* functions are plain logic over the run's result
// grid; TBenchmarkCharts shows them in Qt Charts with their controls and
// exports. Points a run did not calculate are left out, never drawn as 0.
#include <QColor>
#include <QString>
#include <QStringList>
#include <QPointer>
#include <QWidget>
#include <vector>

#include "engine/benchmark.h"

class QCheckBox;
class QChart;
class QChartView;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QSlider;
class QAbstractBarSeries;
class QBarSet;

struct ChartBar {
  QString label;
  double value = 0;
  QColor color;
};

struct ChipAreaChartData {
  std::vector<ChartBar> Switch, Diode;  // cm², one per preset
  double axisMax = 0;
};
// Switch and diode chip area of every preset: Chiparea / 100 × chips in
// series × in parallel × loss multiplier, per device type (IGBT and MOSFET
// count as switches). Reads the setups without adding any to the presets.
ChipAreaChartData BuildChipAreaChart(const TCircuitList& presets, const TDeviceList& devices);

struct PieSlice {
  QString label;
  double value = 0;  // kW
  QColor color;
};

struct LossDistributionData {
  bool valid = false;  // false: selection out of range, leave the chart as it is
  bool calculated = false;
  QString cosphi, uin, pac, euroEta, cecEta, etaMax, plossMax, junction;
  std::vector<PieSlice> slices;
};
LossDistributionData BuildLossDistribution(const TScharValues& grid, const TDeviceList& devices, int preset,
                                           int cosphiRow, int uinRow, int pacPoint, int device, bool sumAll,
                                           char sep);

struct ComparisonChartData {
  QString cosphi, uin;  // empty when the first preset lacks the point
  std::vector<ChartBar> PlossMax, EuroEta, CecEta, EtaMax;  // calculated presets holding the point
  double leftMax = 0, rightMin = 0, rightMax = 0;
};
ComparisonChartData BuildCircuitComparison(const TScharValues& grid, int cosphiRow, int uinRow, char sep);

// The device list entry: "Identifier (Manufacturer Name)".
QString DeviceListEntry(const TDevice& d);
// A label text for a file name: the first ": " becomes "=".
QString LabelForFileName(const QString& label);
// A text made safe as one file-name component: path separators, characters
// Windows and shells treat specially and control characters become "_";
// blanks and dots at the ends are dropped, "." and ".." become "_".
QString SanitizeFileName(const QString& name);

// Marks of a bar series as percentages of its first value ("Relative Größen").
QStringList RelativeMarks(const std::vector<ChartBar>& bars);

// Series colours of the bar and pie charts.
namespace chartcolors {
inline const QColor Red{255, 0, 0}, Blue{0, 0, 255}, Orange{255, 128, 0}, Yellow{255, 255, 0},
    Lime{0, 255, 0}, LightGreen{210, 255, 210}, LightRed{255, 191, 191}, LightBlue{191, 191, 255};
}

class TBenchmarkCharts : public QObject {
  Q_OBJECT
 public:
  enum Which { ChipArea, LossDistribution, Comparison };
  explicit TBenchmarkCharts(QObject* parent = nullptr);
  ~TBenchmarkCharts() override;
  // The three tab pages (owned by the caller once placed).
  QWidget* ChipAreaPage() const { return pages_[ChipArea]; }
  QWidget* LossDistributionPage() const { return pages_[LossDistribution]; }
  QWidget* ComparisonPage() const { return pages_[Comparison]; }
  void Retranslate();

  // The grid of the last run (kept by the caller until the next run).
  void SetGrid(const TScharValues* grid) { grid_ = grid; }
  // After a run: lists, trackbar ranges, full power, both charts.
  void PrepareComparisonCharts(int currentPreset);
  void Chart3Click();  // chip-area chart from the current presets and devices
  void ChartTrackbarChange();
  void Chart2TrackbarChange();
  void Chart1DeviceSelectBoxDropDown();
  void SetGradients(Which w, bool on);
  bool eventFilter(QObject* watched, QEvent* event) override;

  // Writes the chart: ".bmp" a bitmap, ".svg"/".wmf"/".emf" an SVG picture.
  bool WriteChart(Which w, const QString& path);
  QString ProposedName(Which w) const;
  // Save by hand (dialog) and copy; vector = the metafile kinds.
  void SaveChart(Which w, bool vector);
  void CopyChart(Which w, bool vector);
  // The automatic pictures after a run; base = export base name. Throws
  // std::runtime_error with the file error on failure.
  void ExportPicture(Which w, int preset, const QString& base, bool vector);

  QChart* Chart(Which w) const { return charts_[w]; }
  QChartView* View(Which w) const { return views_[w]; }

  QComboBox* Chart1CircuitDataIndexBox;
  QComboBox* Chart1DeviceSelectBox;
  QCheckBox* Chart1SumAllDeviceLossesCheckbox;
  QSlider* Chart1cosphiTrackbar;
  QSlider* Chart1UinTrackbar;
  QSlider* Chart1PacTrackbar;
  QSlider* Chart1ZoomTrackbar;
  QLabel *Chartcosphilbl, *chartuinlbl, *chartpaclbl, *charteuroetalbl, *chartcecetalbl, *chartetamaxlbl,
      *chartplossmaxlbl, *chartdevicejunctiontemperaturelbl;
  QCheckBox* Chart1ShowLossesCheckbox;
  QSlider* Chart2cosphiTrackbar;
  QSlider* Chart2UinTrackbar;
  QLabel *chart2cosphilbl, *chart2uinlbl;
  QCheckBox* RotatedFont[3] = {};
  QCheckBox* ShowRelative[3] = {};
  QCheckBox* DeactivateGradients[3] = {};
  QPushButton* Switch2D3D;
  QPushButton* CopyBtn[3] = {};
  QPushButton* ExportBtn[3] = {};

  // Data of the charts as last drawn (tests read them).
  ChipAreaChartData chipArea;
  LossDistributionData lossDistribution;
  ComparisonChartData comparison;

 private:
  QWidget* BuildPage(Which w);
  void ApplyMarks(Which w);
  void FillBars(Which w);
  void FillPie();
  void StyleChart(Which w);
  const TScharValues* grid_ = nullptr;
  QPointer<QWidget> pages_[3];
  QChart* charts_[3] = {};
  QChartView* views_[3] = {};
  QMenu* saveMenu_[3] = {};
  QMenu* copyMenu_[3] = {};
  bool threeD_ = false;
  std::vector<class QGraphicsSimpleTextItem*> marks_[3];  // marks over the bars, owned by the chart
  class QTimer* chipTimer_;
};
