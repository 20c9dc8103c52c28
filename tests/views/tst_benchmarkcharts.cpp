// The comparison charts of the benchmark: chip areas, loss distribution and
// circuit comparison from a fixture run (values, order, colours), presets
// without results left out, relative marks, file names and the exports.
#include <QBarLegendMarker>
#include <QBarSeries>
#include <QBarSet>
#include <QCheckBox>
#include <QChart>
#include <QComboBox>
#include <QLabel>
#include <QLegendMarker>
#include <QSlider>
#include <QTemporaryDir>
#include <QtTest>

#include "engine/state.h"
#include "platform/format.h"
#include "platform/translation.h"
#include "support/benchfixture.h"
#include "views/benchmarkcharts.h"
#include "views/benchmarkfrm.h"
#include "views/benchmarksurface.h"
#include <QPushButton>
#include <QTabWidget>

// The first slots check the Build... functions, which turn a grid and the engine lists into plain
// chart data. The later ones drive the chart widget and the benchmark window with the same grid.
// Each slot after initTestCase that reads the engine fills it anew through SetupEngine, so no slot
// depends on the devices or presets another one left behind.
class BenchmarkChartsTest : public QObject {
  Q_OBJECT
 private slots:
  // Qt Test runs this once before the other slots. The expected texts below, such as "cosφ: 1,00",
  // need the comma set here.
  void initTestCase() {
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    SetUserDecimalSeparator(',');
    SetActiveCatalogue(nullptr);
  }

  void ChipAreaPerPreset() {
    BenchFixture::SetupEngine(2);
    // A MOSFET counts as a switch; a preset without a setup of it gets the defaults, unchanged.
    TDevice mos = Engine().Devices[0];
    mos.ID = Guid::New();
    mos.DeviceType = DeviceMOSFET;
    mos.Chiparea = 100;
    mos.lossmultiplicator = 1;
    Engine().Devices.push_back(mos);
    // Preset 1 gains 100 mm² * 1 * 1 * multiplier 1 = 1.0 cm², so its switch bar grows from 1.2 to
    // 2.2 cm².
    Engine().CircuitData[1].DeviceSetups.push_back({mos.ID, 1, 1, 125});
    const size_t setups0 = Engine().CircuitData[0].DeviceSetups.size();
    const ChipAreaChartData d = BuildChipAreaChart(Engine().CircuitData, Engine().Devices);
    QCOMPARE(Engine().CircuitData[0].DeviceSetups.size(), setups0);
    QCOMPARE(d.Switch.size(), size_t(2));
    QCOMPARE(d.Switch[0].label, QStringLiteral("Preset 0"));
    QCOMPARE(d.Switch[1].label, QStringLiteral("Preset 1"));
    // The default chip counts are not fixed by this test, so what the MOSFET adds above the 1.2
    // cm² of the IGBT is only required not to be negative.
    const double defaultMos = d.Switch[0].value - 1.2;  // defaults of the MOSFET setup in preset 0
    QVERIFY(defaultMos >= 0);
    QVERIFY(qFuzzyCompare(d.Switch[1].value, 1.2 + 1.0));
    // The diode has one chip of 5 mm² and multiplier 1, which is 0.05 cm².
    QVERIFY(qFuzzyCompare(d.Diode[0].value, 0.05));
    QCOMPARE(d.Switch[0].color, chartcolors::Red);
    QCOMPARE(d.Diode[0].color, chartcolors::Blue);
    // The axis ends 15 % above the tallest bar. Which preset has it depends on the MOSFET
    // defaults, hence the maximum of both; with 2.2 cm² the axis ends at 2.53.
    QVERIFY(qFuzzyCompare(d.axisMax, 1.15 * std::max(2.2, d.Switch[0].value)));

    // Only the IGBT of the example: 1.2 cm², axis 1.38 cm².
    Engine().Devices.pop_back();
    const ChipAreaChartData e = BuildChipAreaChart(Engine().CircuitData, Engine().Devices);
    QVERIFY(qFuzzyCompare(e.Switch[0].value, 1.2));
    QVERIFY(qFuzzyCompare(e.axisMax, 1.38));
    // No presets: empty, axis 0 to 0; presets without devices: bars of 0.
    QCOMPARE(BuildChipAreaChart({}, Engine().Devices).axisMax, 0.0);
    const ChipAreaChartData z = BuildChipAreaChart(Engine().CircuitData, {});
    QCOMPARE(z.Switch.size(), size_t(2));
    QCOMPARE(z.Switch[1].value, 0.0);
  }

