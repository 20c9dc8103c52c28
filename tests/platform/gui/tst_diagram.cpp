// The diagram kit: buffer and scaling by the supersampling factor, tick
// tables, 3-D navigation, exports and the recorded primitive stream.
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>

#include "platform/gui/diagram/diagram.h"
#include "platform/gui/diagram/diagrambox.h"
#include "platform/gui/diagram/diagramexport.h"
#include "platform/gui/diagram/recorder.h"
#include "platform/gui/prompts.h"

namespace {

// Draws fixed sample diagrams with the diagram kit and checks what comes back through three
// outlets: the pixel buffer, the picture reduced from it, and the primitives a recorder collects
// while the kit paints. The sample specs feed two drawing helpers that keep the kit's order of
// calls: prepare the frame, set a pen, move and draw, add legend entries, finish. The factor m
// enlarges the buffer, so widths and margins are expected as multiples of m. For the exports a
// helper is handed over as the kit's paint routine, which lets the kit paint again by itself.
// Mouse navigation works on a separate view state that is passed into the 3-D drawing.
Frame2DSpec Sample2D() {
  Frame2DSpec f;
  f.title = QStringLiteral("Wirkungsgrad über Ausgangsleistung");
  f.xCaption = QStringLiteral("Pout [kW]");
  f.yCaption = QStringLiteral("η [%]");
  // Both ranges start below zero so that x = 0 and y = 0 lie inside the plot. Stream2DWithLegend
  // relies on this: it expects two zero lines, starting at (0, -5) and ending at (110, 0).
  f.xMin = -10;
  f.xMax = 110;
  f.yMin = -5;
  f.yMax = 100;
  return f;
}

// A small 2-D diagram with two curves, a text and a legend.
void Draw2D(DiagramKit& kit, QSize box, int m) {
  kit.Prepare2DDiagram(box, m, Sample2D());
  const QColor colours[] = {Qt::blue, Qt::red};
  for (int c = 0; c < 2; ++c) {
    // Pen widths count buffer pixels, hence the factor: at m = 2 the pen is 4 wide in the buffer
    // and 2 wide once the picture is reduced.
    kit.SetPen(colours[c], 2 * m);
    for (int i = 0; i <= 50; ++i) {
      // The divisor is 10 for the first curve and 25 for the second. Both start at (0, 0) and stay
      // below 95, inside the y range. The loop yields 51 points, a number Stream2DWithLegend
      // checks.
      const double x = i * 2.0, y = 95 * (1 - std::exp(-x / (10.0 + 15 * c)));
      if (i == 0) kit.MoveTo(x, y);
      else kit.DrawTo(x, y);
    }
    // Has to run while this curve's pen is still set. After the loop both entries would take the
    // red of the second curve.
    kit.LegendEntry(c == 0 ? QStringLiteral("400 V") : QStringLiteral("600 V"));
  }
  kit.TextAt(Qt::darkGreen, QStringLiteral("MPP-Bereich"), 40, 30);
  kit.FinishDiagram(nullptr);
}

Frame3DSpec Sample3D() {
  Frame3DSpec f;
  f.title = QStringLiteral("Verluste");
  f.xCaption = QStringLiteral("Bauteilstrom [A]");
  f.yCaption = QStringLiteral("Temperatur [°C]");
  f.zCaption = QStringLiteral("Eon [mJ]");
  f.xMin = 0;
  f.xMax = 100;
  f.yMin = 25;
  f.yMax = 150;
  f.zMin = 0;
  f.zMax = 20;
  // Scales the axes to comparable lengths: 100 / 125 = 0.8 turns the 125 degrees into 100 units,
  // the same as x.
  f.yFactor = f.xMax / (f.yMax - f.yMin);
  // 100 / 20 / 2 = 2.5, so the 20 mJ become 50 units and the box is half as high as it is wide.
  f.zFactor = f.xMax / (f.zMax - f.zMin) / 2;
  return f;
}

// Paints a surface as a mesh of n lines along x and n lines along y, then a thick path across it
// and three markers on its y = 25 edge. n must be at least 2, because the grid spacing divides by
// n - 1.
void Draw3D(DiagramKit& kit, QSize box, int m, const DiagramViewState& v, int n = 20) {
  kit.Prepare3DDiagram(box, m, Sample3D(), v);
  // The highest value, at x = 100 and y = 150, is 10 * 1.6 + 2 = 18, which stays under zMax = 20.
  const auto z = [](double x, double y) { return 0.001 * x * x * (0.6 + y / 150) + 0.02 * x; };
  kit.SetPen(QColor(128, 128, 128), m);
  for (int j = 0; j < n; ++j) {
    const double y = 25 + 125.0 * j / (n - 1);
    for (int i = 0; i < n; ++i) {
      const double x = 100.0 * i / (n - 1);
      if (i == 0) kit.MoveTo3D(x, y, z(x, y));
      else kit.DrawTo3D(x, y, z(x, y));
    }
  }
  // Visits the same grid points with the loops swapped, which adds the lines running along y.
  for (int i = 0; i < n; ++i) {
    const double x = 100.0 * i / (n - 1);
    for (int j = 0; j < n; ++j) {
      const double y = 25 + 125.0 * j / (n - 1);
      if (j == 0) kit.MoveTo3D(x, y, z(x, y));
      else kit.DrawTo3D(x, y, z(x, y));
    }
  }
  kit.SetPen(QColor(255, 128, 0), 2 * m);
  // Runs backwards from x = 100 to 100 - 2.5 * 40 = 0. Stream3DBox recognises this curve by its
  // colour, its width and a last x of exactly 0.
  for (int i = 0; i <= 40; ++i) {
    const double x = 100 - 2.5 * i;
    if (i == 0) kit.MoveTo3D(x, 75, z(x, 75));
    else kit.DrawTo3D(x, 75, z(x, 75));
  }
  for (double x : {20.0, 50.0, 80.0}) kit.Marker3D(v.PaintSymbol, 3 * m, Qt::red, x, 25, z(x, 25));
  // This pen colours only the legend entry; no curve is drawn with it.
  kit.SetPen(Qt::blue, 2 * m);
  kit.LegendEntry(QStringLiteral("25°C"));
  kit.FinishDiagram(nullptr);
}

// Looks at the projected points, not at the data values, and returns true for a recorder without
// items. A caller therefore needs a separate check that something was drawn.
bool AllFinite(const DiagramRecorder& rec) {
  for (const auto& it : rec.items)
    for (const QPointF& p : it.points)
      if (!std::isfinite(p.x()) || !std::isfinite(p.y())) return false;
  return true;
}

// Reads the bit count from a BMP header, where it is a little-endian 16-bit value at offset 28:
// bytes 24 and 0 give 24. Returns -1 when the file can't be opened, is shorter than 30 bytes or
// lacks the BM mark. The quint8 casts keep a byte above 127 from being sign-extended.
int BmpBitCount(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return -1;
  const QByteArray h = f.read(30);
  if (h.size() < 30 || !h.startsWith("BM")) return -1;
  return quint8(h[28]) | (quint8(h[29]) << 8);
}

}  // namespace

