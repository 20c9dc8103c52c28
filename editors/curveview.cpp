/*
 * Draws one family of a device's loss curves as a 3D diagram: current, gate resistor or current
 * slope along x, temperature or row value along y, and voltage drop, energy or charge along z.
 * PaintCurveView wraps the device in a Family, derives the axis ranges from it, prepares the frame
 * and lets a Painter add mesh, curves, support points and the orange interpolated curve before the
 * diagram is finished. Family hides the differences between the record types and keeps the
 * device's record order, because the engine's lookups answer with indices into the device. Stored
 * and displayed units differ, and Family's factors convert between them. The engine's reports are
 * off on the drawing thread meanwhile.
 */
#include "editors/curveview.h"

#include <QColor>
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/curves.h"
#include "engine/helpers.h"
#include "engine/lookups.h"
#include "engine/state.h"
#include "platform/gui/diagram/diagrambox.h"
#include "platform/gui/qtext.h"
#include "platform/numeric.h"

namespace {

// FromBGR takes the lowest byte as red, so 0xFF0000 becomes pure blue.
constexpr uint32_t kBlue = 0xFF0000, kRed = 0x0000FF;  // BGR
const QColor kGrey(128, 128, 128), kRedPen(255, 0, 0), kBluePen(0, 0, 255), kOrange(255, 128, 0);
constexpr double kMega = 1e6;

// Reports of the engine are suppressed on this thread while a view draws.
class QuietEvaluation {
 public:
  // The earlier state is kept and put back, not simply cleared, so nested use leaves reports off
  // until the outermost object ends.
  QuietEvaluation() : before_(t_ReportsSuppressed) { t_ReportsSuppressed = true; }
  ~QuietEvaluation() { t_ReportsSuppressed = before_; }
  // A copy would restore the flag a second time, at the wrong moment.
  QuietEvaluation(const QuietEvaluation&) = delete;
  QuietEvaluation& operator=(const QuietEvaluation&) = delete;

 private:
  bool before_;
};

// One coefficient different from zero is enough here; AllNonZero wants all three. Alpha = 0, Beta
// = 0.02, Gamma = 1 counts as a fit but fails the stricter test, which the row mesh applies before
// it interpolates.
bool FitPresent(const TCoefficients& c) { return c.Alpha != 0 || c.Beta != 0 || c.Gamma != 0; }
bool AllNonZero(const TCoefficients& c) { return c.Alpha != 0 && c.Beta != 0 && c.Gamma != 0; }

QColor FromBGR(uint32_t c) { return QColor(c & 0xFF, c >> 8 & 0xFF, c >> 16 & 0xFF); }

// Colour of record i of n: blue for the first, red for the last.
QColor TemperatureColor(int i, int n, uint8_t brightness) {
  return FromBGR(ColorRamp(0, n - 1, i, kBlue, kRed, brightness));
}

// One curve of a record: its support points (stored units), fit and row key.
struct Row {
  // Points into the device's vectors, so a Row is valid only while the device is neither changed
  // nor destroyed. The coefficients are copied.
  const std::vector<double>* x = nullptr;
  const std::vector<double>* z = nullptr;
  TCoefficients c;
  // The voltage or current that names the row; stays 0 in the temperature views.
  uint16_t key = 0;
  // Arrays of different length count up to the shorter one, so the index is valid in both.
  size_t Points() const { return std::min(x->size(), z->size()); }
};

// Temperature views have exactly one row per record, which is why rows[0] is read there without a
// check. Row views may have none.
struct Record {
  int32_t temperature = 0;
  std::vector<Row> rows;
};

// The family of a view over the device and how its curves are evaluated.
class Family {
 public:
  // Builds one Record per device record, in the same order and even when it has no rows. The
  // indices from the GetSurrounding functions are applied to recs_, so skipping or sorting records
  // here would pick the wrong curves.
  Family(const TDevice& d, CurveViewKind kind, bool microJoule) : d_(d), kind_(kind) {
    row_ = IsRowView(kind);
    // Energies are stored in J and shown in µJ or mJ. ef_ is only for energies, while zf_ is the
    // factor of whatever the view shows and is replaced for voltage drops and charges below.
    ef_ = microJoule ? 1e6 : 1e3;
    zf_ = ef_;
    switch (kind) {
      case CurveViewKind::Conduction:
      case CurveViewKind::DiodeConduction:
        zf_ = 1;
        // The loop variable has to be a reference, here and in the other cases: Single and Rows
        // keep addresses of its vectors, and a copy would leave them dangling after each pass.
        for (const auto& r : d.ConductionLosses) Single(r.Temperature, r.Currents, r.VoltageDrops, r.Coefficients);
        break;
      case CurveViewKind::SwitchOnRg:
        for (const auto& r : d.SwitchingOnRgLosses) Single(r.Temperature, r.Resistors, r.Eon, r.Coefficients);
        break;
      case CurveViewKind::SwitchOffRg:
        for (const auto& r : d.SwitchingOffRgLosses) Single(r.Temperature, r.Resistors, r.Eoff, r.Coefficients);
        break;
      case CurveViewKind::RecRg:
        for (const auto& r : d.SwitchingRecRgLosses) Single(r.Temperature, r.Resistors, r.Erec, r.Coefficients);
        break;
      case CurveViewKind::SwitchOn:
        for (const auto& r : d.SwitchingOnLosses) Rows(r.Temperature, r.Voltages, r.Currents, r.Eon, r.Coefficients);
        break;
      case CurveViewKind::SwitchOff:
        for (const auto& r : d.SwitchingOffLosses) Rows(r.Temperature, r.Voltages, r.Currents, r.Eoff, r.Coefficients);
        break;
      case CurveViewKind::Rec:
        for (const auto& r : d.SwitchingRecLosses) Rows(r.Temperature, r.Voltages, r.Currents, r.Erec, r.Coefficients);
        break;
      case CurveViewKind::Qrr:
        // Charges are shown in µC over A/µs but stored in C over A/s, so both axes need a factor
        // of one million: a stored slope of 2e8 lies at 200 on the axis.
        xs_ = kMega;
        zf_ = kMega;
        for (const auto& r : d.SwitchingReverseRecoveryCharges)
          Rows(r.Temperature, r.Currents, r.dIfdt, r.Qrr, r.Coefficients);
        break;
    }
  }

