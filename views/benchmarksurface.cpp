/*
 * Shows a benchmark result grid either as a rotatable 3-D surface or as a flat colour map, and
 * copies or saves the picture. The free functions hold the arithmetic: they pick the value of a
 * point, build a matrix of heights with its ranges, and derive colours and labels. In the widget,
 * controls that change the shown values lead to Rebuild, which makes the matrix, may set the
 * colour limits and then repaints; controls that change just the view repaint directly. Both
 * pictures go through one chart kit, and the export routines read what was last drawn there.
 * PrepareSurface fits the controls to the grid and starts the first rebuild.
 */
#include "views/benchmarksurface.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <stdexcept>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "engine/helpers.h"
#include "engine/host.h"
#include "engine/state.h"
#include "platform/format.h"
#include "platform/gui/diagram/diagrambox.h"
#include "platform/gui/diagram/diagramexport.h"
#include "views/benchmarkcharts.h"
#include "platform/gui/prompts.h"
#include "platform/gui/qtext.h"
#include "platform/numeric.h"

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }
QString FE(double v, char sep) { return Q(FormatEngineering(2, false, v, sep)) + QStringLiteral("W"); }
QString Fixed(double v, int decimals, char sep) { return Q(FormatFixed(v, 7, decimals, sep)); }

const QColor kRed(255, 0, 0), kYellow(255, 255, 0), kGreen(0, 255, 0);

// The position in this table is the function number, and the combo box is filled in the same
// order, so its current index is used directly as the function. A new entry has to take the same
// place here as in the Sf constants.
const char* kFunctionNames[SfCount] = {
    "Eta(Uin, Pac)",           "Ploss(Uin, Pac)",         "EtaMax(cosphi, Uin)",      "PlossMax(cosphi, Uin)",
    "EuroEta(cosphi, Uin)",    "CecEta(cosphi, Uin)",     "EtaMax(Schaltung, Uin)",   "PlossMax(Schaltung, Uin)",
    "EuroEta(Schaltung, Uin)", "CecEta(Schaltung, Uin)"};

// Running minimum and maximum. The caller starts lo high and hi low so that the first value
// replaces both. With positiveOnly, zero and negative values cannot lower lo: starting from 100
// and 0, the values 0, 97 and 95 give 95 to 97.
struct Span {
  double lo, hi;
  bool positiveOnly;
  void Add(double v) {
    if (v < lo && (!positiveOnly || v > 0)) lo = v;
    if (v > hi) hi = v;
  }
};

// Gives a range of a single value some width, since later steps divide by it: a grid with 400 V as
// its one voltage gets an axis from 399.5 to 400.5.
void Widen(double& lo, double& hi) {
  if (lo == hi) {
    lo -= 0.5;
    hi += 0.5;
  }
}

}  // namespace

// An index outside the table, such as the -1 of a combo box without a selection, gives a null
// string.
QString SurfaceFunctionName(int f) {
  return f >= 0 && f < SfCount ? QString::fromLatin1(kFunctionNames[f]) : QString();
}

// Reads the summary value of a point. Eta and Ploss over the power have no such single value and
// end in the default; BuildSurfaceMatrix reads them from CalcValues instead.
double PointValue(const TScharValue& v, int f) {
  switch (f) {
    case SfEtaMaxCosphi:
    case SfEtaMaxPreset: return v.EtaMax;
    case SfPlossMaxCosphi:
    case SfPlossMaxPreset: return v.PlossMax;
    case SfEuroEtaCosphi:
    case SfEuroEtaPreset: return v.EuroEta;
    case SfCecEtaCosphi:
    case SfCecEtaPreset: return v.CecEta;
    default: return 0;
  }
}

// The grid is indexed by preset, cosphi and voltage; P picks the preset and p the cosphi.
// Depending on f the matrix spans voltage by power step, cosphi by voltage, or preset by voltage.
// Cells lie column after column, so a cell's index is column * rows + row, and points without a
// result stay unset. An unusable grid, function or selection gives nullopt.
std::optional<SurfaceMatrix> BuildSurfaceMatrix(const TScharValues& grid, int f, int P, int p, bool plateaus) {
  if (grid.empty() || grid[0].empty() || grid[0][0].empty() || f < 0 || f >= SfCount) return std::nullopt;
  const bool perPreset = IsPresetFunction(f);
  // Functions that compare presets never read P, so a missing preset selection does not stop them.
  if (!perPreset && (P < 0 || static_cast<size_t>(P) >= grid.size() || grid[P].empty())) return std::nullopt;
  if ((f == SfEta || f == SfPloss) && (p < 0 || static_cast<size_t>(p) >= grid[P].size() || grid[P][p].empty()))
    return std::nullopt;
  // Limits over the points the function reads; only calculated points give values.
  Span cosphi{1.0, 0, false}, uin{1e7, 0, true}, eta{100, 0, true}, q{100, 0, true};
  double plossMax = 0;
  // Cosphi and voltage are taken from every point scanned, so the axes span the whole planned grid
  // from the start, while the value ranges grow with the results.
  const auto scan = [&](const std::vector<std::vector<TScharValue>>& rows) {
    for (const auto& row : rows)
      for (const TScharValue& v : row) {
        cosphi.Add(v.cosphi);
        uin.Add(v.Uin);
        if (!v.Calculated) continue;
        for (const TCalcValues& c : v.CalcValues)
          if (c.Calculated) eta.Add(c.Eta);
        plossMax = std::max(plossMax, static_cast<double>(v.PlossMax));
        q.Add(PointValue(v, f));
      }
  };
  // Comparing functions share one range across all presets, the others use that of the shown
  // preset. In both cases all cosphi rows are read, so the scale stays put while the cosphi slider
  // moves.
  if (perPreset)
    for (const auto& preset : grid) scan(preset);
  else
    scan(grid[P]);

  SurfaceMatrix s;
  const bool loss = IsLossFunction(f);
  // Losses turn the colours round: a high loss is red, a high efficiency green.
  s.high = loss ? kRed : kGreen;
  s.mid = kYellow;
  s.low = loss ? kGreen : kRed;
  const int n = static_cast<int>(grid.size());
  if (f == SfEta || f == SfPloss) {
    const auto& row = grid[P][p];
    s.cols = static_cast<int>(row.size());
    // The first voltage sets the number of rows. A voltage with fewer steps leaves its remaining
    // cells unset, and surplus steps are not taken over.
    s.rows = static_cast<int>(row[0].CalcValues.size());
    s.cells.assign(static_cast<size_t>(s.cols) * s.rows, std::nullopt);
    for (int u = 0; u < s.cols; ++u)
      for (int k = 0; k < s.rows && k < static_cast<int>(row[u].CalcValues.size()); ++k) {
        const TCalcValues& c = row[u].CalcValues[k];
        // With 20 steps per voltage, step 5 of voltage 2 lands in cell 2 * 20 + 5 = 45, all
        // counted from 0.
        if (c.Calculated) s.cells[static_cast<size_t>(u) * s.rows + k] = f == SfEta ? c.Eta : c.Ploss;
      }
    s.xMin = uin.lo, s.xMax = uin.hi;
    s.yMin = 0, s.yMax = row[0].Pacmax;
    if (f == SfEta) s.zMin = eta.lo, s.zMax = eta.hi;
    else s.zMin = 0, s.zMax = plossMax;
    // The captions stay in the source language here and are translated while drawing, so a
    // language change needs a repaint but no new matrix.
    s.xCaption = QString::fromUtf8(zt_noop("Eingangsspannung"));
    s.yCaption = QString::fromUtf8(zt_noop("Ausgangsleistung"));
    s.zCaption = f == SfEta ? QString::fromUtf8(zt_noop("Wirkungsgrad")) : QString::fromUtf8(zt_noop("Verlustleistung"));
    s.xDecimals = 0;
    s.minTicksX = static_cast<int>(grid[0][0].size());
  } else if (!perPreset) {
    const auto& rows = grid[P];
    s.cols = static_cast<int>(rows.size());
    s.rows = static_cast<int>(rows[0].size());
    s.cells.assign(static_cast<size_t>(s.cols) * s.rows, std::nullopt);
    for (int c = 0; c < s.cols; ++c)
      for (int u = 0; u < s.rows && u < static_cast<int>(rows[c].size()); ++u)
        if (rows[c][u].Calculated) s.cells[static_cast<size_t>(c) * s.rows + u] = PointValue(rows[c][u], f);
    s.xMin = cosphi.lo, s.xMax = cosphi.hi;
    s.yMin = uin.lo, s.yMax = uin.hi;
    if (loss) s.zMin = 0, s.zMax = plossMax;
    else s.zMin = q.lo, s.zMax = q.hi;
    s.xCaption = QString::fromUtf8(zt_noop("cosphi"));
    s.yCaption = QString::fromUtf8(zt_noop("Eingangsspannung"));
    s.xDecimals = 2;
    s.minTicksX = static_cast<int>(grid[0].size());
  } else {
    s.plateaus = plateaus;
    // A plateau takes two neighbouring columns with equal values, which makes the strip between
    // them flat. Counted from 1, preset 2 fills columns 3 and 4; DrawSurface leaves out the strips
    // that would join one preset to the next.
    s.cols = plateaus ? 2 * n : n;
    s.rows = static_cast<int>(grid[0][0].size());
    s.cells.assign(static_cast<size_t>(s.cols) * s.rows, std::nullopt);
    for (int i = 1; i <= n; ++i) {
      // A preset without this cosphi row keeps its columns, unset, so the presets after it do not
      // move up.
      if (p < 0 || static_cast<size_t>(p) >= grid[i - 1].size()) continue;
      const auto& row = grid[i - 1][p];
      for (int u = 1; u <= s.rows && u <= static_cast<int>(row.size()); ++u) {
        if (!row[u - 1].Calculated) continue;
        const double v = PointValue(row[u - 1], f);
        if (plateaus) {
          s.cells[static_cast<size_t>(2 * i - 2) * s.rows + (u - 1)] = v;
          s.cells[static_cast<size_t>(2 * i - 1) * s.rows + (u - 1)] = v;
        } else {
          s.cells[static_cast<size_t>(i - 1) * s.rows + (u - 1)] = v;
        }
      }
    }
    // The columns are spread evenly between these limits. Three presets as plateaus give six
    // columns at 1, 1.4, 1.8, 2.2, 2.6 and 3, so preset 2 is centred on its tick at 2.
    s.xMin = 1, s.xMax = n;
    s.yMin = uin.lo, s.yMax = uin.hi;
    if (loss) s.zMin = 0, s.zMax = plossMax;
    else s.zMin = q.lo, s.zMax = q.hi;
    s.xCaption = QString::fromUtf8(zt_noop("Schaltung"));
    s.yCaption = QString::fromUtf8(zt_noop("Eingangsspannung"));
    s.xDecimals = 0;
    s.minTicksX = n / 2;
  }
  if (f >= SfEtaMaxCosphi) {
    static const char* z[4] = {zt_noop("Maximaler Wirkungsgrad"), zt_noop("Maximale Verlustleistung"),
                                zt_noop("Euro-Eta"), zt_noop("CEC-Eta")};
    // The cosphi group and the preset group list their four quantities in the same order, so the
    // remainder picks the caption for both. This holds as long as the two groups follow each other
    // in the numbering.
    s.zCaption = QString::fromLatin1(z[(f - SfEtaMaxCosphi) % 4]);
  }
  Widen(s.xMin, s.xMax);
  Widen(s.yMin, s.yMax);
  Widen(s.zMin, s.zMax);
  // The proposed colour limits: losses run from half the largest loss up to the largest, for
  // example 400 to 800, the others over the range found. editMax bounds the two input fields, at
  // 100 for percentages.
  if (loss) {
    s.autoHigh = plossMax;
    s.autoLow = plossMax / 2;
    s.editMax = plossMax;
  } else {
    const double lo = f == SfEta ? eta.lo : q.lo, hi = f == SfEta ? eta.hi : q.hi;
    s.autoLow = lo;
    s.autoHigh = hi;
    s.editMax = 100;
  }
  return s;
}