// Each test builds its own kit and recorder, so the tests share just the process-wide setup from
// initTestCase: the registered fonts and the default locale.
class DiagramTest : public QObject {
  Q_OBJECT
 private slots:
  // Runs once before the tests. The German locale is what makes the decimal commas in TickLabels
  // come out, and the fonts have to be registered before the first diagram asks for them.
  void initTestCase() {
    RegisterDiagramFonts(QStringLiteral(ZEPHALON_BIN_DIR "/Fonts"));
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  }

  void BufferMarginsPensAndFonts_data() {
    QTest::addColumn<int>("m");
    QTest::newRow("off") << 1;
    QTest::newRow("on") << 2;
  }
  void BufferMarginsPensAndFonts() {
    QFETCH(int, m);
    DiagramKit kit;
    DiagramRecorder rec;
    kit.SetRecorder(&rec);
    Draw2D(kit, QSize(400, 300), m);
    QCOMPARE(kit.Buffer().size(), QSize(400 * m, 300 * m));
    QCOMPARE(kit.Buffer().depth(), 32);
    QCOMPARE(kit.Picture().size(), QSize(400, 300));
    // The plot area's frame sits at the margins times m and is m wide.
    const auto frames = rec.Of("frame");
    QCOMPARE(frames.size(), size_t(4));
    // The frame arrives as four separate pieces, so the plot area is rebuilt as the union of their
    // bounding boxes. The first piece replaces the null rectangle.
    QRectF plot;
    for (const auto& f : frames) {
      plot = plot.isNull() ? f.points.boundingRect() : plot.united(f.points.boundingRect());
      QCOMPARE(f.width, double(m));
    }
    // The margins are 50 at the left, right and bottom and 75 at the top. For m = 2 the 800 x 600
    // buffer has its plot from (100, 150) to (700, 500).
    QCOMPARE(plot, QRectF(QPointF(50 * m, 75 * m), QPointF(350 * m, 250 * m)));
    for (const auto& z : rec.Of("zero")) QCOMPARE(z.width, double(m));
    for (const auto& g : rec.Of("grid")) {
      QCOMPARE(g.width, double(m));
      QCOMPARE(g.color, QColor(192, 192, 192));
    }
    const auto curves = rec.Of("curve");
    QCOMPARE(curves.size(), size_t(2));
    QCOMPARE(curves[0].width, 2.0 * m);
    // Fonts: title 17 × m points, everything after it 12 × m points.
    const auto title = rec.Of("title");
    QCOMPARE(title.size(), size_t(1));
    QCOMPARE(title[0].size, 17.0 * m);
    for (const char* role : {"tick-x", "tick-y", "caption-x", "caption-y", "legend", "text"})
      for (const auto& t : rec.Of(role)) QCOMPARE(t.size, 12.0 * m);
    kit.LabelFont();
    // The expected family is looked up at run time, since it depends on whether the font is
    // available on the machine.
    const QString want = QFontDatabase::hasFamily("LM Roman 12") ? "LM Roman 12" : "Times New Roman";
    QCOMPARE(kit.Font().family(), want);
    // With m = 1 the reduction is a plain copy.
    if (m == 1) QCOMPARE(kit.Picture(), kit.Buffer());
  }

