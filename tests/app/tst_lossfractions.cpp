// The loss-fraction commands: add with the defaults of a new fraction, edit on
// a working copy that replaces the stored one only after OK, copy and delete.
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>
#include <numbers>

#include "app/devicetreepanel.h"
#include "app/mainfrm.h"
#include "app/support/devices.h"
#include "app/support/program.h"
#include "editors/losseditorfrm.h"
#include "engine/presets.h"
#include "engine/state.h"
#include "platform/gui/prompts.h"

namespace {

// Starts from the defaults of NewLossFraction, so tests change just the fields they are about.
TLossFraction Fraction(const std::string& name) {
  TLossFraction f = NewLossFraction();
  f.Description = name;
  return f;
}

// Adds one switch with fractions of the given names and returns the engine's own element, so tests
// can watch what the commands do to the stored data. The tests pass device index 0 to the node
// helpers, which relies on the list being empty before.
TDevice& AppendSwitch(std::initializer_list<const char*> fractions) {
  TDevice d = NewDevice(DeviceIGBT);
  d.Identifier = "T1";
  for (const char* f : fractions) d.LossFractions.push_back(Fraction(f));
  Engine().Devices.push_back(d);
  return Engine().Devices.back();
}

QStringList Items(QComboBox* box) {
  QStringList out;
  for (int i = 0; i < box->count(); ++i) out << box->itemText(i);
  return out;
}

// Keeps the stored order, which the copy and delete tests depend on.
QStringList Descriptions(const TDevice& d) {
  QStringList out;
  for (const TLossFraction& f : d.LossFractions) out << QString::fromStdString(f.Description);
  return out;
}

}  // namespace

// Each test starts a program, puts a switch into the engine, rebuilds the tree, selects a node and
// clicks a button of the tree panel. For the modal editor, OnNextModal takes a callback that runs
// while it is open, and a flag for OK or cancel. The results are read from the stored fractions
// and from the tree, which have to agree.
class LossFractionsTest : public QObject {
  Q_OBJECT
 private slots:
  void init() { RemoveSettings(); }