  bool IsRow() const { return row_; }
  const std::vector<Record>& Records() const { return recs_; }
  // Displayed value = stored value × ZFactor; axis x = stored x / XScale.
  double ZFactor() const { return zf_; }
  double XScale() const { return xs_; }
  bool Conduction() const { return kind_ == CurveViewKind::Conduction || kind_ == CurveViewKind::DiodeConduction; }

  // A fitted curve at axis x, displayed units.
  double Value(const TCoefficients& c, double x) const {
    if (Conduction()) return CalcVoltageDrop(c, d_.ConductionLossTrendlineMethod != 0, x);
    // The fit was made in stored units, so the axis value is converted to A/s before the
    // polynomial and the result from C to µC after it.
    if (kind_ == CurveViewKind::Qrr) return CalcPolynomialValue(c, x * kMega) * kMega;
    return CalcEnergy(c, x) * ef_;
  }

  // Looks up the records whose curves enclose temperature t. Callers preset both indices to -1 and
  // check them before use.
  void AroundTemperature(int32_t t, int32_t& up, int32_t& lo) const {
    switch (kind_) {
      case CurveViewKind::Conduction:
      case CurveViewKind::DiodeConduction: GetSurroundingConductionCurves(d_, t, up, lo); break;
      case CurveViewKind::SwitchOn: GetSurroundingSwitchOnCurves(d_, t, up, lo); break;
      case CurveViewKind::SwitchOnRg: GetSurroundingSwitchOnRgCurves(d_, t, up, lo); break;
      case CurveViewKind::SwitchOff: GetSurroundingSwitchOffCurves(d_, t, up, lo); break;
      case CurveViewKind::SwitchOffRg: GetSurroundingSwitchOffRgCurves(d_, t, up, lo); break;
      case CurveViewKind::Rec: GetSurroundingRecCurves(d_, t, up, lo); break;
      case CurveViewKind::RecRg: GetSurroundingRecRgCurves(d_, t, up, lo); break;
      case CurveViewKind::Qrr: GetSurroundingQrrCurves(d_, t, up, lo); break;
    }
  }