// Places v between lo and hi and blends in two halves that meet in mid. For limits 90 and 98, the
// value 92 gives t = 0.25 and so a colour halfway between low and mid. Values beyond the limits
// take the end colours, equal limits give high, and a t that is not finite gives low.
QColor ThreeColor(double v, double lo, double hi, const QColor& high, const QColor& mid, const QColor& low) {
  double t = hi != lo ? (v - lo) / (hi - lo) : 1;
  if (!std::isfinite(t)) t = 0;
  t = std::clamp(t, 0.0, 1.0);
  const auto mix = [](const QColor& a, const QColor& b, double u) {
    return QColor(RoundToInt(a.red() + (b.red() - a.red()) * u), RoundToInt(a.green() + (b.green() - a.green()) * u),
                  RoundToInt(a.blue() + (b.blue() - a.blue()) * u));
  };
  return t < 0.5 ? mix(low, mid, 2 * t) : mix(mid, high, 2 * t - 1);
}

// Eleven labels from the upper limit down to the lower one, in the order the legend is drawn from
// top to bottom: 99 and 96 give 99, 98.7, 98.4 and so on to 96.
QStringList LegendLabels(int f, double U, double L, char sep) {
  QStringList r;
  for (int i = 0; i <= 10; ++i) {
    const double v = U - (U - L) / 10 * i;
    r << (IsLossFunction(f) ? FE(v, sep) : Fixed(v, 2, sep) + QStringLiteral(" %"));
  }
  return r;
}

QString SurfaceTickLabel(int f, int axis, double v, int decimals, const TCircuitList& presets, char sep) {
  const QString label = Q(FormatFixed(v, 15, decimals, sep));
  if (axis == 0) {
    if (f == SfEta || f == SfPloss) return label + QStringLiteral(" V");
    if (IsPresetFunction(f)) {
      // Preset positions count from 1 on the axis and from 0 in the list, so 2 reads entry 1. A
      // position outside the list falls through to the plain number.
      const long long j = static_cast<long long>(std::nearbyint(v)) - 1;
      if (j >= 0 && static_cast<size_t>(j) < presets.size()) return Q(presets[j].Description);
    }
    return label;
  }
  if (axis == 1) return f == SfEta || f == SfPloss ? FE(v, sep) : label + QStringLiteral(" V");
  return IsLossFunction(f) ? FE(v, sep) : label + QStringLiteral(" %");
}

// Turns a map position into a preset index from 0. Column centres lie on whole numbers, so 1 up to
// just below 1.5 gives 0, and 1.5 gives 1. The result is held within the list: with 3 presets, 4
// gives floor(3.5) = 3 and is cut to 2. The inner max keeps the bounds of the clamp in order when
// n is 0.
int MapPresetAt(double x, int n) { return std::clamp(static_cast<int>(std::floor(x - 0.5)), 0, std::max(n - 1, 0)); }
int MapRowAt(double y, int m) { return std::clamp(static_cast<int>(std::floor(y - 0.5)), 0, std::max(m - 1, 0)); }

// Every preset adds a separator, also the last one and one missing from the list, so the labels
// keep their places. Splitting the text again yields n + 1 entries, the last one blank for the
// map's spare column.
QString MapPresetLabels(const TCircuitList& presets, int n) {
  QString r;
  for (int i = 0; i < n; ++i) {
    if (static_cast<size_t>(i) < presets.size()) r += Q(presets[i].Description).left(4);
    r += QLatin1Char('|');
  }
  return r;
}

// The labels come from the first preset alone, so one set of voltages serves all columns of the
// map.
QString MapVoltageLabels(const TScharValues& grid, int p, char sep) {
  QStringList r;
  if (!grid.empty() && p >= 0 && static_cast<size_t>(p) < grid[0].size())
    for (const TScharValue& v : grid[0][p]) r << Q(FormatGeneral(v.UinGrid, sep)) + QStringLiteral(" V");
  return r.join(QLatin1Char('|'));
}