  void AddOpensTheEditorOnTheNewFraction() {
    auto program = StartProgram();
    Tmainform& m = program->main();
    TDevice& d = AppendSwitch({"Vorhanden"});
    Engine().CircuitData[0].General.NrOfVoltageLevels = 3;
    // Entry 0 does not appear in the editor's level list, so this leaves one item, for k = 1. The
    // new fraction uses level 1, which is shown at index 0.
    Engine().CircuitData[0].General.LevelVoltages = {"0", "Uin/2"};
    m.RebuildDeviceTree();
    SelectNode(m, DeviceNode(m, 0));

    Tlosseditorform* e = losseditorform;
    QString description, level;
    // Starting values the editor is not expected to show; -2 is used for the index because -1 is a
    // valid "nothing selected" of a combo box.
    int modulation = -1, current = -1, levelIndex = -2;
    double left = -1, right = -1;
    bool guardOff = false;
    // Set up before the click, because the click does not return until the editor is closed.
    auto edited = OnNextModal(
        e,
        [&] {
          description = e->DescriptionEdit->text();
          modulation = e->modulationbox->currentIndex();
          current = e->DeviceCurrentBox->currentIndex();
          left = e->BorderLEdit->value();
          right = e->BorderREdit->value();
          level = e->LevelLbl->text();
          levelIndex = e->SemiconductorLevelBox->currentIndex();
          // With GUIUpdate off again after filling, the editor takes in the user's changes. Device
          // and circuit are the engine's own, while the fraction must be a separate working copy,
          // or a cancel could not undo anything.
          guardOff = !e->GUIUpdate && e->Device == &Engine().Devices[0] &&
                     e->CircuitData == &Engine().CircuitData[0] && e->LossFraction != &Engine().Devices[0].LossFractions[1];
          // Cancel has to throw this away; the stored description is checked below.
          e->DescriptionEdit->setText("Verworfen");
        },
        false);
    m.DeviceTreePanel->LossRelationAddBtn->click();
    QVERIFY(*edited);
    QCOMPARE(description, QString("Neuer Verlustanteil"));
    QCOMPARE(modulation, 2);
    QCOMPARE(current, 4);
    QCOMPARE(left, 0.0);
    // The editor shows the borders in units of pi: 1.0 here is the stored pi checked further down.
    QCOMPARE(right, 1.0);
    QCOMPARE(level, QString("3-Level-Betrieb"));
    QCOMPARE(levelIndex, 0);
    QVERIFY(guardOff);

    // Cancelled: the new fraction stays with its defaults.
    QCOMPARE(d.LossFractions.size(), size_t(2));
    const TLossFraction& f = d.LossFractions[1];
    QVERIFY(!(f.ID == Guid{}));
    // The IDs tell fractions apart, so the new one must be neither empty nor equal to its
    // neighbour's.
    QVERIFY(!(f.ID == d.LossFractions[0].ID));
    QCOMPARE(f.Description, std::string("Neuer Verlustanteil"));
    QCOMPARE(f.TypeOfModulation, uint8_t(2));
    QCOMPARE(f.TypeOfGating, uint8_t(0));
    QCOMPARE(f.DeviceCurrentType, uint8_t(4));
    QCOMPARE(f.DeviceCurrentOwnEquation, std::string("10*sin(2*pi*50*t)"));
    QCOMPARE(f.DeviceCurrentOwnDCEquation, std::string("0.6+0.4*sin(2*pi*150*t)"));
    QVERIFY(!f.DeviceCurrentUseOwnDCEquation && !f.DuringNegativeHalfwave && !f.Inverted);
    QCOMPARE(f.DeviceCurrentScale, 1.0);
    QCOMPARE(f.DutyCycleScale, 1.0);
    QCOMPARE(f.DeviceCurrentOffset + f.DutyCycleOffset, 0.0);
    QCOMPARE(f.UseLevelNumber, uint8_t(1));
    QCOMPARE(f.UseDCDCNumber, uint8_t(0));
    QVERIFY(f.AboveOneToZero && !f.CalcSwitchingLossesForAllDC && !f.UseNegativeCurrent &&
            !f.ExchangeSwitchOnOffCurrent);
    QVERIFY(f.CalcConductionLosses && f.CalcSwitchingOnLosses && f.CalcSwitchingOffLosses && f.CalcSwitchingRecLosses);
    // Checked as a sum: four scales of 1 make 4.0.
    QCOMPARE(f.ScaleConductionLosses + f.ScaleSwitchingOnLosses + f.ScaleSwitchingOffLosses + f.ScaleSwitchingRecLosses,
             4.0);
    QCOMPARE(f.SwitchingVoltage, std::string("Uin"));
    QCOMPARE(f.SwitchingFrequency, std::string("fsw_ac"));
    QCOMPARE(f.CurrentRipple, std::string("rac"));
    QVERIFY(f.UseRth1 && f.UseRth2 && f.UseRth3 && !f.UseZth);
    QVERIFY(f.ScaleRth1 && f.ScaleRth2 && f.ScaleRth3 && !f.ScaleZth);
    QCOMPARE(f.IntegrationBorderL, 0.0);
    QCOMPARE(f.IntegrationBorderR, std::numbers::pi);

    // Its node sits under the device, selected.
    const QModelIndex node = LossFractionNode(m, 0, 1);
    QCOMPARE(m.DeviceTreePanel->SelectedNode(), node);
    QCOMPARE(node.parent(), DeviceNode(m, 0));
    QCOMPARE(node.data().toString(), QString("Neuer Verlustanteil"));
  }

  void NoEditorWithoutChips_data() {
    QTest::addColumn<double>("serial");
    QTest::addColumn<double>("parallel");
    // One count of 0 is enough to keep the editor closed, whichever direction it is in.
    QTest::newRow("no chips in series") << 0.0 << 1.0;
    QTest::newRow("no chips in parallel") << 2.0 << 0.0;
  }

  void NoEditorWithoutChips() {
    QFETCH(double, serial);
    QFETCH(double, parallel);
    auto program = StartProgram();
    Tmainform& m = program->main();
    TDevice& d = AppendSwitch({});
    SetDeviceSetup(Engine().CircuitData[0], d, serial, parallel, std::nullopt);
    m.RebuildDeviceTree();
    SelectNode(m, DeviceNode(m, 0));
    ScriptedPrompts prompts;
    // No callback is needed; `opened` just records whether the editor came up.
    auto opened = OnNextModal(losseditorform, {}, false);
    m.DeviceTreePanel->LossRelationAddBtn->click();
    QVERIFY(!*opened);
    const auto messages = prompts.Of(ScriptedPrompts::Kind::Message);
    QCOMPARE(messages.size(), size_t(1));
    QCOMPARE(messages[0].text, QString("Die Anzahl an parallelen oder seriellen Elementen wurde für dieses Bauteil auf "
                                       "0 gesetzt. Ein Einstellen der Verlustanteile ist somit nicht möglich."));
    // The fraction is added before the chip counts are looked at, so it stays although the editor
    // was refused.
    QCOMPARE(d.LossFractions.size(), size_t(1));
    QCOMPARE(d.LossFractions[0].Description, std::string("Neuer Verlustanteil"));
  }

