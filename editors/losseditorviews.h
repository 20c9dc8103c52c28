#pragma once
// The four waveform views of the loss-fraction editor, as plain data: the
// axis geometry of the two period views, the curves they draw (each point
// taken from the engine's time functions), the border marks and labels, and
// the curves of the two level views. Rendering reads only these structures,
// so tests compare them with the engine and the painter stays a thin layer.
//
// A computation that fails (a formula that does not evaluate, a zero scale or
// frequency) gives no curve; nothing here throws.
#include <QColor>
#include <QImage>
#include <QString>
#include <vector>

#include "engine/model.h"

class DiagramBox;
class DiagramKit;
class DiagramRecorder;
class FormulaParser;

// Geometry of the duty-cycle and current views: the axis runs from -π at the
// left end of the plot area to 3π at its right end.
struct LossViewGeometry {
  int Width = 0, Height = 0;
  int Abstand = 20;
  int AchsenLaenge = 0;
  int NrOfVerIntervals = 9;
  int NrOfHorIntervals = 3;

  static LossViewGeometry ForSize(int width, int height);
  int ValueToPixel(double x) const;
  double PixelToValue(double px) const;
  double PixelToGridTime(double px, double gridPeriod) const;
  double PixelToSwitchTime(double px, double frequency) const;
  int YOf(double v) const;
  // Labels of the vertical grid lines: -π, -0,5π, 0, 0,5π, π ...
  std::vector<QString> AxisLabels(QChar decimalSeparator) const;
};

// What the views are drawn from.
struct LossViewInput {
  const TCircuitData* Circuit = nullptr;
  const TDevice* Device = nullptr;
  const TLossFraction* LossFraction = nullptr;
  const TCalcSettings* Settings = nullptr;
  FormulaParser* Parser = nullptr;
  int CurrentItem = 4;      // item of the device-current list
  int LastItem = 6;         // its last item ("Pluginverluste")
  bool OwnDCModulation = false;
  bool AboveOneToZero = false;
  double OwnEquationPeak = 1.0;
  double BorderL = 0, BorderR = 1;  // units of π
  QChar DecimalSeparator = QLatin1Char(',');
};

struct WavePoint {
  int px = 0;       // screen pixel column
  double t = 0;     // instant, s
  double value = 0; // drawn value (duty cycle, or normalised and scaled current)
};

struct BorderMark {
  double x = 0;          // border in units of π
  int px = 0;
  bool marker = false;   // a value could be computed at the border
  double value = 0;      // duty cycle, or marker value v_b
  double current = 0;    // border current I_b, A
  QString label;         // "L (...)", "R (...)", or "L"/"R"
};

struct DutyCycleView {
  bool content = false;  // AC current or own formula: curve and borders are drawn
  std::vector<WavePoint> curve;
  BorderMark left, right;
};

struct CurrentView {
  bool plugin = false;   // last item: only the border lines and letters
  bool borders = false;  // false while the own DC modulation is on
  double Ipk = 0;        // scale of the DC/DC branch currents
  double S = 0;          // scale written at the left edge (0: no curve, no scale)
  std::vector<WavePoint> curve;
  std::vector<QString> scaleLabels;  // top to bottom, NrOfHorIntervals - 1 of them, with the curve
  BorderMark left, right;
};

struct LevelCurve {
  QColor colour;
  QString legend;
  std::vector<double> t, value;
};

struct LevelView {
  QString xTitle, yTitle;
  double minimum = 0, maximum = 1;
  double period = 0;
  std::vector<LevelCurve> curves;
};

// The duty cycle of the fraction at a border (units of π); nothing when it
// cannot be computed.
bool DutyCycleAtBorder(const LossViewInput& in, double border, double& D);

DutyCycleView ComputeDutyCycleView(const LossViewInput& in, const LossViewGeometry& g);
CurrentView ComputeCurrentView(const LossViewInput& in, const LossViewGeometry& g);
// PaintBox3: the positive sine half-wave of the highest level voltage, the same
// times Mac, and one line per level voltage.
LevelView ComputeLevelVoltageView(const LossViewInput& in);
// PaintBox4: the duty cycle of each pair of neighbouring voltage levels.
LevelView ComputeLevelDutyView(const LossViewInput& in);

// Rendering of the two period views at aa times the geometry's size, with
// plain canvas operations; a recorder gets every line, marker and text in the
// diagram kit's recording form.
void RenderDutyCycleView(QImage& image, const LossViewGeometry& g, const DutyCycleView& view, int aa,
                         DiagramRecorder* recorder = nullptr);
void RenderCurrentView(QImage& image, const LossViewGeometry& g, const CurrentView& view, int aa,
                       DiagramRecorder* recorder = nullptr);
// A level view drawn with the diagram kit onto `box` (buffer of box × aa).
void DrawLevelView(DiagramKit& kit, DiagramBox* box, const LevelView& view, int aa);