// The limits are read from the point's own CircuitData, not from the engine's preset list. A
// voltage equal to a limit counts as inside.
bool OutsideInputRange(const TScharValue& v) {
  return v.UinGrid < v.CircuitData.DCAC.Uinmin || v.UinGrid > v.CircuitData.DCAC.Uinmax;
}

// The map shows preset functions, so the preset form of the loss is the one case that needs
// another unit: 1234 becomes 1.23 with kW, the rest are percentages.
QString MapValueLabel(const TScharValue& v, int f, char sep) {
  if (f == SfPlossMaxPreset) return Fixed(v.PlossMax / 1000, 2, sep) + QStringLiteral("kW");
  return Fixed(PointValue(v, f), 2, sep) + QStringLiteral("%");
}

// ---------------------------------------------------------------- the tab

namespace {

// Decimals and range have to come before the value: QDoubleSpinBox rounds and clips what it is
// given, and its default maximum of 99.99 would cut a start value of 120.
QDoubleSpinBox* Spin(QWidget* parent, const char* name, double v, double max, int decimals) {
  auto* s = new QDoubleSpinBox(parent);
  s->setObjectName(QString::fromLatin1(name));
  s->setDecimals(decimals);
  s->setRange(0, max);
  s->setValue(v);
  return s;
}

QSpinBox* IntSpin(QWidget* parent, const char* name, int v, int lo, int hi) {
  auto* s = new QSpinBox(parent);
  s->setObjectName(QString::fromLatin1(name));
  s->setRange(lo, hi);
  s->setValue(v);
  return s;
}

QLabel* Caption(QWidget* parent, const char* german) {
  auto* l = new QLabel(parent);
  BindText(l, german);
  return l;
}

QPushButton* Button(QWidget* parent, const char* name, const char* text, const char* tip) {
  auto* b = new QPushButton(parent);
  b->setObjectName(QString::fromLatin1(name));
  BindText(b, text);
  BindTip(b, tip);
  return b;
}

}  // namespace