  // Does the same among the rows of one record; `rec` has to be a valid record index. The
  // temperature views have no rows to search and get -1 for both.
  void AroundRow(int32_t rec, uint16_t key, int32_t& up, int32_t& lo) const {
    switch (kind_) {
      case CurveViewKind::SwitchOn: GetSurroundingSwitchOnVoltageCurves(d_, rec, key, up, lo); break;
      case CurveViewKind::SwitchOff: GetSurroundingSwitchOffVoltageCurves(d_, rec, key, up, lo); break;
      case CurveViewKind::Rec: GetSurroundingRecVoltageCurves(d_, rec, key, up, lo); break;
      case CurveViewKind::Qrr: GetSurroundingQrrCurrentCurves(d_, rec, key, up, lo); break;
      default: up = lo = -1;
    }
  }

  // Temperature views: the value at temperature t between records up and lo,
  // displayed units.
  double BetweenTemperatures(int32_t t, int32_t up, int32_t lo, double x) const {
    const Record& a = recs_[up];
    const Record& b = recs_[lo];
    if (Conduction())
      return CalcInterpolatedVoltageDrop(t, a.rows[0].c, b.rows[0].c, d_.ConductionLossTrendlineMethod,
                                         b.temperature, a.temperature, x);
    return CalcInterpolatedEnergyRg(t, a.rows[0].c, b.rows[0].c, b.temperature, a.temperature, x) * ef_;
  }

  // Row views: the value at row key v between rows up and lo of record rec,
  // stored units.
  double BetweenRows(int32_t rec, uint16_t v, int32_t up, int32_t lo, double x) const {
    // Indices must have passed ValidRow. Unlike BetweenTemperatures the result is still in J or C,
    // so the caller multiplies by ZFactor.
    const Row& a = recs_[rec].rows[up];
    const Row& b = recs_[rec].rows[lo];
    if (kind_ == CurveViewKind::Qrr) return CalcInterpolatedQrr(a.c, b.c, a.key, b.key, v, x * kMega);
    return CalcInterpolatedEnergy(v, a.c, b.c, b.key, a.key, x);
  }

  // Needed even for indices that come from the engine: Rows drops labels without point arrays, so
  // a row that exists in the device can be absent from recs_.
  bool ValidRow(int32_t rec, int32_t j) const {
    return rec >= 0 && rec < static_cast<int32_t>(recs_.size()) && j >= 0 &&
           j < static_cast<int32_t>(recs_[rec].rows.size());
  }

 private:
  void Single(int32_t t, const std::vector<double>& x, const std::vector<double>& z, const TCoefficients& c) {
    Record r;
    r.temperature = t;
    r.rows.push_back(Row{&x, &z, c, 0});
    recs_.push_back(std::move(r));
  }
  void Rows(int32_t t, const std::vector<uint16_t>& keys, const std::vector<std::vector<double>>& x,
            const std::vector<std::vector<double>>& z, const std::vector<TCoefficients>& c) {
    Record r;
    r.temperature = t;
    // Only rows with a label and both arrays are taken. Missing coefficients don't drop a row; it
    // gets default ones, and its points can still be drawn.
    const size_t n = std::min({keys.size(), x.size(), z.size()});
    for (size_t j = 0; j < n; ++j) r.rows.push_back(Row{&x[j], &z[j], j < c.size() ? c[j] : TCoefficients{}, keys[j]});
    recs_.push_back(std::move(r));
  }