  void LossDistribution() {
    BenchFixture::SetupEngine(2);
    const TScharValues g = BenchFixture::Build(2, 2, 3, 4, {1});
    // The indices are preset, power-factor row, voltage point, power point and device; "true" sums
    // over all devices. Power point 3 is the last of four, so Pac = 10000 * 4 / 4 = 10 kW.
    const LossDistributionData s = BuildLossDistribution(g, Engine().Devices, 0, 0, 0, 3, 0, true, ',');
    QVERIFY(s.valid);
    QCOMPARE(s.cosphi, QStringLiteral("cosφ: 1,00"));
    // The label shows the clamped Uin, not the 300 V this grid point asks for.
    QCOMPARE(s.uin, QStringLiteral("Uin: 350 V"));
    QCOMPARE(s.pac, QStringLiteral("Pac: 10,00 kW"));
    QCOMPARE(s.etaMax, QStringLiteral("η_max: 95,00 %"));
    QCOMPARE(s.plossMax, QStringLiteral("P_LossMax: 1,00 kW"));
    QCOMPARE(s.junction, QStringLiteral("T_Junction: 80 °C"));  // 80.5: halves to even
    struct Want {
      const char* label;
      double kW;
      QColor color;
    };
    // Losses are in kW and include the device multiplier: the IGBT gives 100 W * 2 = 0.2, 50 W * 2
    // = 0.1 and 25 W * 2 = 0.05. The fixture also stores recovery losses for the IGBT and
    // switching losses for the diode, but these must not appear as slices.
    const std::vector<Want> want = {{"P_IGBT_Cond", 0.2, chartcolors::Red},
                                    {"P_IGBT_SwOn", 0.1, chartcolors::Orange},
                                    {"P_IGBT_SwOff", 0.05, chartcolors::Yellow},
                                    {"P_Diode_Cond", 0.1, chartcolors::Lime},
                                    {"P_Diode_Rec", 0.01, chartcolors::LightGreen}};
    QCOMPARE(s.slices.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
      QCOMPARE(s.slices[i].label, QString::fromLatin1(want[i].label));
      QVERIFY2(qFuzzyCompare(s.slices[i].value, want[i].kW), want[i].label);
      QCOMPARE(s.slices[i].color, want[i].color);
    }
    // One device: the diode gives conduction and recovery without the multiplier.
    const LossDistributionData d = BuildLossDistribution(g, Engine().Devices, 0, 0, 0, 3, 1, false, ',');
    // Device 1 is the diode, so only conduction (100 W) and recovery (10 W) remain.
    QCOMPARE(d.slices.size(), size_t(2));
    QCOMPARE(d.slices[1].label, QStringLiteral("P_Rec"));
    QVERIFY(qFuzzyCompare(d.slices[0].value, 0.1));
    // A preset the run did not calculate: labels, but no slices.
    const LossDistributionData m = BuildLossDistribution(g, Engine().Devices, 1, 0, 0, 3, 0, true, ',');
    // "valid" tells that the selection lies inside the grid, not that results exist there.
    QVERIFY(m.valid);
    QVERIFY(m.slices.empty());
    // Selections outside the grid change nothing.
    for (auto [p, c, u, k, dev] : std::vector<std::array<int, 5>>{
             {2, 0, 0, 0, 0}, {0, 2, 0, 0, 0}, {0, 0, 3, 0, 0}, {0, 0, 0, 4, 0}, {0, 0, 0, 0, 2}, {-1, 0, 0, 0, 0}})
      QVERIFY(!BuildLossDistribution(g, Engine().Devices, p, c, u, k, dev, true, ',').valid);
  }