// Gives every control its start value first and connects the signals afterwards. The handlers read
// several controls at once, so a signal during construction would reach some that do not exist
// yet.
TBenchmarkSurface::TBenchmarkSurface(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("SurfacePage"));
  auto* v = new QVBoxLayout(this);
  Plot = new DiagramBox(this);
  Plot->setObjectName(QStringLiteral("Plot3D1"));
  Plot->setMinimumSize(400, 300);
  Plot->OnPaint = [this] { RepaintGraph(); };
  // Mouse, show and hide events of the plot arrive in eventFilter of this widget.
  Plot->installEventFilter(this);
  v->addWidget(Plot, 1);
  kit_.SetPaintRoutine([this] { RepaintGraph(); });

  auto* panel = new QWidget(this);
  auto* g = new QGridLayout(panel);
  g->setContentsMargins(0, 0, 0, 0);
  v->addWidget(panel);
  // Column 0-1: selection.
  g->addWidget(Caption(panel, zt_noop("Angezeigtes Schaltungspreset:")), 0, 0);
  SurfaceCircuitDataIndexBox = new QComboBox(panel);
  SurfaceCircuitDataIndexBox->setObjectName(QStringLiteral("SurfaceCircuitDataIndexBox"));
  SurfaceCircuitDataIndexBox->setEnabled(false);
  g->addWidget(SurfaceCircuitDataIndexBox, 0, 1);
  SurfaceShownFunctionCombobox = new QComboBox(panel);
  SurfaceShownFunctionCombobox->setObjectName(QStringLiteral("SurfaceShownFunctionCombobox"));
  for (int f = 0; f < SfCount; ++f) SurfaceShownFunctionCombobox->addItem(SurfaceFunctionName(f));
  SurfaceShownFunctionCombobox->setCurrentIndex(SfEuroEtaPreset);
  g->addWidget(SurfaceShownFunctionCombobox, 1, 0, 1, 2);
  surfacecosphilbl = new QLabel(QStringLiteral("cosφ: 0,00"), panel);
  SurfaceCosphiTrackbar = new QSlider(Qt::Horizontal, panel);
  SurfaceCosphiTrackbar->setObjectName(QStringLiteral("SurfaceCosphiTrackbar"));
  // The slider holds an index into the cosphi rows and not the cosphi itself; PrepareSurface sets
  // the real maximum once a grid is there.
  SurfaceCosphiTrackbar->setRange(0, 100);
  g->addWidget(surfacecosphilbl, 2, 0);
  g->addWidget(SurfaceCosphiTrackbar, 2, 1);
  SurfaceUseSurface2Checkbox = new QCheckBox(panel);
  SurfaceUseSurface2Checkbox->setObjectName(QStringLiteral("SurfaceUseSurface2Checkbox"));
  BindText(SurfaceUseSurface2Checkbox, "2D Oberfläche anzeigen");
  SurfaceUseSurface2Checkbox->setChecked(true);
  SurfaceShowPlateausCheckbox = new QCheckBox(panel);
  SurfaceShowPlateausCheckbox->setObjectName(QStringLiteral("SurfaceShowPlateausCheckbox"));
  BindText(SurfaceShowPlateausCheckbox, "Schaltungen als Plateaus zeigen");
  SurfaceShowPlateausCheckbox->setChecked(true);
  SurfaceShowPlateausCheckbox->setEnabled(false);
  SurfaceAutosetLimitsCheckbox = new QCheckBox(panel);
  SurfaceAutosetLimitsCheckbox->setObjectName(QStringLiteral("SurfaceAutosetLimitsCheckbox"));
  BindText(SurfaceAutosetLimitsCheckbox, "Grenzen automatisch setzen");
  SurfaceAutosetLimitsCheckbox->setChecked(true);
  g->addWidget(SurfaceUseSurface2Checkbox, 3, 0, 1, 2);
  g->addWidget(SurfaceShowPlateausCheckbox, 4, 0, 1, 2);
  g->addWidget(SurfaceAutosetLimitsCheckbox, 5, 0, 1, 2);
  // Column 2-3: resolution and colour scale.
  g->addWidget(Caption(panel, zt_noop("Auflösung:")), 0, 2);
  PivotResolutionEdit = IntSpin(panel, "PivotResolutionEdit", 1, 1, 4);
  g->addWidget(PivotResolutionEdit, 0, 3);
  g->addWidget(Caption(panel, zt_noop("Farbe oben:")), 1, 2);
  SurfaceColorTopEdit = Spin(panel, "SurfaceColorTopEdit", 99, 100, 2);
  SurfaceColorTopEdit->setSingleStep(0.05);
  g->addWidget(SurfaceColorTopEdit, 1, 3);
  g->addWidget(Caption(panel, zt_noop("Farbe unten:")), 2, 2);
  SurfaceColorBotEdit = Spin(panel, "SurfaceColorBotEdit", 96, 100, 2);
  SurfaceColorBotEdit->setSingleStep(0.05);
  g->addWidget(SurfaceColorBotEdit, 2, 3);
  // Columns 4-6: the 3-D view.
  g->addWidget(Caption(panel, zt_noop("Zoom:")), 0, 5);
  g->addWidget(Caption(panel, zt_noop("Abstand:")), 0, 6);
  const char* axes[3] = {zt_noop("X-Achse:"), zt_noop("Y-Achse:"), zt_noop("Z-Achse:")};
  SurfaceZoomXEdit = Spin(panel, "SurfaceZoomXEdit", 100, 500, 2);
  SurfaceZoomYEdit = Spin(panel, "SurfaceZoomYEdit", 120, 500, 2);
  SurfaceZoomZEdit = Spin(panel, "SurfaceZoomZEdit", 80, 500, 2);
  SurfaceXLblDistanceEdit = IntSpin(panel, "SurfaceXLblDistanceEdit", 40, 0, 1000);
  SurfaceYLblDistanceEdit = IntSpin(panel, "SurfaceYLblDistanceEdit", 40, 0, 1000);
  SurfaceZLblDistanceEdit = IntSpin(panel, "SurfaceZLblDistanceEdit", 40, 0, 1000);
  BindTip(SurfaceXLblDistanceEdit, "X-Achse");
  BindTip(SurfaceYLblDistanceEdit, "Y-Achse");
  BindTip(SurfaceZLblDistanceEdit, "Z-Achse");
  QDoubleSpinBox* zooms[3] = {SurfaceZoomXEdit, SurfaceZoomYEdit, SurfaceZoomZEdit};
  QSpinBox* dists[3] = {SurfaceXLblDistanceEdit, SurfaceYLblDistanceEdit, SurfaceZLblDistanceEdit};
  for (int i = 0; i < 3; ++i) {
    g->addWidget(Caption(panel, axes[i]), i + 1, 4);
    g->addWidget(zooms[i], i + 1, 5);
    g->addWidget(dists[i], i + 1, 6);
  }
  g->addWidget(Caption(panel, zt_noop("Zoom:")), 4, 4);
  SurfaceZoomEdit = Spin(panel, "SurfaceZoomEdit", 80, 500, 2);
  g->addWidget(SurfaceZoomEdit, 4, 5);
  SurfaceShowGridCheckbox = new QCheckBox(panel);
  SurfaceShowGridCheckbox->setObjectName(QStringLiteral("SurfaceShowGridCheckbox"));
  BindText(SurfaceShowGridCheckbox, "Gitternetz anzeigen");
  SurfaceShowGridCheckbox->setChecked(true);
  SurfaceShowFrameCheckbox = new QCheckBox(panel);
  SurfaceShowFrameCheckbox->setObjectName(QStringLiteral("SurfaceShowFrameCheckbox"));
  BindText(SurfaceShowFrameCheckbox, "Achsenflächen füllen");
  SurfaceShowFrameCheckbox->setChecked(true);
  g->addWidget(SurfaceShowGridCheckbox, 0, 7, 1, 3);
  g->addWidget(SurfaceShowFrameCheckbox, 1, 7, 1, 3);
  SurfaceRotateZBtn = Button(panel, "SurfaceRotateZBtn", zt_noop("90°"), zt_noop("Z-Achse um 90° drehen"));
  SurfaceSideViewBtn = Button(panel, "SurfaceSideViewBtn", zt_noop("Seite"), zt_noop("Seitliche Ansicht"));
  SurfaceTopViewBtn = Button(panel, "SurfaceTopViewBtn", zt_noop("Oben"), zt_noop("Nur Oberfläche zeigen"));
  g->addWidget(SurfaceRotateZBtn, 2, 7);
  g->addWidget(SurfaceSideViewBtn, 2, 8);
  g->addWidget(SurfaceTopViewBtn, 2, 9);
  SurfaceCopyToClipboardBtn = Button(panel, "SurfaceCopyToClipboardBtn", zt_noop("Kopieren"),
                                     zt_noop("Diagramm in Zwischenablage kopieren..."));
  SurfaceSaveToFileBtn = Button(panel, "SurfaceSaveToFileBtn", zt_noop("Speichern"), zt_noop("Diagramm in Datei speichern..."));
  g->addWidget(SurfaceCopyToClipboardBtn, 3, 7, 1, 2);
  g->addWidget(SurfaceSaveToFileBtn, 4, 7, 1, 2);
  g->setColumnStretch(10, 1);

  copyMenu_ = new QMenu(this);
  saveMenu_ = new QMenu(this);
  BindText(copyMenu_->addAction(QString()), "...als Bitmap (BMP)");
  BindText(copyMenu_->addAction(QString()), "...als Metadatei (WMF)");
  BindText(saveMenu_->addAction(QString()), "...als Bitmap (BMP)");
  BindText(saveMenu_->addAction(QString()), "...als Metadatei (WMF)");
  // The actions are addressed by their position, so the order in which they were added above has
  // to match these four lines.
  connect(copyMenu_->actions()[0], &QAction::triggered, this, &TBenchmarkSurface::CopyBitmap);
  connect(copyMenu_->actions()[1], &QAction::triggered, this, &TBenchmarkSurface::CopyMetafile);
  connect(saveMenu_->actions()[0], &QAction::triggered, this, &TBenchmarkSurface::SaveBitmap);
  connect(saveMenu_->actions()[1], &QAction::triggered, this, &TBenchmarkSurface::SaveMetafile);
  connect(SurfaceCopyToClipboardBtn, &QPushButton::clicked, this,
          [this] { copyMenu_->popup(SurfaceCopyToClipboardBtn->mapToGlobal(QPoint(0, 40))); });
  connect(SurfaceSaveToFileBtn, &QPushButton::clicked, this,
          [this] { saveMenu_->popup(SurfaceSaveToFileBtn->mapToGlobal(QPoint(0, 40))); });

  rotate_ = new QTimer(this);
  // With the half degree turned per tick, 25 ms comes to about 20 degrees a second, or a full turn
  // in 18 seconds.
  rotate_->setInterval(25);
  connect(rotate_, &QTimer::timeout, this, &TBenchmarkSurface::AutoRotateTimerTimer);

  // From here on, controls that change which values are shown lead to Rebuild; zoom, label
  // distances, grid and frame further down need no new matrix and go straight to RepaintGraph.
  connect(SurfaceCircuitDataIndexBox, &QComboBox::currentIndexChanged, this, [this] { Rebuild(); });
  connect(SurfaceUseSurface2Checkbox, &QCheckBox::toggled, this, [this] { Rebuild(); });
  connect(SurfaceShowPlateausCheckbox, &QCheckBox::toggled, this, [this] { Rebuild(); });
  connect(SurfaceCosphiTrackbar, &QSlider::valueChanged, this, &TBenchmarkSurface::SurfaceCosphiTrackbarChange);
  connect(SurfaceShownFunctionCombobox, &QComboBox::currentIndexChanged, this,
          &TBenchmarkSurface::SurfaceShownFunctionComboboxChange);
  connect(PivotResolutionEdit, &QSpinBox::valueChanged, this, &TBenchmarkSurface::SurfaceShownFunctionComboboxChange);
  for (QDoubleSpinBox* s : {SurfaceColorTopEdit, SurfaceColorBotEdit})
    connect(s, &QDoubleSpinBox::valueChanged, this, &TBenchmarkSurface::SurfaceColorTopEditChange);
  for (QDoubleSpinBox* s : {SurfaceZoomXEdit, SurfaceZoomYEdit, SurfaceZoomZEdit, SurfaceZoomEdit})
    connect(s, &QDoubleSpinBox::valueChanged, this, [this] { RepaintGraph(); });
  for (QSpinBox* s : {SurfaceXLblDistanceEdit, SurfaceYLblDistanceEdit, SurfaceZLblDistanceEdit})
    connect(s, &QSpinBox::valueChanged, this, [this] { RepaintGraph(); });
  for (QCheckBox* c : {SurfaceShowGridCheckbox, SurfaceShowFrameCheckbox})
    connect(c, &QCheckBox::toggled, this, [this] { RepaintGraph(); });
  connect(SurfaceRotateZBtn, &QPushButton::clicked, this, [this] {
    // The remainder keeps the angle below 360: 300 + 90 becomes 30.
    angleZ = std::fmod(angleZ + 90, 360);
    RepaintGraph();
  });
  connect(SurfaceSideViewBtn, &QPushButton::clicked, this, [this] {
    angleX = 70, angleZ = 250, showZ = true;
    RepaintGraph();
  });
  connect(SurfaceTopViewBtn, &QPushButton::clicked, this, [this] {
    // Looks straight down on the surface, where the Z axis would shrink to a point, so its labels
    // are switched off. The next mouse press on the plot brings them back.
    angleX = 0, angleZ = 90, showZ = false;
    RepaintGraph();
  });
  // The start selection is a preset function with the 2-D box ticked, so the map is in use and the
  // 3-D controls have nothing to act on.
  SetViewControlsEnabled(false);
  Retranslate();
}

TBenchmarkSurface::~TBenchmarkSurface() = default;