  void EditReplacesOnlyAfterOK_data() {
    QTest::addColumn<bool>("ok");
    QTest::newRow("OK") << true;
    QTest::newRow("cancel") << false;
  }

  void EditReplacesOnlyAfterOK() {
    QFETCH(bool, ok);
    auto program = StartProgram();
    Tmainform& m = program->main();
    TDevice& d = AppendSwitch({"Erster", "Zweiter"});
    // A copy, since the stored fraction may be replaced by the command.
    const TLossFraction before = d.LossFractions[1];
    m.RebuildDeviceTree();
    SelectNode(m, LossFractionNode(m, 0, 1));
    Tlosseditorform* e = losseditorform;
    bool untouchedWhileOpen = false;
    auto edited = OnNextModal(
        e,
        [&] {
          e->DescriptionEdit->setText("Umbenannt");
          e->BorderLEdit->setValue(0.5);
          e->gatebox->setCurrentIndex(3);
          e->zthcheckbox->setChecked(true);
          e->SwitchingVoltageEdit->setText("Uin/2");
          // setText does not emit editingFinished, so the test sends what leaving the field would
          // cause.
          emit e->SwitchingVoltageEdit->editingFinished();
          // Compared while the editor is open and already changed, to prove that nothing is
          // written before OK.
          untouchedWhileOpen = Engine().Devices[0].LossFractions[1] == before;
        },
        ok);
    m.DeviceTreePanel->LossRelationConfigBtn->click();
    QVERIFY(*edited);
    QVERIFY(untouchedWhileOpen);
    const TLossFraction& f = d.LossFractions[1];
    if (!ok) {
      QVERIFY(f == before);
      QCOMPARE(LossFractionNode(m, 0, 1).data().toString(), QString("Zweiter"));
      return;
    }
    // OK replaces the content but keeps the ID, so the fraction remains the same one.
    QCOMPARE(f.ID, before.ID);
    QCOMPARE(f.Description, std::string("Umbenannt"));
    // 0.5 in the editor is stored as 0.5 * pi, and the right border, which was not touched, keeps
    // its pi.
    QCOMPARE(f.IntegrationBorderL, 0.5 * std::numbers::pi);
    QCOMPARE(f.IntegrationBorderR, std::numbers::pi);
    QCOMPARE(f.TypeOfGating, uint8_t(3));
    QVERIFY(f.UseZth);
    QCOMPARE(f.SwitchingVoltage, std::string("Uin/2"));
    QCOMPARE(LossFractionNode(m, 0, 1).data().toString(), QString("Umbenannt"));
    QCOMPARE(d.LossFractions[0].Description, std::string("Erster"));
  }

  void StoredLevelAndStageOutsideTheLists_data() {
    QTest::addColumn<int>("levelVoltages");  // entries of LevelVoltages, entry 0 included
    QTest::addColumn<int>("useLevel");
    QTest::addColumn<int>("stages");
    QTest::addColumn<int>("useStage");
    QTest::addColumn<int>("levelIndex");  // shown
    QTest::addColumn<int>("stageIndex");
    // Levels count from 1 and stages from 0: three entries give the items U[1] and U[2], so level
    // 2 is index 1, and stage 1 is index 1 as well.
    QTest::newRow("both in the lists") << 3 << 2 << 2 << 1 << 1 << 1;
    // Level 4 would be index 3 in a list of two, so nothing is selected.
    QTest::newRow("level beyond the list") << 3 << 4 << 2 << 0 << -1 << 0;
    // Level 0 has no item, because the list starts at k = 1.
    QTest::newRow("level 0") << 3 << 0 << 2 << 0 << -1 << 0;
    QTest::newRow("no stages") << 3 << 1 << 0 << 2 << 0 << -1;
    QTest::newRow("stage beyond the list") << 2 << 1 << 1 << 5 << 0 << -1;
    QTest::newRow("no level voltages") << 0 << 1 << 1 << 0 << -1 << 0;
  }