  // An unchanged cacheKey shows that asking again for the same size keeps the very same image.
  // Only a different size or factor replaces it.
  void BufferResizesOnNextPaintOnly() {
    DiagramKit kit;
    kit.SizeBuffer(QSize(200, 100), 2);
    const qint64 key = kit.Buffer().cacheKey();
    kit.SizeBuffer(QSize(200, 100), 2);
    QCOMPARE(kit.Buffer().cacheKey(), key);
    kit.SizeBuffer(QSize(200, 100), 1);
    QCOMPARE(kit.Buffer().size(), QSize(200, 100));
    // Each side is raised to at least 1 before the factor applies, so the result is 2 x 2 and not
    // a null image.
    kit.SizeBuffer(QSize(0, -5), 2);  // a hidden box
    QCOMPARE(kit.Buffer().size(), QSize(2, 2));
  }

  // The left 2 x 2 block holds four different colours and the right one a single colour. Half the
  // divisor is added before dividing; plain truncation would give 127 and 63 for red and green
  // where 128 and 64 are expected.
  void ReductionIsTheRoundedBlockMean() {
    QImage src(4, 2, QImage::Format_RGB32);
    src.setPixel(0, 0, qRgb(0, 0, 0));
    src.setPixel(1, 0, qRgb(255, 255, 255));
    src.setPixel(0, 1, qRgb(255, 0, 10));
    src.setPixel(1, 1, qRgb(1, 0, 0));
    for (int x = 2; x < 4; ++x)
      for (int y = 0; y < 2; ++y) src.setPixel(x, y, qRgb(10, 20, 30));
    const QImage out = ReduceImage(src, 2);
    QCOMPARE(out.size(), QSize(2, 1));
    QCOMPARE(QColor(out.pixel(0, 0)), QColor(128, 64, 66));  // (511+2)/4, (255+2)/4, (265+2)/4
    QCOMPARE(QColor(out.pixel(1, 0)), QColor(10, 20, 30));
    // Only the size is compared here, because a QImage built this way has uninitialised pixels.
    const QImage three = ReduceImage(QImage(6, 3, QImage::Format_RGB32), 3);
    QCOMPARE(three.size(), QSize(2, 1));
  }

  // A count of 13 means twelve steps plus both ends, the outcome of the default step and of steps
  // that can't be used. A count of 0 marks ranges without ticks; their first and last columns are
  // fillers that the test doesn't compare.
  void TickTables_data() {
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    QTest::addColumn<double>("step");
    QTest::addColumn<int>("count");
    QTest::addColumn<double>("first");
    QTest::addColumn<double>("last");
    const double nan = std::nan(""), inf = INFINITY;
    QTest::newRow("plain") << 0.0 << 100.0 << DefaultTickStep(0, 100) << 13 << 0.0 << 100.0;
    // (|max| - |min|) / 12 would be 0 here; (max - min) / 12 is used.
    QTest::newRow("symmetric") << -10.0 << 10.0 << DefaultTickStep(-10, 10) << 13 << -10.0 << 10.0;
    // A reversed range still gives ascending ticks: 0, 25, 50, 75, 100.
    QTest::newRow("inverted") << 100.0 << 0.0 << 25.0 << 5 << 0.0 << 100.0;
    QTest::newRow("inverted default") << 100.0 << 0.0 << DefaultTickStep(100, 0) << 13 << 0.0 << 100.0;
    QTest::newRow("empty") << 5.0 << 5.0 << 1.0 << 0 << 0.0 << 0.0;
    QTest::newRow("zero step") << 0.0 << 60.0 << 0.0 << 13 << 0.0 << 60.0;
    QTest::newRow("negative step") << 0.0 << 0.02 << -0.02 / 12 << 13 << 0.0 << 0.02;
    QTest::newRow("nan step") << 0.0 << 1.0 << nan << 13 << 0.0 << 1.0;
    QTest::newRow("infinite step") << 0.0 << 1.0 << inf << 13 << 0.0 << 1.0;
    // Taken literally this step would ask for 1e11 ticks, so the table has to fall back to the
    // default twelve steps.
    QTest::newRow("tiny step") << 0.0 << 100.0 << 1e-9 << 13 << 0.0 << 100.0;
    QTest::newRow("infinite range") << 0.0 << inf << 1.0 << 0 << 0.0 << 0.0;
    QTest::newRow("nan range") << nan << 1.0 << 0.1 << 0 << 0.0 << 0.0;
    // The next tick after 0 would be 5, beyond the range, so the start value is the only one left.
    QTest::newRow("step beyond range") << 0.0 << 1.0 << 5.0 << 1 << 0.0 << 0.0;
  }
  void TickTables() {
    QFETCH(double, min);
    QFETCH(double, max);
    QFETCH(double, step);
    QFETCH(int, count);
    QFETCH(double, first);
    QFETCH(double, last);
    const auto t = TickValues(min, max, step);
    QCOMPARE(int(t.size()), count);
    if (count > 0) {
      QCOMPARE(t.front(), first);
      // The last tick may carry rounding from the step arithmetic. The tolerance is relative but
      // never below 1e-9: for 100 it is 1e-7, for 0.02 it stays 1e-9.
      QVERIFY(std::abs(t.back() - last) < 1e-9 * std::max(1.0, std::abs(last)));
    }
    // Tick 6 is the middle one, -10 + 6 * 20 / 12 = 0. QCOMPARE on doubles is relative, so against
    // 0.0 it accepts nothing but zero, and a leftover such as 1e-15 fails.
    if (QTest::currentDataTag() == QLatin1String("symmetric")) QCOMPARE(t[6], 0.0);
  }