// Captions of the picture are translated while drawing, so the widgets' texts alone are not enough
// and the plot is painted again.
void TBenchmarkSurface::Retranslate() {
  RetranslateBound(this);
  RepaintGraph();
}

// The map exists for functions that compare presets; any other function is drawn in 3-D whatever
// the box says. Painting, mouse handling and export all ask here, which keeps them in agreement.
bool TBenchmarkSurface::MapInUse() const {
  return IsPresetFunction(SurfaceShownFunctionCombobox->currentIndex()) && SurfaceUseSurface2Checkbox->isChecked();
}

void TBenchmarkSurface::SetViewControlsEnabled(bool on) {
  for (QWidget* w : std::initializer_list<QWidget*>{
           SurfaceZoomXEdit, SurfaceZoomYEdit, SurfaceZoomZEdit, SurfaceXLblDistanceEdit, SurfaceYLblDistanceEdit,
           SurfaceZLblDistanceEdit, SurfaceZoomEdit, SurfaceShowGridCheckbox, SurfaceShowFrameCheckbox,
           SurfaceShowPlateausCheckbox, SurfaceRotateZBtn, SurfaceSideViewBtn, SurfaceTopViewBtn})
    w->setEnabled(on);
}

// Refills the preset list and the cosphi slider for the current grid and shows the first cosphi. A
// negative preset selects the first entry. Without a grid nothing is touched.
void TBenchmarkSurface::PrepareSurface(int currentPreset) {
  if (!grid_ || grid_->empty()) return;
  {
    // Clearing, filling and selecting would each send signals and rebuild from half-filled
    // controls. They are blocked, and the single call at the end does the work once.
    const QSignalBlocker b(SurfaceCircuitDataIndexBox), b2(SurfaceCosphiTrackbar);
    SurfaceCircuitDataIndexBox->clear();
    for (const TCircuitData& c : Engine().CircuitData) SurfaceCircuitDataIndexBox->addItem(Q(c.Description));
    SurfaceCircuitDataIndexBox->setCurrentIndex(currentPreset >= 0 ? currentPreset : 0);
    SurfaceCosphiTrackbar->setMaximum(std::max(0, static_cast<int>((*grid_)[0].size()) - 1));
    SurfaceCosphiTrackbar->setValue(0);
  }
  SurfaceCosphiTrackbarChange();
}

// Reads the shown cosphi from the first voltage of the first preset, which is why that row has to
// exist and hold a point. If it does not, or if no preset is selected, label and picture stay as
// they are.
void TBenchmarkSurface::SurfaceCosphiTrackbarChange() {
  const int p = SurfaceCosphiTrackbar->value();
  if (SurfaceCircuitDataIndexBox->currentIndex() < 0 || !grid_ || grid_->empty() ||
      static_cast<size_t>(p) >= (*grid_)[0].size() || (*grid_)[0][p].empty())
    return;
  surfacecosphilbl->setText(QStringLiteral("cosφ: ") + Q(FormatFixed((*grid_)[0][p][0].cosphi, 9, 2,
                                                                      UserDecimalSeparator())));
  Rebuild();
}

void TBenchmarkSurface::SurfaceShownFunctionComboboxChange() {
  if (SurfaceCircuitDataIndexBox->currentIndex() >= 0) Rebuild();
  const bool preset = IsPresetFunction(SurfaceShownFunctionCombobox->currentIndex());
  SurfaceUseSurface2Checkbox->setEnabled(preset);
  PivotResolutionEdit->setEnabled(preset);
  // The preset list matters to functions that show one preset; the comparing ones cover all
  // presets, so it is locked for them.
  SurfaceCircuitDataIndexBox->setEnabled(!preset);
}

// Takes over both limits together, whichever field changed. While guard_ is set the repaint is
// held back, because ApplyAutoLimits alters the fields one after the other and the picture would
// pass through mixed limits.
void TBenchmarkSurface::SurfaceColorTopEditChange() {
  colorHigh = SurfaceColorTopEdit->value();
  colorLow = SurfaceColorBotEdit->value();
  scaleSet = true;
  if (!guard_) RepaintGraph();
}

void TBenchmarkSurface::ApplyAutoLimits(const SurfaceMatrix& s) {
  guard_ = true;
  // The maxima come before the values, since a spin box clips to its range: a loss of 5000 would
  // be cut to 100 if the field were still set up for percentages.
  SurfaceColorTopEdit->setMaximum(std::max(s.editMax, 0.0));
  SurfaceColorBotEdit->setMaximum(std::max(s.editMax, 0.0));
  SurfaceColorTopEdit->setValue(s.autoHigh);
  SurfaceColorBotEdit->setValue(s.autoLow);
  guard_ = false;
  // The scale follows the values the edits took (held within their range).
  SurfaceColorTopEditChange();
}

// Builds the matrix from the current controls. When the selection yields none, the last matrix and
// picture stay in place.
void TBenchmarkSurface::Rebuild() {
  if (!grid_ || grid_->empty()) return;
  const int f = SurfaceShownFunctionCombobox->currentIndex();
  SetViewControlsEnabled(!MapInUse());
  auto s = BuildSurfaceMatrix(*grid_, f, SurfaceCircuitDataIndexBox->currentIndex(), SurfaceCosphiTrackbar->value(),
                              SurfaceShowPlateausCheckbox->isChecked());
  if (!s) return;
  // The stored matrix belongs to the 3-D view. The map draws from the grid itself and takes from
  // the new matrix nothing but the colour limits.
  if (!MapInUse()) matrix = s;
  if (SurfaceAutosetLimitsCheckbox->isChecked()) ApplyAutoLimits(*s);
  RepaintGraph();
}

// Draws into a buffer m times as large as the plot in both directions and reduces it afterwards,
// which smooths the edges. Finish has to come before the buffer is read.
void TBenchmarkSurface::RepaintGraph() {
  if (!Plot) return;
  const int m = std::clamp(Host().AntiAliasMode(), 1, 4);
  if (MapInUse()) DrawMap(Plot->size(), m);
  else DrawSurface(Plot->size(), m);
  kit_.Finish();
  if (kit_.Buffer().isNull()) return;
  Plot->SetPicture(ReduceImage(kit_.Buffer(), kit_.Factor()));
}

