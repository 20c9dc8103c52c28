/*
 * Turns the loss fraction being edited into waveform data and paints that data. The Compute
 * functions read a LossViewInput, call the engine for each instant and return plain structures;
 * the Render functions and DrawLevelView take only those structures. The two period views share
 * one LossViewGeometry, so the geometry used for computing must also be used for rendering,
 * because curve points and border marks already hold pixel columns. The two level views carry
 * times and values instead and leave the axes to the diagram kit. Failures in the engine end as an
 * empty curve or a bare border letter, which the painters accept.
 */
#include "editors/losseditorviews.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <exception>
#include <numbers>

#include "engine/formulavars.h"
#include "engine/helpers.h"
#include "engine/waveforms.h"
#include "platform/format.h"
#include "platform/gui/diagram/diagram.h"
#include "platform/gui/diagram/diagrambox.h"
#include "platform/gui/diagram/recorder.h"
#include "platform/gui/qtext.h"

namespace {

constexpr double kPi = std::numbers::pi;

// toLatin1 gives 0 for a character outside Latin-1, so the separator has to be a Latin-1 character
// such as a comma or a point.
char Sep(const LossViewInput& in) { return static_cast<char>(in.DecimalSeparator.toLatin1()); }

QString Engineering(double value, int digits, char sep) {
  return QString::fromStdString(FormatEngineering(digits, false, value, sep)) + QLatin1Char('A');
}

// Runs f and gives its value when it ends normally with a finite result.
template <typename F>
bool Try(F&& f, double& out) {
  // On failure out keeps its former value, so callers must look at the result before using it. NaN
  // and infinity count as failures just like an exception, which keeps them out of pixel
  // arithmetic and labels.
  try {
    const double v = f();
    if (!std::isfinite(v)) return false;
    out = v;
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// Has to hold before DutyAt, Stage or BranchCurrentAt is called, since these dereference the
// pointers untested. Parser is not part of the test: the caller must supply it wherever a branch
// current or the own formula is evaluated.
bool UsableSettings(const LossViewInput& in) {
  return in.Circuit && in.Device && in.LossFraction && in.Settings && std::isfinite(in.Settings->GridPeriod) &&
         in.Settings->GridPeriod > 0 && std::isfinite(in.Settings->GridFrequency) && in.Settings->GridFrequency > 0;
}

// Points into the circuit's own list, so it is valid only while that list is unchanged. Null means
// that the fraction's stage number lies beyond the list.
const TDCDC* Stage(const LossViewInput& in) {
  const auto& stages = in.Circuit->DCDCs;
  return in.LossFraction->UseDCDCNumber < stages.size() ? &stages[in.LossFraction->UseDCDCNumber] : nullptr;
}

double DutyAt(const LossViewInput& in, double t) {
  return CalcDutyCycleAt(*in.Circuit, *in.Device, *in.LossFraction, t, *in.Settings);
}

// Branch current I of items 0..2 at t.
double BranchCurrentAt(const LossViewInput& in, int item, double t) {
  // Every item other than 0 and 1 takes the inductor function. ComputeCurrentView relies on this
  // function with item 2 to find the common scale, whichever item is shown.
  auto f = item == 0 ? DCDCSwitchCurrentAt : item == 1 ? DCDCDiodeCurrentAt : DCDCInductorCurrentAt;
  return f(*in.Circuit, *in.Device, *in.LossFraction, t, *in.Parser, *in.Settings);
}

// The current I_b at a border instant (unnormalised, before the scale) and the
// normalised value v before the scale, by item; S is the normalising scale.
struct CurrentSample {
  bool ok = false;
  double I = 0;  // PositiveOrZero of the current the border label shows, before the scale
  double v = 0;  // normalised value, before the scale; valid only when S > 0
};

CurrentSample SampleCurrent(const LossViewInput& in, int item, double t, double S) {
  CurrentSample s;
  const TLossFraction& lf = *in.LossFraction;
  double I = 0;
  if (item <= 2) {
    if (!Try([&] { return BranchCurrentAt(in, item, t); }, I)) return s;
    s.I = PositiveOrZero(I);
    s.v = S > 0 ? PositiveOrZero(I / S) : 0;
  } else if (item == 3) {
    // A constant current that fills the full height, so v is 1 whatever S is. Stage is not tested
    // here; the caller must have ruled out a null stage for this item.
    s.I = PositiveOrZero(Stage(in)->Iout);
    s.v = 1;
  } else if (item == 4) {
    const double peak = in.Circuit->DCAC.Iac_peak;
    // The offset is a share of the peak here, so it is multiplied by peak before it is added. With
    // a peak of 10 A and an offset of 0.1, 1 A is added to the AC current before the duty cycle
    // weights the sum.
    if (!Try([&] { return DutyAt(in, t) * (ACCurrentAt(*in.Circuit, *in.Device, lf, t, *in.Settings) +
                                           peak * lf.DeviceCurrentOffset); },
             I))
      return s;
    s.I = PositiveOrZero(I);
    // Tests for nonzero instead of positive, because a negative peak divided into a negative
    // current still gives a positive share. S is this same peak, or 0 if the peak was not finite.
    s.v = S != 0 ? PositiveOrZero(I / peak) : 0;
  } else {
    // Unlike item 4, the offset is added as it stands, in the unit of the formula, and the sum is
    // then weighted with the duty cycle.
    if (!Try([&] { return (EvalFormulaAt(lf.DeviceCurrentOwnEquation, *in.Parser, t) + lf.DeviceCurrentOffset) *
                          DutyAt(in, t); },
             I))
      return s;
    s.I = PositiveOrZero(I);
    s.v = S > 0 ? PositiveOrZero(I / S) : 0;
  }
  s.ok = true;
  return s;
}

}  // namespace

// ------------------------------------------------------------------ geometry

LossViewGeometry LossViewGeometry::ForSize(int width, int height) {
  // The line counts grow with the size. A width of 600 gives c = 3, which is raised to 4 and makes
  // 17 vertical lines; three steps per π would need labels such as 0.33333333π. A height of 200
  // gives d = 5 and 6 horizontal lines. Both NrOf fields count lines, one more than the gaps
  // between them.
  LossViewGeometry g;
  g.Width = width;
  g.Height = height;
  g.Abstand = 20;
  g.AchsenLaenge = width - 40;
  int c = width / 300 + 1;
  if (c % 3 == 0) ++c;
  g.NrOfVerIntervals = 4 * c + 1;
  int d = height / 50 + 1;
  if (d % 3 == 0) ++d;
  g.NrOfHorIntervals = d + 1;
  return g;
}

int LossViewGeometry::ValueToPixel(double x) const {
  // The axis is four units of π long and starts at -1. With a width of 440 the axis has 400
  // pixels, so x = -1 lands on 20, x = 0 on 120 and x = 3 on 420.
  return static_cast<int>(std::nearbyint((x + 1) / 4 * AchsenLaenge + Abstand));
}

double LossViewGeometry::PixelToValue(double px) const {
  // Inverse of ValueToPixel without the rounding: on the 400-pixel axis px = 220 gives (200 - 100)
  // / 400 * 4 = 1. An axis without length yields 0 instead of a division by zero.
  return AchsenLaenge > 0 ? ((px - Abstand) - AchsenLaenge / 4.0) / AchsenLaenge * 4 : 0;
}

double LossViewGeometry::PixelToGridTime(double px, double gridPeriod) const {
  // The whole axis spans two grid periods, so one unit of π is half a period. For a period of 0.02
  // s, px = 220 on the 400-pixel axis gives 100 / 400 * 2 * 0.02 = 0.01 s. Columns left of the
  // zero line give negative times.
  return AchsenLaenge > 0 ? ((px - Abstand) - AchsenLaenge / 4.0) / AchsenLaenge * 2 * gridPeriod : 0;
}

double LossViewGeometry::PixelToSwitchTime(double px, double frequency) const {
  // Same axis, but spanning two switching periods: at 10 kHz px = 220 is 50 µs. The frequency must
  // be nonzero; ComputeCurrentView checks it before using the result.
  return AchsenLaenge > 0 ? ((px - Abstand) - AchsenLaenge / 4.0) / AchsenLaenge * 2 / frequency : 0;
}

int LossViewGeometry::YOf(double v) const {
  // Pixel rows count downwards, so v = 1 is the top of the plot area and v = 0 its bottom. With a
  // height of 240, v = 0.5 gives row 120. Values outside 0..1 are not clipped and land outside the
  // area.
  return static_cast<int>(std::nearbyint((1 - v) * (Height - 2 * Abstand) + Abstand));
}

std::vector<QString> LossViewGeometry::AxisLabels(QChar decimalSeparator) const {
  std::vector<QString> out;
  // Number of grid lines per unit of π. With 9 lines m is 2, so k = 0, 1, 2 become -1, -0.5 and 0.
  const int m = (NrOfVerIntervals - 1) / 4;
  for (int k = 0; k < NrOfVerIntervals; ++k) {
    QString s = QString::fromStdString(
                    FormatGeneral(static_cast<double>(k - m) / m, static_cast<char>(decimalSeparator.toLatin1()), 8)) +
                QStringLiteral("π");
    // A factor of 0 or ±1 is not written in front of π. The comparison works on the formatted
    // text, so it depends on FormatGeneral giving plain "0", "1" and "-1".
    if (s == QStringLiteral("0π")) s = QStringLiteral("0");
    else if (s == QStringLiteral("1π")) s = QStringLiteral("π");
    else if (s == QStringLiteral("-1π")) s = QStringLiteral("-π");
    out.push_back(s);
  }
  return out;
}

// ------------------------------------------------------------------ computing

bool DutyCycleAtBorder(const LossViewInput& in, double border, double& D) {
  if (!UsableSettings(in)) return false;
  // A border of 1 is π, half a grid period. D is left untouched when false is returned.
  return Try([&] { return DutyAt(in, border * in.Settings->GridPeriod / 2); }, D);
}

DutyCycleView ComputeDutyCycleView(const LossViewInput& in, const LossViewGeometry& g) {
  DutyCycleView view;
  // Only items 4 and 5 are weighted with the duty cycle in SampleCurrent, so only they have
  // something to show here.
  view.content = (in.CurrentItem == 4 || in.CurrentItem == 5) && UsableSettings(in);
  if (!view.content) return view;
  const double period = in.Settings->GridPeriod;
  try {
    view.curve.reserve(static_cast<size_t>(std::max(0, g.Width - 2 * g.Abstand + 1)));
    // One point per pixel column, both ends included: a width of 440 gives columns 20 to 420, 401
    // points.
    for (int px = g.Abstand; px <= g.Width - g.Abstand; ++px) {
      const double t = g.PixelToGridTime(px, period);
      const double D = DutyAt(in, t);
      // Joins the path of an engine failure, so one bad point discards the whole curve and no gap
      // is bridged by a straight line.
      if (!std::isfinite(D)) throw std::exception();
      view.curve.push_back({px, t, D});
    }
  } catch (const std::exception&) {
    view.curve.clear();
  }
  auto mark = [&](double x, const char* letter) {
    BorderMark b;
    b.x = x;
    b.px = g.ValueToPixel(x);
    // Computed separately from the curve, so a border can still show its value when the curve was
    // discarded. On failure the label reads "L (-)" and no marker is drawn.
    b.marker = DutyCycleAtBorder(in, x, b.value);
    b.label = QString::fromLatin1(letter) + QStringLiteral(" (") +
              (b.marker ? QString::fromStdString(FormatFixed(b.value, 15, 3, Sep(in))) : QStringLiteral("-")) +
              QLatin1Char(')');
    return b;
  };
  view.left = mark(in.BorderL, "L");
  view.right = mark(in.BorderR, "R");
  return view;
}

CurrentView ComputeCurrentView(const LossViewInput& in, const LossViewGeometry& g) {
  CurrentView view;
  const int item = in.CurrentItem;
  view.plugin = item == in.LastItem;
  view.borders = !in.OwnDCModulation;
  // The marks get position and bare letter first, so each early return below still leaves two
  // borders that can be drawn. The lambda named border adds current and marker later.
  auto line = [&](double x, const char* letter) {
    BorderMark b;
    b.x = x;
    b.px = g.ValueToPixel(x);
    b.label = QString::fromLatin1(letter);
    return b;
  };
  view.left = line(in.BorderL, "L");
  view.right = line(in.BorderR, "R");
  if (view.plugin || item < 0 || item > 5 || !UsableSettings(in)) return view;

  const TLossFraction& lf = *in.LossFraction;
  const TDCDC* stage = Stage(in);
  const double f = lf.SwitchingFrequencyValue;
  const bool switchAxis = item <= 2;
  const bool switchAxisUsable = std::isfinite(f) && f > 0;
  if (item <= 3 && !stage) return view;  // the branch currents need the fraction's stage
  if (item <= 2 || item == 5) {
    try {
      // Must come before any evaluation for these items, because the branch currents and the own
      // formula are computed with this same parser.
      SetCircuitVariables(*in.Circuit, *in.Parser, 0);
    } catch (const std::exception&) {
      return view;
    }
  }

  // Scale of the DC/DC branch currents.
  if (stage) {
    double I = 0;
    bool ok = false;
    // The scale is the inductor current at one chosen instant: t = 0 with negative current
    // allowed, otherwise after the share Ddc of a switching period. Ddc = 0.4 at 10 kHz means 40
    // µs.
    if (lf.UseNegativeCurrent) {
      ok = Try([&] { return BranchCurrentAt(in, 2, 0); }, I);
    } else if (switchAxisUsable) {
      ok = Try([&] { return BranchCurrentAt(in, 2, stage->Ddc / f); }, I);
    }
    view.Ipk = ok ? PositiveOrZero(I) : 0;
    // Estimate for a failed or zero sample, so that the plot still gets a usable scale. A ripple
    // value of 0.2 with Iin = 10 A and Iout = 8 A gives (0.4 + 1.15) * 10 = 15.5 A.
    if (view.Ipk == 0) view.Ipk = (2 * lf.CurrentRippleValue + 1.15) * std::max(stage->Iin, stage->Iout);
    if (!std::isfinite(view.Ipk)) view.Ipk = 0;
  }
  // Items 0 to 2 share Ipk, so their curves can be compared at the same height. The stage is known
  // to exist for item 3, since items up to 3 returned earlier without one.
  switch (item) {
    case 0: case 1: case 2: view.S = view.Ipk; break;
    case 3: view.S = stage->Iout; break;
    case 4: view.S = in.Circuit->DCAC.Iac_peak; break;
    default: view.S = in.OwnEquationPeak; break;
  }
  if (!std::isfinite(view.S)) view.S = 0;
  // Mirrors the tests on S in SampleCurrent: the AC item accepts a negative peak, the others need
  // a positive scale.
  const bool scaled = item == 4 ? view.S != 0 : view.S > 0;
  const double scale = lf.DeviceCurrentScale;
  const double period = in.Settings->GridPeriod;
  auto timeOf = [&](double px) {
    return switchAxis ? g.PixelToSwitchTime(px, f) : g.PixelToGridTime(px, period);
  };

  // The frequency test keeps PixelToSwitchTime from dividing by zero. Without a scale there is no
  // curve, while the border labels below can still show their currents.
  if (scaled && (!switchAxis || switchAxisUsable)) {
    view.curve.reserve(static_cast<size_t>(std::max(0, g.Width - 2 * g.Abstand + 1)));
    for (int px = g.Abstand; px <= g.Width - g.Abstand; ++px) {
      const double t = timeOf(px);
      const CurrentSample s = SampleCurrent(in, item, t, view.S);
      if (!s.ok) {
        view.curve.clear();
        break;
      }
      // DeviceCurrentScale stretches the curve but not S, so the labels at the left edge stay the
      // same. With a factor of 0.5 a full-scale current is drawn at half height.
      view.curve.push_back({px, t, s.v * scale});
    }
  }
  if (!view.curve.empty()) {
    const int n = g.NrOfHorIntervals;
    // One label for each horizontal grid line except the bottom one. Six lines and S = 10 A give
    // 10, 8, 6, 4 and 2 A from top to bottom, in the order in which RenderCurrentView steps
    // through GridY.
    for (int k = 0; k <= n - 2; ++k)
      view.scaleLabels.push_back(Engineering(static_cast<double>(n - 1 - k) / (n - 1) * view.S, 2, Sep(in)));
  }

  auto border = [&](BorderMark& b, const char* letter, int digits) {
    const bool timed = !switchAxis || switchAxisUsable;
    // On the switching axis the time comes from the rounded column, the same call the curve makes
    // there, so the marker sits on the curve point. On the grid axis the exact border value is
    // used.
    const double t = switchAxis ? g.PixelToSwitchTime(b.px, f) : b.x * period / 2;
    const CurrentSample s = timed ? SampleCurrent(in, item, t, view.S) : CurrentSample{};
    if (s.ok) {
      b.current = s.I * scale;
      // A current can be known without a usable scale. Then the label shows it, but there is no
      // height at which a marker could be placed.
      b.marker = scaled;
      b.value = s.v * scale;
      b.label = QString::fromLatin1(letter) + QStringLiteral(" (") + Engineering(b.current, digits, Sep(in)) +
                QLatin1Char(')');
    }
  };
  border(view.left, "L", item == 3 ? 0 : 2);
  border(view.right, "R", 2);
  return view;
}

namespace {

// The titles and period of a level view; the preset's level voltages when
// there is anything to draw.
const std::vector<double>* StartLevelView(const LossViewInput& in, const char* yTitle, LevelView& view) {
  // The titles are set before the checks, so a view without curves still has labelled axes. A
  // non-null result is never an empty list, so callers may use back(). It points into the circuit
  // and must not outlive it.
  view.xTitle = qzt("Zeitachse");
  view.yTitle = qzt(yTitle);
  if (!in.Circuit || !in.Settings) return nullptr;
  view.period = in.Settings->GridPeriod;
  const std::vector<double>& U = in.Circuit->General.LevelVoltagesValues;
  if (U.empty() || !(view.period > 0) || !std::isfinite(view.period)) return nullptr;
  return &U;
}

}  // namespace

LevelView ComputeLevelVoltageView(const LossViewInput& in) {
  LevelView view;
  const std::vector<double>* levels = StartLevelView(in, zt_noop("Spannung"), view);
  if (!levels) return view;
  const std::vector<double>& U = *levels;
  // The last entry is taken as the highest level, which requires the levels to be stored in
  // ascending order.
  const double umax = U.back();
  if (!(umax > 0) || !std::isfinite(umax)) return view;
  view.maximum = umax;
  const double w = 2 * kPi * in.Settings->GridFrequency;
  const double mac = in.Circuit->DCAC.Mac;
  LevelCurve sine{QColor(0, 0, 0), qzt("D(t)"), {}, {}}, modulated{QColor(0, 0, 255), qzt("D(t)*Mac"), {}, {}};
  // 501 samples over one period, both ends included. Time runs to GridPeriod while the angle uses
  // GridFrequency, so the curve shows one full sine only if the two match, as 0.02 s and 50 Hz do.
  // The limits 0 and umax flatten the negative half-wave onto the zero line.
  for (int i = 0; i <= 500; ++i) {
    const double t = i / 500.0 * view.period;
    const double s = umax * std::sin(w * t);
    sine.t.push_back(t);
    sine.value.push_back(LimitValue(s, 0, umax));
    modulated.t.push_back(t);
    modulated.value.push_back(LimitValue(s * mac, 0, umax));
  }
  view.curves.push_back(std::move(sine));
  if (std::isfinite(mac)) view.curves.push_back(std::move(modulated));
  // U[0] gets no line. Two points are enough for a horizontal line over the whole period, and an
  // infinite or NaN level is left out without affecting the others.
  for (size_t k = 1; k < U.size(); ++k) {
    if (!std::isfinite(U[k])) continue;
    uint8_t r, gr, b;
    UnpackRGB(GetPlotColor(static_cast<int>(k)), r, gr, b);
    view.curves.push_back({QColor(r, gr, b), QStringLiteral("U[%1]").arg(k), {0, view.period}, {U[k], U[k]}});
  }
  return view;
}

LevelView ComputeLevelDutyView(const LossViewInput& in) {
  LevelView view;
  const std::vector<double>* voltages = StartLevelView(in, zt_noop("D(t)"), view);
  if (!voltages) return view;
  const std::vector<double>& U = *voltages;
  const int levels = in.Circuit->General.NrOfVoltageLevels;
  // Half the number of levels, rounded down: 5 levels and 4 levels both give 2 curves.
  const int m = levels % 2 == 0 ? levels / 2 : (levels - 1) / 2;
  const double umax = U.back();
  const double w = 2 * kPi * in.Settings->GridFrequency;
  const double mac = in.Circuit->DCAC.Mac;
  for (int i = 1; i <= m; ++i) {
    // The level count and the voltage list are separate fields, so a count larger than the list
    // must not lead to reads past its end.
    if (static_cast<size_t>(i) >= U.size()) break;
    const double span = U[i] - U[i - 1];
    if (span == 0 || !std::isfinite(span)) continue;  // equal level voltages: no duty cycle
    uint8_t r, gr, b;
    UnpackRGB(GetPlotColor(i), r, gr, b);
    LevelCurve c{QColor(r, gr, b), QStringLiteral("k=%1").arg(i), {}, {}};
    bool finite = true;
    for (int j = 0; j <= 500; ++j) {
      const double t = j / 500.0 * view.period;
      // Position of the reference between two neighbouring levels. With U = 0, 100, 200, mac = 1
      // and a sine of 0.75 the reference is 150: for i = 1 this gives 1.5, for i = 2 it gives 0.5.
      // AboveOneToZero chooses how a value such as 1.5 is brought into 0..1.
      const double D = (umax * std::sin(w * t) * mac - U[i - 1]) / span;
      // Tested on the raw value, before the limiting can hide it. One non-finite sample drops this
      // curve only; the other level pairs are still drawn.
      if (!std::isfinite(D)) finite = false;
      c.t.push_back(t);
      c.value.push_back(in.AboveOneToZero ? LimitValueAboveToMin(D, 0, 1) : LimitValue(D, 0, 1));
    }
    if (finite) view.curves.push_back(std::move(c));
  }
  return view;
}

// ------------------------------------------------------------------ rendering

namespace {

const QColor kGridGrey(229, 229, 229);

// What a period view draws, in the diagram kit's recording form (buffer
// pixels; data: the instant or border and the drawn value).
struct Record {
  DiagramRecorder* rec;
  int aa;
  void Start(const LossViewGeometry& g) const {
    if (!rec) return;
    rec->starts++;
    // Remembers where the items of this drawing begin, so it has to run before the first item is
    // added; Begin sees to that.
    rec->lastStart = rec->items.size();
    rec->drawingSize = QSize(g.Width * aa, g.Height * aa);
  }
  void Line(const char* role, const QColor& c, double width, const QPolygonF& screen,
            std::vector<std::array<double, 3>> data = {}) const {
    if (!rec) return;
    DiagramItem it;
    it.kind = DiagramItem::Line;
    it.role = QString::fromLatin1(role);
    it.color = c;
    it.width = width * aa;
    for (const QPointF& q : screen) it.points << q * aa;
    it.data = std::move(data);
    rec->items.push_back(std::move(it));
  }
  void Text(const char* role, const QString& text, QPointF screen) const {
    if (!rec) return;
    DiagramItem it;
    it.kind = DiagramItem::Text;
    it.role = QString::fromLatin1(role);
    it.color = Qt::black;
    it.points << screen * aa;
    it.text = text;
    rec->items.push_back(std::move(it));
  }
  void Marker(const QColor& c, QPointF screen, double x, double value) const {
    if (!rec) return;
    DiagramItem it;
    it.kind = DiagramItem::Marker;
    it.role = QStringLiteral("marker");
    it.color = c;
    it.markerKind = 1;
    it.size = 5 * aa;
    it.points << screen * aa;
    it.data = {{x, value, 0}};
    rec->items.push_back(std::move(it));
  }
};

int GridX(const LossViewGeometry& g, int k) {
  // Divides by the gaps, not the lines: 9 lines on 400 pixels lie 50 apart, so k = 2 is at 120,
  // exactly where ValueToPixel(0) puts the zero line.
  return static_cast<int>(std::nearbyint(static_cast<double>(g.AchsenLaenge) / (g.NrOfVerIntervals - 1) * k + g.Abstand));
}

int GridY(const LossViewGeometry& g, int k) {
  return static_cast<int>(
      std::nearbyint(static_cast<double>(g.Height - 2 * g.Abstand) / (g.NrOfHorIntervals - 1) * k + g.Abstand));
}

void Frame(QPainter& p, const LossViewGeometry& g, bool reachesBottom, const Record& r) {
  const int A = g.Abstand, W = g.Width, H = g.Height;
  p.setPen(QPen(kGridGrey, 1));
  p.setBrush(Qt::NoBrush);
  // A QRect built from two points includes both corners. The duty-cycle view lets the rectangle
  // run to the bottom edge of the bitmap, the current view ends it just below the plot area.
  p.drawRect(QRect(QPoint(A, A), QPoint(W - A + 1, reachesBottom ? H - 1 : H - A + 1)));
  const int left = g.ValueToPixel(-1);
  // Starts at 1 because the upper edge of the rectangle already serves as the top grid line.
  for (int k = 1; k <= g.NrOfHorIntervals - 1; ++k) {
    p.drawLine(left, GridY(g, k), W - A, GridY(g, k));
    r.Line("grid", kGridGrey, 1, QPolygonF{QPointF(left, GridY(g, k)), QPointF(W - A, GridY(g, k))});
  }
  for (int k = 0; k < g.NrOfVerIntervals; ++k) {
    p.drawLine(GridX(g, k), A, GridX(g, k), H - A + 5);
    r.Line("grid", kGridGrey, 1, QPolygonF{QPointF(GridX(g, k), A), QPointF(GridX(g, k), H - A + 5)});
  }
  // The black axes come after the grey grid, since they cross it and would otherwise be painted
  // over.
  p.setPen(QPen(Qt::black, 1));
  const int zero = g.ValueToPixel(0);
  p.drawLine(zero, A, zero, H - A);
  p.drawLine(left, H - A, W - A, H - A);
  r.Line("zero", Qt::black, 1, QPolygonF{QPointF(zero, A), QPointF(zero, H - A)});
  r.Line("zero", Qt::black, 1, QPolygonF{QPointF(left, H - A), QPointF(W - A, H - A)});
  const std::vector<QString> labels = g.AxisLabels(QLocale().decimalPoint().at(0));
  const QFontMetrics fm(p.font());
  for (int k = 0; k < g.NrOfVerIntervals; ++k) {
    const int x = GridX(g, k);
    p.drawLine(x, H - A, x, H - A + 5);
    const QString& s = labels[static_cast<size_t>(k)];
    // drawText expects the baseline, so the ascent is added to a top position of H - A + 6. The
    // recorder gets that top position and the centre column.
    p.drawText(x - fm.horizontalAdvance(s) / 2, H - A + 6 + fm.ascent(), s);
    r.Text("tick-x", s, QPointF(x, H - A + 6));
  }
}

void Curve(QPainter& p, const LossViewGeometry& g, const std::vector<WavePoint>& curve, const QColor& colour,
           const Record& r) {
  // A single point makes no line; the empty curve of a failed computation ends here as well.
  if (curve.size() < 2) return;
  QPolygonF line;
  line.reserve(static_cast<qsizetype>(curve.size()));
  for (const WavePoint& w : curve) line << QPointF(w.px, g.YOf(w.value));
  p.setPen(QPen(colour, 2));
  p.setBrush(Qt::NoBrush);
  p.drawPolyline(line);
  if (r.rec) {
    std::vector<std::array<double, 3>> data;
    data.reserve(curve.size());
    for (const WavePoint& w : curve) data.push_back({w.t, w.value, 0});
    r.Line("curve", colour, 2, line, std::move(data));
  }
}

// The two integration borders: line, marker and label of each.
void Borders(QPainter& p, const LossViewGeometry& g, const BorderMark& left, const BorderMark& right,
             const QColor& line, const QColor& fill, bool outline, const Record& r) {
  const QFontMetrics fm(p.font());
  for (const BorderMark* b : {&left, &right}) {
    p.setPen(QPen(line, 1));
    p.drawLine(b->px, g.Abstand, b->px, g.Height - g.Abstand);
    r.Line("border", line, 1, QPolygonF{QPointF(b->px, g.Abstand), QPointF(b->px, g.Height - g.Abstand)});
    if (b->marker) {
      const int y = g.YOf(b->value);
      // Five pixels wide and high around the point, matching the marker size of 5 that the
      // recorder stores.
      const QRect square(QPoint(b->px - 2, y - 2), QPoint(b->px + 2, y + 2));
      if (outline) {
        // drawRect outlines the square with the pen still set from the border line. The pen turns
        // black only afterwards, for the label.
        p.setBrush(fill);
        p.drawRect(square);
        p.setBrush(Qt::NoBrush);
      } else {
        p.fillRect(square, fill);
      }
      r.Marker(fill, QPointF(b->px, y), b->x, b->value);
    }
    p.setPen(Qt::black);
    p.drawText(b->px - fm.horizontalAdvance(b->label) / 2, g.Abstand - 15 + fm.ascent(), b->label);
    r.Text("text", b->label, QPointF(b->px, g.Abstand - 15));
  }
}

// Sizes and clears the bitmap, starts painting on it and draws the frame.
void Begin(QImage& image, QPainter& p, const LossViewGeometry& g, int aa, bool reachesBottom, const Record& r) {
  r.Start(g);
  const QSize size(g.Width * aa, g.Height * aa);
  // A bitmap of the right size is reused, so it has to be filled afresh each time or the previous
  // drawing would show through. The painter is left active for the caller, who must end it.
  if (image.size() != size) image = QImage(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  p.begin(&image);
  // Plain lines: the supersampling and the reduction smooth them.
  p.scale(aa, aa);
  static const QFont font = [] {
    QFont f(QStringLiteral("Times New Roman"));
    f.setPointSizeF(8);
    return f;
  }();
  p.setFont(font);
  Frame(p, g, reachesBottom, r);
}

}  // namespace

void RenderDutyCycleView(QImage& image, const LossViewGeometry& g, const DutyCycleView& view, int aa,
                         DiagramRecorder* recorder) {
  // Returns before touching the bitmap or the recorder, so both keep their previous content when
  // there is no area to draw on.
  if (g.Width <= 0 || g.Height <= 0) return;
  const Record r{recorder, aa};
  QPainter p;
  Begin(image, p, g, aa, true, r);
  if (view.content) {
    Curve(p, g, view.curve, QColor(0, 0, 255), r);
    const QColor grey(128, 128, 128);
    Borders(p, g, view.left, view.right, grey, grey, false, r);
  }
  p.end();
}

void RenderCurrentView(QImage& image, const LossViewGeometry& g, const CurrentView& view, int aa,
                       DiagramRecorder* recorder) {
  if (g.Width <= 0 || g.Height <= 0) return;
  const Record r{recorder, aa};
  QPainter p;
  Begin(image, p, g, aa, false, r);
  Curve(p, g, view.curve, QColor(255, 0, 0), r);
  if (view.borders) {
    Borders(p, g, view.left, view.right, QColor(0, 0, 255), QColor(0, 0, 128), true, r);
    // The current scale, in bitmap pixels.
    p.save();
    // From here on coordinates are bitmap pixels, so the font size is multiplied by aa to match
    // the other texts.
    p.resetTransform();
    QFont font = p.font();
    font.setPointSizeF(8 * aa);
    p.setFont(font);
    const QFontMetrics fm(font);
    for (size_t k = 0; k < view.scaleLabels.size(); ++k) {
      // The 8 is in bitmap pixels and does not grow with aa. For aa = 2 and a grid line at 60, y
      // is 112; the recorder gets 112 / 2 = 56, because Text multiplies by aa again.
      const int y = aa * GridY(g, static_cast<int>(k)) - 8;
      p.drawText(2 * aa, y + fm.ascent(), view.scaleLabels[k]);
      r.Text("tick-y", view.scaleLabels[k], QPointF(2, y / static_cast<double>(aa)));
    }
    p.restore();
  }
  p.end();
}

void DrawLevelView(DiagramKit& kit, DiagramBox* box, const LevelView& view, int aa) {
  if (!box || box->width() <= 0 || box->height() <= 0) return;
  // The order matters: the buffer must have its size and the label font must be chosen before the
  // metrics below are taken from both, and the margins must be set before the axes are drawn.
  kit.SizeBuffer(box->size(), aa);
  kit.Start();
  kit.LabelFont();
  // A view without data has period 0; a substitute of 1 keeps the time axis from collapsing to
  // nothing.
  const double period = view.period > 0 && std::isfinite(view.period) ? view.period : 1;
  const double yStep = (std::abs(view.maximum) - std::abs(view.minimum)) / 12;
  // Margins of 50 pixels, the left one wider where the tick labels need it.
  double lo = view.minimum, hi = view.maximum;
  // Works on copies, so the axis call below still gets the view's own limits. The ticks are worked
  // out only to measure their labels.
  NormaliseRange(lo, hi);
  const std::vector<double> ticks = TickValues(lo, hi, yStep);
  const double step = ticks.size() > 1 ? ticks[1] - ticks[0] : DefaultTickStep(lo, hi);
  const QFontMetricsF fm(kit.Font(), &kit.Buffer());
  double widest = 0;
  for (double t : ticks) widest = std::max(widest, fm.horizontalAdvance(TickLabel(t, step)));
  // Margins are in buffer pixels. For aa = 2 and a widest label of 90 the left margin is max(100,
  // 90 + 24) = 114.
  kit.PlotArea(std::max(50.0 * aa, widest + 12.0 * aa), 50.0 * aa, 50.0 * aa, 50.0 * aa);
  kit.SetGridColor(QColor(192, 192, 192));
  kit.ClearLegend();
  kit.XAxis(view.xTitle, 0, period, -period / 12);
  kit.YAxis(view.yTitle, view.minimum, view.maximum, yStep);
  kit.SetPen(Qt::black, aa);
  kit.MoveTo(0, view.minimum);
  kit.DrawTo(0, view.maximum);
  kit.MoveTo(0, 0);
  kit.DrawTo(period, 0);
  for (const LevelCurve& c : view.curves) {
    // Four bitmap pixels wide, whatever the supersampling.
    kit.SetPen(c.colour, 4);
    // t and value are read with the same index and must be equally long. The first point only
    // moves the pen, so no line joins this curve to the previous one.
    for (size_t i = 0; i < c.t.size(); ++i) {
      if (i == 0) kit.MoveTo(c.t[i], c.value[i]);
      else kit.DrawTo(c.t[i], c.value[i]);
    }
    kit.LegendEntry(c.legend);
  }
  kit.FinishDiagram(box, 0);
}