  const TDevice& d_;
  CurveViewKind kind_;
  bool row_ = false;
  double ef_ = 1e3;
  double zf_ = 1;
  double xs_ = 1;
  std::vector<Record> recs_;
};

// Max starts at 0 and becomes the largest value, Min starts at Max and
// becomes the smallest: Max is never below 0; no values give 0 and 0.
template <class Visit>
void FindRange(Visit visit, double& Min, double& Max) {
  // `visit` runs twice, so it has to deliver the same values both times. Temperatures 25 and 125
  // give 25 and 125; a single -40 gives Min = -40 and Max = 0. NaN and infinite values are
  // skipped.
  Max = 0;
  visit([&](double v) {
    if (std::isfinite(v)) Max = std::max(Max, v);
  });
  Min = Max;
  visit([&](double v) {
    if (std::isfinite(v)) Min = std::min(Min, v);
  });
}

// Covers the stored x values of all records, still in stored units; Ranges converts the result to
// the axis.
void XRange(const Family& f, double& Min, double& Max) {
  FindRange(
      [&](auto&& take) {
        for (const Record& r : f.Records())
          for (const Row& row : r.rows)
            for (double x : *row.x) take(x);
      },
      Min, Max);
}

void YRange(const Family& f, double& Min, double& Max) {
  FindRange(
      [&](auto&& take) {
        for (const Record& r : f.Records()) {
          // The y axis carries temperatures in the temperature views and row values in the row
          // views, never both.
          if (!f.IsRow()) take(r.temperature);
          for (const Row& row : r.rows)
            if (f.IsRow()) take(row.key);
        }
      },
      Min, Max);
}

// The range of one record only, because the mesh of a row view spans each temperature's own rows.
void RecordRowRange(const Record& r, double& Min, double& Max) {
  FindRange(
      [&](auto&& take) {
        for (const Row& row : r.rows) take(row.key);
      },
      Min, Max);
}

// The ranges before the degenerate ones are widened (the mesh steps over
// the temperatures as they are).
struct RawRanges {
  double xMax = 0, yMin = 0, yMax = 0, zMax = 0;
};

RawRanges Ranges(const Family& f, const CurveViewSettings& o) {
  RawRanges r;
  double xMin = 0;
  XRange(f, xMin, r.xMax);
  // xEndPercent sets the end of the axis relative to the largest x: 120 with a maximum of 100 adds
  // 20 x 100 / 100 and gives 120, and 100 leaves it as it is.
  r.xMax += (o.xEndPercent - 100) * r.xMax / 100;
  // Has to come before the z loop, since Value expects x in axis units.
  r.xMax /= f.XScale();
  YRange(f, r.yMin, r.yMax);
  double z = 0;
  // The z range is taken from the fits at the start, middle and end of the x axis, not from the
  // support points.
  for (const Record& rec : f.Records())
    for (const Row& row : rec.rows)
      for (double x : {0.0, r.xMax / 2, r.xMax}) {
        const double v = f.Value(row.c, x);
        if (std::isfinite(v)) z = std::max(z, v);
      }
  // Leaves 10 % of headroom above the largest sampled value.
  r.zMax = z * 1.1;
  return r;
}

// The ranges are used as divisors for the axis factors, so zero and non-finite ends are replaced
// by 1. A device without records gets axes from 0 to 1 instead of a division by zero.
CurveViewRanges Widened(const RawRanges& raw) {
  CurveViewRanges r{raw.xMax, raw.yMin, raw.yMax, raw.zMax};
  if (!(r.xMax != 0) || !std::isfinite(r.xMax)) r.xMax = 1;
  // Only the case of both ends at 0 is replaced. A single record at -40 °C keeps yMin = -40 and
  // yMax = 0, and its divisor |yMin| + yMax is still 40.
  if (r.yMin == 0 && r.yMax == 0) r.yMax = 1;
  if (!(r.zMax != 0) || !std::isfinite(r.zMax)) r.zMax = 1;
  return r;
}

// Draws the view's content between the frame and the finish.
class Painter {
 public:
  // Keeps references to its arguments, so family, settings and both ranges have to outlive the
  // painter.
  Painter(DiagramKit& kit, const Family& f, const CurveViewSettings& o, const DiagramViewState& v, int m,
          const CurveViewRanges& r, const RawRanges& raw, TStuetzpunkte& orange)
      : kit_(kit), f_(f), o_(o), m_(m), r_(r), raw_(raw), orange_(orange), symbol_(v.PaintSymbol) {
    // StepX divides by the step count, so a resolution of 0 or less becomes 1.
    steps_ = std::max(1, o.resolution);
    // The mesh is left out while the mouse button is down, when the grid is switched off, and when
    // the curves are drawn as lines through the points, because the mesh is made of fitted values.
    mesh_ = !v.MouseIsDown && !o.noGrid && o.fitted;
  }

  void Draw() {
    if (f_.IsRow())
      RowView();
    else
      TemperatureView();
    Orange();
  }

 private:
  // x of step k of n: from the end of the x range down to exactly 0.
  double StepX(int k, int n) const { return r_.xMax * (n - k) / n; }