  void StoredLevelAndStageOutsideTheLists() {
    QFETCH(int, levelVoltages);
    QFETCH(int, useLevel);
    QFETCH(int, stages);
    QFETCH(int, useStage);
    QFETCH(int, levelIndex);
    QFETCH(int, stageIndex);
    auto program = StartProgram();
    Tmainform& m = program->main();
    TDevice& d = AppendSwitch({"Anteil"});
    d.LossFractions[0].UseLevelNumber = static_cast<uint8_t>(useLevel);
    d.LossFractions[0].UseDCDCNumber = static_cast<uint8_t>(useStage);
    TCircuitData& c = Engine().CircuitData[0];
    // Stays 5 in all rows while the expected list follows the entries of LevelVoltages, so the
    // editor must not size its list by this number.
    c.General.NrOfVoltageLevels = 5;
    // Texts and values are given the same length, so that an index valid for one is valid for the
    // other.
    c.General.LevelVoltages.assign(static_cast<size_t>(levelVoltages), "Uin");
    c.General.LevelVoltagesValues.assign(static_cast<size_t>(levelVoltages), 0.0);
    c.DCDCs.clear();
    // Two names suffice, as no row asks for more than two stages; a row with three would need
    // another name.
    const char* names[] = {"Hochsetzer", "Tiefsetzer"};
    for (int s = 0; s < stages; ++s) {
      TDCDC stage;
      stage.ID = Guid::New();
      stage.Description = names[s];
      stage.DCDCType = "boost";
      c.DCDCs.push_back(stage);
    }
    m.RebuildDeviceTree();
    SelectNode(m, LossFractionNode(m, 0, 0));
    Tlosseditorform* e = losseditorform;
    QStringList levels, stageItems;
    int shownLevel = -2, shownStage = -2;
    auto edited = OnNextModal(
        e,
        [&] {
          levels = Items(e->SemiconductorLevelBox);
          stageItems = Items(e->DCDCNumberBox);
          shownLevel = e->SemiconductorLevelBox->currentIndex();
          shownStage = e->DCDCNumberBox->currentIndex();
          // A real change, confirmed with OK, so that the working copy is written back. An index
          // of -1 taken over along the way would turn the level into 0 and the stage into 255.
          e->DescriptionEdit->setText("Geändert");
        },
        true);
    m.DeviceTreePanel->LossRelationConfigBtn->click();
    QVERIFY(*edited);
    QStringList expectedLevels;
    // arg() fills both places of %1, so k = 2 gives "U[2] | k=2".
    for (int k = 1; k < levelVoltages; ++k) expectedLevels << QString("U[%1] | k=%1").arg(k);
    QCOMPARE(levels, expectedLevels);
    QCOMPARE(stageItems, QStringList({"1 Hochsetzer", "2 Tiefsetzer"}).mid(0, stages));
    QCOMPARE(shownLevel, levelIndex);
    QCOMPARE(shownStage, stageIndex);
    // The stored numbers stay where the lists have no item for them.
    QCOMPARE(int(d.LossFractions[0].UseLevelNumber), useLevel);
    QCOMPARE(int(d.LossFractions[0].UseDCDCNumber), useStage);
    QCOMPARE(d.LossFractions[0].Description, std::string("Geändert"));
  }

  void NegativeInductorCurrentNeedsCCM_data() {
    QTest::addColumn<QString>("stageType");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("boost") << "boost" << false;
    QTest::newRow("boost, ccm") << "Boost_CCM" << true;
  }

  void NegativeInductorCurrentNeedsCCM() {
    QFETCH(QString, stageType);
    QFETCH(bool, accepted);
    auto program = StartProgram();
    Tmainform& m = program->main();
    TDevice& d = AppendSwitch({"Anteil"});
    d.LossFractions[0].DeviceCurrentType = 2;
    TDCDC stage;
    stage.ID = Guid::New();
    stage.Description = "Hochsetzer";
    stage.DCDCType = stageType.toStdString();
    // The fraction's stage number is 0 by default, so this one stage is the one it refers to.
    Engine().CircuitData[0].DCDCs = {stage};
    m.RebuildDeviceTree();
    SelectNode(m, LossFractionNode(m, 0, 0));
    ScriptedPrompts prompts;
    Tlosseditorform* e = losseditorform;
    bool boxAfter = false;
    auto edited = OnNextModal(
        e,
        [&] {
          e->UseNegativeCurrentCheckbox->setChecked(true);
          // Read straight after setting the box: a refusal must already have unchecked it again,
          // before the editor is closed.
          boxAfter = e->UseNegativeCurrentCheckbox->isChecked();
        },
        true);
    m.DeviceTreePanel->LossRelationConfigBtn->click();
    QVERIFY(*edited);
    QCOMPARE(d.LossFractions[0].UseNegativeCurrent, accepted);
    QCOMPARE(boxAfter, accepted);
    const auto messages = prompts.Of(ScriptedPrompts::Kind::Message);
    QCOMPARE(messages.size(), size_t(accepted ? 0 : 1));
    if (!accepted)
      QCOMPARE(messages[0].text,
               QString("Warnung: Der gewählte DCDC-Wandlertyp für \"Hochsetzer\" erlaubt keine negativen "
                       "Drosselströme.\n\nBitte konfigurieren Sie den DCDC-Wandler im Hauptfenster so, dass er bei "
                       "allen Betriebspunkten einen kontinuierlichen Drosselstrom erlaubt (nur CCM)"));
  }