  // The second argument is the tick step, which decides the decimals: a step of 8.33 gives one
  // decimal (16.67 becomes "16,7"), a step of 54.17 gives none (404.17 becomes "404"). A value of
  // rounding noise prints as plain zero without a sign, and thousands get no separator.
  void TickLabels() {
    QCOMPARE(TickLabel(25, 25), QStringLiteral("25"));
    QCOMPARE(TickLabel(0.25, 0.25), QStringLiteral("0,25"));
    QCOMPARE(TickLabel(100.0 / 12 * 2, 100.0 / 12), QStringLiteral("16,7"));
    QCOMPARE(TickLabel(1e-17, 0.1), QStringLiteral("0,0"));
    QCOMPARE(TickLabel(1500, 250), QStringLiteral("1500"));
    QCOMPARE(TickLabel(350 + 650.0 / 12, 650.0 / 12), QStringLiteral("404"));
  }

  void EmptyAndBrokenRangesDrawFinite() {
    DiagramKit kit;
    DiagramRecorder rec;
    kit.SetRecorder(&rec);
    Frame2DSpec f;
    // The x range has no width and the y range runs from NaN to infinity, so an unguarded mapping
    // would divide by zero or spread NaN into the points.
    f.xMin = f.xMax = 3;
    f.yMin = std::nan("");
    f.yMax = INFINITY;
    kit.Prepare2DDiagram(QSize(300, 200), 2, f);
    kit.SetPen(Qt::blue, 4);
    kit.MoveTo(3, 0.5);
    kit.DrawTo(std::nan(""), 1);  // a gap
    // A huge but finite value counts as a point of the curve, and its mapped position must still
    // be finite.
    kit.DrawTo(3.5, 1e300);
    kit.DrawTo(2.5, 0.1);
    kit.FinishDiagram(nullptr);
    QVERIFY(AllFinite(rec));
    QVERIFY(!rec.Of("tick-x").empty());
    // The curve after the gap starts anew at the next finite point.
    const auto curves = rec.Of("curve");
    // The single point before the gap makes no curve. The two points after it form the only one.
    QCOMPARE(curves.size(), size_t(1));
    QCOMPARE(curves[0].data.size(), size_t(2));

    Frame3DSpec g;
    g.xMin = g.xMax = 0;
    g.yMin = g.yMax = 7;
    g.zMin = g.zMax = -2;
    g.yFactor = g.xMax / (g.yMax - g.yMin);  // nan
    g.zFactor = INFINITY;
    kit.Prepare3DDiagram(QSize(300, 200), 2, g, DiagramViewState{});
    kit.MoveTo3D(0, 7, -2);
    // Lies outside a box whose three axes all have zero length.
    kit.DrawTo3D(1, 8, -1);
    kit.FinishDiagram(nullptr);
    QVERIFY(AllFinite(rec));
  }

