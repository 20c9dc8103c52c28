// The operating-area view: regions, colours and values of both diagrams for
// the preset panel's inputs.
#include <QDir>
#include <QtTest>
#include <cmath>

#include "engine/headless_host.h"
#include "platform/gui/diagram/recorder.h"
#include "views/operationarea.h"
#include "views/operationareafrm.h"

namespace {

// Gives the form its inputs: a test writes range before it paints, and the form reads it through
// the host set in initTestCase. The factor m also scales the pixel margins that Regions expects.
class AreaHost : public HeadlessHost {
 public:
  IHost::InputRange range;
  int m = 2;
  InputRange InputRangeEdits() const override { return range; }
  int AntiAliasMode() const override { return m; }
};

struct Point {
  double U, y;
  QColor colour;
};

// The drawn outline, point by point after the move, each with the colour of
// the segment that ends there.
std::vector<Point> Outline(const DiagramRecorder& rec) {
  // Index 0 of a recorded curve is the move, so a curve of n points adds n - 1 entries. Curves are
  // joined in drawing order, which lets a test walk over the colour changes as if there were one
  // line.
  std::vector<Point> r;
  for (const auto& c : rec.Of("curve"))
    for (size_t i = 1; i < c.data.size(); ++i) r.push_back({c.data[i][0], c.data[i][1], c.color});
  return r;
}

}  // namespace

class OperationAreaTest : public QObject {
  Q_OBJECT
  AreaHost host_;
  // One form serves every test, so each test sets its own range and takes its recorder off when it
  // is done.
  Toperationareaform* form_ = nullptr;

