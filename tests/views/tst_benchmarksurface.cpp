// The surface and colour-map diagrams: each function's matrix, axes and
// colour scale, the legend labels, the colour-map rows for 1 to 5 presets,
// marks of points outside a preset's input range, what the views draw (read
// through the kit's recorder), the view controls and the picture exports.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <set>

#include "engine/state.h"
#include "platform/format.h"
#include "platform/gui/diagram/diagrambox.h"
#include "platform/gui/diagram/recorder.h"
#include "platform/gui/prompts.h"
#include "platform/translation.h"
#include "support/benchfixture.h"
#include "views/benchmarksurface.h"

namespace {
// The three fixed points of the colour scale. The tests compare them exactly, at the limits and at
// the midpoint.
const QColor kRed(255, 0, 0), kYellow(255, 255, 0), kGreen(0, 255, 0);
}

// The first slots check matrices, colours, labels and index rules without a widget. The later ones
// run the surface widget: a recorder attached to its drawing kit lists the drawn items by kind,
// and scripted prompts answer its dialogs.
class BenchmarkSurfaceTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    SetUserDecimalSeparator(',');
    SetActiveCatalogue(nullptr);
  }

  void MatrixOfEachFunction() {
    BenchFixture::SetupEngine(3);
    const TScharValues g = BenchFixture::Build(3, 2, 4, 5);
    // One expected matrix: its size, one probe cell (c, r) counted from 1 with its value, the
    // three axis ranges, the z caption, whether it shows losses, and the automatic colour limits.
    // For SfEta row 3 is power point 2, so the cell holds 90 + 2 = 92.
    struct Case {
      int f, cols, rows;
      int c, r;
      double cell;
      double x0, x1, y0, y1, z0, z1;
      const char* z;
      bool loss;
      double autoLow, autoHigh;
    };
    // P = 1, p = 1. Uin 350 (clamped), 400, 500 (clamped), 500: 350 … 500.
    const std::vector<Case> cases = {
        {SfEta, 4, 5, 2, 3, 92, 350, 500, 0, 10000, 90, 94, "Wirkungsgrad", false, 90, 94},
        {SfPloss, 4, 5, 1, 5, 500, 350, 500, 0, 10000, 0, 2030, "Verlustleistung", true, 1015, 2030},
        {SfEtaMaxCosphi, 2, 4, 2, 2, 96.1, 0.9, 1, 350, 500, 96, 96.3, "Maximaler Wirkungsgrad", false, 96, 96.3},
        {SfPlossMaxCosphi, 2, 4, 1, 4, 2030, 0.9, 1, 350, 500, 0, 2030, "Maximale Verlustleistung", true, 1015, 2030},
        {SfEuroEtaCosphi, 2, 4, 1, 1, 95.5, 0.9, 1, 350, 500, 95.5, 95.8, "Euro-Eta", false, 95.5, 95.8},
        {SfCecEtaCosphi, 2, 4, 1, 1, 95.7, 0.9, 1, 350, 500, 95.7, 96, "CEC-Eta", false, 95.7, 96},
        {SfEtaMaxPreset, 6, 4, 5, 2, 97.1, 1, 3, 350, 500, 95, 97.3, "Maximaler Wirkungsgrad", false, 95, 97.3},
        {SfPlossMaxPreset, 6, 4, 6, 1, 3000, 1, 3, 350, 500, 0, 3030, "Maximale Verlustleistung", true, 1515, 3030},
        {SfEuroEtaPreset, 6, 4, 1, 1, 94.5, 1, 3, 350, 500, 94.5, 96.8, "Euro-Eta", false, 94.5, 96.8},
        {SfCecEtaPreset, 6, 4, 3, 4, 96.0, 1, 3, 350, 500, 94.7, 97, "CEC-Eta", false, 94.7, 97},
    };
    // In the preset functions each preset fills two columns, so column 5 belongs to preset 2: at
    // voltage point 1 its EtaMax is 95 + 2 + 0.1 = 97.1. Loss axes start at 0, and their automatic
    // lower colour limit is half the upper one, as 1015 is of 2030.
    for (const Case& c : cases) {
      const auto s = BuildSurfaceMatrix(g, c.f, 1, 1, true);
      const QByteArray tag = SurfaceFunctionName(c.f).toUtf8();
      // A failed check leaves the slot, so this one must stand before the first use of the result,
      // which is empty for a selection outside the grid.
      QVERIFY2(s, tag);
      QCOMPARE(s->cols, c.cols);
      QCOMPARE(s->rows, c.rows);
      QVERIFY2(s->At(c.c, c.r) && qFuzzyCompare(*s->At(c.c, c.r), c.cell), tag);
      // An absolute tolerance is used because several expected limits are 0, where the relative
      // qFuzzyCompare is of no use.
      for (auto [got, want] : std::vector<std::pair<double, double>>{
               {s->xMin, c.x0}, {s->xMax, c.x1}, {s->yMin, c.y0}, {s->yMax, c.y1}, {s->zMin, c.z0}, {s->zMax, c.z1}})
        QVERIFY2(qAbs(got - want) < 1e-9, tag + " " + QByteArray::number(got) + " != " + QByteArray::number(want));
      QCOMPARE(s->zCaption, QString::fromUtf8(c.z));
      // The colours swap with the quantity: a high loss is red, a high efficiency green.
      QCOMPARE(s->high, c.loss ? kRed : kGreen);
      QCOMPARE(s->mid, kYellow);
      QCOMPARE(s->low, c.loss ? kGreen : kRed);
      QVERIFY2(qAbs(s->autoLow - c.autoLow) < 1e-9 && qAbs(s->autoHigh - c.autoHigh) < 1e-9, tag);
      // The limit edits accept up to 100 for efficiencies, but for losses up to the highest loss
      // found.
      QCOMPARE(s->editMax, c.loss ? c.autoHigh : 100.0);
    }
    // Without plateaus each preset has a single column: 3 instead of 6.
    QCOMPARE(BuildSurfaceMatrix(g, SfEtaMaxPreset, 0, 0, false)->cols, 3);
    QCOMPARE(BuildSurfaceMatrix(g, SfEtaMaxPreset, 0, 0, false)->minTicksX, 1);
    QCOMPARE(BuildSurfaceMatrix(g, SfEtaMaxCosphi, 0, 0, false)->xDecimals, 2);
    // Preset 3 of 3 and row 2 of 2 both lie one past the end and give no matrix.
    QVERIFY(!BuildSurfaceMatrix(g, SfEta, 3, 0, false));
    QVERIFY(!BuildSurfaceMatrix(g, SfEta, 0, 2, false));
  }

  void MissingPresetsAndEdges() {
    BenchFixture::SetupEngine(3);
    const TScharValues g = BenchFixture::Build(3, 1, 2, 2, {1});
    const auto s = BuildSurfaceMatrix(g, SfEuroEtaPreset, 0, 0, true);
    // Columns 1 and 2 are preset 0, 3 and 4 the missing preset 1, 5 and 6 preset 2.
    QVERIFY(s->At(1, 1) && s->At(2, 1));
    QVERIFY(!s->At(3, 1) && !s->At(4, 2));  // preset 1 left out, not 0
    QVERIFY(s->At(5, 2));
    QCOMPARE(s->zMin, 94.5);  // not lowered by the preset without results
    // One input-voltage point, one preset: ranges widened by 0.5.
    const TScharValues one = BenchFixture::Build(1, 1, 1, 2);
    const auto t = BuildSurfaceMatrix(one, SfEtaMaxPreset, 0, 0, false);
    // The only point has Uin 350 and the only preset stands at 1. Lower and upper limit would
    // coincide and the axis would have no length, so 0.5 is taken off and added: 349.5 to 350.5
    // and 0.5 to 1.5.
    QCOMPARE(t->yMin, 349.5);
    QCOMPARE(t->yMax, 350.5);
    QCOMPARE(t->xMin, 0.5);
    QCOMPARE(t->xMax, 1.5);
    QCOMPARE(t->minTicksX, 0);
  }

  void ColourScaleAndLegend() {
    // The arguments are value, low limit, high limit, then the colours for high, middle and low.
    // Values beyond a limit take the colour of that end, as 200 and 5 show below.
    QCOMPARE(ThreeColor(99, 96, 99, kGreen, kYellow, kRed), kGreen);
    QCOMPARE(ThreeColor(96, 96, 99, kGreen, kYellow, kRed), kRed);
    QCOMPARE(ThreeColor(97.5, 96, 99, kGreen, kYellow, kRed), kYellow);
    QCOMPARE(ThreeColor(200, 96, 99, kGreen, kYellow, kRed), kGreen);
    QCOMPARE(ThreeColor(5, 96, 99, kRed, kYellow, kGreen), kGreen);
    // Eleven labels run from the high limit down in ten equal steps: (99 - 96) / 10 = 0.3, so
    // label 5 is 99 - 1.5 = 97.5. Losses are passed in watts and shown in kW.
    const QStringList eff = LegendLabels(SfEuroEtaPreset, 99, 96, ',');
    QCOMPARE(eff.size(), 11);
    QCOMPARE(eff.first(), QStringLiteral("99,00 %"));
    QCOMPARE(eff[5], QStringLiteral("97,50 %"));
    QCOMPARE(eff.last(), QStringLiteral("96,00 %"));
    QCOMPARE(LegendLabels(SfPlossMaxPreset, 5000, 2500, ',').first(), QStringLiteral("5,00 kW"));
    QCOMPARE(LegendLabels(SfPloss, 5000, 2500, ',').last(), QStringLiteral("2,50 kW"));
    // Equal limits make the step 0; all eleven labels are still produced.
    const QStringList same = LegendLabels(SfEta, 97, 97, ',');
    QCOMPARE(same.count(QStringLiteral("97,00 %")), 11);
  }

  void TickLabels() {
    BenchFixture::SetupEngine(2);
    const auto& p = Engine().CircuitData;
    // The second argument is the axis: 0 for x, 1 for y, 2 for z. What an axis carries depends on
    // the function: y is the power for SfEta but the input voltage for SfEtaMaxCosphi.
    QCOMPARE(SurfaceTickLabel(SfEta, 0, 400, 0, p, ','), QStringLiteral("400 V"));
    QCOMPARE(SurfaceTickLabel(SfEta, 1, 5000, 0, p, ','), QStringLiteral("5,00 kW"));
    QCOMPARE(SurfaceTickLabel(SfPloss, 2, 1500, 2, p, ','), QStringLiteral("1,50 kW"));
    QCOMPARE(SurfaceTickLabel(SfEtaMaxCosphi, 0, 0.95, 2, p, ','), QStringLiteral("0,95"));
    QCOMPARE(SurfaceTickLabel(SfEtaMaxCosphi, 1, 400, 0, p, ','), QStringLiteral("400 V"));
    QCOMPARE(SurfaceTickLabel(SfEtaMaxCosphi, 2, 97.5, 2, p, ','), QStringLiteral("97,50 %"));
    // Presets are counted from 1 on the axis, so tick 2 is the preset with index 1. Ticks without
    // a preset, here 3 and 0, show the bare number.
    QCOMPARE(SurfaceTickLabel(SfEtaMaxPreset, 0, 2, 0, p, ','), QStringLiteral("Preset 1"));
    QCOMPARE(SurfaceTickLabel(SfEtaMaxPreset, 0, 3, 0, p, ','), QStringLiteral("3"));
    QCOMPARE(SurfaceTickLabel(SfEtaMaxPreset, 0, 0, 0, p, ','), QStringLiteral("0"));
  }

  void ColourMapRows() {
    // Every preset owns the column around its label, whatever the number of
    // presets; the spare column repeats the last one.
    for (int n = 1; n <= 5; ++n) {
      QList<int> shown;
      // Positions start at 1. For n = 3 the four columns give 0, 1, 2 and 2.
      for (int col = 0; col <= n; ++col) shown << MapPresetAt(col + 1.0, n);
      QList<int> want;
      for (int i = 0; i < n; ++i) want << i;
      want << n - 1;
      QCOMPARE(shown, want);
      QCOMPARE(MapPresetAt(1.5, n), std::min(1, n - 1));
      // Halves go up to the next preset: 2.5 gives index 2, where rounding halves to even would
      // give 1. The std::min covers small n, since the result never passes the last preset.
      QCOMPARE(MapPresetAt(2.5, n), std::min(2, n - 1));
      QCOMPARE(MapPresetAt(0.5, n), 0);
      QCOMPARE(MapPresetAt(n + 1.5, n), n - 1);
    }
    QCOMPARE(MapRowAt(1.0, 3), 0);
    QCOMPARE(MapRowAt(3.4, 3), 2);
    QCOMPARE(MapRowAt(9, 3), 2);
    TCircuitList presets(3);
    presets[0].Description = "B6 Brücke";
    presets[1].Description = "NPC";
    presets[2].Description = "";
    // Labels are cut to four characters. The unnamed third preset gives an empty label, and one
    // more empty field follows it.
    QCOMPARE(MapPresetLabels(presets, 3), QStringLiteral("B6 B|NPC||"));
    BenchFixture::SetupEngine(1);
    const TScharValues g = BenchFixture::Build(1, 1, 3, 1);
    // The row labels show the voltages asked for, so the first reads 300 V although that point was
    // calculated at 350 V.
    QCOMPARE(MapVoltageLabels(g, 0, ','), QStringLiteral("300 V|400 V|500 V"));
    QVERIFY(OutsideInputRange(g[0][0][0]));  // asked for 300 V, range 350 … 500 V
    QVERIFY(!OutsideInputRange(g[0][0][2]));  // 500 V: the limit belongs to the range
    QCOMPARE(MapValueLabel(g[0][0][1], SfEtaMaxPreset, ','), QStringLiteral("95,10%"));
    QCOMPARE(MapValueLabel(g[0][0][1], SfPlossMaxPreset, ','), QStringLiteral("1,01kW"));
  }

  void MapDrawing() {
    BenchFixture::SetupEngine(3);
    const TScharValues g = BenchFixture::Build(3, 1, 3, 1, {2});
    TBenchmarkSurface s;
    s.resize(900, 600);
    s.SetGrid(&g);
    DiagramRecorder rec;
    s.Kit().SetRecorder(&rec);
    s.PrepareSurface(0);
    QVERIFY(s.MapInUse());
    // Preparing the view may already have drawn, so the record is emptied and the counts below
    // come from one repaint.
    rec.Clear();
    s.RepaintGraph();
    // Presets 0 and 1 with 3 points each; preset 2 has no results.
    QCOMPARE(rec.Count("mark"), 6);
    QCOMPARE(rec.Count("out-of-range"), 2);  // the 300 V points
    QCOMPARE(rec.Texts("value").size(), 6);
    QCOMPARE(rec.Texts("value").first(), QStringLiteral("94,50%"));  // EuroEta of preset 0 at 300 V
    // The axis still names all three presets; only the cells and marks of the one without results
    // are left out.
    QCOMPARE(rec.Texts("tick-x"), (QStringList{"Pres", "Pres", "Pres"}));
    std::set<int> cellPresets;
    // The first number of a cell's data is its preset index. Preset 2 must not turn up, not even
    // with a colour for 0.
    for (const DiagramItem& i : rec.Of("map-cell")) cellPresets.insert(static_cast<int>(i.data[0][0]));
    QVERIFY(cellPresets == (std::set<int>{0, 1}));
    QCOMPARE(rec.Texts("legend").size(), 11);
    // The top label comes from preset 1 at 500 V: 95 + 1 + 0.2 - 0.5 = 95.7. Preset 2 would reach
    // 96.7 but was not calculated.
    QCOMPARE(rec.Texts("legend").first(), QStringLiteral("95,70 %"));  // auto limits: highest EuroEta with results
    // The map's legend bars: green at the top for efficiencies.
    const auto bars = rec.Of("legend-bar");
    QCOMPARE(bars.size(), size_t(2));
    QCOMPARE(bars[0].color, kGreen);
    // Unticking the automatic limits keeps the edits.
    s.SurfaceAutosetLimitsCheckbox->setChecked(false);
    // The edit comes after the box is unticked, and the change of function after both. With
    // automatic limits on, the new function would replace 98 with its own highest loss.
    s.SurfaceColorTopEdit->setValue(98);
    s.SurfaceShownFunctionCombobox->setCurrentIndex(SfPlossMaxPreset);
    QCOMPARE(s.SurfaceColorTopEdit->value(), 98.0);
    // The map shows all presets from a fixed view, so the preset choice and the zoom are off and
    // the map resolution is on. SfEta shows one preset as a surface and reverses all three.
    QVERIFY(s.PivotResolutionEdit->isEnabled());
    QVERIFY(!s.SurfaceCircuitDataIndexBox->isEnabled());
    QVERIFY(!s.SurfaceZoomEdit->isEnabled());
    s.SurfaceShownFunctionCombobox->setCurrentIndex(SfEta);
    QVERIFY(!s.PivotResolutionEdit->isEnabled());
    QVERIFY(s.SurfaceCircuitDataIndexBox->isEnabled());
    QVERIFY(s.SurfaceZoomEdit->isEnabled());
  }

  void SurfaceDrawingAndViewControls() {
    BenchFixture::SetupEngine(3);
    const TScharValues g = BenchFixture::Build(3, 1, 4, 3);
    TBenchmarkSurface s;
    s.resize(900, 600);
    s.SetGrid(&g);
    DiagramRecorder rec;
    s.Kit().SetRecorder(&rec);
    s.PrepareSurface(0);
    // Unticking this box changes the preset functions from the colour map to the 3-D surface.
    s.SurfaceUseSurface2Checkbox->setChecked(false);
    rec.Clear();
    s.RepaintGraph();
    // Plateaus: 6 columns, only the bands of odd columns: 3 × 3 cells.
    QCOMPARE(rec.Count("cell"), 9);
    s.SurfaceShowPlateausCheckbox->setChecked(false);
    rec.Clear();
    s.RepaintGraph();
    // Without plateaus 3 columns leave 2 bands, and 4 voltage points leave 3 steps: 2 * 3 = 6
    // cells.
    QCOMPARE(rec.Count("cell"), 6);
    // Each cell takes the colour of its highest corner.
    for (const DiagramItem& c : rec.Of("cell"))
      QCOMPARE(c.color, ThreeColor(c.data[0][2], s.colorLow, s.colorHigh, kGreen, kYellow, kRed));
    QCOMPARE(rec.Texts("tick-x"), (QStringList{"Preset 0", "Preset 1", "Preset 2"}));
    // Four quarter turns give the same view.
    const double z = s.angleZ;
    for (int i = 0; i < 4; ++i) s.SurfaceRotateZBtn->click();
    // The angle has to wrap within a full turn; a plain sum of the four clicks would end 360° away
    // and fail this comparison.
    QCOMPARE(s.angleZ, z);
    s.SurfaceTopViewBtn->click();
    rec.Clear();
    s.RepaintGraph();
    // From above the z axis has no visible length, so its ticks are dropped; the side view brings
    // them back.
    QCOMPARE(rec.Count("tick-z"), 0);
    s.SurfaceSideViewBtn->click();
    QCOMPARE(s.angleX, 70.0);
    QCOMPARE(s.angleZ, 250.0);
    QVERIFY(s.showZ);
    // The rotation turns only while the view shows.
    s.AutoRotateTimerTimer();
    QCOMPARE(s.angleZ, 250.0);
    s.show();
    QVERIFY(QTest::qWaitForWindowExposed(&s));
    s.AutoRotateTimerTimer();
    // One timer tick turns the view by half a degree, from 250 to 249.5.
    QCOMPARE(s.angleZ, 249.5);
    QTest::mouseDClick(s.Plot, Qt::LeftButton);
    QVERIFY(s.AutoRotateTimer()->isActive());
    QCOMPARE(s.AutoRotateTimer()->interval(), 25);
    // Hiding stops the timer but keeps the wish to rotate, so showing the view starts it again
    // without a second double click.
    s.hide();
    QVERIFY(!s.AutoRotateTimer()->isActive());
    s.show();
    QVERIFY(s.AutoRotateTimer()->isActive());
    QTest::mouseDClick(s.Plot, Qt::LeftButton);
    QVERIFY(!s.AutoRotateTimer()->isActive());
  }

  void Exports() {
    BenchFixture::SetupEngine(2);
    const TScharValues g = BenchFixture::Build(2, 1, 3, 2);
    TBenchmarkSurface s;
    s.resize(800, 500);
    s.SetGrid(&g);
    s.PrepareSurface(0);
    QTemporaryDir dir;
    // Takes the place of the user: queued answers are used up by the dialogs in order, and asked()
    // lists every dialog that came up. An answer must be queued before the call that asks for it.
    ScriptedPrompts prompts;
    // Colour map: the metafile save is refused after the dialog, nothing written.
    prompts.QueueText(dir.path() + QStringLiteral("/map.svg"));
    s.SaveMetafile();
    QVERIFY(!QFileInfo::exists(dir.path() + QStringLiteral("/map.svg")));
    QCOMPARE(prompts.asked().back().kind, ScriptedPrompts::Kind::Message);
    QVERIFY(prompts.asked().back().text.startsWith(QStringLiteral("Export als WMF-Datei ist bei")));
    // The message is the last entry, so the file dialog with the proposed name is the one before
    // it.
    QVERIFY(prompts.asked()[prompts.asked().size() - 2].file.fileName.startsWith(
        QStringLiteral("Schaltungsvergleich cosφ=1,00 Preset 0 EuroEta(Schaltung, Uin)")));
    // Bitmap save: the extension becomes ".bmp".
    prompts.QueueText(dir.path() + QStringLiteral("/map.png"));
    s.SaveBitmap();
    QFile bmp(dir.path() + QStringLiteral("/map.bmp"));
    QVERIFY(bmp.open(QIODevice::ReadOnly));
    QCOMPARE(bmp.read(2), QByteArray("BM"));
    // A cancelled dialog writes and shows nothing.
    const size_t before = prompts.asked().size();
    s.SaveBitmap();
    // Exactly one more prompt: with nothing queued the file dialog counts as cancelled, and
    // neither a message nor an error follows it.
    QCOMPARE(prompts.asked().size(), before + 1);
    // Copy: "Nur Daten" gives the data area only.
    prompts.QueueResult(mrNo);
    s.CopyBitmap();
    // The picture is fetched at once, because the second copy replaces what the clipboard holds.
    const QImage data = QApplication::clipboard()->image();
    prompts.QueueResult(mrYes);
    s.CopyBitmap();
    const QImage whole = QApplication::clipboard()->image();
    QVERIFY(!data.isNull() && !whole.isNull());
    QVERIFY(data.width() < whole.width() && data.height() < whole.height());
    // 3-D surface: the metafile save writes an SVG picture.
    s.SurfaceUseSurface2Checkbox->setChecked(false);
    prompts.QueueText(dir.path() + QStringLiteral("/surface.wmf"));
    s.SaveMetafile();
    QFile svg(dir.path() + QStringLiteral("/surface.svg"));
    // The chosen name ended in ".wmf"; the file is written with the extension ".svg" to match its
    // content.
    QVERIFY(svg.open(QIODevice::ReadOnly));
    QVERIFY(svg.readAll().contains("<svg"));
    // Unwritable file: the error box.
    prompts.QueueText(dir.path() + QStringLiteral("/no/such/x.bmp"));
    s.SaveBitmap();
    QCOMPARE(prompts.asked().back().kind, ScriptedPrompts::Kind::Error);
    // The automatic picture of a run: the colour map of the function.
    s.ExportMap(SfCecEtaPreset, dir.path() + QStringLiteral("/run CecEta.bmp"));
    QVERIFY(QFileInfo(dir.path() + QStringLiteral("/run CecEta.bmp")).size() > 1000);
    QCOMPARE(s.SurfaceShownFunctionCombobox->currentIndex(), int(SfCecEtaPreset));
    // The map had been switched off above for the surface save, so this shows that ExportMap turns
    // it on again by itself.
    QVERIFY(s.MapInUse());
  }
};

QTEST_MAIN(BenchmarkSurfaceTest)
#include "tst_benchmarksurface.moc"