// Paints in layers, each over the one before: frame, cells from back to front, labels, legend.
// Without a matrix it leaves the freshly started buffer blank, which RepaintGraph still finishes
// and shows.
void TBenchmarkSurface::DrawSurface(QSize box, int m) {
  kit_.SizeBuffer(box, m);
  kit_.Start();
  const double W = kit_.Buffer().width(), H = kit_.Buffer().height();
  if (!matrix) return;
  const SurfaceMatrix& s = *matrix;
  const int f = SurfaceShownFunctionCombobox->currentIndex();
  const char sep = UserDecimalSeparator();
  double x0 = s.xMin, x1 = s.xMax, y0 = s.yMin, y1 = s.yMax, z0 = s.zMin, z1 = s.zMax;
  NormaliseRange(x0, x1);
  NormaliseRange(y0, y1);
  NormaliseRange(z0, z1);
  kit_.PlotArea(20, 60, -55, 20);  // room for the colour legend at the right
  const double sx = SurfaceZoomXEdit->value() / 100, sy = SurfaceZoomYEdit->value() / 100,
               sz = SurfaceZoomZEdit->value() / 100;
  const double span = x1 - x0;
  // The Y and Z zooms enter as ratios to the X zoom, so 100 and 120 stretch Y by 1.2 against X.
  // The fields allow 0, and the fixed ratios stand in for that case, where the division would
  // fail.
  kit_.Box3D(x0, x1, y0, y1, z0, z1, sx > 0 ? sy / sx * span / (y1 - y0) : 1,
             sx > 0 ? sz / sx * span / (z1 - z0) : 0.5, SurfaceZoomEdit->value() / 100 * 1.6);
  // angleX counts from the view from above: 0 looks straight down and 90 from the side. View3D is
  // given the complement, so the side view's 70 becomes 20.
  kit_.View3D(angleZ, 90 - angleX);
  for (int id : {100, 110, 120}) kit_.SetOption3D(id, 2);
  if (!showZ) kit_.SetOption3D(120, 0);
  kit_.Frame3D(SurfaceShowFrameCheckbox->isChecked() ? 4 : 1, QColor(238, 238, 254), false);

  // Cells from the back to the front, each in the colour of its highest corner.
  struct Cell {
    double depth;
    QPolygonF poly;
    QColor color;
    std::array<double, 3> centre;
  };
  std::vector<Cell> cells;
  // X and Y turn matrix indices counted from 1 into axis values, spaced evenly by index: five rows
  // over 0 to 8 lie at 0, 2, 4, 6 and 8. A single column or row sits at the lower limit, which
  // avoids dividing by zero.
  const auto X = [&](int c) { return s.cols > 1 ? s.xMin + (c - 1) * (s.xMax - s.xMin) / (s.cols - 1) : s.xMin; };
  const auto Y = [&](int r) { return s.rows > 1 ? s.yMin + (r - 1) * (s.yMax - s.yMin) / (s.rows - 1) : s.yMin; };
  const auto Zc = [&](double v) { return std::clamp(v, z0, z1); };
  // A cell needs two columns and two rows. With just one of either, the points are joined to a
  // line instead, which runs on across points not yet calculated.
  if (s.cols == 1 || s.rows == 1) {
    kit_.SetPen(Qt::black, 2.0 * m);
    bool first = true;
    for (int c = 1; c <= s.cols; ++c)
      for (int r = 1; r <= s.rows; ++r)
        if (auto v = s.At(c, r)) {
          if (first) kit_.MoveTo3D(X(c), Y(r), Zc(*v));
          else kit_.DrawTo3D(X(c), Y(r), Zc(*v));
          first = false;
        }
  }
  cells.reserve(static_cast<size_t>(s.cols) * s.rows);
  for (int c = 1; c < s.cols; ++c) {
    // Even columns are the second half of a plateau; leaving them out keeps a gap between
    // neighbouring presets instead of a slope.
    if (s.plateaus && c % 2 == 0) continue;
    for (int r = 1; r < s.rows; ++r) {
      const auto a = s.At(c, r), b = s.At(c + 1, r), d = s.At(c + 1, r + 1), e = s.At(c, r + 1);
      // One corner without a result drops the whole cell, so an unfinished run shows holes and not
      // guessed heights.
      if (!a || !b || !d || !e) continue;
      // The colour follows the true value, whereas the corner heights are held within the box by
      // Zc.
      const double hi = std::max({*a, *b, *d, *e});
      Cell cell;
      // The corners go round the cell in order; swapping the last two would make the outline cross
      // itself.
      cell.poly << kit_.Project3D(X(c), Y(r), Zc(*a)) << kit_.Project3D(X(c + 1), Y(r), Zc(*b))
                << kit_.Project3D(X(c + 1), Y(r + 1), Zc(*d)) << kit_.Project3D(X(c), Y(r + 1), Zc(*e));
      const double cx = (X(c) + X(c + 1)) / 2, cy = (Y(r) + Y(r + 1)) / 2, cz = Zc((*a + *b + *d + *e) / 4);
      cell.depth = kit_.Depth3D(cx, cy, cz);
      cell.color = ThreeColor(hi, colorLow, colorHigh, s.high, s.mid, s.low);
      cell.centre = {cx, cy, hi};
      cells.push_back(std::move(cell));
    }
  }
  // Nearer cells are painted later and cover those behind them; no other hidden-surface test is
  // made. The depth is that of the cell's centre.
  std::sort(cells.begin(), cells.end(), [](const Cell& a, const Cell& b) { return a.depth > b.depth; });
  // The mesh is left out while a mouse button is held and comes back with the repaint on release.
  // Without it the outline takes the cell's own colour, which closes the seams between neighbours.
  const bool mesh = SurfaceShowGridCheckbox->isChecked() && !view_.MouseIsDown;
  for (Cell& c : cells)
    kit_.FillPolygon(c.poly, c.color, mesh ? QColor(Qt::black) : c.color, mesh ? 1.0 * m : 0.5, QStringLiteral("cell"),
                     {c.centre});

  // Tick labels, moved outwards from the box centre by the label distances.
  kit_.SetFontPixels(QStringLiteral("DejaVu Sans"), 11.0 * m);
  const QPointF centre = kit_.Project3D((x0 + x1) / 2, (y0 + y1) / 2, (z0 + z1) / 2);
  // Pushes a label away from the projected box centre along the line that joins the two. The
  // distance counts in half pixels of the screen: 40 moves it by 20, and m scales that to the
  // buffer. A point that falls on the centre has no direction and stays where it is.
  const auto put = [&](int axis, double x, double y, double z, const QString& text, int dist, bool caption = false) {
    QPointF p = kit_.Project3D(x, y, z);
    QPointF d = p - centre;
    const double l = std::hypot(d.x(), d.y());
    if (l > 1e-9) p += d / l * (dist * m * 0.5);
    kit_.TextPx(p, Qt::AlignCenter, text, Qt::black, QString::fromLatin1(caption ? "caption-" : "tick-") + QLatin1Char("xyz"[axis]));
  };
  const auto ticks = [](double lo, double hi, int minCount) {
    std::vector<double> r;
    // Between 4 and 20 intervals, so at least five ticks with both ends included: 400 to 1000 with
    // a minimum of 3 gives 400, 550, 700, 850 and 1000.
    const int k = std::clamp(std::max(minCount, 4), 2, 20);
    for (int i = 0; i <= k; ++i) r.push_back(lo + (hi - lo) * i / k);
    return r;
  };
  std::vector<double> xt;
  if (IsPresetFunction(f)) {
    // Presets get a tick on each whole number, because SurfaceTickLabel turns exactly these
    // positions into names.
    for (int i = 1; i <= static_cast<int>(grid_ ? grid_->size() : 0); ++i) xt.push_back(i);
  } else {
    xt = ticks(x0, x1, std::min(s.minTicksX, 10));
  }
  // Labels along the edges nearest to the viewer; the Z labels at the corner
  // farthest left on the screen.
  const double xm = (x0 + x1) / 2, ym = (y0 + y1) / 2;
  const double yNear = kit_.Depth3D(xm, y0, z0) < kit_.Depth3D(xm, y1, z0) ? y0 : y1;
  const double xNear = kit_.Depth3D(x0, ym, z0) < kit_.Depth3D(x1, ym, z0) ? x0 : x1;
  double zx = x0, zy = y0;
  for (double cx : {x0, x1})
    for (double cy : {y0, y1})
      if (kit_.Project3D(cx, cy, z0).x() < kit_.Project3D(zx, zy, z0).x()) zx = cx, zy = cy;
  for (double x : xt)
    put(0, x, yNear, z0, SurfaceTickLabel(f, 0, x, s.xDecimals, Engine().CircuitData, sep),
        SurfaceXLblDistanceEdit->value());
  for (double y : ticks(y0, y1, 2))
    put(1, xNear, y, z0, SurfaceTickLabel(f, 1, y, 0, Engine().CircuitData, sep), SurfaceYLblDistanceEdit->value());
  if (showZ)
    for (double z : ticks(z0, z1, 3))
      if (z > z0)  // the lowest one would stand on the X and Y labels of that corner
        put(2, zx, zy, z, SurfaceTickLabel(f, 2, z, 2, Engine().CircuitData, sep), SurfaceZLblDistanceEdit->value());
  // Captions use the same push as the ticks with an extra amount, so they stay outside the tick
  // labels whatever distance is set: for 40 it is 130, or 65 screen pixels against 20.
  put(0, xm, yNear, z0, qzt(s.xCaption.toStdString()), SurfaceXLblDistanceEdit->value() + 90, true);
  put(1, xNear, ym, z0, qzt(s.yCaption.toStdString()), SurfaceYLblDistanceEdit->value() + 90, true);
  if (showZ) put(2, zx, zy, z1, qzt(s.zCaption.toStdString()), SurfaceZLblDistanceEdit->value() + 60, true);

  // Colour legend at the right edge.
  kit_.GradientRect(QRectF(W - 40 * m, 0, 32 * m, H / 2), s.high, s.mid, QStringLiteral("legend-bar"));
  kit_.GradientRect(QRectF(W - 40 * m, H / 2 + m, 32 * m, H / 2 - m), s.mid, s.low, QStringLiteral("legend-bar"));
  const QStringList labels = LegendLabels(f, colorHigh, colorLow, sep);
  const double th = kit_.MeasureText(QStringLiteral("0")).height();
  // The text height is taken off before the labels are spread, so the last one ends at the lower
  // edge and is not cut off.
  for (int i = 0; i <= 10; ++i)
    kit_.TextPx(QPointF(W - 48 * m, RoundToInt(i * (H - th) / 10)), Qt::AlignRight | Qt::AlignTop, labels[i],
                Qt::black, QStringLiteral("legend"));
}

