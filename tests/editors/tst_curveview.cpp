// The curve views of the device editors through the kit's recording back end:
// ranges, mesh, support points, fitted curves, the orange curve and the legend
// of all nine views; negative and equal temperatures, one set, an empty
// family; the view state under drag, wheel and auto-rotation in the IGBT
// editor.
#include <QCheckBox>
#include <QComboBox>
#include <QMouseEvent>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>

#include "datafiles/plecsfile.h"
#include "editors/curveview.h"
#include "editors/diodeeditfrm.h"
#include "editors/igbteditfrm.h"
#include "engine/curves.h"
#include "engine/defaults.h"
#include "engine/devices.h"
#include "engine/state.h"
#include "platform/gui/diagram/diagrambox.h"
#include "platform/gui/diagram/recorder.h"
#include "platform/language.h"

Q_DECLARE_METATYPE(CurveViewKind)

namespace {

const std::vector<double> kI = {0, 50, 100, 200, 300, 400};        // A
const std::vector<double> kRg = {1, 2, 4, 8, 12, 20};              // Ω
const std::vector<double> kSlope = {1e9, 2e9, 3e9, 4e9, 5e9, 6e9};  // A/s

std::vector<double> Rising(double scale) {
  return {0.05 * scale, 0.2 * scale, 0.45 * scale, 0.75 * scale, 1.1 * scale, 1.5 * scale};
}

// Every family of both editors with one record per temperature and, in the
// families with rows, one row per value of `rows`; fitted.
TDevice Fixture(const std::vector<int>& temps, const std::vector<uint16_t>& rows = {400, 600, 800}) {
  TDevice d = NewDevice(DeviceIGBT);
  for (int t : temps) {
    const double k = 1 + (t + 50) / 200.0;
    d.ConductionLosses.push_back({t, 15, kI, {0, 0.9 * k, 1.1 * k, 1.4 * k, 1.7 * k, 2.0 * k}, {}});
    d.SwitchingOnRgLosses.push_back({t, 600, 300, 15, -8, kRg, Rising(0.01 * k), {}});
    d.SwitchingOffRgLosses.push_back({t, 600, 300, 15, -8, kRg, Rising(0.02 * k), {}});
    d.SwitchingRecRgLosses.push_back({t, 600, 300, kRg, Rising(0.005 * k), {}});
    TSwitchingOnLosses on;
    on.Temperature = t;
    TSwitchingOffLosses off;
    off.Temperature = t;
    TSwitchingRecLosses rec;
    rec.Temperature = t;
    TSwitchingReverseRecoveryCharges q;
    q.Temperature = t;
    for (uint16_t v : rows) {
      const double s = k * v / 600.0;
      on.Voltages.push_back(v);
      on.Currents.push_back(kI);
      on.Eon.push_back(Rising(0.02 * s));
      off.Voltages.push_back(v);
      off.Currents.push_back(kI);
      off.Eoff.push_back(Rising(0.03 * s));
      rec.Voltages.push_back(v);
      rec.Currents.push_back(kI);
      rec.Erec.push_back(Rising(0.01 * s));
      q.Currents.push_back(v / 10);
      q.dIfdt.push_back(kSlope);
      q.Qrr.push_back(Rising(1e-5 * s));
    }
    d.SwitchingOnLosses.push_back(on);
    d.SwitchingOffLosses.push_back(off);
    d.SwitchingRecLosses.push_back(rec);
    d.SwitchingReverseRecoveryCharges.push_back(q);
  }
  CalcSwitchCoefficients(d);
  CalcDiodeCoefficients(d);
  return d;
}

bool Row(CurveViewKind k) { return IsRowView(k); }
bool Conduction(CurveViewKind k) { return k == CurveViewKind::Conduction || k == CurveViewKind::DiodeConduction; }
bool Energy(CurveViewKind k) { return !Conduction(k) && k != CurveViewKind::Qrr; }

// The row value of the orange curve in each view (V, A in the Qrr view).
int RowValue(CurveViewKind k) { return k == CurveViewKind::Qrr ? 60 : 600; }

struct Drawn {
  DiagramRecorder rec;
  TStuetzpunkte orange;
  std::vector<DiagramItem> Curves(const QColor& c, double width) const {
    std::vector<DiagramItem> r;
    for (const auto& i : rec.Of("curve"))
      if (i.color == c && i.width == width && i.style == 0) r.push_back(i);
    return r;
  }
  std::vector<DiagramItem> Dashed() const {
    std::vector<DiagramItem> r;
    for (const auto& i : rec.Of("curve"))
      if (i.style != 0) r.push_back(i);
    return r;
  }
};

const QColor kGrey(128, 128, 128), kRed(255, 0, 0), kBlue(0, 0, 255), kOrange(255, 128, 0);
constexpr int kM = 2;

void Paint(Drawn& out, const TDevice& d, CurveViewKind kind, CurveViewSettings o = {},
           DiagramViewState v = {}) {
  DiagramKit kit;
  kit.SetRecorder(&out.rec);
  if (o.rowValue == 600) o.rowValue = RowValue(kind);
  PaintCurveView(kit, nullptr, QSize(400, 300), kM, d, kind, o, v, out.orange);
}

// A view's value of one record (row) at x in displayed units, straight from the engine.
double EngineValue(const TDevice& d, CurveViewKind k, int rec, int row, double x, double ef) {
  switch (k) {
    case CurveViewKind::Conduction:
    case CurveViewKind::DiodeConduction: return CalcVoltageDrop(d.ConductionLosses[rec].Coefficients, false, x);
    case CurveViewKind::SwitchOn: return CalcEnergy(d.SwitchingOnLosses[rec].Coefficients[row], x) * ef;
    case CurveViewKind::SwitchOff: return CalcEnergy(d.SwitchingOffLosses[rec].Coefficients[row], x) * ef;
    case CurveViewKind::Rec: return CalcEnergy(d.SwitchingRecLosses[rec].Coefficients[row], x) * ef;
    case CurveViewKind::SwitchOnRg: return CalcEnergy(d.SwitchingOnRgLosses[rec].Coefficients, x) * ef;
    case CurveViewKind::SwitchOffRg: return CalcEnergy(d.SwitchingOffRgLosses[rec].Coefficients, x) * ef;
    case CurveViewKind::RecRg: return CalcEnergy(d.SwitchingRecRgLosses[rec].Coefficients, x) * ef;
    case CurveViewKind::Qrr:
      return CalcPolynomialValue(d.SwitchingReverseRecoveryCharges[rec].Coefficients[row], x * 1e6) * 1e6;
  }
  return 0;
}

double LargestX(CurveViewKind k) {
  if (k == CurveViewKind::Qrr) return 6000;  // A/µs
  if (k == CurveViewKind::SwitchOnRg || k == CurveViewKind::SwitchOffRg || k == CurveViewKind::RecRg) return 20;
  return 400;
}

void AllViews() {
  QTest::addColumn<CurveViewKind>("kind");
  const std::pair<const char*, CurveViewKind> views[] = {
      {"Uce(Ic)", CurveViewKind::Conduction},       {"Eon(Ic)", CurveViewKind::SwitchOn},
      {"Eon(Rg)", CurveViewKind::SwitchOnRg},       {"Eoff(Ic)", CurveViewKind::SwitchOff},
      {"Eoff(Rg)", CurveViewKind::SwitchOffRg},     {"Uf(If)", CurveViewKind::DiodeConduction},
      {"Erec(If)", CurveViewKind::Rec},             {"Erec(Rg)", CurveViewKind::RecRg},
      {"Qrr(dIfdt)", CurveViewKind::Qrr}};
  for (const auto& [name, kind] : views) QTest::newRow(name) << kind;
}

// Bounding box of the frame's walls, buffer pixels.
QRectF WallBounds(const DiagramRecorder& rec) {
  QRectF r;
  for (const auto& i : rec.items)
    if (i.role == "wall" || i.role == "edge" || i.role == "frame") r = r.united(i.points.boundingRect());
  return r;
}

}  // namespace

class CurveViewTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    Engine().Reports.clear();
    SwitchLanguage("de", ZEPHALON_BIN_DIR "/locale");
  }

  // Ranges of a family with a negative temperature: y from the lowest
  // temperature (or row value), x cut by the end value, z from the curves at
  // 0, Max/2 and Max plus a tenth; every curve inside the frame.
  void Ranges_data() { AllViews(); }
  void Ranges() {
    QFETCH(CurveViewKind, kind);
    const TDevice d = Fixture({-40, 25, 150});
    CurveViewSettings o;
    for (int end : {100, 200}) {
      o.xEndPercent = end;
      const CurveViewRanges r = CurveViewRangesOf(d, kind, o);
      const double xMax = LargestX(kind) * end / 100;
      QCOMPARE(r.xMax, xMax);
      QCOMPARE(r.yMin, Row(kind) ? (kind == CurveViewKind::Qrr ? 40.0 : 400.0) : -40.0);
      QCOMPARE(r.yMax, Row(kind) ? (kind == CurveViewKind::Qrr ? 80.0 : 800.0) : 150.0);
      double z = 0;
      const int rows = Row(kind) ? 3 : 1;
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < rows; ++j)
          for (double x : {0.0, xMax / 2, xMax}) z = std::max(z, EngineValue(d, kind, i, j, x, 1e3));
      QVERIFY(std::abs(r.zMax - 1.1 * z) <= 1e-9 * z);
    }
    o.xEndPercent = 0;
    QCOMPARE(CurveViewRangesOf(d, kind, o).xMax, 1.0);

    Drawn out;
    Paint(out, d, kind);
    const QRectF walls = WallBounds(out.rec).adjusted(-2, -2, 2, 2);
    QVERIFY(!walls.isEmpty());
    for (const auto& c : out.rec.Of("curve"))
      for (const QPointF& p : c.points) QVERIFY2(walls.contains(p), qPrintable(QString("%1,%2").arg(p.x()).arg(p.y())));
    // A family without records: an empty box over 0..1 and no orange curve.
    TDevice empty = NewDevice(DeviceIGBT);
    const CurveViewRanges r = CurveViewRangesOf(empty, kind, {});
    QCOMPARE(r.xMax, 1.0);
    QCOMPARE(r.yMin, 0.0);
    QCOMPARE(r.yMax, 1.0);
    QCOMPARE(r.zMax, 1.0);
    Drawn none;
    none.orange.Count = 3;
    Paint(none, empty, kind);
    QCOMPARE(none.rec.Count("curve"), 0);
    QCOMPARE(none.orange.Count, 0);
    QVERIFY(none.orange.X.empty());
    QCOMPARE(none.rec.Texts("title").size(), 1);
  }

  // The fitted curves, the support points and the mesh of each view.
  void CurvesPointsMesh_data() { AllViews(); }
  void CurvesPointsMesh() {
    QFETCH(CurveViewKind, kind);
    const TDevice d = Fixture({-40, 25, 150});
    const int n = 3, rows = Row(kind) ? 3 : 1, N = 40;
    Drawn out;
    Paint(out, d, kind);
    // Thick curves: one per row of every record, N + 1 points from Max down to 0.
    std::vector<DiagramItem> thick;
    for (const auto& c : out.rec.Of("curve"))
      if (c.width == 2 * kM && c.color != kOrange) thick.push_back(c);
    QCOMPARE(int(thick.size()), n * rows);
    const double xMax = LargestX(kind);
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < rows; ++j) {
        const DiagramItem& c = thick[i * rows + j];
        QCOMPARE(int(c.data.size()), N + 1);
        QCOMPARE(c.data.front()[0], xMax);
        QCOMPARE(c.data.back()[0], 0.0);
        QVERIFY(c.data[N - 1][0] > 0);
        for (const auto& p : c.data) QCOMPARE(p[2], EngineValue(d, kind, i, j, p[0], 1e3));
        const double y = Row(kind) ? (kind == CurveViewKind::Qrr ? 40 + 20 * j : 400 + 200 * j)
                                   : std::vector<double>{-40, 25, 150}[i];
        QCOMPARE(c.data.front()[1], y);
        // Blue to red over the temperatures; the gate-resistor views blue.
        const bool coloured = Row(kind) || Conduction(kind);
        const QColor want = !coloured ? kBlue : i == 0 ? kBlue : i == 2 ? kRed : QColor(128, 0, 128);
        QCOMPARE(c.color, want);
      }
    // Support points: a red dashed drop and a red marker each, last to first.
    const auto markers = out.rec.Of("marker");
    QCOMPARE(int(markers.size()), n * rows * 6);
    QCOMPARE(int(out.Dashed().size()), n * rows * 6);
    QCOMPARE(markers.front().color, kRed);
    QCOMPARE(markers.front().size, 3.0 * kM);
    QCOMPARE(markers.front().data.front()[0], LargestX(kind));
    QCOMPARE(out.Dashed().front().data.front()[2], 0.0);
    // Mesh: 21 rungs between neighbours, 21 lines along the temperatures or rows.
    int thin = 0;
    for (const auto& c : out.rec.Of("curve"))
      if (c.width == kM && c.style == 0) ++thin;
    const int blocks = Row(kind) ? n : 1;
    const int perBlock = (Row(kind) ? rows - 1 : n - 1) * 21 + 21;
    QCOMPARE(thin, blocks * perBlock);
    if (!Row(kind)) QCOMPARE(int(out.Curves(kGrey, kM).size()), perBlock);
    else QCOMPARE(int(out.Curves(QColor(0, 0, 128), kM).size()), perBlock);  // half brightness

    // "Nur Stützpunkte": no mesh, straight lines through the points.
    CurveViewSettings o;
    o.fitted = false;
    Drawn pts;
    Paint(pts, d, kind, o);
    int thinPts = 0;
    for (const auto& c : pts.rec.Of("curve")) thinPts += c.width == kM && c.style == 0;
    QCOMPARE(thinPts, 0);
    std::vector<DiagramItem> lines;
    for (const auto& c : pts.rec.Of("curve"))
      if (c.width == 2 * kM && c.color != kOrange) lines.push_back(c);
    QCOMPARE(int(lines.size()), n * rows);
    QCOMPARE(int(lines[0].data.size()), 6);
    QCOMPARE(lines[0].data.front()[0], LargestX(kind));
    QVERIFY(pts.orange.Count > 0);
    // "Keine Stützpunkte", "Kein Gitternetz", a held mouse button.
    o = {};
    o.noPoints = true;
    o.noGrid = true;
    Drawn bare;
    Paint(bare, d, kind, o);
    QCOMPARE(bare.rec.Count("marker"), 0);
    QCOMPARE(int(bare.Dashed().size()), 0);
    int thinBare = 0;
    for (const auto& c : bare.rec.Of("curve")) thinBare += c.width == kM;
    QCOMPARE(thinBare, 0);
    DiagramViewState held;
    held.MouseIsDown = true;
    Drawn drag;
    Paint(drag, d, kind, {}, held);
    int thinDrag = 0;
    for (const auto& c : drag.rec.Of("curve")) thinDrag += c.width == kM && c.style == 0;
    QCOMPARE(thinDrag, 0);
    QCOMPARE(drag.rec.Count("grid"), 0);
    // A record whose fit is all zero shows only its points.
    TDevice unfitted = d;
    unfitted.ConductionLosses[1].Coefficients = {};
    unfitted.SwitchingOnRgLosses[1].Coefficients = {};
    unfitted.SwitchingOffRgLosses[1].Coefficients = {};
    unfitted.SwitchingRecRgLosses[1].Coefficients = {};
    for (auto* rs : {&unfitted.SwitchingOnLosses[1].Coefficients, &unfitted.SwitchingOffLosses[1].Coefficients,
                     &unfitted.SwitchingRecLosses[1].Coefficients,
                     &unfitted.SwitchingReverseRecoveryCharges[1].Coefficients})
      for (auto& c : *rs) c = {};
    Drawn half;
    Paint(half, unfitted, kind);
    int thick2 = 0;
    for (const auto& c : half.rec.Of("curve")) thick2 += c.width == 2 * kM && c.color != kOrange;
    QCOMPARE(thick2, (n - 1) * rows);
    QCOMPARE(half.rec.Count("marker"), n * rows * 6);
  }

  // The orange curve: at the chosen temperature (and row value), from Max
  // down to 0 without a repeated end point, its points in SI units; the
  // legend of the row views; nothing added to the report list.
  void OrangeAndLegend_data() { AllViews(); }
  void OrangeAndLegend() {
    QFETCH(CurveViewKind, kind);
    const TDevice d = Fixture({-40, 25, 150});
    Engine().Reports.clear();
    for (bool micro : {false, true}) {
      CurveViewSettings o;
      o.microJoule = micro;
      o.temperature = 75;
      o.resolution = 10;
      o.xEndPercent = 200;  // extrapolated by the engine: reports suppressed
      Drawn out;
      Paint(out, d, kind, o);
      QVERIFY(Engine().Reports.empty());
      const auto orange = out.Curves(kOrange, 2 * kM);
      QCOMPARE(int(orange.size()), 1);
      QCOMPARE(int(orange[0].data.size()), 11);
      QCOMPARE(int(out.orange.Count), 11);
      QCOMPARE(int(out.orange.X.size()), 11);
      const double xMax = 2 * LargestX(kind);
      const double xs = kind == CurveViewKind::Qrr ? 1e6 : 1;
      const double zf = Conduction(kind) ? 1 : kind == CurveViewKind::Qrr ? 1e6 : micro ? 1e6 : 1e3;
      QCOMPARE(out.orange.X.front(), xMax * xs);
      QCOMPARE(out.orange.X.back(), 0.0);
      for (int k = 0; k < 11; ++k) {
        const auto& p = orange[0].data[k];
        QCOMPARE(p[1], Row(kind) ? double(RowValue(kind)) : 75.0);
        QCOMPARE(out.orange.X[k], p[0] * xs);
        QVERIFY(std::abs(out.orange.Y[k] - p[2] / zf) <= 1e-12 * std::max(1.0, std::abs(p[2] / zf)));
      }
      // At 75 °C between the records at 25 and 150 °C.
      const double mid = orange[0].data[5][2];
      const double lo = EngineValue(d, kind, 1, 1, orange[0].data[5][0], micro ? 1e6 : 1e3);
      const double hi = EngineValue(d, kind, 2, 1, orange[0].data[5][0], micro ? 1e6 : 1e3);
      QVERIFY2(mid > lo && mid < hi, qPrintable(QString("%1 %2 %3").arg(lo).arg(mid).arg(hi)));
      // Z caption names the energy unit.
      const QString z = out.rec.Texts("caption-z").value(0);
      if (Energy(kind)) QVERIFY(z.endsWith(micro ? "[µJ]" : "[mJ]"));
      if (Row(kind))
        QCOMPARE(out.rec.Texts("legend"), QStringList({"-40°C", "25°C", "150°C"}));
      else
        QVERIFY(out.rec.Texts("legend").isEmpty());
    }
    // "Nur aktuelle Temperatur": one surface and one legend entry; the ranges
    // and the orange curve still from the whole family.
    CurveViewSettings o;
    o.onlyCurrentTemperature = true;
    o.currentTemperature = 2;
    Drawn all, one;
    Paint(all, d, kind);
    Paint(one, d, kind, o);
    QCOMPARE(one.orange.Y, all.orange.Y);
    QCOMPARE(WallBounds(one.rec), WallBounds(all.rec));
    if (Row(kind)) {
      QCOMPARE(one.rec.Texts("legend"), QStringList({"150°C"}));
      QCOMPARE(one.rec.Count("marker"), 3 * 6);
      QCOMPARE(int(one.Curves(kRed, 2 * kM).size()), 3);
    } else {
      QCOMPARE(one.rec.Count("marker"), all.rec.Count("marker"));
    }
  }

  // One set: no mesh, a blue curve and the orange curve equal to that set's
  // curve (a single row scaled by the chosen voltage over the row's).
  void OneSet_data() { AllViews(); }
  void OneSet() {
    QFETCH(CurveViewKind, kind);
    const TDevice d = Fixture({25}, {600});
    CurveViewSettings o;
    o.rowValue = kind == CurveViewKind::Qrr ? 60 : 900;
    Drawn out;
    Paint(out, d, kind, o);
    int thin = 0;
    for (const auto& c : out.rec.Of("curve")) thin += c.width == kM && c.style == 0;
    QCOMPARE(thin, 0);
    QCOMPARE(int(out.Curves(kBlue, 2 * kM).size()), 1);
    const auto orange = out.Curves(kOrange, 2 * kM);
    QCOMPARE(int(orange.size()), 1);
    const double scale = Energy(kind) && Row(kind) ? 900.0 / 600.0 : 1.0;
    for (const auto& p : orange[0].data) {
      // The interpolation gives 0 for a negative value.
      const double want = std::max(0.0, EngineValue(d, kind, 0, 0, p[0], 1e3) * scale);
      QVERIFY2(std::abs(p[2] - want) <= 1e-9 * std::max(1.0, want), qPrintable(QString("%1 %2").arg(p[2]).arg(want)));
    }
  }

  // Two records (or rows) at the same temperature (value): the mesh loop ends
  // with one line along them.
  void EqualTemperatures_data() { AllViews(); }
  void EqualTemperatures() {
    QFETCH(CurveViewKind, kind);
    const TDevice d = Row(kind) ? Fixture({25, 100}, {600, 600}) : Fixture({25, 25});
    Drawn out;
    Paint(out, d, kind);
    int thin = 0;
    for (const auto& c : out.rec.Of("curve")) thin += c.width == kM && c.style == 0;
    QCOMPARE(thin, Row(kind) ? 2 * (21 + 1) : 21 + 1);
  }

  // Rows of different voltages in the two records around the temperature:
  // each record is interpolated between its own rows.
  void OrangeOverOwnRows() {
    TDevice d = Fixture({25, 150}, {400, 800});
    TDevice other = Fixture({25, 150}, {500, 700});
    d.SwitchingOnLosses[1] = other.SwitchingOnLosses[1];
    CurveViewSettings o;
    o.temperature = 100;
    o.resolution = 4;
    Drawn out;
    Paint(out, d, CurveViewKind::SwitchOn, o);
    QCOMPARE(int(out.orange.Count), 5);
    const auto& a = d.SwitchingOnLosses[1];
    const auto& b = d.SwitchingOnLosses[0];
    for (int k = 0; k < 5; ++k) {
      const double x = out.orange.X[k];
      const double ea = CalcInterpolatedEnergy(600, a.Coefficients[1], a.Coefficients[0], 500, 700, x);
      const double eb = CalcInterpolatedEnergy(600, b.Coefficients[1], b.Coefficients[0], 400, 800, x);
      QCOMPARE(out.orange.Y[k], CalcInterpolatedValue(100, 150, 25, ea, eb));
    }
  }

  // The IGBT editor draws its views through the curve view: a drag leaves the
  // mesh out and pulls an auto-rotated azimuth back to 90, the wheel zooms,
  // the formulas tab draws nothing and keeps the orange points.
  void EditorInteraction() {
    TDevice d = Fixture({25, 125, 150});
    TIGBTEditForm e;
    e.Device = &d;
    e.resize(1100, 760);
    e.show();
    QVERIFY(QTest::qWaitForWindowExposed(&e));
    DiagramRecorder rec;
    e.Kit.SetRecorder(&rec);
    e.PageControl->setCurrentIndex(1);
    e.PaintNow();
    QVERIFY(rec.Count("marker") > 0);
    QCOMPARE(int(e.StuetzpunkteForCoeffExport.Count), 41);
    const TStuetzpunkte kept = e.StuetzpunkteForCoeffExport;

    DiagramBox* box = e.SwitchOnTab->View;
    e.ViewState.PaintPosition = 200;
    const QPoint at(100, 100);
    QMouseEvent press(QEvent::MouseButtonPress, at, box->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(box, &press);
    QVERIFY(e.ViewState.MouseIsDown);
    QMouseEvent move(QEvent::MouseMove, at + QPoint(3, 2), box->mapToGlobal(at + QPoint(3, 2)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(box, &move);
    QCOMPARE(e.ViewState.PaintPosition, 90);
    QCOMPARE(e.ViewState.PaintHeight, 22);
    rec.Clear();
    e.PaintNow();
    auto meshLines = [&] {
      int n = 0;
      for (const auto& c : rec.Of("curve")) n += c.width == 2 && c.style == 0;
      return n;
    };
    QCOMPARE(meshLines(), 0);
    QMouseEvent release(QEvent::MouseButtonRelease, at, box->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(box, &release);
    QVERIFY(!e.ViewState.MouseIsDown);
    rec.Clear();
    e.PaintNow();
    QVERIFY(meshLines() > 0);
    const int scale = e.ViewState.PaintScale;
    QWheelEvent wheel(QPointF(at), box->mapToGlobal(QPointF(at)), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(box, &wheel);
    QCOMPARE(e.ViewState.PaintScale, scale + 3);
    // Auto-rotation: the azimuth steps by one per tick and wraps at 360.
    e.ViewState.PaintPosition = 358;
    e.AutoRotateCheckbox->setChecked(true);
    QTRY_VERIFY_WITH_TIMEOUT(e.ViewState.PaintPosition < 358, 2000);
    e.AutoRotateCheckbox->setChecked(false);

    e.PageControl->setCurrentIndex(5);
    rec.Clear();
    e.PaintNow();
    QCOMPARE(rec.starts, 0);
    QCOMPARE(e.StuetzpunkteForCoeffExport.Y, kept.Y);
    e.Device = nullptr;
    e.hide();
  }

  // The diode editor draws its four views through the curve view; the Qrr
  // view's orange curve at the forward current of the voltage edit.
  void DiodeEditorViews() {
    TDevice d = Fixture({25, 125, 150});
    d.DeviceType = DeviceDiode;
    TDiodeEditForm e;
    e.Device = &d;
    e.resize(1100, 760);
    e.show();
    QVERIFY(QTest::qWaitForWindowExposed(&e));
    DiagramRecorder rec;
    e.Kit.SetRecorder(&rec);
    const char* titles[] = {"Spannungsabfall über Vorwärtsstrom", "Schaltenergien über Vorwärtsstrom",
                            "Schaltenergien über Gatewiderstand", "Qrr über Stromanstieg"};
    e.Options.FittingCurveVoltageEdit->setValue(60);
    for (int tab = 0; tab < 4; ++tab) {
      e.PageControl->setCurrentIndex(tab);
      rec.Clear();
      e.PaintNow();
      QCOMPARE(rec.Texts("title"), QStringList({titles[tab]}));
      QCOMPARE(rec.Count("marker"), tab == 1 || tab == 3 ? 3 * 3 * 6 : 3 * 6);
    }
    QCOMPARE(int(e.StuetzpunkteForCoeffExport.Count), 41);
    QCOMPARE(rec.Texts("legend"), QStringList({"25°C", "125°C", "150°C"}));
    e.Kit.SetRecorder(nullptr);
    e.Device = nullptr;
    e.hide();
  }

  // Pictures of every view of a device read from a PLECS file (the gate
  // resistor, recovery and charge families, which the file lacks, from the
  // fixture), in German and English, written to $ZEPHALON_GRAB_DIR if set.
  void Grabs() {
    TDevice d = Fixture({25, 125, 150});
    TDevice plecs = NewDevice(DeviceIGBT);
    ImportPLECSFile(ZEPHALON_TEST_DATA "/plecs/Fuji_2MBI300XBE120-50_switch.xml", plecs);
    CalcSwitchCoefficients(plecs);
    QVERIFY(!plecs.ConductionLosses.empty());
    d.ConductionLosses = plecs.ConductionLosses;
    d.SwitchingOnLosses = plecs.SwitchingOnLosses;
    d.SwitchingOffLosses = plecs.SwitchingOffLosses;
    CalcSwitchCoefficients(d);
    Engine().Reports.clear();
    QTemporaryDir tmp;
    QString dir = qEnvironmentVariable("ZEPHALON_GRAB_DIR");
    if (dir.isEmpty()) dir = tmp.path();
    DiagramKit kit;
    const CurveViewKind kinds[] = {CurveViewKind::Conduction,      CurveViewKind::SwitchOn, CurveViewKind::SwitchOnRg,
                                   CurveViewKind::SwitchOff,       CurveViewKind::SwitchOffRg,
                                   CurveViewKind::DiodeConduction, CurveViewKind::Rec,      CurveViewKind::RecRg,
                                   CurveViewKind::Qrr};
    for (const char* lang : {"de", "en"}) {
      SwitchLanguage(lang, ZEPHALON_BIN_DIR "/locale");
      for (CurveViewKind k : kinds) {
        TStuetzpunkte orange;
        CurveViewSettings o;
        o.rowValue = RowValue(k);
        o.temperature = 75;
        PaintCurveView(kit, nullptr, QSize(520, 420), 2, d, k, o, {}, orange);
        QVERIFY(kit.Picture().save(QString("%1/curveview-%2-%3.png").arg(dir, lang).arg(int(k))));
      }
    }
    QVERIFY(Engine().Reports.empty());
  }
};

QTEST_MAIN(CurveViewTest)
#include "tst_curveview.moc"