  void CircuitComparison() {
    BenchFixture::SetupEngine(3);
    TScharValues g = BenchFixture::Build(3, 2, 3, 4, {1});
    g[2].resize(1);  // preset 2 lacks row 1
    // Row 0 and voltage point 1, which asks for 400 V and is not clamped.
    const ComparisonChartData a = BuildCircuitComparison(g, 0, 1, ',');
    QCOMPARE(a.cosphi, QStringLiteral("cosφ: 1,00"));
    QCOMPARE(a.uin, QStringLiteral("Uin: 400 V"));
    // Preset 1 has no results: left out, not a bar of 0.
    QCOMPARE(a.PlossMax.size(), size_t(2));
    QCOMPARE(a.PlossMax[0].label, QStringLiteral("Preset 0"));
    QCOMPARE(a.PlossMax[1].label, QStringLiteral("Preset 2"));
    // Preset 2 at point 1 has 1000 * 3 + 10 * 1 = 3010 W, and EtaMax = 95 + 2 + 0.1 = 97.1.
    QVERIFY(qFuzzyCompare(a.PlossMax[1].value, 3.01));
    QVERIFY(qFuzzyCompare(a.EtaMax[1].value, 97.1));
    QCOMPARE(a.EuroEta[0].color, chartcolors::Yellow);
    QCOMPARE(a.CecEta[0].color, chartcolors::Orange);
    QCOMPARE(a.EtaMax[0].color, chartcolors::Lime);
    // The scale covers all voltage points, not just the one shown: the bars reach 3.01 kW, but
    // preset 2 has 3020 W at point 2, so the axis ends at 1.15 * 3.02.
    QVERIFY(qFuzzyCompare(a.leftMax, 1.15 * 3.02));
    // Efficiencies 94.5 .. 97.2: right axis 94.0 .. 97.7.
    QVERIFY(qFuzzyCompare(a.rightMin, 94.0));
    // The lowest value is the EuroEta of preset 0 at point 0, 95 - 0.5 = 94.5, and the highest the
    // EtaMax of preset 2 at point 2, 97.2. A margin of 0.5 is added on both sides.
    QVERIFY(qFuzzyCompare(a.rightMax, 97.7));
    const ComparisonChartData b = BuildCircuitComparison(g, 1, 0, ',');
    // In row 1 preset 1 has no results and preset 2 has no such row, which leaves preset 0. A
    // lookup without a check of the row count would read past the end of preset 2.
    QCOMPARE(b.PlossMax.size(), size_t(1));
    // Efficiencies between 96.2 and 98.7: 95.7 .. 99.2.
    TScharValues h = BenchFixture::Build(1, 1, 2, 1);
    h[0][0][0].EtaMax = 98.7, h[0][0][0].EuroEta = 96.2, h[0][0][0].CecEta = 97;
    h[0][0][1].EtaMax = 98, h[0][0][1].EuroEta = 97, h[0][0][1].CecEta = 97;
    const ComparisonChartData c = BuildCircuitComparison(h, 0, 0, ',');
    QVERIFY(qFuzzyCompare(c.rightMin, 95.7));
    QVERIFY(qFuzzyCompare(c.rightMax, 99.2));
  }

  void RelativeMarksAndFileNames() {
    SetUserDecimalSeparator(',');
    // The first bar is the reference: 2 / 4 gives 50 % and 8 / 4 gives 200 %.
    QCOMPARE(RelativeMarks({{"a", 4, {}}, {"b", 2, {}}, {"c", 8, {}}}),
             (QStringList{"100 %", "50 %", "200 %"}));
    QCOMPARE(LabelForFileName(QStringLiteral("cosφ: 0,95")), QStringLiteral("cosφ=0,95"));
    // Every forbidden character becomes its own underscore, so ">", tab and "|" give three in a
    // row. Blanks at both ends and trailing dots are dropped, and a name of which nothing is left
    // becomes "_".
    const std::vector<std::pair<QString, QString>> names = {
        {"B6/Brücke", "B6_Brücke"}, {"a:b*c?d", "a_b_c_d"}, {"..", "_"}, {"  x. ", "x"},
        {"", "_"}, {"<tab>\t|", "_tab___"}, {"ok name", "ok name"}};
    for (const auto& [in, out] : names) QCOMPARE(SanitizeFileName(in), out);
  }