  // The copy has its own ID but the same settings, goes behind the last fraction whichever was
  // copied, and gets "(Kopie)" added to its name.
  void CopyGoesLastWithItsOwnID() {
    auto program = StartProgram();
    Tmainform& m = program->main();
    TDevice& d = AppendSwitch({"Erster", "Zweiter", "Dritter"});
    // A value other than the default, so the copy's 1.25 can only come from the original.
    d.LossFractions[0].ScaleSwitchingOnLosses = 1.25;
    m.RebuildDeviceTree();
    SelectNode(m, LossFractionNode(m, 0, 0));
    m.DeviceTreePanel->LossFractionCopyBtn->click();
    QCOMPARE(Descriptions(d), QStringList({"Erster", "Zweiter", "Dritter", "Erster (Kopie)"}));
    const TLossFraction& copy = d.LossFractions[3];
    QVERIFY(!(copy.ID == d.LossFractions[0].ID));
    QCOMPARE(copy.ScaleSwitchingOnLosses, 1.25);
    // The device is selected afterwards, not the copy.
    QCOMPARE(m.DeviceTreePanel->SelectedNode(), DeviceNode(m, 0));
    QCOMPARE(LossFractionNode(m, 0, 3).data().toString(), QString("Erster (Kopie)"));
  }

  void Delete_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("deleted");
    QTest::addColumn<QStringList>("left");
    // The last fraction takes the place of the deleted one: without "Erster", "Dritter" moves to
    // the front and "Zweiter" stays second. The order is therefore not kept, and an index held
    // from before may mean another fraction.
    QTest::newRow("first of three") << int(mrYes) << 0 << QStringList({"Dritter", "Zweiter"});
    QTest::newRow("last of three") << int(mrYes) << 2 << QStringList({"Erster", "Zweiter"});
    QTest::newRow("no") << int(mrNo) << 0 << QStringList({"Erster", "Zweiter", "Dritter"});
  }

  void Delete() {
    QFETCH(int, answer);
    QFETCH(int, deleted);
    QFETCH(QStringList, left);
    auto program = StartProgram();
    Tmainform& m = program->main();
    TDevice& d = AppendSwitch({"Erster", "Zweiter", "Dritter"});
    // Taken before the deletion, because index 2 is gone afterwards.
    const Guid third = d.LossFractions[2].ID;
    m.RebuildDeviceTree();
    SelectNode(m, LossFractionNode(m, 0, deleted));
    ScriptedPrompts prompts;
    // The answer must be queued before the click that raises the question.
    prompts.QueueResult(answer);
    m.DeviceTreePanel->LossRelationDeleteBtn->click();
    const auto questions = prompts.Of(ScriptedPrompts::Kind::MessageDlg);
    QCOMPARE(questions.size(), size_t(1));
    QCOMPARE(questions[0].text,
             QString("Soll der Verlustanteil \"%1\" gelöscht werden?").arg(QStringList({"Erster", "Zweiter", "Dritter"})[deleted]));
    QCOMPARE(questions[0].captions, QStringList({"&Ja", "&Nein"}));
    QCOMPARE(Descriptions(d), left);
    // The ID shows that the whole fraction moved to the front, not just its name.
    if (answer == mrYes && deleted == 0) QCOMPARE(d.LossFractions[0].ID, third);
    // The selection goes to the device whatever the answer, so after "no" the fraction's node is
    // no longer selected.
    QCOMPARE(m.DeviceTreePanel->SelectedNode(), DeviceNode(m, 0));
    QCOMPARE(m.DeviceTreePanel->Model->rowCount(DeviceNode(m, 0)), left.size());
  }
};

QTEST_MAIN(LossFractionsTest)
#include "tst_lossfractions.moc"