// Draws straight from the grid, one column per preset and one row per voltage at the chosen
// cosphi. With dataOnly it stops after the legend, before the frame, axis labels and captions.
void TBenchmarkSurface::DrawMap(QSize box, int m, bool dataOnly) {
  kit_.SizeBuffer(box, m);
  kit_.Start();
  if (!grid_ || grid_->empty()) return;
  const TScharValues& g = *grid_;
  const int f = SurfaceShownFunctionCombobox->currentIndex();
  const int p = SurfaceCosphiTrackbar->value();
  const char sep = UserDecimalSeparator();
  const int n = static_cast<int>(g.size());
  const int mRows = static_cast<int>(g[0][0].size());
  const double u = m;
  const double W = box.width() * u, H = box.height() * u;
  const QRectF data(60 * u, 20 * u, std::max(1.0, W - 80 * u), std::max(1.0, H - 60 * u));
  // The same rectangle as data, but in plot pixels without the factor m; CopyBitmap scales it
  // again to cut out the data part.
  dataArea_ = QRect(60, 20, std::max(1, box.width() - 80), std::max(1, box.height() - 60));
  // One column more than there are presets makes room for the legend: a plot 480 wide leaves 400
  // for the data, so 3 presets get columns of 100.
  const double cw = data.width() / (n + 1), ch = data.height() / mRows;
  const bool loss = f == SfPlossMaxPreset;
  const QColor high = loss ? kRed : kGreen, low = loss ? kGreen : kRed;

  // Cells: column i shows preset i, the spare column n repeats the last one.
  for (int col = 0; col <= n; ++col) {
    const int d = MapPresetAt(col + 1.0, n);
    if (static_cast<size_t>(p) >= g[d].size()) continue;
    const auto& row = g[d][p];
    for (int k = 0; k < mRows && k < static_cast<int>(row.size()); ++k) {
      if (!row[k].Calculated) continue;
      // Picture rows count downwards, so the index is turned round to put the first voltage at the
      // bottom.
      const QRectF r(data.left() + col * cw, data.top() + (mRows - 1 - k) * ch, cw, ch);
      kit_.FillPolygon(QPolygonF(r), ThreeColor(PointValue(row[k], f), colorLow, colorHigh, high, kYellow, low),
                       QColor(), 0, QStringLiteral("map-cell"), {{double(d), double(k), PointValue(row[k], f)}});
    }
  }
  // Marks and value labels of the calculated points.
  kit_.SetFontPixels(QStringLiteral("DejaVu Sans"), 11.0 * m);
  // A second pass after all cells, since a cell drawn later would otherwise cover labels that
  // reach into it.
  for (int i = 0; i < n; ++i) {
    if (static_cast<size_t>(p) >= g[i].size()) continue;
    const auto& row = g[i][p];
    for (int k = 0; k < static_cast<int>(row.size()) && k < mRows; ++k) {
      if (!row[k].Calculated) continue;
      const double x = data.left() + RoundToInt(i * cw + cw / 2), y = data.top() + RoundToInt((mRows - 1 - k) * ch + ch / 2);
      // A voltage outside the preset's input range has its colour covered with red, one buffer
      // pixel beyond the cell on each side. The mark and the value are drawn over it and stay
      // readable.
      if (OutsideInputRange(row[k])) {
        const double a = RoundToInt(cw / 2), b = RoundToInt(ch / 2);
        kit_.FillPolygon(QPolygonF(QRectF(x - a - 1, y - b - 1, 2 * a + 2, 2 * b + 2)), kRed, QColor(), 0,
                         QStringLiteral("out-of-range"), {{double(i), double(k), 0}});
      }
      QPolygonF circle;
      // Sixteen corners in steps of an eighth of pi make a full turn, with a radius of 3 plot
      // pixels.
      for (int j = 0; j < 16; ++j)
        circle << QPointF(x + 3 * u * std::cos(j * M_PI / 8), y + 3 * u * std::sin(j * M_PI / 8));
      kit_.FillPolygon(circle, Qt::black, QColor(), 0, QStringLiteral("mark"), {{double(i), double(k), 0}});
      kit_.TextPx(QPointF(x, y + 4 * u), Qt::AlignHCenter | Qt::AlignTop, MapValueLabel(row[k], f, sep), Qt::black,
                  QStringLiteral("value"));
    }
  }
  // Legend over the spare column: white box, colour bars, eleven labels.
  kit_.FillPolygon(QPolygonF(QRectF(data.right() - 80 * u, data.top(), 80 * u, data.height())), Qt::white,
                   Qt::black, u, QStringLiteral("legend-frame"));
  kit_.GradientRect(QRectF(data.right() - 20 * u, data.top(), 20 * u, data.height() / 2), high, kYellow,
                    QStringLiteral("legend-bar"));
  kit_.GradientRect(QRectF(data.right() - 20 * u, data.top() + data.height() / 2 + u, 20 * u, data.height() / 2 - u),
                    kYellow, low, QStringLiteral("legend-bar"));
  const QStringList labels = LegendLabels(f, colorHigh, colorLow, sep);
  const double th = kit_.MeasureText(QStringLiteral("0")).height();
  for (int i = 0; i <= 10; ++i)
    kit_.TextPx(QPointF(data.right() - 28 * u, data.top() + RoundToInt(i * (data.height() - th) / 10)),
                Qt::AlignRight | Qt::AlignTop, labels[i], Qt::black, QStringLiteral("legend"));
  if (dataOnly) return;
  // Frame, axis labels and captions.
  kit_.FillPolygon(QPolygonF(data), QColor(0, 0, 0, 0), Qt::black, u, QStringLiteral("frame"));
  const QStringList xl = MapPresetLabels(Engine().CircuitData, n).split(QLatin1Char('|'));
  for (int i = 0; i < xl.size() && i <= n; ++i)
    kit_.TextPx(QPointF(data.left() + i * cw + cw / 2, data.bottom() + 3 * u), Qt::AlignHCenter | Qt::AlignTop, xl[i],
                Qt::black, QStringLiteral("tick-x"));
  const QStringList yl = MapVoltageLabels(g, p, sep).split(QLatin1Char('|'));
  for (int k = 0; k < yl.size() && k < mRows; ++k)
    kit_.TextPx(QPointF(data.left() - 3 * u, data.top() + (mRows - 1 - k) * ch + ch / 2), Qt::AlignRight | Qt::AlignVCenter,
                yl[k], Qt::black, QStringLiteral("tick-y"));
  kit_.TextPx(QPointF(data.center().x(), data.bottom() + 22 * u), Qt::AlignHCenter | Qt::AlignTop, qzt("Schaltung"),
              Qt::black, QStringLiteral("caption-x"));
  kit_.TextPx(QPointF(data.left() - 55 * u, data.top() - 16 * u), Qt::AlignLeft | Qt::AlignTop,
              qzt("Eingangsspannung"), Qt::black, QStringLiteral("caption-y"));
}

void TBenchmarkSurface::AutoRotateTimerTimer() {
  if (!Plot->isVisible() || MapInUse()) return;
  // Adding 360 before the remainder keeps the angle from going negative: 0.2 becomes 359.7 and not
  // -0.3.
  angleZ = std::fmod(angleZ - 0.5 + 360, 360);
  RepaintGraph();
}

