// The function plotter: the sweep's curve family against single-point
// efficiencies, the time-function views against the engine's functions, and
// painting that leaves the project as it was.
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>

#include "datafiles/projectfile.h"
#include "engine/circuitvalues.h"
#include "engine/efficiency.h"
#include "engine/formulavars.h"
#include "engine/headless_host.h"
#include "engine/presets.h"
#include "engine/state.h"
#include "engine/waveforms.h"
#include "platform/format.h"
#include "platform/gui/diagram/recorder.h"
#include "platform/gui/prompts.h"
#include "platform/language.h"
#include "views/plotter.h"
#include "views/plotterfrm.h"

namespace {

// A file that cannot be opened gives an empty array.
QByteArray Bytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The points of the recorded curve with this colour.
std::vector<std::array<double, 3>> CurveOf(const DiagramRecorder& rec, const QColor& c) {
  // Curves that share the colour are joined in recording order, so a caller must pick a colour
  // that stands for one function in the current view.
  std::vector<std::array<double, 3>> r;
  for (const auto& it : rec.Of("curve"))
    if (it.color == c) r.insert(r.end(), it.data.begin(), it.data.end());
  return r;
}

}  // namespace

// Drives one form on one loaded project through all tests. Sweeps and selections carry over from
// test to test, so a test that depends on a device, a loss fraction or a drawing item selects it
// first.
class PlotterTest : public QObject {
  Q_OBJECT
  HeadlessHost host_;
  Tplotterform* form_ = nullptr;

  // The device list is filled before an index is set in it, and the device change is handled
  // before the loss fraction is picked, since the fractions belong to the device.
  void Choose(int device, int fraction) {
    form_->DeviceSelectBoxDropDown();
    form_->DeviceSelectBox->setCurrentIndex(device);
    form_->DeviceSelectBoxChange();
    form_->LossFractionSelectBox->setCurrentIndex(fraction);
  }
  // Fills in the whole sweep form and presses the button, so the family in
  // Engine().Wirkungsgradkurven is ready when this returns. The last two arguments are the number
  // of curves and the number of power points on each.
  void Sweep(int parameter, double start, double end, int curves, int points) {
    form_->ScharParameterSelectBox->setCurrentIndex(parameter);
    form_->ScharStartEdit->setValue(start);
    form_->ScharEndEdit->setValue(end);
    form_->ScharStepsEdit->setValue(curves);
    form_->EtaStepCountEdit->setValue(points);
    form_->CalcEtasBtnClick();
  }

