// The device tree and its commands: new devices, edit with restore, the copy
// of loss data to the group, copy and delete, the tree's texts and sorting.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLocale>
#include <QMenu>
#include <QSpinBox>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>

#include "app/floatedit.h"
#include "app/devicetreepanel.h"
#include "app/graphicviewfrm.h"
#include "app/mainfrm.h"
#include "app/support/devices.h"
#include "app/support/program.h"
#include "editors/diodeeditfrm.h"
#include "editors/igbteditfrm.h"
#include "editors/mosfeteditfrm.h"
#include "editors/resistoreditfrm.h"
#include "engine/devices.h"
#include "engine/presets.h"
#include "engine/state.h"
#include "platform/gui/prompts.h"

namespace {

// Tests the device tree by running its commands in a started main form and comparing the engine's
// device list, the presets and the tree's nodes afterwards. Commands that open a modal editor need
// OnNextModal set up beforehand: it is given the expected dialog, an action to run in it and
// whether to close it with OK. Questions to the user are answered from a queue that must likewise
// be filled first. Nodes are found by the device's position in the engine list, which is
// independent of the row the tree shows it in.
QDialog* EditorOf(uint8_t type) {
  switch (type) {
    case DeviceIGBT: return IGBTEditForm;
    case DeviceMOSFET: return MosfetEditForm;
    case DeviceDiode: return DiodeEditForm;
    case DeviceResistor: return resistoreditform;
  }
  return nullptr;
}

// Gives the device that the editor of this type currently works on. It is read from the form, so
// it is of use only while that editor is open, as in the action passed to OnNextModal.
PDevice EditedDevice(uint8_t type) {
  switch (type) {
    case DeviceIGBT: return IGBTEditForm->Device;
    case DeviceMOSFET: return MosfetEditForm->Device;
    case DeviceDiode: return DiodeEditForm->Device;
    case DeviceResistor: return resistoreditform->Device;
  }
  return nullptr;
}

// Appends a device of the type with curve data and one loss fraction.
TDevice& Append(uint8_t type, const std::string& id) {
  TDevice d = NewDevice(type);
  d.Identifier = id;
  // The name follows from the identifier, so T1 becomes "Name T1"; the text of the delete question
  // and the copy tests count on this.
  d.Name = "Name " + id;
  TConductionLosses c;
  c.Temperature = 125;
  c.Currents = {0, 50};
  c.VoltageDrops = {0.8, 1.7};
  d.ConductionLosses.push_back(c);
  TLossFraction f = NewLossFraction();
  f.Description = "Anteil " + id;
  d.LossFractions.push_back(f);
  Engine().Devices.push_back(d);
  return Engine().Devices.back();
}

// Tells whether the preset stores a setup for this ID. It takes the ID and not the device, so it
// can also be asked about a device that has been deleted.
bool HasSetup(const TCircuitData& c, const Guid& id) {
  for (const TDeviceSetup& s : c.DeviceSetups)
    if (s.DeviceID == id) return true;
  return false;
}

}  // namespace

// As Qt Test requires, tests are private slots, and a _data slot supplies the rows of the test
// whose name it carries.
class DeviceTreeTest : public QObject {
  Q_OBJECT
 private slots:
  void init() { RemoveSettings(); }
  // Runs after each row, also when a check has failed and left the test early. It takes back the
  // German default locale that ChipColumns sets.
  void cleanup() { QLocale::setDefault(QLocale::c()); }