 private slots:
  void initTestCase() {
    SetHost(&host_);
    form_ = new Toperationareaform;
    form_->resize(640, 620);
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_));
  }
  // A test that ends early leaves no recorder of its own behind.
  void cleanup() { form_->Kit.SetRecorder(nullptr); }
  // The form goes before the host pointer is cleared, so the host is still set while the form is
  // destroyed.
  void cleanupTestCase() {
    delete form_;
    SetHost(nullptr);
  }

  // With 10 kW and 400 V the current tops out at 10000 / 400 = 25 A. A limit of 20 A moves U1 up
  // to 10000 / 20 = 500 V. Derating to 50 % leaves 5 kW at Umax, and an Umpp of 0 switches
  // derating off, so U2 equals Umax and 10 kW remain.
  void Regions_data() {
    QTest::addColumn<double>("ilim");
    QTest::addColumn<double>("umin");
    QTest::addColumn<double>("umpp");
    QTest::addColumn<double>("pderate");
    QTest::addColumn<double>("itop");
    QTest::addColumn<double>("u1");
    QTest::addColumn<double>("u2");
    QTest::addColumn<double>("pAtUmax");  // kW
    QTest::newRow("no limit, full power above MPP") << 0.0 << 400.0 << 850.0 << 100.0 << 25.0 << 400.0 << 850.0 << 10.0;
    QTest::newRow("derating to half") << 0.0 << 400.0 << 850.0 << 50.0 << 25.0 << 400.0 << 850.0 << 5.0;
    QTest::newRow("current limit 20 A") << 20.0 << 400.0 << 850.0 << 50.0 << 20.0 << 500.0 << 850.0 << 5.0;
    QTest::newRow("no derating") << 0.0 << 400.0 << 0.0 << 50.0 << 25.0 << 400.0 << 1000.0 << 10.0;
  }
  void Regions() {
    QFETCH(double, ilim);
    QFETCH(double, umin);
    QFETCH(double, umpp);
    QFETCH(double, pderate);
    QFETCH(double, itop);
    QFETCH(double, u1);
    QFETCH(double, u2);
    QFETCH(double, pAtUmax);
    // The order is Umin, Umax in V, current limit in A, power in kW, Umpp in V and the power left
    // at Umax in percent.
    host_.range = {umin, 1000, ilim, 10, umpp, pderate};
    const OperatingArea a(host_.range);
    QCOMPARE(a.Itop, itop);
    QCOMPARE(a.U1, u1);
    QCOMPARE(a.U2, u2);

    DiagramRecorder rec;
    form_->Kit.SetRecorder(&rec);
    form_->PaintBox2Paint();
    auto pts = Outline(rec);
    // From Round(Umin) to Round(Umax) and the closing point at (Umax, 0).
    QCOMPARE(pts.size(), size_t(1000 - 400 + 1 + 1));
    // The closing point is left out of the loop because it drops to zero and follows none of the
    // three region formulas.
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
      const double U = pts[i].U;
      // Both borders belong to the red region: exactly U1 is no longer blue and exactly Umpp is
      // not yet black. At 499 V and 20 A the blue line lies at 9.98 kW.
      const QColor want = ilim > 0 && U < u1 ? QColor(Qt::blue) : umpp != 0 && U > umpp ? QColor(Qt::black) : QColor(Qt::red);
      QCOMPARE(pts[i].colour, want);
      if (want == QColor(Qt::blue)) QCOMPARE(pts[i].y, U * ilim / 1000);
      if (want == QColor(Qt::red)) QCOMPARE(pts[i].y, 10.0);
    }
    QVERIFY(std::abs(pts[pts.size() - 2].y - pAtUmax) < 1e-9);
    QCOMPARE(pts.back().y, 0.0);
    QCOMPARE(rec.Texts("title"), QStringList{"P/U-Arbeitsbereich"});
    QCOMPARE(rec.Texts("caption-y"), QStringList{"Pac [kW]"});
    QCOMPARE(rec.Texts("text"), (QStringList{"Imax-Bereich", "MPP-Bereich", "Derating-Bereich"}));
    QCOMPARE(rec.Count("zero"), 0);
    QCOMPARE(rec.Count("legend-frame"), 0);

    rec.Clear();
    form_->PaintBox1Paint();
    pts = Outline(rec);
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
      // Power() needs a variable for the region, but here the power alone counts; divided by the
      // voltage it gives the expected current.
      AreaRegion r;
      QVERIFY(std::abs(pts[i].y - a.Power(pts[i].U, r) / pts[i].U) < 1e-9);
    }
    // The current axis ends at 1.1 × Itop.
    QCOMPARE(form_->Kit.Map2D(0, 1.1 * itop).y(), 75.0 * host_.m);
    // Pixel rows count downwards, so current 0 maps near the lower edge of the buffer and the axis
    // end near the upper one.
    QCOMPARE(form_->Kit.Map2D(0, 0).y(), form_->Kit.Buffer().height() - 50.0 * host_.m);
    form_->Kit.SetRecorder(nullptr);
  }

  void NonIntegralAndBrokenInputs() {
    DiagramRecorder rec;
    form_->Kit.SetRecorder(&rec);
    host_.range = {400.4, 999.6, 0, 10, 850, 100};
    form_->PaintBox1Paint();
    const auto curves = rec.Of("curve");
    QVERIFY(!curves.empty());
    QCOMPARE(curves[0].data[0][0], 400.4);  // the move
    QCOMPARE(curves[0].data[1][0], 400.0);  // the first whole volt
    // A range down to 0 V, no power and Umax below Umin draw without fault.
    for (IHost::InputRange r : {IHost::InputRange{0, 100, 0, 10, 0, 0}, IHost::InputRange{0, 0, 0, 0, 0, 0},
                                IHost::InputRange{800, 400, 5, 10, 600, 20}}) {
      // The recorder collects until it is cleared, so each range is judged by its own two
      // paintings.
      rec.Clear();
      host_.range = r;
      form_->PaintBox1Paint();
      form_->PaintBox2Paint();
      for (const auto& it : rec.items)
        for (const QPointF& p : it.points) QVERIFY(std::isfinite(p.x()) && std::isfinite(p.y()));
    }
    form_->Kit.SetRecorder(nullptr);
  }

  void Grab() {
    host_.range = {350, 1000, 25, 10, 850, 60};
    // The pictures go to the directory named by the environment variable, or to a folder below the
    // temporary directory when it is unset.
    QString out = qEnvironmentVariable("ZEPHALON_GRAB_DIR");
    if (out.isEmpty()) out = QDir::temp().filePath("grabs");
    QDir().mkpath(out);
    QVERIFY(form_->grab().save(out + "/operationarea.png"));
    QCOMPARE(form_->PaintBox2->Picture().size(), form_->PaintBox2->size());
  }
};

QTEST_MAIN(OperationAreaTest)
#include "tst_operationarea.moc"