 private slots:
  void initTestCase() {
    SetHost(&host_);
    // The legend texts expected below, such as 350,00, depend on this separator.
    SetUserDecimalSeparator(',');
    OpenProjectFile(ZEPHALON_TEST_DATA "/datafiles/project.zpj");
    host_.PresetBoxSetItemIndex(0);
    form_ = new Tplotterform;
    form_->resize(900, 600);
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_));
  }
  // A test that ends early leaves no recorder of its own behind.
  void cleanup() { form_->Kit.SetRecorder(nullptr); }
  void cleanupTestCase() {
    delete form_;
    SetHost(nullptr);
  }

  void SweepMatchesSinglePoints() {
    // The copy is taken before the sweep, as it is both the base for the single-point results and
    // the state that the preset is compared with afterwards.
    const TCircuitData before = Engine().CircuitData[0];
    form_->DrawSelectBox->setCurrentIndex(3);  // a time function: the sweep switches to 3-D
    Sweep(SweepInputVoltage, 350, 450, 3, 6);
    const auto& curves = Engine().Wirkungsgradkurven;
    QCOMPARE(curves.size(), size_t(3));
    QVERIFY(!host_.calcProgressOpen);
    QCOMPARE(form_->DrawSelectBox->currentIndex(), 0);
    // Three curves from 350 to 450 V give a step of 100 / (3 - 1) = 50 V, so the family holds 350,
    // 400 and 450 V.
    for (int i = 0; i < 3; ++i) {
      const auto& c = curves[size_t(i)];
      QCOMPARE(c.Parameter, 350.0 + 50 * i);
      QCOMPARE(QString::fromStdString(c.ParameterName), QString::fromUtf8("Eingangsspannung [V]"));
      QCOMPARE(c.Pac.size(), size_t(6));
      for (size_t j = 0; j < c.Pac.size(); ++j) {
        // Every point starts from a fresh copy of the saved preset with just voltage and power
        // replaced. Nothing of the preceding point can leak into the expected efficiency.
        TCircuitData one;
        CopyCircuitData(before, one, true);
        one.DCAC.Uin = c.Parameter;
        one.DCAC.Pacmax = c.Pac[j];
        CalcCircuitValues(one, host_.MainParser());
        QCOMPARE(c.Eta[j], CalcEfficiency(one));
      }
      QCOMPARE(c.Pac.back(), before.DCAC.Pacmax);  // E = 100 %: the last point is the maximum
    }
    QVERIFY(Engine().CircuitData[0] == before || Engine().CircuitData[0].DCAC.Pac != before.DCAC.Pac);
    QCOMPARE(Engine().CircuitData[0].DCAC.Uin, before.DCAC.Uin);
    // Axis edits: power up to the preset's Pac, the parameter 0.75 × 350 to 1.25 × 450.
    QCOMPARE(form_->AchseXMaxEdit->value(), std::round(before.DCAC.Pac / 1000 * 1e6) / 1e6);
    QCOMPARE(form_->AchseZMinEdit->value(), 262.5);
    QCOMPARE(form_->AchseZMaxEdit->value(), 562.5);
    QVERIFY(form_->AchseYMaxEdit->value() <= 100);

    // The 3-D view draws one curve per family member with its legend text.
    DiagramRecorder rec;
    // The recorder is a local variable, so it is detached straight after the one repaint it is
    // meant to record.
    form_->Kit.SetRecorder(&rec);
    form_->RepaintGraph();
    form_->Kit.SetRecorder(nullptr);
    QCOMPARE(rec.Texts("legend"), (QStringList{"350,00", "400,00", "450,00"}));
    QCOMPARE(rec.Of("curve").size(), size_t(3));
    // In the 3-D view the second coordinate of a point is the curve's parameter, here the middle
    // voltage of the family.
    QCOMPARE(rec.Of("curve")[1].data[0][1], 400.0);
  }

  void SweepEdges() {
    // One curve: the start value, no division by zero.
    Sweep(SweepInputVoltage, 380, 500, 1, 4);
    // With a single curve the step would divide by 1 - 1, so the end value of 500 plays no part.
    QCOMPARE(Engine().Wirkungsgradkurven.size(), size_t(1));
    QCOMPARE(Engine().Wirkungsgradkurven[0].Parameter, 380.0);
    // AC switching frequency: kHz in the parameter.
    Sweep(SweepACFrequency, 16000, 48000, 3, 2);
    // The edits take Hz and the curve stores kHz: 48000 becomes 48.
    QCOMPARE(Engine().Wirkungsgradkurven[2].Parameter, 48.0);
    // A user variable names the curves after the preset's variable.
    Sweep(SweepVariable1, 1, 2, 2, 2);
    QCOMPARE(Engine().Wirkungsgradkurven[1].ParameterName, Engine().CircuitData[0].General.VariablesNames[0]);
    QCOMPARE(Engine().Wirkungsgradkurven[1].Parameter, 2.0);
    // A new sweep replaces the family; a cancel leaves the curves it did not reach empty.
    host_.cancelAfter = [](int updates) { return updates >= 1; };
    Sweep(SweepInputVoltage, 350, 450, 3, 8);
    // The hook is removed at once, otherwise the sweeps of later tests would be cancelled as well.
    host_.cancelAfter = nullptr;
    // The family has its full size even after a cancel. Code that reads it has to expect curves
    // without points.
    QCOMPARE(Engine().Wirkungsgradkurven.size(), size_t(3));
    QVERIFY(Engine().Wirkungsgradkurven[2].Pac.empty());
    QVERIFY(!host_.calcProgressOpen);
  }

  void DCFrequencySweep() {
    // Device 1's second loss fraction uses stage 0 when the file says so; find one.
    const auto& devices = Engine().Devices;
    // Minus one means nothing found yet. The break leaves just the inner loop; the condition on d
    // then ends the outer one.
    int d = -1, l = -1;
    for (size_t i = 0; i < devices.size() && d < 0; ++i)
      for (size_t k = 0; k < devices[i].LossFractions.size(); ++k)
        if (devices[i].LossFractions[k].UseDCDCNumber == 0) {
          d = int(i);
          l = int(k);
          break;
        }
    QVERIFY(d >= 0);
    Choose(d, l);
    Sweep(SweepDCFrequency, 16000, 48000, 3, 2);
    const auto& c = Engine().Wirkungsgradkurven;
    const bool stage = !Engine().CircuitData[0].DCDCs.empty();
    // Whether the preset has a DC stage depends on the project file, so both outcomes are covered.
    // With a stage the parameter runs from 16 to 48 kHz, without one it reads 3 on the first and
    // the last curve.
    QCOMPARE(c[0].Parameter, stage ? 16.0 : 3.0);
    QCOMPARE(c[2].Parameter, stage ? 48.0 : 3.0);
    // The last frequency of the sweep must not remain in the preset's own stage.
    QVERIFY(Engine().CircuitData[0].DCDCs.empty() || Engine().CircuitData[0].DCDCs[0].fsw_dc != "48000");
  }

  void TimeFunctionsAgainstTheEngine() {
    Choose(0, 0);
    const TCircuitData& c = Engine().CircuitData[0];
    const TCalcSettings& st = Engine().CalcSettings;
    // Choosing a time function sets the axis to run from one grid period before zero to two after
    // it.
    const double T = st.GridPeriod;
    DiagramRecorder rec;
    form_->Kit.SetRecorder(&rec);
    // A resolution of 50 counts intervals, so the curves below have 51 points, with both ends of
    // the axis included.
    form_->CurveResolutionEdit->setValue(50);

    form_->DrawSelectBox->setCurrentIndex(3);
    QCOMPARE(form_->AchseXMinEdit->value(), -T);
    QCOMPARE(form_->AchseXMaxEdit->value(), 2 * T);
    rec.Clear();
    form_->RepaintGraph();
    QCOMPARE(rec.Texts("legend"), (QStringList{"i.Lac(t) PosEnv", "i.Lac(t) Ideal", "i.Lac(t) NegEnv"}));
    const auto ideal = CurveOf(rec, Qt::red);
    QCOMPARE(ideal.size(), size_t(51));
    QCOMPARE(ideal.front()[0], -T);
    // The first, an inner and the last sample are compared. A default device and loss fraction are
    // enough for the expected grid current.
    for (size_t k : {size_t(0), size_t(17), size_t(50)})
      QCOMPARE(ideal[k][1], ACCurrentAt(c, TDevice{}, TLossFraction{}, ideal[k][0], st));

    // The samples run over the axis from its minimum to its maximum.
    form_->AchseXMinEdit->setValue(0.01);
    form_->AchseXMaxEdit->setValue(0.03);
    form_->DrawSelectBox->setCurrentIndex(4);
    // Choosing a drawing item can bring its own axis range, as seen above for item 3, so the
    // limits are entered again after the switch to item 4.
    form_->AchseXMinEdit->setValue(0.01);
    form_->AchseXMaxEdit->setValue(0.03);
    rec.Clear();
    form_->RepaintGraph();
    const auto power = CurveOf(rec, QColor(0, 255, 0));
    QCOMPARE(power.front()[0], 0.01);
    // The last sample is compared with a tolerance because 0.03 may be reached through rounded
    // steps.
    QVERIFY(std::abs(power.back()[0] - 0.03) < 1e-15);
    // The engine gives W and the diagram shows kW, hence the factor 0.001.
    QCOMPARE(power[20][1], 0.001 * ACPowerAt(c, TDevice{}, TLossFraction{}, power[20][0], st));

    form_->DrawSelectBox->setCurrentIndex(2);
    rec.Clear();
    form_->RepaintGraph();
    {
      // The formulas of the fraction have to be evaluated before the engine function can use its
      // values. This is done on a copy, so the project's own fraction stays as loaded.
      TLossFraction dc = Engine().Devices[0].LossFractions[0];
      EvalLossFractionValues(dc, host_.MainParser());
      const auto inductor = CurveOf(rec, QColor(0, 255, 0));
      QCOMPARE(inductor.size(), size_t(51));
      QCOMPARE(inductor[40][1],
               DCDCInductorCurrentAt(c, Engine().Devices[0], dc, inductor[40][0], host_.MainParser(), st));
    }

    form_->DrawSelectBox->setCurrentIndex(6);
    rec.Clear();
    form_->RepaintGraph();
    // This evaluated copy serves both the duty cycle and the conduction loss comparison below.
    TLossFraction lf = Engine().Devices[0].LossFractions[0];
    EvalLossFractionValues(lf, host_.MainParser());
    const auto duty = CurveOf(rec, Qt::blue);
    QCOMPARE(duty.size(), size_t(51));
    QCOMPARE(duty[33][1], CalcDutyCycleAt(c, Engine().Devices[0], lf, duty[33][0], st));

    form_->DrawSelectBox->setCurrentIndex(5);
    rec.Clear();
    form_->RepaintGraph();
    QCOMPARE(rec.Texts("legend"), (QStringList{"P.Cond(t)", "P.SwOn(t)", "P.SwOff(t)", "P.SwRec(t)"}));
    QCOMPARE(rec.Texts("text"), (QStringList{"L", "R"}));
    const auto cond = CurveOf(rec, Qt::red);
    // Sample 25 of 0 to 50 is the middle of the time axis.
    QCOMPARE(cond[25][1], ConductionLossCallback(c, Engine().Devices[0], lf, cond[25][0], host_.MainParser(), st));
    form_->Kit.SetRecorder(nullptr);
  }

  void PaintingLeavesTheProjectAsItWas() {
    QTemporaryDir dir;
    const QString a = dir.filePath("a.zpj"), b = dir.filePath("b.zpj");
    Choose(0, 0);
    // The project is saved before and after the paintings, and the two files are compared byte by
    // byte. A change in any saved value shows up, without a list of fields to keep up to date.
    SaveProjectFile(a.toStdString(), ',');
    const size_t reports = Engine().Reports.size();
    // The loop starts at -1, so painting without a selection is covered along with the seven
    // items.
    for (int item = -1; item < 7; ++item) {
      form_->DrawSelectBox->setCurrentIndex(item);
      form_->RepaintGraph();
    }
    SaveProjectFile(b.toStdString(), ',');
    QCOMPARE(Bytes(b), Bytes(a));
    QCOMPARE(Engine().Reports.size(), reports);
  }

  void NoSelectionAndPanelToggle() {
    DiagramRecorder rec;
    form_->Kit.SetRecorder(&rec);
    form_->DrawSelectBox->setCurrentIndex(-1);
    rec.Clear();
    form_->RepaintGraph();
    // Without a selection the frames are still drawn but no curve is.
    QCOMPARE(rec.Count("frame"), 4);
    QCOMPARE(rec.Count("curve"), 0);
    // A right click hides the side panel and narrows the window by its width; a second restores both.
    const int w = form_->width(), pw = form_->Panel1->width();
    QTest::mousePress(form_->PaintBox1, Qt::RightButton, Qt::NoModifier, QPoint(30, 30));
    QVERIFY(!form_->Panel1->isVisible());
    QCOMPARE(form_->width(), w - pw);
    QTest::mousePress(form_->PaintBox1, Qt::RightButton, Qt::NoModifier, QPoint(30, 30));
    QVERIFY(form_->Panel1->isVisible());
    QCOMPARE(form_->width(), w);
    // A left drag turns the view within 0..90; the right button does not.
    form_->DrawSelectBox->setCurrentIndex(0);
    // Starting at 80, the drag of 30 pixels to the right would pass 90, so this checks the upper
    // limit.
    form_->View.PaintPosition = 80;
    QTest::mousePress(form_->PaintBox1, Qt::LeftButton, Qt::NoModifier, QPoint(30, 30));
    // The event is built by hand to report the left button as held: a move has no button of its
    // own, but the drag needs it among the pressed ones.
    QMouseEvent move(QEvent::MouseMove, QPointF(60, 40), form_->PaintBox1->mapToGlobal(QPointF(60, 40)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form_->PaintBox1, &move);
    QCOMPARE(form_->View.PaintPosition, 90);
    QTest::mouseRelease(form_->PaintBox1, Qt::LeftButton, Qt::NoModifier, QPoint(60, 40));
  }

  void Export() {
    QTemporaryDir dir;
    ScriptedPrompts prompts;
    // An answer must be queued before the click, because the export asks for the file name during
    // it.
    prompts.QueueCancel();
    form_->ExportGraphBtnClick();
    QVERIFY(prompts.Of(ScriptedPrompts::Kind::Message).empty());
    QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    // A metafile name is written as SVG at the scale of the edit.
    form_->ScaleEdit->setValue(2);
    prompts.QueueText(dir.filePath("bild.wmf"));
    form_->ExportGraphBtnClick();
    QVERIFY(prompts.Of(ScriptedPrompts::Kind::Message).empty());
    QVERIFY(QFile::exists(dir.filePath("bild.svg")));
    prompts.QueueText(dir.filePath("bild.bmp"));
    form_->ExportGraphBtnClick();
    // The expected bitmap size follows from the paint box and the anti-aliasing factor; the value
    // in ScaleEdit does not enter it.
    QCOMPARE(QImage(dir.filePath("bild.bmp")).size(), form_->PaintBox1->size() * host_.AntiAliasMode());
    prompts.QueueText(dir.filePath("bild.txt"));
    form_->ExportGraphBtnClick();
    // An unknown extension gives one message and no file. The earlier exports have added no
    // message, so the count is exactly one.
    QCOMPARE(prompts.Of(ScriptedPrompts::Kind::Message).size(), size_t(1));
    QVERIFY(!QFile::exists(dir.filePath("bild.txt")));
  }

  void Grabs() {
    QString out = qEnvironmentVariable("ZEPHALON_GRAB_DIR");
    if (out.isEmpty()) out = QDir::temp().filePath("grabs");
    QDir().mkpath(out);
    Choose(0, 0);
    form_->CurveResolutionEdit->setValue(200);
    Sweep(SweepInputVoltage, 350, 450, 3, 12);
    // For items 0 and 1 the sweep runs again once the item is chosen, so the family is fresh when
    // the picture is taken.
    for (int item = 0; item < 7; ++item) {
      form_->DrawSelectBox->setCurrentIndex(item);
      if (item <= 1) Sweep(SweepInputVoltage, 350, 450, 3, 12);
      QVERIFY(form_->grab().save(out + QStringLiteral("/plotter-%1.png").arg(item)));
    }
    // English (when the catalogue is built).
    if (SwitchLanguage("en", ZEPHALON_BIN_DIR "/locale")) {
      // The language switch alone leaves the open form as it is; its texts change with this call.
      form_->Retranslate();
      form_->DrawSelectBox->setCurrentIndex(5);
      QVERIFY(form_->grab().save(out + QStringLiteral("/plotter-en.png")));
      // German is set again because the form and the language are shared with whatever runs next.
      SwitchLanguage("de", ZEPHALON_BIN_DIR "/locale");
      form_->Retranslate();
    }
  }
};

QTEST_MAIN(PlotterTest)
#include "tst_plotter.moc"