  template <class ZAt>
  void Polyline(double y, ZAt zAt) {
    // Calls zAt exactly once per step, from the largest x to 0, giving steps_ + 1 points. Orange
    // relies on this, as its callbacks also record the points.
    for (int k = 0; k <= steps_; ++k) {
      const double x = StepX(k, steps_);
      if (k == 0)
        kit_.MoveTo3D(x, y, zAt(x));
      else
        kit_.DrawTo3D(x, y, zAt(x));
    }
  }

  template <class ZA, class ZB>
  void Rungs(double ya, double yb, ZA za, ZB zb) {
    // Always 21 cross lines, whatever the resolution; each joins two neighbouring curves at the
    // same x.
    for (int k = 0; k <= 20; ++k) {
      const double x = StepX(k, 20);
      kit_.MoveTo3D(x, ya, za(x));
      kit_.DrawTo3D(x, yb, zb(x));
    }
  }

  // Fitted curve or lines through the points, then the support points.
  void Curve(const Row& row, double y, const QColor& c) {
    const double zf = f_.ZFactor(), xs = f_.XScale();
    const size_t n = row.Points();
    // Without a fit even the plain lines through the points are left out; only the support points
    // below remain.
    if (FitPresent(row.c)) {
      kit_.SetPen(c, 2 * m_);
      if (o_.fitted) {
        Polyline(y, [&](double x) { return f_.Value(row.c, x); });
      } else {
        bool first = true;
        // Counts down with an unsigned index: the test happens before the decrement, so n = 0 is
        // handled and i never wraps inside the body.
        for (size_t i = n; i-- > 0;) {
          const double x = (*row.x)[i] / xs, z = (*row.z)[i] * zf;
          if (!std::isfinite(x) || !std::isfinite(z)) continue;
          // A flag rather than a test on i, because the last point may be skipped as non-finite
          // and the line still has to begin with a move.
          if (first)
            kit_.MoveTo3D(x, y, z);
          else
            kit_.DrawTo3D(x, y, z);
          first = false;
        }
      }
    }
    if (o_.noPoints) return;
    for (size_t i = n; i-- > 0;) {
      const double x = (*row.x)[i] / xs, z = (*row.z)[i] * zf;
      if (!std::isfinite(x) || !std::isfinite(z)) continue;
      kit_.SetPen(kRedPen, m_);
      kit_.SetLineStyle(DiagramLineStyle::Dash, 8);
      kit_.MoveTo3D(x, y, 0);
      kit_.DrawTo3D(x, y, z);
      // Back to solid before the marker, so the dashes of the drop line don't carry over to
      // whatever is drawn next.
      kit_.SetLineStyle(DiagramLineStyle::Solid);
      kit_.Marker3D(symbol_, 3 * m_, kRedPen, x, y, z);
    }
  }

  void TemperatureView() {
    const auto& recs = f_.Records();
    const int n = static_cast<int>(recs.size());
    if (mesh_) {
      kit_.SetPen(kGrey, m_);
      // `i + 1 < n` keeps the pairs in range and also covers zero or one record. Neighbours are
      // taken in record order.
      for (int i = 0; i + 1 < n; ++i) {
        const Row& a = recs[i].rows[0];
        const Row& b = recs[i + 1].rows[0];
        if (!FitPresent(a.c) || !FitPresent(b.c)) continue;
        Rungs(
            recs[i].temperature, recs[i + 1].temperature, [&](double x) { return f_.Value(a.c, x); },
            [&](double x) { return f_.Value(b.c, x); });
      }
      if (n >= 2) {
        // Uses the ranges before widening, so the lines stay between the real temperatures: 25 and
        // 125 give a step of 5 and lines at 125, 120 and so on down to 25.
        const double step = (raw_.yMax - raw_.yMin) / 20;
        const int lines = step > 0 ? 21 : 1;  // equal temperatures: one line
        for (int k = 0; k < lines; ++k) {
          const double t = raw_.yMax - k * step;
          // The lookup and interpolation work with whole degrees while the line is drawn at the
          // exact position: for 25 to 150 the second line lies at 143.75 and shows the values for
          // 144.
          const int32_t rt = RoundToInt(t);
          int32_t up = -1, lo = -1;
          f_.AroundTemperature(rt, up, lo);
          if (up < 0 || lo < 0 || up >= n || lo >= n) continue;
          if (!FitPresent(recs[up].rows[0].c) || !FitPresent(recs[lo].rows[0].c)) continue;
          Polyline(t, [&](double x) { return f_.BetweenTemperatures(rt, up, lo, x); });
        }
      }
    }
    for (int i = 0; i < n; ++i) {
      // Conduction curves are coloured from blue to red by record index, the other temperature
      // views draw every curve in blue.
      const QColor c = f_.Conduction() ? TemperatureColor(i, n, 255) : kBluePen;
      Curve(recs[i].rows[0], recs[i].temperature, c);
    }
  }