  // Right-button moves turn and tilt, and left-button moves do so within 0 to 90 only. Passing the
  // end of the circle lands on the opposite end and drops the overshoot: 350 + 20 gives 0, not 10,
  // and 5 - 20 gives 359, not 345. With both buttons, another button or a modifier key the move is
  // ignored.
  void Navigation_data() {
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("mods");
    QTest::addColumn<QPoint>("move");
    QTest::addColumn<int>("wantPosition");
    QTest::addColumn<int>("wantHeight");
    QTest::addColumn<bool>("changed");
    // Plain ints, because a row value must have exactly the type of its column.
    const int L = Qt::LeftButton, R = Qt::RightButton, N = Qt::NoModifier;
    QTest::newRow("right wraps up") << 350 << 20 << R << N << QPoint(20, 0) << 0 << 20 << true;
    QTest::newRow("right wraps down") << 5 << 20 << R << N << QPoint(-20, 0) << 359 << 20 << true;
    QTest::newRow("right plain") << 100 << 20 << R << N << QPoint(10, 5) << 110 << 25 << true;
    QTest::newRow("right elevation clamp") << 100 << 80 << R << N << QPoint(0, 30) << 100 << 90 << true;
    QTest::newRow("right elevation low") << 100 << -80 << R << N << QPoint(0, -30) << 100 << -90 << true;
    QTest::newRow("left pulls back to 90") << 200 << 20 << L << N << QPoint(1, 0) << 90 << 20 << true;
    QTest::newRow("left clamps low") << 10 << 5 << L << N << QPoint(-20, -20) << 0 << 0 << true;
    QTest::newRow("both buttons") << 10 << 5 << (L | R) << N << QPoint(5, 5) << 10 << 5 << false;
    QTest::newRow("modifier") << 10 << 5 << L << int(Qt::ShiftModifier) << QPoint(5, 5) << 10 << 5 << false;
    QTest::newRow("middle") << 10 << 5 << int(Qt::MiddleButton) << N << QPoint(5, 5) << 10 << 5 << false;
  }
  void Navigation() {
    QFETCH(int, position);
    QFETCH(int, height);
    QFETCH(int, buttons);
    QFETCH(int, mods);
    QFETCH(QPoint, move);
    QFETCH(int, wantPosition);
    QFETCH(int, wantHeight);
    QFETCH(bool, changed);
    DiagramViewState s;
    s.PaintPosition = position;
    s.PaintHeight = height;
    NavMousePress(s, QPoint(100, 100));
    QVERIFY(s.MouseIsDown);
    const QPoint to = QPoint(100, 100) + move;
    QCOMPARE(NavMouseMove(s, to, Qt::MouseButtons(buttons), Qt::KeyboardModifiers(mods)), changed);
    QCOMPARE(s.PaintPosition, wantPosition);
    QCOMPARE(s.PaintHeight, wantHeight);
    // An accepted move makes its position the new reference point, so the next move adds just the
    // distance since then. An ignored move leaves the reference where the button went down.
    QCOMPARE(s.LastMouseDown, changed ? to : QPoint(100, 100));
    NavMouseRelease(s);
    QVERIFY(!s.MouseIsDown);
  }

  // Two wheel steps take the scale from 100 to 106, so one step is worth 3. The wheel counts only
  // while the mouse is inside, which is why the step after NavMouseLeave changes nothing.
  void WheelAndAutoRotation() {
    DiagramViewState s;
    QVERIFY(NavMouseWheel(s, 2));
    QCOMPARE(s.PaintScale, 106);
    NavMouseLeave(s);
    QVERIFY(!NavMouseWheel(s, -1));
    QCOMPARE(s.PaintScale, 106);
    NavMouseEnter(s);
    NavMouseWheel(s, -1000);
    QCOMPARE(s.PaintScale, kMinPaintScale);
    // Three times this value exceeds a 32-bit int, so the limit has to hold without an overflow on
    // the way.
    NavMouseWheel(s, 1 << 30);
    QCOMPARE(s.PaintScale, kMaxPaintScale);
    // Two automatic steps from 358 must end at 0, never at 360.
    s.PaintPosition = 358;
    NavAutoRotate(s);
    NavAutoRotate(s);
    QCOMPARE(s.PaintPosition, 0);
  }

