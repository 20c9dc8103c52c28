// The device panel below the tree: what a selected node shows and enables,
// what an edit stores for one device and for the group, and the double click
// that applies a setup value to every device of every preset.
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QToolButton>
#include <QtTest>

#include "app/floatedit.h"
#include "app/devicetreepanel.h"
#include "app/mainfrm.h"
#include "app/support/devices.h"
#include "app/support/program.h"
#include "engine/presets.h"
#include "engine/state.h"
#include "platform/gui/prompts.h"
#include "platform/gui/ribbon/statusbar.h"

namespace {

// Drives the device panel through the widgets of a running main form and checks what arrives in
// the engine state. A test starts the program, appends devices straight to the Engine() list,
// rebuilds the tree and then selects a node; the rebuild has to come after the appending, since
// the test's nodes are looked up in the rebuilt tree. Edits are then made in the panel's fields
// and compared with the device itself or with its setup in a preset. Immediate recalculation is
// switched off except in the one test about it. The first preset exists once the program has
// started; a second one is added where presets must be told apart.
TDevice& Append(uint8_t type, const std::string& id) {
  TDevice d = NewDevice(type);
  d.Identifier = id;
  d.LossFractions.push_back(NewLossFraction());
  Engine().Devices.push_back(d);
  return Engine().Devices.back();
}

// Finds the setup a preset stores for a device, matched by ID. A null result means that nothing is
// stored and the defaults apply, which the tests keep apart from a stored setup that happens to
// hold default values. The pointer leads into the preset's own list, so the tests fetch it after
// the edit they check.
const TDeviceSetup* SetupOf(const TCircuitData& c, const TDevice& d) {
  for (const TDeviceSetup& s : c.DeviceSetups)
    if (s.DeviceID == d.ID) return &s;
  return nullptr;
}

// The new preset has an ID of its own and no setups. It becomes CircuitData[1] and is not entered
// in the form's PresetBox; a test that switches to it must add the item itself.
void AddPreset() {
  TCircuitData c;
  c.ID = Guid::New();
  c.Description = "Zweites Preset";
  Engine().CircuitData.push_back(c);
}

}  // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills the table for the slot of
// the same name, which then runs once per row.
class DevicePanelTest : public QObject {
  Q_OBJECT
 private slots:
  // Runs before every row, not just once per class, so settings left by one row cannot reach the
  // next.
  void init() { RemoveSettings(); }