  void RowView() {
    const auto& recs = f_.Records();
    const int n = static_cast<int>(recs.size());
    const double zf = f_.ZFactor();
    for (int i = 0; i < n; ++i) {
      // currentTemperature is a record index, not a value in degrees.
      if (o_.onlyCurrentTemperature && i != o_.currentTemperature) continue;
      const Record& rec = recs[i];
      const int rows = static_cast<int>(rec.rows.size());
      double vMin = 0, vMax = 0;
      RecordRowRange(rec, vMin, vMax);
      if (mesh_) {
        // Half brightness sets the mesh apart from the record's curves, which use the same ramp at
        // 255.
        kit_.SetPen(TemperatureColor(i, n, 128), m_);
        for (int j = 0; j + 1 < rows; ++j) {
          const Row& a = rec.rows[j];
          const Row& b = rec.rows[j + 1];
          if (!FitPresent(a.c) || !FitPresent(b.c)) continue;
          Rungs(
              a.key, b.key, [&](double x) { return f_.Value(a.c, x); }, [&](double x) { return f_.Value(b.c, x); });
        }
        if (rows >= 2) {
          // Rows of 300 V and 600 V give a step of 15 and 21 lines from 600 down to 300.
          const double step = (vMax - vMin) / 20;
          const int lines = step > 0 ? 21 : 1;  // equal row values: one line
          for (int k = 0; k < lines; ++k) {
            const double v = vMax - k * step;
            // Row keys are 16-bit, so the lookup takes the rounded value while the line keeps its
            // exact place.
            const uint16_t rv = RoundToWord(v);
            int32_t up = -1, lo = -1;
            f_.AroundRow(i, rv, up, lo);
            if (!f_.ValidRow(i, up) || !f_.ValidRow(i, lo)) continue;
            // Stricter than the test for the cross lines above: interpolation between rows is
            // drawn only when all coefficients of both rows differ from zero.
            if (!AllNonZero(rec.rows[up].c) || !AllNonZero(rec.rows[lo].c)) continue;
            Polyline(v, [&](double x) { return f_.BetweenRows(i, rv, up, lo, x) * zf; });
          }
        }
      }
      const QColor c = TemperatureColor(i, n, 255);
      for (const Row& row : rec.rows) Curve(row, row.key, c);
      // Curve may leave the thin red pen of the support points behind, so the record's colour is
      // set again before its legend entry.
      kit_.SetPen(c, 2 * m_);
      kit_.LegendEntry(QString::number(rec.temperature) + QStringLiteral("°C"));
    }
  }