  void WidgetAndExports() {
    BenchFixture::SetupEngine(2);
    // The slash and the colon test that a description cannot break the file names built from it
    // further down.
    Engine().CircuitData[1].Description = "B6/Brücke: 3L";
    const TScharValues g = BenchFixture::Build(2, 2, 3, 4);
    TBenchmarkCharts charts;
    // The widget gets only a pointer and reads the grid in later calls. The grid is declared
    // before the widget and so outlives it.
    charts.SetGrid(&g);
    charts.PrepareComparisonCharts(1);
    QCOMPARE(charts.Chart1CircuitDataIndexBox->currentIndex(), 1);
    QCOMPARE(charts.Chart1cosphiTrackbar->maximum(), 1);
    QCOMPARE(charts.Chart2UinTrackbar->maximum(), 2);
    // The power slider starts at the last of the four points, full power, while the other two
    // sliders have their maximum at row count - 1 and point count - 1.
    QCOMPARE(charts.Chart1PacTrackbar->value(), 3);
    QCOMPARE(charts.Chart1DeviceSelectBox->itemText(0), QStringLiteral("T1 (Maker Switch)"));
    QCOMPARE(charts.chartpaclbl->text(), QStringLiteral("Pac: 10,00 kW"));
    QVERIFY(!charts.Chart1DeviceSelectBox->isEnabled());
    charts.Chart1SumAllDeviceLossesCheckbox->setChecked(false);
    QVERIFY(charts.Chart1DeviceSelectBox->isEnabled());
    // With the sum switched off the selected device 0, the IGBT, is shown alone: conduction,
    // switch-on and switch-off.
    QCOMPARE(charts.lossDistribution.slices.size(), size_t(3));
    // Legend entries of the comparison: one per quantity, in the colour of its bars.
    QWidget* page = charts.ComparisonPage();
    page->resize(900, 600);
    page->show();
    QVERIFY(QTest::qWaitForWindowExposed(page));
    QChart* c2 = charts.Chart(TBenchmarkCharts::Comparison);
    QStringList legend;
    for (QLegendMarker* mk : c2->legend()->markers())
      if (mk->isVisible()) {
        legend << mk->label();
        // The cast holds only while each visible legend entry belongs to a bar series; another
        // kind of series in this chart would need a check of the marker type first.
        auto* set = static_cast<QBarLegendMarker*>(mk)->barset();
        const QColor want = set->label() == "PlossMax" ? chartcolors::Red
                            : set->label() == "EuroEta" ? chartcolors::Yellow
                            : set->label() == "CecEta"  ? chartcolors::Orange
                                                        : chartcolors::Lime;
        // A gradient brush has no single colour of its own, so its last stop stands for it; a
        // plain brush gives its colour directly.
        const auto colourOf = [](const QBrush& b) { return b.gradient() ? b.gradient()->stops().last().second : b.color(); };
        QCOMPARE(colourOf(set->brush()), want);
        QCOMPARE(colourOf(mk->brush()), want);
      }
    QCOMPARE(legend, (QStringList{"PlossMax", "EuroEta", "CecEta", "EtaMax"}));
    // Manual file name: blanks, labels with "=", unsafe characters replaced.
    QCOMPARE(charts.ProposedName(TBenchmarkCharts::Comparison), QStringLiteral("Schaltungsvergleich cosφ=1,00 Uin=350 V"));
    QVERIFY(!charts.ProposedName(TBenchmarkCharts::LossDistribution).contains(QLatin1Char('/')));

    QTemporaryDir dir;
    const QString base = dir.path() + QStringLiteral("/run");
    // The second argument picks the preset, with -1 for charts that show all presets at once. The
    // last one adds an SVG file beside the bitmap. The chart's name is appended to the base name.
    charts.ExportPicture(TBenchmarkCharts::ChipArea, -1, base, true);
    charts.ExportPicture(TBenchmarkCharts::LossDistribution, 1, base, false);
    charts.ExportPicture(TBenchmarkCharts::Comparison, -1, base, true);
    for (const char* f : {"run Chipfläche.bmp", "run Chipfläche.svg", "run Verlustverteilung [B6_Brücke_ 3L].bmp",
                          "run Schaltungsvergleich.bmp", "run Schaltungsvergleich.svg"}) {
      const QFileInfo fi(dir.path() + QLatin1Char('/') + QString::fromUtf8(f));
      // The size limit catches a file that was created but never filled with a picture.
      QVERIFY2(fi.exists() && fi.size() > 100, f);
    }
    QFile bmp(dir.path() + QStringLiteral("/run Chipfläche.bmp"));
    QVERIFY(bmp.open(QIODevice::ReadOnly));
    // A Windows bitmap file begins with the letters "BM".
    QCOMPARE(bmp.read(2), QByteArray("BM"));
    // Afterwards the gradients of every exported chart are on.
    QVERIFY(!charts.DeactivateGradients[TBenchmarkCharts::ChipArea]->isChecked());
    QCOMPARE(charts.Chart1CircuitDataIndexBox->currentIndex(), 1);
    // A folder that does not exist: the error reaches the caller.
    bool threw = false;
    try {
      // The missing folder must end in an exception, since a silent return would leave the caller
      // believing the picture had been saved.
      charts.ExportPicture(TBenchmarkCharts::Comparison, -1, dir.path() + QStringLiteral("/no/such"), false);
    } catch (const std::exception&) {
      threw = true;
    }
    QVERIFY(threw);
  }

