#pragma once
// The surface diagrams of the benchmark results: ten functions of the result
// grid as a value matrix with axes and a three-colour scale, shown as a 3-D
// surface or (for the four preset comparisons) as a colour map, both drawn
// with the diagram kit. The Build*/Map*/Legend* functions are plain logic;
// TBenchmarkSurface is the tab's content with its controls.
// Cells of points a run did not calculate are left out, never drawn as 0.
#include <QColor>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <optional>
#include <vector>

#include "engine/benchmark.h"
#include "platform/gui/diagram/diagram.h"

class DiagramBox;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QMenu;
class QPushButton;
class QSlider;
class QSpinBox;
class QTimer;

// The functions in the order of the function list.
enum SurfaceFunction {
  SfEta, SfPloss, SfEtaMaxCosphi, SfPlossMaxCosphi, SfEuroEtaCosphi, SfCecEtaCosphi,
  SfEtaMaxPreset, SfPlossMaxPreset, SfEuroEtaPreset, SfCecEtaPreset, SfCount
};
// "Eta(Uin, Pac)" ... "CecEta(Schaltung, Uin)" (not translated).
QString SurfaceFunctionName(int f);
inline bool IsLossFunction(int f) { return f == SfPloss || f == SfPlossMaxCosphi || f == SfPlossMaxPreset; }
inline bool IsPresetFunction(int f) { return f >= SfEtaMaxPreset && f <= SfCecEtaPreset; }

// The value of function f at a point (functions 2 to 9; 0 and 1 read power points).
double PointValue(const TScharValue& v, int f);

struct SurfaceMatrix {
  int cols = 0, rows = 0;
  std::vector<std::optional<double>> cells;  // column-major: cells[(c - 1) * rows + (r - 1)], from 1
  std::optional<double> At(int c, int r) const { return cells[static_cast<size_t>((c - 1) * rows + (r - 1))]; }
  double xMin = 0, xMax = 1, yMin = 0, yMax = 1, zMin = 0, zMax = 1;
  QString xCaption, yCaption, zCaption;  // German source texts
  QColor high, mid, low;
  int xDecimals = 0, minTicksX = 0;
  bool plateaus = false;  // even columns start a slope between presets: not drawn
  // Limits from the data for "Grenzen automatisch setzen": colour scale and edits.
  double autoLow = 0, autoHigh = 100, editMax = 100;
};
// The matrix of function f for preset P and power-factor row p; nothing when
// the selection lies outside the grid.
std::optional<SurfaceMatrix> BuildSurfaceMatrix(const TScharValues& grid, int f, int P, int p, bool plateaus);

// Three-colour coding: low at `lo`, mid halfway, high at `hi`, clamped.
QColor ThreeColor(double v, double lo, double hi, const QColor& high, const QColor& mid, const QColor& low);
// The eleven legend labels from the upper end U down to the lower end L.
QStringList LegendLabels(int f, double U, double L, char sep);
// The label of a 3-D axis tick (axis 0 x, 1 y, 2 z) for function f.
QString SurfaceTickLabel(int f, int axis, double v, int decimals, const TCircuitList& presets, char sep);

// The colour map: one column per preset plus a spare one, one row per
// input-voltage point. The preset of x (0.5 … n + 1.5): the column x lies in,
// the spare column repeating the last preset, so no preset is hidden.
int MapPresetAt(double x, int n);
// The input-voltage row of y (0.5 … m + 0.5).
int MapRowAt(double y, int m);
// First four characters of every description, "|" between and one at the end.
QString MapPresetLabels(const TCircuitList& presets, int n);
// The grid voltages of row p of preset 0 with " V", "|" between.
QString MapVoltageLabels(const TScharValues& grid, int p, char sep);
// The operating point lies outside the input-voltage range of its preset
// (the voltage the grid asked for, before the point was clamped into it).
bool OutsideInputRange(const TScharValue& v);
// The value label under a map mark ("97,50%", "1,20kW").
QString MapValueLabel(const TScharValue& v, int f, char sep);

class TBenchmarkSurface : public QWidget {
  Q_OBJECT
 public:
  explicit TBenchmarkSurface(QWidget* parent = nullptr);
  ~TBenchmarkSurface() override;
  void Retranslate();

  void SetGrid(const TScharValues* grid) { grid_ = grid; }
  // After a run: preset list, slider range, first rebuild.
  void PrepareSurface(int currentPreset);
  void Rebuild();                            // SurfaceCircuitDataIndexBoxChange
  void SurfaceCosphiTrackbarChange();
  void SurfaceShownFunctionComboboxChange();
  void SurfaceColorTopEditChange();
  bool MapInUse() const;
  // Draws the view in use at `m` supersampling (the kit records when asked).
  void RepaintGraph();
  DiagramKit& Kit() { return kit_; }
  // Rotation: one tick of the timer (25 ms; -0.5° about Z). A double click on
  // the view switches it on or off; it stops while the view is hidden.
  void AutoRotateTimerTimer();
  QTimer* AutoRotateTimer() const { return rotate_; }

  // Copy and save of the view in use.
  void CopyBitmap();
  void CopyMetafile();
  void SaveBitmap();
  void SaveMetafile();
  QString ProposedName() const;
  // The automatic picture after a run: the colour map of function f as BMP.
  void ExportMap(int f, const QString& path);
  // Writes the view in use: ".bmp"/".png" a bitmap, ".svg" the vector form.
  bool WriteView(const QString& path);

  QComboBox* SurfaceCircuitDataIndexBox;
  QComboBox* SurfaceShownFunctionCombobox;
  QSlider* SurfaceCosphiTrackbar;
  QLabel* surfacecosphilbl;
  QCheckBox* SurfaceUseSurface2Checkbox;
  QCheckBox* SurfaceShowPlateausCheckbox;
  QCheckBox* SurfaceAutosetLimitsCheckbox;
  QSpinBox* PivotResolutionEdit;
  QDoubleSpinBox* SurfaceColorTopEdit;
  QDoubleSpinBox* SurfaceColorBotEdit;
  QDoubleSpinBox *SurfaceZoomXEdit, *SurfaceZoomYEdit, *SurfaceZoomZEdit, *SurfaceZoomEdit;
  QSpinBox *SurfaceXLblDistanceEdit, *SurfaceYLblDistanceEdit, *SurfaceZLblDistanceEdit;
  QCheckBox* SurfaceShowGridCheckbox;
  QCheckBox* SurfaceShowFrameCheckbox;
  QPushButton *SurfaceRotateZBtn, *SurfaceSideViewBtn, *SurfaceTopViewBtn;
  QPushButton *SurfaceCopyToClipboardBtn, *SurfaceSaveToFileBtn;
  DiagramBox* Plot;

  // View state of the 3-D surface (kept for the program run).
  double angleX = 70, angleZ = 250;
  bool showZ = true;
  std::optional<SurfaceMatrix> matrix;  // the 3-D surface's data
  double colorHigh = 100, colorLow = -1;  // the scale ends in use
  bool scaleSet = false;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void DrawSurface(QSize box, int m);
  void DrawMap(QSize box, int m, bool dataOnly = false);
  void ApplyAutoLimits(const SurfaceMatrix& s);
  void SetViewControlsEnabled(bool on);
  const TScharValues* grid_ = nullptr;
  DiagramKit kit_;
  DiagramViewState view_;
  QTimer* rotate_;
  QMenu *copyMenu_, *saveMenu_;
  QRect dataArea_;  // the map's data area in the last drawing, screen pixels
  bool guard_ = false;
  bool rotateOn_ = false;  // switched on by a double click; runs while the view shows
};