  // Draws the curve interpolated for the temperature and row value in the settings, and hands its
  // points to the caller through orange_.
  void Orange() {
    // Cleared first, so each early return below leaves an empty set instead of the points of an
    // earlier drawing.
    orange_ = TStuetzpunkte{};
    const auto& recs = f_.Records();
    const int n = static_cast<int>(recs.size());
    if (n == 0) return;
    const int32_t t = o_.temperature;
    int32_t up = -1, lo = -1;
    f_.AroundTemperature(t, up, lo);
    if (up < 0 || lo < 0 || up >= n || lo >= n) return;
    const double zf = f_.ZFactor(), xs = f_.XScale();
    // Converts back to stored units, so the caller gets A/s and C, or J, and not the displayed
    // values. An x of 200 A/µs is recorded as 2e8. Count is kept equal to the length of both
    // arrays, and the points run from the largest x to 0.
    auto add = [&](double x, double z) {
      orange_.X.push_back(x * xs);
      orange_.Y.push_back(z / zf);
      ++orange_.Count;
    };
    kit_.SetPen(kOrange, 2 * m_);
    if (!f_.IsRow()) {
      Polyline(t, [&](double x) {
        const double z = f_.BetweenTemperatures(t, up, lo, x);
        add(x, z);
        return z;
      });
      return;
    }
    // The setting is limited to the 16-bit range of the row keys before the lookup.
    const uint16_t v = ClampToWord(o_.rowValue);
    int32_t u1 = -1, u2 = -1, l1 = -1, l2 = -1;
    // The two enclosing records are searched separately, since each may have different rows.
    f_.AroundRow(up, v, u1, u2);
    f_.AroundRow(lo, v, l1, l2);
    // All four curves are needed; if one is missing nothing is drawn and orange_ stays empty.
    if (!f_.ValidRow(up, u1) || !f_.ValidRow(up, u2) || !f_.ValidRow(lo, l1) || !f_.ValidRow(lo, l2)) return;
    Polyline(v, [&](double x) {
      const double a = f_.BetweenRows(up, v, u1, u2, x);
      const double b = f_.BetweenRows(lo, v, l1, l2, x);
      // Interpolates twice: first between the rows within each temperature, then between the two
      // temperatures. Both partial results are in stored units, so the display factor is applied
      // once at the end.
      const double z = CalcInterpolatedValue(t, recs[up].temperature, recs[lo].temperature, a, b) * zf;
      add(x, z);
      return z;
    });
  }

  DiagramKit& kit_;
  const Family& f_;
  const CurveViewSettings& o_;
  int m_;
  const CurveViewRanges& r_;
  const RawRanges& raw_;
  TStuetzpunkte& orange_;
  int symbol_;
  int steps_ = 40;
  bool mesh_ = true;
};

struct ViewTexts {
  const char* title;
  const char* x;
  const char* y;
  const char* z;  // energies: the beginning, "[" unit "]" is joined
  // When set, z is only the first part of the caption, such as "Eon [", and CurveViewTextsOf adds
  // the unit.
  bool energy;
};

// Texts marked with zt_noop are returned untranslated; CurveViewTextsOf passes all of them through
// qzt.
ViewTexts TextsOf(CurveViewKind kind) {
  switch (kind) {
    case CurveViewKind::Conduction:
      return {zt_noop("Spannungsabfall über Bauteilstrom"), zt_noop("Bauteilstrom [A]"), zt_noop("Temperatur [°C]"),
              zt_noop("Spannungsabfall [V]"), false};
    case CurveViewKind::SwitchOn:
      return {zt_noop("Einschaltenergien über Bauteilstrom"), zt_noop("Bauteilstrom [A]"),
              zt_noop("Sperrspannung [V]"), "Eon [", true};
    case CurveViewKind::SwitchOnRg:
      return {zt_noop("Einschaltenergien über Gatewiderstand"), zt_noop("Gate-Widerstand [Ω]"),
              zt_noop("Temperatur [°C]"), "Eon [", true};
    case CurveViewKind::SwitchOff:
      return {zt_noop("Ausschaltenergien über Bauteilstrom"), zt_noop("Bauteilstrom [A]"),
              zt_noop("Sperrspannung [V]"), "Eoff [", true};
    case CurveViewKind::SwitchOffRg:
      return {zt_noop("Ausschaltenergien über Gatewiderstand"), zt_noop("Gate-Widerstand [Ω]"),
              zt_noop("Temperatur [°C]"), "Eoff [", true};
    case CurveViewKind::DiodeConduction:
      return {zt_noop("Spannungsabfall über Vorwärtsstrom"), zt_noop("Vorwärtsstrom [A]"),
              zt_noop("Temperatur [°C]"), zt_noop("Spannungsabfall [V]"), false};
    case CurveViewKind::Rec:
      return {zt_noop("Schaltenergien über Vorwärtsstrom"), zt_noop("Vorwärtsstrom [A]"),
              zt_noop("Sperrspannung [V]"), "Erec [", true};
    case CurveViewKind::RecRg:
      return {zt_noop("Schaltenergien über Gatewiderstand"), zt_noop("Gate-Widerstand [Ω]"),
              zt_noop("Temperatur [°C]"), "Erec [", true};
    case CurveViewKind::Qrr:
      return {zt_noop("Qrr über Stromanstieg"), zt_noop("Stromänderung [A/µs]"), zt_noop("Vorwärtsstrom [A]"),
              zt_noop("Ladung [µC]"), false};
  }
  return {"", "", "", "", false};
}

bool TemperatureOnY(CurveViewKind kind) { return !IsRowView(kind); }

}  // namespace