  void SelectionEnablesAndShows_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("node");  // 0 device, 1 loss fraction, 2 root
    // Enabled: config, copy, delete, add fraction, fraction commands, Tj, Tj_max,
    // multiplier, chips, gate on/off, gate rec/dIf/dt.
    QTest::addColumn<QString>("enabled");
    // One digit per widget, in the order of the widgets array in the test. For the IGBT the fifth
    // digit (fraction commands) and the last (gate rec, dIf/dt) are 0; the diode swaps the last
    // two digits, and the resistor has 0 in both.
    QTest::newRow("IGBT") << int(DeviceIGBT) << 0 << "11110111110";
    QTest::newRow("MOSFET") << int(DeviceMOSFET) << 0 << "11110111110";
    QTest::newRow("diode") << int(DeviceDiode) << 0 << "11110111101";
    QTest::newRow("resistor") << int(DeviceResistor) << 0 << "11110111000";
    QTest::newRow("loss fraction") << int(DeviceDiode) << 1 << "00001000000";
    QTest::newRow("root") << int(DeviceDiode) << 2 << "00000000000";
  }

  // Fills one device with values that differ from the defaults, selects the node kind of the row
  // and reads back both the enabled state and the shown values.
  void SelectionEnablesAndShows() {
    QFETCH(int, type);
    QFETCH(int, node);
    QFETCH(QString, enabled);
    auto program = StartProgram();
    Tmainform& m = program->main();
    // Recalculation is not what these tests look at.
    m.CalculateOnChangesCheckbox->setChecked(false);
    TDeviceTreePanel* p = m.DeviceTreePanel;
    TDevice& d = Append(static_cast<uint8_t>(type), "X1");
    d.GateOnResistor = 4.7;
    d.GateOffResistor = 3.3;
    d.GateRecResistor = 2.2;
    d.dIfdt = 6e8;
    d.lossmultiplicator = 6;
    d.MaxJunctionTemperature = 175;
    SetDeviceSetup(Engine().CircuitData[0], d, 4, 2.5, -15);
    m.RebuildDeviceTree();
    // The device is selected first in every row, so that the panel is filled before the root is
    // selected. Only then can the root case show which fields go to 0 and which keep 175 and 6.
    SelectNode(m, DeviceNode(m, 0));
    const QModelIndex index = node == 0   ? DeviceNode(m, 0)
                              : node == 1 ? LossFractionNode(m, 0, 0)
                                          : DeviceNode(m, 0).parent();
    SelectNode(m, index);

    QWidget* const widgets[] = {p->DeviceConfigBtn, p->DeviceCopyBtn,     p->DeviceDeleteBtn,
                                p->LossRelationAddBtn, p->LossRelationConfigBtn, p->JunctionTemperatureEdit,
                                p->tjmaxEdit, p->lossmultiplicatoredit, p->SerialChipsEdit, p->RgonEdit,
                                p->RgRecEdit};
    QString state;
    // Builds a string such as 11110111110, so a failing comparison shows at once which widget
    // differs.
    for (QWidget* w : widgets) state += w->isEnabled() ? '1' : '0';
    QCOMPARE(state, enabled);
    // The fields missing from the string must follow their partner: both chip counts, both gate
    // resistors, and so on.
    QCOMPARE(p->ParallelChipsEdit->isEnabled(), p->SerialChipsEdit->isEnabled());
    QCOMPARE(p->RgoffEdit->isEnabled(), p->RgonEdit->isEnabled());
    QCOMPARE(p->difdtEdit->isEnabled(), p->RgRecEdit->isEnabled());
    QCOMPARE(p->LossFractionCopyBtn->isEnabled(), p->LossRelationConfigBtn->isEnabled());
    QCOMPARE(p->LossRelationDeleteBtn->isEnabled(), p->LossRelationConfigBtn->isEnabled());

    if (node == 2) {
      // No device: the values go to 0, Tj_max and the multiplier keep theirs.
      QCOMPARE(p->SerialChipsEdit->value(), 0);
      QCOMPARE(p->ParallelChipsEdit->value(), 0.0);
      QCOMPARE(p->JunctionTemperatureEdit->value(), 0);
      QCOMPARE(p->RgonEdit->value(), 0.0);
      QCOMPARE(p->tjmaxEdit->value(), 175);
      QCOMPARE(p->lossmultiplicatoredit->value(), 6);
    } else {
      // A loss-fraction node shows its device's values too.
      QCOMPARE(p->SerialChipsEdit->value(), 4);
      QCOMPARE(p->ParallelChipsEdit->value(), 2.5);
      QCOMPARE(p->JunctionTemperatureEdit->value(), -15);
      QCOMPARE(p->RgonEdit->value(), 4.7);
      QCOMPARE(p->RgoffEdit->value(), 3.3);
      QCOMPARE(p->RgRecEdit->value(), 2.2);
      // The device stores 6e8 and the field shows 600, a factor of one million.
      QCOMPARE(p->difdtEdit->value(), 600.0);
      QCOMPARE(p->lossmultiplicatoredit->value(), 6);
      QCOMPARE(p->tjmaxEdit->value(), 175);
    }
    // Filling the panel stored nothing.
    QCOMPARE(d.lossmultiplicator, uint16_t(6));
    QCOMPARE(SetupOf(Engine().CircuitData[0], d)->UsedChipsInSerial, uint16_t(4));
  }

  // The typed value goes into the field; the stored one is expected in the engine. They differ
  // where a unit is converted or a limit applies. Typed values must also differ from what the
  // field shows, because a Qt spin box signals only real changes.
  void EditsOfOneDevice_data() {
    QTest::addColumn<QString>("edit");
    QTest::addColumn<double>("typed");
    QTest::addColumn<double>("stored");
    QTest::newRow("RgOn") << "RgonEdit" << 12.5 << 12.5;
    // Zero is a valid resistance and has to replace the default of 5.
    QTest::newRow("RgOff") << "RgoffEdit" << 0.0 << 0.0;
    QTest::newRow("dIf/dt in A/us") << "difdtEdit" << 600.0 << 6e8;
    QTest::newRow("Tj_max") << "tjmaxEdit" << 300.0 << 300.0;
    // 65535 is the largest value of the uint16_t the multiplier is stored in; 70000 must stop
    // there and not wrap around to 4464.
    QTest::newRow("multiplier capped") << "lossmultiplicatoredit" << 70000.0 << 65535.0;
    QTest::newRow("temperature below zero") << "JunctionTemperatureEdit" << -40.0 << -40.0;
    // -1 must count as an ordinary temperature and not as a mark for a missing value.
    QTest::newRow("temperature -1") << "JunctionTemperatureEdit" << -1.0 << -1.0;
    QTest::newRow("chips in series capped") << "SerialChipsEdit" << 70000.0 << 65535.0;
    QTest::newRow("chips in parallel") << "ParallelChipsEdit" << 2.5 << 2.5;
  }

  // Edits one field by its object name and checks three things: the value is stored in the right
  // place, a setup appears only for setup values, and the second device stays as it was.
  void EditsOfOneDevice() {
    QFETCH(QString, edit);
    QFETCH(double, typed);
    QFETCH(double, stored);
    auto program = StartProgram();
    Tmainform& m = program->main();
    // Recalculation is not what these tests look at.
    m.CalculateOnChangesCheckbox->setChecked(false);
    TDeviceTreePanel* p = m.DeviceTreePanel;
    TDevice& device = Append(DeviceIGBT, "T1");
    TDevice& other = Append(DeviceIGBT, "T2");
    other.Selected = true;  // in the group, but multi-device changes are off
    device.Selected = false;
    // A full copy, so that the later comparison covers every field the equality operator looks at.
    const TDevice otherBefore = other;
    m.RebuildDeviceTree();
    SelectNode(m, DeviceNode(m, 0));
    QVERIFY(!m.MultiDeviceChangeCheckbox->isChecked());
    // The device has no setup in the preset yet.
    QVERIFY(!SetupOf(Engine().CircuitData[0], device));

    auto* w = p->findChild<QAbstractSpinBox*>(edit);
    QVERIFY(w);
    // Neither spin box class derives from the other, so at most one of the two casts succeeds and
    // the value is set once.
    if (auto* d = qobject_cast<QDoubleSpinBox*>(w)) d->setValue(typed);
    if (auto* i = qobject_cast<QSpinBox*>(w)) i->setValue(static_cast<int>(typed));

    const TDeviceSetup* s = SetupOf(Engine().CircuitData[0], device);
    if (edit == "RgonEdit") QCOMPARE(device.GateOnResistor, stored);
    if (edit == "RgoffEdit") QCOMPARE(device.GateOffResistor, stored);
    if (edit == "difdtEdit") QCOMPARE(device.dIfdt, stored);
    if (edit == "tjmaxEdit") QCOMPARE(device.MaxJunctionTemperature, int(stored));
    if (edit == "lossmultiplicatoredit") QCOMPARE(device.lossmultiplicator, uint16_t(stored));
    const bool setupValue = edit == "JunctionTemperatureEdit" || edit == "SerialChipsEdit" || edit == "ParallelChipsEdit";
    // Temperature and chip counts belong to the preset and create a setup. Resistors, dIf/dt,
    // Tj_max and the multiplier belong to the device and must not create one.
    QCOMPARE(s != nullptr, setupValue);
    if (setupValue) {
      // A setup made for the change carries the defaults besides the value.
      QCOMPARE(double(s->JunctionTemperature), edit == "JunctionTemperatureEdit" ? stored : 140.0);
      QCOMPARE(double(s->UsedChipsInSerial), edit == "SerialChipsEdit" ? stored : 1.0);
      QCOMPARE(s->UsedChipsInParallel, edit == "ParallelChipsEdit" ? stored : 1.0);
    }
    QVERIFY(other == otherBefore);
    QVERIFY(!SetupOf(Engine().CircuitData[0], other));

    // Selecting the node again shows the stored value.
    SelectNode(m, LossFractionNode(m, 0, 0));
    SelectNode(m, DeviceNode(m, 0));
    // The field's own maximum decides what can be shown. For the 70000 rows both checks agree only
    // if that maximum is 65535.
    if (auto* d = qobject_cast<QDoubleSpinBox*>(w)) QCOMPARE(d->value(), std::min(typed, d->maximum()));
    if (auto* i = qobject_cast<QSpinBox*>(w)) QCOMPARE(i->value(), std::min(int(typed), i->maximum()));
  }

  void EditsOfAGroup_data() {
    QTest::addColumn<bool>("multi");
    QTest::addColumn<bool>("groupSelected");
    QTest::newRow("multi-device changes, group") << true << true;
    QTest::newRow("multi-device changes, no group") << true << false;
    QTest::newRow("single device, group") << false << true;
  }

  // Edits the first IGBT while a resistor and a diode may be in the group. The edited device takes
  // the values in every row; the other two take them only with multi-device changes on and the
  // group selected.
  void EditsOfAGroup() {
    QFETCH(bool, multi);
    QFETCH(bool, groupSelected);
    auto program = StartProgram();
    Tmainform& m = program->main();
    // Recalculation is not what these tests look at.
    m.CalculateOnChangesCheckbox->setChecked(false);
    TDeviceTreePanel* p = m.DeviceTreePanel;
    TDevice& igbt = Append(DeviceIGBT, "T1");
    TDevice& resistor = Append(DeviceResistor, "R1");
    TDevice& diode = Append(DeviceDiode, "D1");
    TDevice& outside = Append(DeviceIGBT, "T2");
    resistor.Selected = groupSelected;
    diode.Selected = groupSelected;
    // The diode starts with 3 in series, 4 in parallel and 90 degrees, so a value that was
    // overwritten by mistake can be told from a default.
    SetDeviceSetup(Engine().CircuitData[0], diode, 3, 4, 90);
    AddPreset();
    m.MultiDeviceChangeCheckbox->setChecked(multi);
    m.RebuildDeviceTree();
    SelectNode(m, DeviceNode(m, 0));

    p->ParallelChipsEdit->setValue(2.5);
    p->RgonEdit->setValue(8.2);
    p->JunctionTemperatureEdit->setValue(110);
    p->tjmaxEdit->setValue(160);

    const bool group = multi && groupSelected;
    const TCircuitData& c = Engine().CircuitData[0];
    QCOMPARE(SetupOf(c, igbt)->UsedChipsInParallel, 2.5);
    QCOMPARE(SetupOf(c, igbt)->JunctionTemperature, 110);
    QCOMPARE(igbt.GateOnResistor, 8.2);
    QCOMPARE(igbt.MaxJunctionTemperature, 160);
    // The group takes every value, whatever its type.
    for (TDevice* d : {&resistor, &diode}) {
      const TDeviceSetup* s = SetupOf(c, *d);
      // Without the group edit the diode keeps its 4, while the resistor has no setup at all and
      // counts as the default 1.
      QCOMPARE(s ? s->UsedChipsInParallel : 1.0, group ? 2.5 : (d == &diode ? 4.0 : 1.0));
      // Both start with 0. As members of the group they take 8.2 too, although their own nodes
      // would leave this field disabled.
      QCOMPARE(d->GateOnResistor, group ? 8.2 : 0.0);
      QCOMPARE(d->MaxJunctionTemperature, group ? 160 : 150);
    }
    // Values not edited stay; other presets and devices outside the group stay.
    QCOMPARE(SetupOf(c, diode)->UsedChipsInSerial, uint16_t(3));
    QCOMPARE(SetupOf(c, diode)->JunctionTemperature, group ? 110 : 90);
    QVERIFY(!SetupOf(c, outside));
    QCOMPARE(outside.GateOnResistor, 5.0);
    QVERIFY(Engine().CircuitData[1].DeviceSetups.empty());
  }

  void DoubleClickAppliesToAllPresets_data() {
    QTest::addColumn<QString>("edit");
    QTest::addColumn<int>("answer");
    QTest::newRow("parallel, yes") << "ParallelChipsEdit" << int(mrYes);
    QTest::newRow("series, yes") << "SerialChipsEdit" << int(mrYes);
    QTest::newRow("temperature, yes") << "JunctionTemperatureEdit" << int(mrYes);
    QTest::newRow("parallel, no") << "ParallelChipsEdit" << int(mrNo);
  }

  // Sets three values for T1 in the first preset, double-clicks one field and checks that, after a
  // yes, this one value reaches each device in both presets.
  void DoubleClickAppliesToAllPresets() {
    QFETCH(QString, edit);
    QFETCH(int, answer);
    auto program = StartProgram();
    Tmainform& m = program->main();
    // Recalculation is not what these tests look at.
    m.CalculateOnChangesCheckbox->setChecked(false);
    TDeviceTreePanel* p = m.DeviceTreePanel;
    TDevice& a = Append(DeviceIGBT, "T1");
    Append(DeviceResistor, "R1");
    AddPreset();
    // T1 gets different values in the second preset, which shows that the two values not
    // double-clicked survive there.
    SetDeviceSetup(Engine().CircuitData[1], a, 7, 3, 80);
    m.RebuildDeviceTree();
    SelectNode(m, DeviceNode(m, 0));
    p->ParallelChipsEdit->setValue(1.5);
    p->SerialChipsEdit->setValue(2);
    p->JunctionTemperatureEdit->setValue(-5);
    // A copy, not a reference: it has to keep the state from before the double click.
    const auto before = Engine().CircuitData;

    ScriptedPrompts prompts;
    // The answer must be queued before the double click, which asks the question at once.
    prompts.QueueResult(answer);
    auto* w = p->findChild<QAbstractSpinBox*>(edit);
    // The text area of a spin box is a child QLineEdit that receives the mouse events itself, so
    // the click goes there.
    QTest::mouseDClick(w->findChild<QLineEdit*>(), Qt::LeftButton);
    const auto questions = prompts.Of(ScriptedPrompts::Kind::MessageDlg);
    QCOMPARE(questions.size(), size_t(1));
    QCOMPARE(questions[0].text, QString("Soll dieser Wert auf alle Bauteile und alle Schaltungspresets übertragen werden?"));
    QCOMPARE(questions[0].captions, QStringList({"&Ja", "&Nein"}));
    if (answer != mrYes) {
      QVERIFY(Engine().CircuitData == before);
      return;
    }
    for (size_t c = 0; c < Engine().CircuitData.size(); ++c)
      for (const TDevice& d : Engine().Devices) {
        const TDeviceSetup* s = SetupOf(Engine().CircuitData[c], d);
        QVERIFY(s);
        // The expected setup is the earlier one, or the defaults where none was stored, with one
        // field replaced. For the series row, T1 in the second preset goes from 7, 3, 80 to 2, 3,
        // 80, and R1 from the defaults to 2, 1, 140.
        TDeviceSetup old = LookupDeviceSetup(before[c], d);
        if (edit == "ParallelChipsEdit") old.UsedChipsInParallel = 1.5;
        if (edit == "SerialChipsEdit") old.UsedChipsInSerial = 2;
        if (edit == "JunctionTemperatureEdit") old.JunctionTemperature = -5;
        QCOMPARE(*s, old);
      }
  }

  void ChangesRecalculateOnlyWhenAskedTo_data() {
    QTest::addColumn<bool>("immediate");
    QTest::newRow("immediate recalculation") << true;
    QTest::newRow("values only") << false;
  }

  // Uses an older report as a marker: whether it is still there after the edit tells whether a
  // recalculation ran.
  void ChangesRecalculateOnlyWhenAskedTo() {
    QFETCH(bool, immediate);
    auto program = StartProgram();
    Tmainform& m = program->main();
    m.CalculateOnChangesCheckbox->setChecked(immediate);
    Append(DeviceIGBT, "T1");
    m.RebuildDeviceTree();
    SelectNode(m, DeviceNode(m, 0));
    // A recalculation empties the reports of earlier values first; a change
    // that only stores the value leaves them.
    AddReport(0, "T1", "", "", "", "", "", "Hinweis", ReportWarning);
    // Makes the status bar match the report just added by hand.
    m.dxRibbonStatusBar1->SetPanelVisible(1, true);
    ScriptedPrompts prompts;
    m.DeviceTreePanel->SerialChipsEdit->setValue(3);
    QCOMPARE(SetupOf(Engine().CircuitData[0], Engine().Devices[0])->UsedChipsInSerial, uint16_t(3));
    // A recalculation may add reports of its own, so the text of the first one is compared and not
    // only the number.
    const bool earlier = !Engine().Reports.empty() && Engine().Reports[0].Messagetext == "Hinweis";
    QCOMPARE(earlier, !immediate);
    if (!immediate) QCOMPARE(Engine().Reports.size(), size_t(1));
    // The panel must be visible exactly when reports are left, whichever way the row went.
    QCOMPARE(m.dxRibbonStatusBar1->PanelVisible(1), !Engine().Reports.empty());
    QVERIFY(prompts.Of(ScriptedPrompts::Kind::Error).empty());
  }

  // Fields and tree must follow the preset chosen in the box, and later edits must go to that
  // preset alone.
  void PresetChangeShowsItsSetups() {
    auto program = StartProgram();
    Tmainform& m = program->main();
    // Recalculation is not what these tests look at.
    m.CalculateOnChangesCheckbox->setChecked(false);
    TDevice& a = Append(DeviceIGBT, "T1");
    AddPreset();
    // The row in the box has to match the index in CircuitData: the second item stands for
    // CircuitData[1].
    m.PresetBox->addItem("Zweites Preset");
    SetDeviceSetup(Engine().CircuitData[1], a, 9, 4.5, 60);
    m.RebuildDeviceTree();
    SelectNode(m, DeviceNode(m, 0));
    // The first preset stores no setup for T1, so the default 1 is shown.
    QCOMPARE(m.DeviceTreePanel->SerialChipsEdit->value(), 1);
    m.PresetBox->setCurrentIndex(1);
    m.UpdateSelectionControls();
    QCOMPARE(m.DeviceTreePanel->SerialChipsEdit->value(), 9);
    QCOMPARE(m.DeviceTreePanel->ParallelChipsEdit->value(), 4.5);
    QCOMPARE(DeviceNode(m, 0).siblingAtColumn(TDeviceTreeModel::ColSerial).data().toString(), QString("9x"));
    // A value now goes into the second preset only.
    m.DeviceTreePanel->SerialChipsEdit->setValue(5);
    QCOMPARE(SetupOf(Engine().CircuitData[1], a)->UsedChipsInSerial, uint16_t(5));
    QVERIFY(!SetupOf(Engine().CircuitData[0], a));
  }
};

QTEST_MAIN(DevicePanelTest)
#include "tst_devicepanel.moc"