  void BoxReportsTheMouse() {
    DiagramBox box;
    box.resize(200, 150);
    DiagramViewState s;
    int paints = 0;
    DiagramKit kit;
    box.OnPaint = [&] {
      ++paints;
      Draw3D(kit, box.size(), 2, s, 5);
      box.SetPicture(kit.Picture());
    };
    // The function that answers paint requests also serves as the redraw callback for navigation,
    // so it has to be assigned before this call.
    AttachNavigation(&box, s, box.OnPaint);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QTRY_VERIFY(paints >= 1);
    QCOMPARE(box.Picture().size(), QSize(200, 150));
    QTest::mousePress(&box, Qt::RightButton, Qt::NoModifier, QPoint(50, 50));
    QVERIFY(s.MouseIsDown);
    // Built by hand because QTest::mouseMove can't state a held button. The right button goes into
    // the set of pressed buttons, while the event itself reports none as changed.
    QMouseEvent move(QEvent::MouseMove, QPointF(60, 55), box.mapToGlobal(QPointF(60, 55)), Qt::NoButton,
                     Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(&box, &move);
    // The pointer moved by (10, 5), which takes the default view from 35 and 20 to 45 and 25.
    QCOMPARE(s.PaintPosition, 45);
    QCOMPARE(s.PaintHeight, 25);
    const int before = paints;
    QTest::mouseRelease(&box, Qt::RightButton, Qt::NoModifier, QPoint(60, 55));
    QVERIFY(!s.MouseIsDown);
    // Releasing has to repaint, since the frame drawn while a button is held lacks its grid lines.
    QVERIFY(paints > before);
    // An angle delta of 120 is one notch of a common wheel, so the scale goes from 100 to 103.
    QWheelEvent wheel(QPointF(60, 55), box.mapToGlobal(QPointF(60, 55)), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&box, &wheel);
    QCOMPARE(s.PaintScale, 103);
  }

  // The file holds the enlarged buffer, 640 x 480 for a 320 x 240 box at factor 2, not the reduced
  // picture. An unsupported jpg name is replaced by bmp with the same base name, and the 32-bit
  // buffer is stored with 24 bits.
  void BitmapExport() {
    QTemporaryDir dir;
    DiagramKit kit;
    kit.SetPaintRoutine([&] { Draw2D(kit, QSize(320, 240), 2); });
    const QString asked = dir.filePath("bild.jpg");
    QVERIFY(kit.SaveBitmap(asked));
    const QString bmp = dir.filePath("bild.bmp");
    QVERIFY(!QFile::exists(asked));
    QCOMPARE(BmpBitCount(bmp), 24);
    QCOMPARE(QImage(bmp).size(), QSize(640, 480));
    QVERIFY(kit.SaveBitmap(dir.filePath("bild.png")));
    QCOMPARE(QImage(dir.filePath("bild.png")).size(), QSize(640, 480));
  }

  void ExportDrawsThisWindowFresh() {
    // Two windows; the other painted last. The export shows this window's diagram.
    DiagramKit mine, other;
    int paints = 0;
    mine.SetPaintRoutine([&] {
      ++paints;
      Draw2D(mine, QSize(200, 150), 1);
    });
    Draw2D(mine, QSize(200, 150), 1);
    const QImage expected = mine.Buffer().copy();
    mine.SizeBuffer(QSize(200, 150), 1);
    other.SetPaintRoutine([&] { Draw3D(other, QSize(200, 150), 1, DiagramViewState{}); });
    other.ExportImage();
    const QImage img = mine.ExportImage();
    // Only the export goes through the paint routine. The first drawing called Draw2D directly and
    // isn't counted.
    QCOMPARE(paints, 1);
    QCOMPARE(img, expected);
  }

  // The box of 300 x 200 at factor 2 and export scale 3 gives a drawing of 1800 x 1200. The wmf
  // name asked for ends up as an svg file.
  void VectorExportScales() {
    QTemporaryDir dir;
    DiagramKit kit;
    DiagramRecorder rec;
    kit.SetRecorder(&rec);
    kit.SetPaintRoutine([&] { Draw2D(kit, QSize(300, 200), 2); });
    QVERIFY(WriteDiagramPicture(kit, dir.filePath("bild.wmf"), 3));
    QFile f(dir.filePath("bild.svg"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray svg = f.readAll();
    QVERIFY(svg.contains("width=\"635mm\"") || svg.contains("viewBox=\"0 0 1800 1200\""));
    // The last paint went into the SVG: margins and pens times three.
    QCOMPARE(rec.drawingSize, QSize(1800, 1200));
    QRectF plot;
    for (const auto& fr : rec.LastPaint()) {
      if (fr.role != "frame") continue;
      plot = plot.isNull() ? fr.points.boundingRect() : plot.united(fr.points.boundingRect());
      QCOMPARE(fr.width, 6.0);  // m × 3
    }
    // Margins 50 and 75 times factor 2 times scale 3.
    QCOMPARE(plot.topLeft(), QPointF(300, 450));
    QVERIFY(svg.contains("stroke-width=\"12\""));  // the curves, 2 × m × 3
    // The buffer stays as last painted on the screen.
    QCOMPARE(kit.Buffer().size(), QSize(600, 400));
  }

  void DialogExportMessagesAndCancel() {
    QTemporaryDir dir;
    DiagramKit kit;
    kit.SetPaintRoutine([&] { Draw2D(kit, QSize(100, 80), 1); });
    // While it exists this object answers the prompts in place of real dialogs, so it must be
    // created before the first export.
    ScriptedPrompts prompts;
    FileDialogSpec spec;
    spec.filter = DiagramPictureFilter();
    prompts.QueueCancel();
    QVERIFY(!ExportDiagramPicture(kit, spec, 1));
    QVERIFY(prompts.Of(ScriptedPrompts::Kind::Message).empty());
    QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty());

    // A folder that cannot be written (a plain file stands in its place).
    const QString locked = dir.filePath("gesperrt");
    {
      QFile f(locked);
      QVERIFY(f.open(QIODevice::WriteOnly));
    }
    // The first two paths treat a plain file as a folder, which fails even for a user who may
    // write everywhere. The third lies in a writable folder and fails on its format alone.
    for (const QString& path : {locked + "/bild.bmp", locked + "/bild.svg", dir.filePath("bild.gif")}) {
      prompts.Clear();
      prompts.QueueText(path);
      QVERIFY(!ExportDiagramPicture(kit, spec, 1));
      const auto msgs = prompts.Of(ScriptedPrompts::Kind::Message);
      QCOMPARE(msgs.size(), size_t(1));
      QCOMPARE(msgs[0].text, QString::fromUtf8("Fehler beim Export oder nicht unterstütztes Grafikformat!"));
    }
    QVERIFY(!QFile::exists(dir.filePath("bild.gif")) && !QFile::exists(dir.filePath("bild.bmp")));
    prompts.Clear();
    prompts.QueueText(dir.filePath("ok.bmp"));
    QVERIFY(ExportDiagramPicture(kit, spec, 1));
    QVERIFY(prompts.Of(ScriptedPrompts::Kind::Message).empty());
  }

  // Nothing is painted beforehand, so the copy has to run the paint routine itself. The clipboard
  // receives the enlarged 240 x 180 image.
  void ClipboardGetsTheBuffer() {
    DiagramKit kit;
    kit.SetPaintRoutine([&] { Draw2D(kit, QSize(120, 90), 2); });
    kit.CopyToClipboard();
    QCOMPARE(QGuiApplication::clipboard()->image().size(), QSize(240, 180));
  }

  void Stream2DWithLegend() {
    DiagramKit kit;
    DiagramRecorder rec;
    kit.SetRecorder(&rec);
    Draw2D(kit, QSize(500, 350), 2);
    QCOMPARE(rec.starts, 1);
    QCOMPARE(rec.Texts("title"), QStringList{"Wirkungsgrad über Ausgangsleistung"});
    QCOMPARE(rec.Texts("caption-x"), QStringList{"Pout [kW]"});
    QCOMPARE(rec.Texts("caption-y"), QStringList{"η [%]"});
    QCOMPARE(rec.Texts("tick-x").front(), QStringLiteral("-10"));
    QCOMPARE(rec.Texts("tick-x").back(), QStringLiteral("110"));
    // Zero lines: x = 0 over the y range and y = 0 over the x range.
    const auto zero = rec.Of("zero");
    QCOMPARE(zero.size(), size_t(2));
    QCOMPARE(zero[0].data.front(), (std::array<double, 3>{0, -5, 0}));
    QCOMPARE(zero[1].data.back(), (std::array<double, 3>{110, 0, 0}));
    QCOMPARE(zero[0].color, QColor(Qt::black));
    const auto curves = rec.Of("curve");
    QCOMPARE(curves.size(), size_t(2));
    QCOMPARE(curves[1].color, QColor(Qt::red));
    QCOMPARE(curves[1].data.size(), size_t(51));
    QCOMPARE(curves[1].points.front(), kit.Map2D(0, 0));
    const auto text = rec.Of("text");
    QCOMPARE(text.size(), size_t(1));
    QCOMPARE(text[0].color, QColor(Qt::darkGreen));
    QCOMPARE(text[0].data[0], (std::array<double, 3>{40, 30, 0}));
    // Legend: one framed box centred at the buffer's middle, top at 50 × m,
    // entries in one row with the pen colours taken at LegendEntry.
    const auto frame = rec.Of("legend-frame");
    QCOMPARE(frame.size(), size_t(1));
    QCOMPARE(frame[0].points.boundingRect().center().x(), 500.0);
    QCOMPARE(frame[0].points.boundingRect().top(), 100.0);
    QCOMPARE(rec.Texts("legend"), (QStringList{"400 V", "600 V"}));
    const auto lines = rec.Of("legend-line");
    QCOMPARE(lines.size(), size_t(2));
    QCOMPARE(lines[0].color, QColor(Qt::blue));
    QCOMPARE(lines[1].color, QColor(Qt::red));
    QVERIFY(lines[0].points[0].y() == lines[1].points[0].y());
    QVERIFY(lines[0].points[0].x() < lines[1].points[0].x());
    // The legend comes after the curves; the y caption is clear of title and legend.
    size_t lastCurve = 0, firstLegend = 0;
    for (size_t i = 0; i < rec.items.size(); ++i) {
      if (rec.items[i].role == "curve") lastCurve = i;
      if (rec.items[i].role == "legend-frame" && firstLegend == 0) firstLegend = i;
    }
    QVERIFY(firstLegend > lastCurve);
    const QRectF legendBox = frame[0].points.boundingRect();
    const auto caption = rec.Of("caption-y");
    QCOMPARE(caption.size(), size_t(1));
    QVERIFY(caption[0].points[0].y() <= 75.0 * 2);
    QVERIFY(!legendBox.contains(caption[0].points[0]));

    // The second paint adds no legend entries, which shows that those of the first one don't carry
    // over and that an empty legend draws no frame.
    rec.Clear();
    kit.Prepare2DDiagram(QSize(500, 350), 2, Sample2D());
    kit.FinishDiagram(nullptr);
    QCOMPARE(rec.Count("legend-frame"), 0);
    QCOMPARE(rec.Count("legend"), 0);
  }

  void Stream3DBox() {
    DiagramKit kit;
    DiagramRecorder rec;
    kit.SetRecorder(&rec);
    DiagramViewState v;
    Draw3D(kit, QSize(600, 450), 2, v);
    QCOMPARE(rec.Count("wall"), 3);
    QVERIFY(rec.Count("grid") > 0);
    QCOMPARE(rec.Texts("caption-x"), QStringList{"Bauteilstrom [A]"});
    QCOMPARE(rec.Texts("caption-y"), QStringList{"Temperatur [°C]"});
    QCOMPARE(rec.Texts("caption-z"), QStringList{"Eon [mJ]"});
    QCOMPARE(rec.Texts("tick-x").front(), QStringLiteral("0"));
    QCOMPARE(rec.Texts("tick-x").back(), QStringLiteral("100"));
    QCOMPARE(rec.Texts("tick-z").back(), QStringLiteral("20"));
    QCOMPARE(rec.Count("marker"), 3);
    QCOMPARE(rec.Of("marker")[0].markerKind, 2);
    // The third argument repeats Draw3D's surface formula for x = 20 and y = 25, about 0.707.
    QCOMPARE(rec.Of("marker")[0].points[0], kit.Project3D(20, 25, 0.001 * 400 * (0.6 + 25.0 / 150) + 0.4));
    // The walls are the back ones: the floor at z min, x max and y max at azimuth 35.
    const QPointF front = kit.Project3D(0, 25, 20), back = kit.Project3D(100, 150, 20);
    // Screen y grows downwards, so the far corner has the smaller y when the box is seen from
    // above.
    QVERIFY(back.y() < front.y());
    // Orange curve recorded with its data points, running down to x = 0.
    bool orange = false;
    for (const auto& c : rec.Of("curve"))
      if (c.color == QColor(255, 128, 0)) orange = c.data.back()[0] == 0 && c.width == 4;
    QVERIFY(orange);
    QCOMPARE(rec.Texts("legend"), QStringList{"25°C"});

    // While a button is held the frame has no grid lines.
    rec.Clear();
    v.MouseIsDown = true;
    Draw3D(kit, QSize(600, 450), 2, v);
    QCOMPARE(rec.Count("grid"), 0);
    QCOMPARE(rec.Count("wall"), 3);

    // Frame styles: 1 the twelve edges, 0 nothing.
    rec.Clear();
    v.MouseIsDown = false;
    v.PaintMode = 1;
    Draw3D(kit, QSize(600, 450), 2, v);
    QCOMPARE(rec.Count("edge"), 12);
    QCOMPARE(rec.Count("wall"), 0);
    rec.Clear();
    v.PaintMode = 0;
    Draw3D(kit, QSize(600, 450), 2, v);
    QCOMPARE(rec.Count("edge") + rec.Count("wall") + rec.Count("tick-x"), 0);

    // Zoom: a larger PaintScale spreads the box.
    v.PaintMode = 4;
    Draw3D(kit, QSize(600, 450), 2, v);
    const double small = QLineF(kit.Project3D(0, 25, 0), kit.Project3D(100, 25, 0)).length();
    Frame3DSpec f = Sample3D();
    // Doubles the zoom of the spec and leaves PaintScale alone. The projected length of the same
    // edge must then double as well.
    f.zoom = 2 * f.zoom;
    kit.Prepare3DDiagram(QSize(600, 450), 2, f, v);
    kit.Finish();
    QVERIFY(std::abs(QLineF(kit.Project3D(0, 25, 0), kit.Project3D(100, 25, 0)).length() - 2 * small) < 1e-6);
  }

  // Writes PNG grabs of a 2-D and a 3-D diagram at factor 2 (into
  // $ZEPHALON_GRAB_DIR when set, else into the test's temporary home).
  void Grabs() {
    QString out = qEnvironmentVariable("ZEPHALON_GRAB_DIR");
    if (out.isEmpty()) out = QDir::temp().filePath("grabs");
    QDir().mkpath(out);
    DiagramKit kit;
    Draw2D(kit, QSize(640, 420), 2);
    QVERIFY(kit.Picture().save(out + "/diagram2d.png"));
    DiagramViewState v;
    Draw3D(kit, QSize(640, 480), 2, v);
    QVERIFY(kit.Picture().save(out + "/diagram3d.png"));
    v.PaintPosition = 300;
    v.PaintHeight = 50;
    v.PaintScale = 80;
    Draw3D(kit, QSize(640, 480), 2, v);
    QVERIFY(kit.Picture().save(out + "/diagram3d-turned.png"));
  }
};

// The generated main creates the application object that the widgets, fonts and clipboard above
// need.
QTEST_MAIN(DiagramTest)
#include "tst_diagram.moc"