  void NewDevices_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("manufacturer");
    QTest::addColumn<QString>("identifier");
    QTest::addColumn<double>("rgOn");
    QTest::addColumn<double>("rgRec");
    QTest::addColumn<double>("difdt");
    QTest::addColumn<int>("zthTerms");
    QTest::addColumn<int>("root");  // 0 switches, 1 diodes, 2 resistors, -1 top level
    QTest::newRow("switch") << int(DeviceIGBT) << "Neuer Schalter" << "Neuer Hersteller" << "S?" << 5.0 << 0.0
                            << 0.0 << 4 << 0;
    QTest::newRow("diode") << int(DeviceDiode) << "Neue Diode" << "Neuer Hersteller" << "D?" << 0.0 << 5.0 << 6e8
                           << 4 << 1;
    QTest::newRow("resistor") << int(DeviceResistor) << "Neuer Widerstand" << "" << "R?" << 0.0 << 0.0 << 0.0 << 0
                              << 2;
    QTest::newRow("mosfet") << int(DeviceMOSFET) << "Neuer MOSFET" << "Neuer Hersteller" << "S?" << 5.0 << 0.0
                            << 0.0 << 4 << -1;
  }

  // Creates a device with the command for its type and checks its default values, its place in the
  // tree and that the presets stay untouched.
  void NewDevices() {
    QFETCH(int, type);
    QFETCH(QString, name);
    QFETCH(QString, manufacturer);
    QFETCH(QString, identifier);
    QFETCH(double, rgOn);
    QFETCH(double, rgRec);
    QFETCH(double, difdt);
    QFETCH(int, zthTerms);
    QFETCH(int, root);
    auto program = StartProgram();
    Tmainform& m = program->main();
    TDeviceTreePanel* p = m.DeviceTreePanel;
    QVERIFY(!p->MosfetAddItem->isVisible());
    // Copied before the command runs, to show later that neither adding nor selecting the device
    // has stored a setup.
    const auto presetsBefore = Engine().CircuitData;

    // The editor opens at once; cancelling it keeps the new device.
    auto edited = OnNextModal(EditorOf(static_cast<uint8_t>(type)), {}, false);
    switch (type) {
      case DeviceIGBT: p->IGBTAddItem->trigger(); break;
      case DeviceDiode: p->DiodeAddItem->trigger(); break;
      case DeviceResistor: p->ResistorAddItem->trigger(); break;
      // The menu item for MOSFETs is hidden, as checked above, so the handler is called directly.
      case DeviceMOSFET: p->MosfetAddBtnClick(); break;
    }
    QVERIFY(*edited);
    QCOMPARE(Engine().Devices.size(), size_t(1));
    const TDevice& d = Engine().Devices[0];
    QCOMPARE(int(d.DeviceType), type);
    QCOMPARE(QString::fromStdString(d.Name), name);
    QCOMPARE(QString::fromStdString(d.Manufacturer), manufacturer);
    QCOMPARE(QString::fromStdString(d.Identifier), identifier);
    QCOMPARE(d.GateOnResistor, rgOn);
    // Both gate resistors start with the same value, so one column serves for both.
    QCOMPARE(d.GateOffResistor, rgOn);
    QCOMPARE(d.GateRecResistor, rgRec);
    QCOMPARE(d.dIfdt, difdt);
    QCOMPARE(int(d.Zth_r.size()), zthTerms);
    QCOMPARE(int(d.Zth_tau.size()), zthTerms);
    QCOMPARE(d.NumberOfParallelChipsPerModule, uint16_t(1));
    QCOMPARE(d.lossmultiplicator, uint16_t(1));
    QCOMPARE(d.MaxJunctionTemperature, 150);
    QCOMPARE(d.X, 39);
    QCOMPARE(d.Y, 39);
    // The new device must have a real ID, because setups are matched to devices by it.
    QVERIFY(!(d.ID == Guid{}));
    QVERIFY(d.LossFractions.empty());
    if (type == DeviceResistor) {
      const TResistorLosses& r = d.ResistorLosses;
      QCOMPARE(r.Length, 1.0);
      QCOMPARE(r.Area, 1.5);
      QCOMPARE(r.Rho, 0.01678);
      QCOMPARE(r.Coefficient, 0.0039);
      QCOMPARE(r.Temperature, 20);
      QVERIFY(!r.UseACLossEstimation);
      QCOMPARE(r.PercentOfDCLosses, 20.0);
    } else {
      QCOMPARE(d.ResistorLosses, TResistorLosses{});
    }
    // The presets have not been given a setup by adding or showing the device.
    QVERIFY(Engine().CircuitData == presetsBefore);

    // Its node is selected under the root of its type (a MOSFET at the top).
    const QModelIndex node = p->SelectedNode();
    QCOMPARE(node, DeviceNode(m, 0));
    // In the order of the root column; -1 for the MOSFET stands for the invalid index, which is
    // the parent of top-level nodes.
    const QModelIndex roots[] = {p->Model->IGBTNode(), p->Model->DiodeNode(), p->Model->ResistorNode()};
    QCOMPARE(node.parent(), root < 0 ? QModelIndex() : roots[root]);
    if (root >= 0) QVERIFY(p->VST->isExpanded(roots[root]));
    // The three type nodes are there even without devices. A MOSFET has no type node and adds a
    // fourth row at the top level.
    QCOMPARE(p->Model->rowCount(), root < 0 ? 4 : 3);
    QCOMPARE(node.data().toString(), identifier);
    // The count comes from the default setup, since none is stored for the device.
    QCOMPARE(node.siblingAtColumn(TDeviceTreeModel::ColSerial).data().toString(), QString("1x"));
    QVERIFY(p->DeviceConfigBtn->isEnabled());
    QVERIFY(!p->LossRelationConfigBtn->isEnabled());
  }

  void EditRestoresUnlessOK_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("ok");
    for (int type : {int(DeviceIGBT), int(DeviceDiode), int(DeviceResistor), int(DeviceMOSFET)}) {
      QTest::addRow("type %d, OK", type) << type << true;
      QTest::addRow("type %d, cancel", type) << type << false;
    }
  }

  // Changes a device inside its editor and closes it with or without OK. The editor writes into
  // the list entry directly, so cancelling has to bring back the earlier state in full.
  void EditRestoresUnlessOK() {
    QFETCH(int, type);
    QFETCH(bool, ok);
    auto program = StartProgram();
    Tmainform& m = program->main();
    // A device in front puts the edited one at index 1, so a command that always took the first
    // device would be noticed.
    Append(DeviceIGBT, "T0");
    TDevice& d = Append(static_cast<uint8_t>(type), "X1");
    m.RebuildDeviceTree();
    TDevice before;
    // Taken before the editor opens, as the editor works on the device itself and leaves no other
    // record of the old values.
    CopyDevice(d, before, true);
    SelectNode(m, DeviceNode(m, 1));

    // The action touches plain texts, a value deep inside a curve, a whole list and the ID, so
    // restoring only some of these would show up.
    auto edited = OnNextModal(
        EditorOf(static_cast<uint8_t>(type)),
        [type] {
          // The editor works on the device in the list itself.
          PDevice e = EditedDevice(static_cast<uint8_t>(type));
          QCOMPARE(e, &Engine().Devices[1]);
          e->Identifier = "X9";
          e->Manufacturer = "Andere";
          e->Name = "Geändert";
          e->ConductionLosses[0].VoltageDrops[1] = 2.5;
          e->LossFractions.clear();
          e->ID = Guid::New();
        },
        ok);
    m.DeviceTreePanel->DeviceConfigBtn->click();
    QVERIFY(*edited);
    QCOMPARE(Engine().Devices.size(), size_t(2));
    const QModelIndex node = DeviceNode(m, 1);
    if (ok) {
      QCOMPARE(d.Name, std::string("Geändert"));
      QCOMPARE(d.ConductionLosses[0].VoltageDrops[1], 2.5);
      QCOMPARE(node.data().toString(), QString("X9"));
      QCOMPARE(node.siblingAtColumn(1).data().toString(), QString("Andere"));
      QCOMPARE(node.siblingAtColumn(2).data().toString(), QString("Geändert"));
    } else {
      // Equality covers more than the fields changed above, so a restore that damages another
      // compared field fails as well.
      QVERIFY(d == before);
      QCOMPARE(node.data().toString(), QString("X1"));
    }
  }

  void LossDataGoesToSelectedDevicesOfTheSameType_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("editorOk");
    QTest::newRow("OK, yes") << int(mrYes) << true;
    QTest::newRow("OK, no") << int(mrNo) << true;
    QTest::newRow("cancel") << int(mrYes) << false;
  }

  // Edits T1 with two more IGBTs and a diode in the group and one IGBT outside it. Loss data may
  // go only to T2 and T3, and only after both OK in the editor and yes to the question.
  void LossDataGoesToSelectedDevicesOfTheSameType() {
    QFETCH(int, answer);
    QFETCH(bool, editorOk);
    auto program = StartProgram();
    Tmainform& m = program->main();
    Append(DeviceIGBT, "T1");
    Append(DeviceIGBT, "T2").Selected = true;
    Append(DeviceIGBT, "T3").Selected = true;
    Append(DeviceDiode, "D1").Selected = true;
    Append(DeviceIGBT, "T4");
    // A copy of all devices, the reference both for values that must stay and for rows in which
    // nothing is copied.
    const auto before = Engine().Devices;
    m.RebuildDeviceTree();
    SelectNode(m, DeviceNode(m, 0));
    ScriptedPrompts prompts;
    // The answer is queued in the cancel row too, where it must remain unused.
    prompts.QueueResult(answer);

    auto edited = OnNextModal(
        IGBTEditForm,
        [] {
          PDevice e = IGBTEditForm->Device;
          e->Name = "Datenblatt B";
          e->Rth1 = 0.3;
          e->ConductionLosses[0].VoltageDrops = {0.9, 2.1};
          e->GateOnResistor = 7;
        },
        editorOk);
    m.DeviceTreePanel->DeviceConfigBtn->click();
    QVERIFY(*edited);

    const auto questions = prompts.Of(ScriptedPrompts::Kind::MessageDlg);
    // Cancelling the editor leaves no loss data to pass on, so no question may be asked.
    QCOMPARE(questions.size(), size_t(editorOk ? 1 : 0));
    if (editorOk) {
      QCOMPARE(questions[0].text, QString("Es wurden Geräte in der grafischen Ansicht selektiert. Sollen alle dort "
                                          "selektierten Geräte des gleichen Gerätetyps die bearbeiteten "
                                          "Verlustdaten übernehmen?"));
      QCOMPARE(questions[0].captions, QStringList({"&Ja", "&Nein"}));
    }
    const auto& d = Engine().Devices;
    const bool copied = editorOk && answer == mrYes;
    // T2 and T3, the IGBTs of the group. Name, Rth1 and the curve change together or not at all;
    // the gate resistor was set to 7 in the editor as well but must not be passed on.
    for (int i : {1, 2}) {
      QCOMPARE(d[i].Name, copied ? std::string("Datenblatt B") : before[i].Name);
      QCOMPARE(d[i].Rth1, copied ? 0.3 : before[i].Rth1);
      const std::vector<double> drops = copied ? std::vector<double>({0.9, 2.1}) : before[i].ConductionLosses[0].VoltageDrops;
      QCOMPARE(d[i].ConductionLosses[0].VoltageDrops, drops);
      // Identity and application values stay with each device.
      QCOMPARE(d[i].Identifier, before[i].Identifier);
      QCOMPARE(d[i].ID, before[i].ID);
      QCOMPARE(d[i].LossFractions, before[i].LossFractions);
      QCOMPARE(d[i].GateOnResistor, before[i].GateOnResistor);
    }
    QVERIFY(d[3] == before[3]);  // a diode of the group
    QVERIFY(d[4] == before[4]);  // an IGBT outside the group
  }

  // With no device in the group, OK ends the command without a question, and the second IGBT keeps
  // its name.
  void NoQuestionWithoutAGroup() {
    auto program = StartProgram();
    Tmainform& m = program->main();
    Append(DeviceIGBT, "T1");
    Append(DeviceIGBT, "T2");
    m.RebuildDeviceTree();
    SelectNode(m, DeviceNode(m, 0));
    ScriptedPrompts prompts;
    auto edited = OnNextModal(IGBTEditForm, [] { IGBTEditForm->Device->Name = "B"; }, true);
    m.DeviceTreePanel->DeviceConfigBtn->click();
    QVERIFY(*edited);
    QVERIFY(prompts.asked().empty());
    QCOMPARE(Engine().Devices[1].Name, std::string("Name T2"));
  }

  // Two kinds of selection meet here: the Selected flag, which marks the group, and the selected
  // node of the tree. The copy becomes the selected node but does not join the group.
  void CopyIsPlacedBesideAndNotSelected() {
    auto program = StartProgram();
    Tmainform& m = program->main();
    TDevice& original = Append(DeviceIGBT, "T1");
    original.X = 130;
    original.Y = 65;
    original.Selected = true;
    SetDeviceSetup(Engine().CircuitData[0], original, 3, 2, 100);
    // An unusual grid width, so that the offset of the copy can be traced to this setting.
    graphicviewform->RasterEdit->setValue(26);
    m.RebuildDeviceTree();
    SelectNode(m, DeviceNode(m, 0));

    m.DeviceTreePanel->DeviceCopyBtn->click();
    QCOMPARE(Engine().Devices.size(), size_t(2));
    const TDevice& copy = Engine().Devices[1];
    QCOMPARE(copy.Identifier, std::string("T1 (Kopie)"));
    QVERIFY(!(copy.ID == Engine().Devices[0].ID));
    QCOMPARE(copy.LossFractions, Engine().Devices[0].LossFractions);
    QCOMPARE(copy.ConductionLosses, Engine().Devices[0].ConductionLosses);
    // The copy is moved by one grid step in both directions: 130 + 26 = 156 and 65 + 26 = 91.
    QCOMPARE(copy.X, 156);
    QCOMPARE(copy.Y, 91);
    QVERIFY(!copy.Selected);
    QVERIFY(Engine().Devices[0].Selected);
    // The copy starts with the default setup and is the selected node.
    QVERIFY(!HasSetup(Engine().CircuitData[0], copy.ID));
    QCOMPARE(m.DeviceTreePanel->SelectedNode(), DeviceNode(m, 1));
    // The original has 3 in series in this preset; the copy shows the default 1 because the setup
    // is not copied along.
    QCOMPARE(m.DeviceTreePanel->SerialChipsEdit->value(), 1);

    // The first copy is now the selected node, so this click copies the copy and the suffix
    // appears twice.
    m.DeviceTreePanel->DeviceCopyBtn->click();
    QCOMPARE(Engine().Devices[2].Identifier, std::string("T1 (Kopie) (Kopie)"));
  }

  void Delete_data() {
    QTest::addColumn<int>("answer");
    QTest::newRow("yes") << int(mrYes);
    QTest::newRow("no") << int(mrNo);
  }

  // Deletes the first of three devices of different types. After a yes the device and its setup
  // must be gone; after a no the list stays as it was.
  void Delete() {
    QFETCH(int, answer);
    auto program = StartProgram();
    Tmainform& m = program->main();
    TDevice& first = Append(DeviceIGBT, "T1");
    first.Manufacturer = "Hersteller";
    Append(DeviceDiode, "D1");
    Append(DeviceResistor, "R1");
    // Each device gets a stored setup, so that the removal of the first one's setup can be seen.
    // The values passed as nullopt are not given.
    for (const TDevice& d : Engine().Devices) SetDeviceSetup(Engine().CircuitData[0], d, 2, std::nullopt, std::nullopt);
    // The IDs are copied because the positions in the list change with the deletion.
    const Guid firstId = first.ID, thirdId = Engine().Devices[2].ID;
    m.RebuildDeviceTree();
    SelectNode(m, DeviceNode(m, 0));
    ScriptedPrompts prompts;
    prompts.QueueResult(answer);
    m.DeviceTreePanel->DeviceDeleteBtn->click();

    const auto questions = prompts.Of(ScriptedPrompts::Kind::MessageDlg);
    QCOMPARE(questions.size(), size_t(1));
    QCOMPARE(questions[0].text, QString("Soll das selektierte Bauteil \"T1 (Hersteller Name T1)\" gelöscht werden?"));
    QCOMPARE(questions[0].captions, QStringList({"&Ja", "&Nein"}));
    // The tree is rebuilt either way: nothing is selected.
    QVERIFY(!m.DeviceTreePanel->SelectedNode().isValid());
    const auto& devices = Engine().Devices;
    if (answer == mrYes) {
      QCOMPARE(devices.size(), size_t(2));
      // The last device moves into the gap instead of the rest moving up: T1, D1, R1 becomes R1,
      // D1. Code that keeps device indices across a deletion would therefore point to the wrong
      // device.
      QCOMPARE(devices[0].ID, thirdId);
      QCOMPARE(devices[1].Identifier, std::string("D1"));
      QVERIFY(!HasSetup(Engine().CircuitData[0], firstId));
      QCOMPARE(m.DeviceTreePanel->Model->rowCount(m.DeviceTreePanel->Model->IGBTNode()), 0);
      // Index 0 now belongs to the resistor, so its node must be found under the resistors.
      QCOMPARE(DeviceNode(m, 0).parent(), m.DeviceTreePanel->Model->ResistorNode());
      QVERIFY(!DeviceNode(m, 2).isValid());
    } else {
      QCOMPARE(devices.size(), size_t(3));
      QCOMPARE(devices[0].ID, firstId);
    }
  }

  void ChipColumns_data() {
    QTest::addColumn<int>("perModule");
    QTest::addColumn<double>("parallel");
    QTest::addColumn<bool>("realModules");
    QTest::addColumn<bool>("preset");
    QTest::addColumn<QString>("shown");
    // 7.5 chips need two modules of 6, so 12 chips are shown.
    QTest::newRow("whole modules") << 6 << 7.5 << true << true << "12x";
    QTest::newRow("chips") << 6 << 7.5 << false << true << "7,500x";
    // Zero chips per module must not lead to a division by zero. It counts like one chip per
    // module, so 7.5 is rounded up to 8.
    QTest::newRow("no chips per module") << 0 << 7.5 << true << true << "8x";
    // Without a preset the count is 0, not the default 1 that applies to a preset without a setup.
    // Chips are shown with three decimals, whole modules with none.
    QTest::newRow("no preset, chips") << 6 << 7.5 << false << false << "0,000x";
    QTest::newRow("no preset, modules") << 6 << 7.5 << true << false << "0x";
  }

  // Checks the text of both count columns for a device with 3 in series and the chip numbers of
  // the row.
  void ChipColumns() {
    QFETCH(int, perModule);
    QFETCH(double, parallel);
    QFETCH(bool, realModules);
    QFETCH(bool, preset);
    QFETCH(QString, shown);
    // The expected text has a decimal comma, so the locale is set before the program starts.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    auto program = StartProgram();
    Tmainform& m = program->main();
    TDevice& d = Append(DeviceIGBT, "T1");
    d.NumberOfParallelChipsPerModule = static_cast<uint16_t>(perModule);
    SetDeviceSetup(Engine().CircuitData[0], d, 3, parallel, std::nullopt);
    m.CalculateOnChangesCheckbox->setChecked(false);
    m.UseRealModulesCheckbox->setChecked(realModules);
    // An index of -1 leaves the box without a current item.
    if (!preset) m.PresetBox->setCurrentIndex(-1);
    m.RebuildDeviceTree();
    const QModelIndex node = DeviceNode(m, 0);
    QCOMPARE(node.siblingAtColumn(TDeviceTreeModel::ColParallel).data().toString(), shown);
    QCOMPARE(node.siblingAtColumn(TDeviceTreeModel::ColSerial).data().toString(), QString(preset ? "3x" : "0x"));
    // Loss-fraction and root nodes show no counts.
    QCOMPARE(LossFractionNode(m, 0, 0).siblingAtColumn(TDeviceTreeModel::ColParallel).data().toString(), QString());
    QCOMPARE(node.parent().siblingAtColumn(TDeviceTreeModel::ColSerial).data().toString(), QString());
  }

  // The order depends on the node's identifier and manufacturer, whichever column header is
  // clicked. The devices are added so that upper and lower case and the two devices called T1 both
  // matter.
  void TreeSortsByTheNodeKeyAndStaysSorted() {
    auto program = StartProgram();
    Tmainform& m = program->main();
    TDeviceTreePanel* p = m.DeviceTreePanel;
    Append(DeviceIGBT, "t2");
    Append(DeviceIGBT, "T10");
    Append(DeviceIGBT, "T1").Manufacturer = "B";
    Append(DeviceIGBT, "T1").Manufacturer = "a";
    Append(DeviceMOSFET, "M1");
    m.RebuildDeviceTree();
    // Lists the children of a node in the order shown, each as identifier/manufacturer.
    auto identifiers = [&](const QModelIndex& parent) {
      QStringList out;
      for (int r = 0; r < p->Model->rowCount(parent); ++r)
        out << p->Model->index(r, 0, parent).data().toString() + "/" +
                   p->Model->index(r, 1, parent).data().toString();
      return out;
    };
    const QModelIndex switches = p->Model->IGBTNode();
    // Before a header is clicked the nodes stand in the order they were added.
    QCOMPARE(identifiers(switches), QStringList({"t2/Neuer Hersteller", "T10/Neuer Hersteller", "T1/B", "T1/a"}));
    QCOMPARE(identifiers({}), QStringList({"Schalter/", "Dioden/", "Widerstände/", "M1/Neuer Hersteller"}));

    // The signal is sent directly, which spares the test from working out a mouse position on the
    // header.
    p->VST->header()->sectionClicked(2);
    // Ascending, without regard to case and compared as text: T10 comes before t2, and a before B
    // where the identifiers are equal.
    QCOMPARE(identifiers(switches), QStringList({"T1/a", "T1/B", "T10/Neuer Hersteller", "t2/Neuer Hersteller"}));
    // The top level is sorted too, so M1 lands between the type nodes.
    QCOMPARE(identifiers({}), QStringList({"Dioden/", "M1/Neuer Hersteller", "Schalter/", "Widerstände/"}));
    p->VST->header()->sectionClicked(2);
    // A second click on the same column turns the order round.
    QCOMPARE(identifiers(switches), QStringList({"t2/Neuer Hersteller", "T10/Neuer Hersteller", "T1/B", "T1/a"}));
    // Back to ascending through another column, the state in which the new device is added.
    p->VST->header()->sectionClicked(0);
    // A new device joins at its place in the order.
    auto edited = OnNextModal(IGBTEditForm, {}, false);
    p->IGBTAddItem->trigger();
    QVERIFY(*edited);
    QCOMPARE(identifiers(p->Model->IGBTNode()),
             QStringList({"S?/Neuer Hersteller", "T1/a", "T1/B", "T10/Neuer Hersteller", "t2/Neuer Hersteller"}));
    // The device is shown in the first row but is the sixth in the engine's list. The node keeps
    // the index of the list, not of the row.
    QCOMPARE(p->Model->Data(p->SelectedNode())->DeviceIndex, 5);
  }

  // Selecting a device by ID must also open the path to it and leave other branches closed.
  void SelectDeviceExpandsItsNode() {
    auto program = StartProgram();
    Tmainform& m = program->main();
    Append(DeviceIGBT, "T1");
    const Guid id = Append(DeviceDiode, "D1").ID;
    m.RebuildDeviceTree();
    m.VSTSelectDevice(id);
    const QModelIndex node = DeviceNode(m, 1);
    QCOMPARE(m.DeviceTreePanel->SelectedNode(), node);
    QVERIFY(m.DeviceTreePanel->VST->isExpanded(node));
    QVERIFY(m.DeviceTreePanel->VST->isExpanded(node.parent()));
    // The switches have a child as well, so a call that simply expanded the whole tree would fail
    // here.
    QVERIFY(!m.DeviceTreePanel->VST->isExpanded(m.DeviceTreePanel->Model->IGBTNode()));
    // An ID that belongs to no device leaves the selection where it was.
    m.VSTSelectDevice(Guid::New());
    QCOMPARE(m.DeviceTreePanel->SelectedNode(), node);
  }

  // A double click on a device opens the editor of its type; on a type node it does nothing.
  void DoubleClickEditsTheNodeOfItsKind() {
    auto program = StartProgram();
    Tmainform& m = program->main();
    Append(DeviceDiode, "D1");
    m.RebuildDeviceTree();
    SelectNode(m, DeviceNode(m, 0));
    auto edited = OnNextModal(DiodeEditForm, {}, false);
    // Emits the view's signal, so the connection to the handler is tested along with the handler.
    m.DeviceTreePanel->VST->doubleClicked(DeviceNode(m, 0));
    QVERIFY(*edited);
    SelectNode(m, m.DeviceTreePanel->Model->DiodeNode());
    ScriptedPrompts prompts;
    // No dialog is prepared here because none may open.
    m.DeviceTreePanel->VSTDblClick();
    QVERIFY(prompts.asked().empty());
  }

  // Checks the image numbers for devices inside and outside the group, and then that the tree uses
  // them.
  void IconsMarkTheGroup() {
    auto program = StartProgram();
    Tmainform& m = program->main();
    Append(DeviceIGBT, "T1");
    Append(DeviceResistor, "R1").Selected = true;
    m.RebuildDeviceTree();
    QCOMPARE(DeviceImageIndex(DeviceIGBT, false), 0);
    QCOMPARE(DeviceImageIndex(DeviceMOSFET, true), 75);
    QCOMPARE(DeviceImageIndex(DeviceDiode, false), 2);
    QCOMPARE(DeviceImageIndex(DeviceResistor, false), 73);
    // The same type has another image in the group: 77 instead of 73 for a resistor.
    QCOMPARE(DeviceImageIndex(DeviceResistor, true), 77);
    const auto icon = [&](const QModelIndex& i) {
      // Icons are compared by their pixels, since QIcon has no equality operator.
      return i.data(Qt::DecorationRole).value<QIcon>().pixmap(16, 16).toImage();
    };
    // A loss fraction carries the icon of its device, including the mark for the group.
    QCOMPARE(icon(LossFractionNode(m, 1, 0)), icon(DeviceNode(m, 1)));
    QVERIFY(icon(DeviceNode(m, 1)) != icon(DeviceNode(m, 0)));
    // Type nodes have no icon at all.
    QVERIFY(m.DeviceTreePanel->Model->IGBTNode().data(Qt::DecorationRole).isNull());
  }
};

QTEST_MAIN(DeviceTreeTest)
#include "tst_devicetree.moc"