// Has to name exactly the kinds that Family fills through Rows. A kind missing here would be drawn
// by TemperatureView, which reads rows[0] even where a record has no rows.
bool IsRowView(CurveViewKind kind) {
  return kind == CurveViewKind::SwitchOn || kind == CurveViewKind::SwitchOff || kind == CurveViewKind::Rec ||
         kind == CurveViewKind::Qrr;
}

// Goes through the same steps as PaintCurveView, so the result matches the ranges of the drawn
// diagram. zMax is in displayed units and thus depends on microJoule.
CurveViewRanges CurveViewRangesOf(const TDevice& device, CurveViewKind kind, const CurveViewSettings& o) {
  QuietEvaluation quiet;
  const Family f(device, kind, o.microJoule);
  return Widened(Ranges(f, o));
}

CurveViewTexts CurveViewTextsOf(CurveViewKind kind, bool microJoule) {
  const ViewTexts t = TextsOf(kind);
  CurveViewTexts r;
  r.title = qzt(t.title);
  r.x = qzt(t.x);
  r.y = qzt(t.y);
  // Energies: beginning, unit and "]" joined first, then translated.
  const std::string z = t.energy ? std::string(t.z) + (microJoule ? "µJ" : "mJ") + "]" : std::string(t.z);
  // An energy caption is looked up as one whole text, for example "Eon [mJ]".
  r.z = qzt(z);
  return r;
}

// The order is fixed: the frame is prepared first, the painter adds the content, and FinishDiagram
// closes the drawing. `orange` is overwritten on every call.
void PaintCurveView(DiagramKit& kit, DiagramBox* box, QSize size, int m, const TDevice& device,
                    CurveViewKind kind, const CurveViewSettings& o, const DiagramViewState& view,
                    TStuetzpunkte& orange) {
  QuietEvaluation quiet;
  const Family f(device, kind, o.microJoule);
  const RawRanges raw = Ranges(f, o);
  // The frame uses the widened ranges; the painter also gets the raw ones for the temperature
  // mesh.
  const CurveViewRanges r = Widened(raw);
  const CurveViewTexts texts = CurveViewTextsOf(kind, o.microJoule);

  Frame3DSpec spec;
  spec.title = texts.title;
  spec.xCaption = texts.x;
  spec.yCaption = texts.y;
  spec.zCaption = texts.z;
  spec.xMin = 0;
  spec.xMax = r.xMax;
  // Below the lowest y value whatever its sign (0.75 × Ymin for Ymin >= 0).
  spec.yMin = r.yMin - 0.25 * std::abs(r.yMin);
  // A quarter of headroom, so the topmost curve doesn't lie on the edge: 125 °C gives an axis end
  // of 156.25.
  spec.yMax = 1.25 * r.yMax;
  spec.zMin = 0;
  spec.zMax = r.zMax;
  // The factors bring y and z to the scale of x. Row values can't be negative, so yMax alone is
  // the divisor there; temperatures can, so the size of yMin is added. Widened keeps both divisors
  // away from zero.
  spec.yFactor = TemperatureOnY(kind) ? r.xMax / (std::abs(r.yMin) + r.yMax) : r.xMax / r.yMax;
  // With xMax = 100 and zMax = 0.5 the factor is 200, which makes the z axis as long as the x
  // axis.
  spec.zFactor = r.xMax / r.zMax;
  // PaintScale is a percentage: 150 with a zoomScale of 1 gives a zoom of 1.5.
  spec.zoom = view.PaintScale / 100.0 * o.zoomScale;
  spec.textOrientation = {2, 2, 2};
  kit.Prepare3DDiagram(size, m, spec, view);

  Painter p(kit, f, o, view, m, r, raw, orange);
  p.Draw();
  kit.FinishDiagram(box);
}