// Watches the plot's events without consuming them: whatever is done here, the base class decides
// on the return value. Dragging turns the view or, with the right button, zooms it; a double click
// switches the automatic rotation.
bool TBenchmarkSurface::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Plot) {
    switch (event->type()) {
      case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        showZ = true;
        view_.MouseIsDown = true;
        view_.LastMouseDown = e->pos();
        break;
      }
      case QEvent::MouseButtonRelease:
        view_.MouseIsDown = false;
        RepaintGraph();
        break;
      case QEvent::MouseMove: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (view_.MouseIsDown && !MapInUse()) {
          const QPoint d = e->pos() - view_.LastMouseDown;
          // The reference point moves along with the mouse, so each event adds just the way
          // covered since the last one.
          view_.LastMouseDown = e->pos();
          if (e->buttons() & Qt::RightButton) {
            // Dragging upwards gives a negative y and so enlarges: 10 pixels up add 5 percent. The
            // lower bound of 1 keeps the drag from reaching a zoom of zero.
            SurfaceZoomEdit->setValue(std::clamp(SurfaceZoomEdit->value() - d.y() * 0.5, 1.0, 500.0));
          } else {
            // Half a degree per pixel. The turn about Z wraps round, while the tilt stops at the
            // view from above and at the side view.
            angleZ = std::fmod(angleZ + d.x() * 0.5 + 360, 360);
            angleX = std::clamp(angleX + d.y() * 0.5, 0.0, 90.0);
          }
          RepaintGraph();
        }
        break;
      }
      case QEvent::MouseButtonDblClick:
        // Qt sends this event in place of the second press, so MouseIsDown stays false and the
        // double click starts no drag.
        rotateOn_ = !rotateOn_;
        if (rotateOn_) rotate_->start();
        else rotate_->stop();
        break;
      case QEvent::Show:  // the timer runs only while the view shows
        if (rotateOn_) rotate_->start();
        break;
      case QEvent::Hide:
        // Stops the timer but leaves rotateOn_ as it is, so the rotation resumes when the plot is
        // shown again.
        rotate_->stop();
        break;
      default: break;
    }
  }
  return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------- pictures

QString TBenchmarkSurface::ProposedName() const {
  // The label "cosφ: 0,95" becomes "cosφ=0,95", since a colon is not allowed in Windows file
  // names. The callers pass the whole name through SanitizeFileName as well.
  QString cos = surfacecosphilbl->text();
  cos.replace(QStringLiteral(": "), QStringLiteral("="));
  return qzt("Schaltungsvergleich") + QStringLiteral(" ") + cos + QStringLiteral(" ") +
         SurfaceCircuitDataIndexBox->currentText() + QStringLiteral(" ") + SurfaceShownFunctionCombobox->currentText();
}

// Saves what the kit holds from the last repaint. The suffix picks the format regardless of case:
// svg is written as vectors, anything else as a bitmap.
bool TBenchmarkSurface::WriteView(const QString& path) {
  const QString ext = QFileInfo(path).suffix().toLower();
  if (ext == QLatin1String("svg")) return kit_.SaveVector(path, 1);
  return kit_.SaveBitmap(path);
}

namespace {
// Replaces the last suffix alone, so "a.b.png" becomes "a.b.bmp". The callers rely on it because
// WriteView chooses the format by the suffix, which the user may have typed differently.
QString WithExtension(const QString& path, const QString& ext) {
  const QFileInfo fi(path);
  return fi.path() + QLatin1Char('/') + fi.completeBaseName() + ext;
}
}  // namespace

// For the map the user chooses between the whole picture and the data area; any other answer
// copies nothing. The 3-D view is copied without asking.
void TBenchmarkSurface::CopyBitmap() {
  if (MapInUse()) {
    const int r = MessageDlgCaptions(qzt("Bitte wählen Sie die Art der Bitmap aus:"), MsgDlgType::Confirmation,
                                     mb::YesNo, {qzt("Komplett"), qzt("Nur Daten")});
    if (r == mrYes) {
      QApplication::clipboard()->setImage(kit_.ExportImage());
    } else if (r == mrNo) {
      const QImage all = kit_.ExportImage();
      const int m = kit_.Factor();
      // The area is kept in plot pixels and the exported picture has the buffer's resolution: with
      // a factor of 2 the corner 60, 20 becomes 120, 40. The legend lies inside this area and is
      // copied too.
      QApplication::clipboard()->setImage(all.copy(QRect(dataArea_.topLeft() * m, dataArea_.size() * m)));
    }
    return;
  }
  QApplication::clipboard()->setImage(kit_.ExportImage());
}

// SaveVector writes to a file, so the picture takes a detour through a temporary directory, which
// is deleted when the function returns; the bytes are read before that. If saving or opening
// fails, the clipboard keeps its contents.
void TBenchmarkSurface::CopyMetafile() {
  QTemporaryDir dir;
  const QString path = dir.path() + QStringLiteral("/copy.svg");
  if (!kit_.SaveVector(path, 1)) return;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return;
  auto* mime = new QMimeData;
  mime->setData(QStringLiteral("image/svg+xml"), file.readAll());
  // A plain image goes along for programs that cannot paste SVG.
  mime->setImageData(kit_.ExportImage());
  // The clipboard takes ownership of the mime object, so it is not deleted here.
  QApplication::clipboard()->setMimeData(mime);
}

void TBenchmarkSurface::SaveBitmap() {
  FileDialogSpec spec{qzt("Diagramm in Datei speichern..."), QString(),
                      QStringLiteral("Bitmap-Datei (*.bmp)|*.bmp|Alle Dateien (*.*)|*.*"), QStringLiteral("bmp"),
                      SanitizeFileName(ProposedName()) + QStringLiteral(".bmp")};
  const QString path = Prompts().SaveFileName(spec);
  // No path means the dialog was cancelled, which ends quietly and without an error box.
  if (path.isEmpty()) return;
  if (!WriteView(WithExtension(path, QStringLiteral(".bmp"))))
    Prompts().ErrorBox(DiagramExportErrorText());
}

void TBenchmarkSurface::SaveMetafile() {
  FileDialogSpec spec{qzt("Diagramm in Datei speichern..."), QString(),
                      QStringLiteral("Vektorgrafik (*.svg)|*.svg|Alle Dateien (*.*)|*.*"), QStringLiteral("svg"),
                      SanitizeFileName(ProposedName()) + QStringLiteral(".svg")};
  const QString path = Prompts().SaveFileName(spec);
  if (path.isEmpty()) return;
  // This way of saving is limited to the 3-D view; for the map a message is shown and no file is
  // written.
  if (MapInUse()) {
    Prompts().ShowMessage(
        qzt("Export als WMF-Datei ist bei dieser Darstellung nicht möglich. Verwenden Sie stattdessen die "
            "Zwischenablagefunktion, um eine WMF-Darstellung zu erhalten."));
    return;
  }
  if (!WriteView(WithExtension(path, QStringLiteral(".svg"))))
    Prompts().ErrorBox(DiagramExportErrorText());
}

// Writes a picture without a dialog by setting the controls as a user would, and leaves them that
// way. A failed write is thrown, so the caller has to catch it.
void TBenchmarkSurface::ExportMap(int f, const QString& path) {
  {
    // Ticking the box would otherwise rebuild at once with the function selected before.
    const QSignalBlocker b(SurfaceUseSurface2Checkbox);
    SurfaceUseSurface2Checkbox->setChecked(true);
  }
  SurfaceShownFunctionCombobox->setCurrentIndex(f);
  // Called directly because the combo box sends no signal when f is already selected.
  SurfaceShownFunctionComboboxChange();
  if (Plot->width() < 100 || Plot->height() < 100) Plot->resize(800, 500);
  if (!WriteView(path))
    throw std::runtime_error(qzt("Die Datei „%1“ kann nicht geschrieben werden: %2").arg(path, DiagramExportErrorText()).toStdString());
}