  // The window places the charts and the surface in its tabs and saves the
  // pictures a run asks for.
  void WindowPictures() {
    BenchFixture::SetupEngine(2);
    Tbenchmarkform f;
    // PrepareViews reads the grid and the preset index from the session, so both are set before it
    // runs.
    f.Session().ScharValues = BenchFixture::Build(2, 1, 2, 3);
    f.Session().global_circuitdata_index = 1;
    f.PrepareViews();
    QCOMPARE(f.PageControl1->widget(Tbenchmarkform::Chipflaechenvergleich), f.Charts->ChipAreaPage());
    QCOMPARE(f.PageControl1->widget(Tbenchmarkform::Oberflaechendiagramm), static_cast<QWidget*>(f.Surface));
    QCOMPARE(f.Surface->SurfaceCircuitDataIndexBox->currentIndex(), 1);
    f.CheckAllGraphsBtn->click();
    QVERIFY(f.ExportSurfaceGraphCheckbox[3]->isChecked() && f.ExportChipareaGraphCheckbox->isChecked());
    // The button ticks the graphs but leaves the vector option alone.
    QVERIFY(!f.ExportVectorCheckbox->isChecked());
    f.UncheckAllGraphsBtn->click();
    QVERIFY(!f.ExportLossdistributionGraphCheckbox->isChecked());
    QTemporaryDir dir;
    const std::string base = (dir.path() + QStringLiteral("/p")).toStdString();
    // For a chart the window completes the name itself, with the chart title and the preset in
    // brackets. For a surface picture the caller passes the complete file name, as in the next
    // line.
    f.SavePicture(TBenchmarkPicture::Lossdistribution, 0, base);
    f.SavePicture(TBenchmarkPicture::SurfaceMaxPloss, -1, base + " MaxPloss.bmp");
    QVERIFY(QFileInfo::exists(dir.path() + QStringLiteral("/p Verlustverteilung [Preset 0].bmp")));
    QVERIFY(QFileInfo::exists(dir.path() + QStringLiteral("/p MaxPloss.bmp")));
    // Saving a surface picture switches the view to that function and leaves it there.
    QCOMPARE(f.Surface->SurfaceShownFunctionCombobox->currentIndex(), int(SfPlossMaxPreset));
  }
};

// The macro supplies main(). Since the Q_OBJECT class is defined in this source file, the moc
// output has to be included after it.
QTEST_MAIN(BenchmarkChartsTest)
#include "tst_benchmarkcharts.moc"
