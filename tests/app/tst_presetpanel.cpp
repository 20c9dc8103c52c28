// The preset panel: showing a preset and reading it back, the checks of a
// read, the grids and the preset and stage commands, through the widgets.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QToolButton>
#include <QtTest>

#include "app/floatedit.h"
#include "app/mainfrm.h"
#include "app/presetpanel.h"
#include "app/stringgrid.h"
#include "app/support/program.h"
#include "app/support/projects.h"
#include "engine/host.h"
#include "engine/state.h"
#include "platform/gui/command.h"
#include "platform/gui/prompts.h"
#include "views/operationareafrm.h"

namespace {

// Drives the preset panel through its widgets and compares what the grids and edits show with the
// preset stored in the engine. WriteCircuitToGUI carries a preset into the controls and
// ReadCircuitFromGUI carries it back; a changed edit, Enter in a grid or leaving a grid also leads
// to a read. Setting a grid cell from code does not commit it, so the tests follow it with one of
// these triggers. The tests start a program of their own, mostly with the panel project, whose
// presets 0, 1 and 2 have no, one and three stages. Prompts are answered and recorded by
// ScriptedPrompts.
const QString kTypeMessage = QString::fromUtf8(
    "Derzeit wird \"Buck\", \"Boost\", \"Bipolar\" oder \"DualX\" als DC/DC-Typ unterstützt. Bitte den Wert für "
    "DCDC-Konverter #%1 korrigieren.");

// Returns the texts of the plain messages in the order of the record; errors and input requests
// are of other kinds and are left out.
QStringList Messages(const ScriptedPrompts& p) {
  QStringList out;
  for (const auto& a : p.Of(ScriptedPrompts::Kind::Message)) out << a.text;
  return out;
}

}  // namespace

class PresetPanelTest : public QObject {
  Q_OBJECT
 private slots:
  // The default locale belongs to the whole process and one test switches it to English, so it is
  // set again before each test. Expected texts such as "10,0 kW" depend on it.
  void init() {
    RemoveSettings();
    UseGermanLocale();
  }

  // Showing a preset and reading it back changes nothing, and the open of a
  // project (which does the same) left every preset as the file holds it.
  void RoundTripLeavesThePresetUnchanged_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("preset");
    // The expected stage count makes sure that a row really picks the kind of preset its name
    // promises.
    QTest::addColumn<int>("stages");
    QTest::newRow("no stage") << PanelProject() << 0 << 0;
    QTest::newRow("one stage, single phase, capacitive") << PanelProject() << 1 << 1;
    QTest::newRow("three stages, five levels") << PanelProject() << 2 << 3;
    QTest::newRow("golden, one stage") << GoldenProject() << 0 << 1;
    QTest::newRow("golden, two stages, three levels") << GoldenProject() << 1 << 2;
  }
  void RoundTripLeavesThePresetUnchanged() {
    QFETCH(QString, file);
    QFETCH(int, preset);
    QFETCH(int, stages);
    ScriptedPrompts prompts;
    auto program = StartProgram({file});
    Tmainform& m = program->main();
    // Derived under the settings the project brought along.
    const TCircuitList fromFile = PresetsOfFile(file);
    SelectPreset(m, preset);
    const TCircuitData before = CurrentPreset(m);
    QCOMPARE(int(before.DCDCs.size()), stages);
    TCircuitData stored = fromFile[static_cast<size_t>(preset)];
    // A calculation adds the setups of devices the preset had not seen yet.
    QVERIFY(before.DeviceSetups.size() >= stored.DeviceSetups.size());
    // Appends just the additional setups: with 2 in the file and 5 in the preset, elements 2 to 4
    // are copied over. The first 2 and all other fields are still compared with the file.
    stored.DeviceSetups.insert(stored.DeviceSetups.end(), before.DeviceSetups.begin() + stored.DeviceSetups.size(),
                               before.DeviceSetups.end());
    QVERIFY2(before == stored, qPrintable(PresetDifferences(before, stored)));
    m.WriteCircuitToGUI();
    m.ReadCircuitFromGUI();
    QVERIFY2(CurrentPreset(m) == before, qPrintable(PresetDifferences(CurrentPreset(m), before)));
    // A preset that came from a file must pass the checks of a read without a message.
    QVERIFY(prompts.asked().empty());
  }

  void ShowsThePresetInTheControls() {
    auto program = StartProgram({PanelProject()});
    Tmainform& m = program->main();
    TPresetPanel& p = *m.PresetPanel;
    SelectPreset(m, 2);
    QCOMPARE(p.PoutEdit->text(), QString("10"));
    // The label has its own format, one decimal and the unit, while the edit shows the bare number
    // of kilowatts.
    QCOMPARE(p.PacLbl->text(), QString("10,0 kW"));
    QCOMPARE(p.DCDCGrid->rowCount(), 3);
    // The first column counts from 1, so row index 1 shows "2".
    QCOMPARE(p.DCDCGrid->Cell(1, 0), QString("2"));
    QCOMPARE(p.DCDCGrid->Cell(1, 1), QString("Mittelstufe"));
    QCOMPARE(p.DCDCGrid->Cell(1, 2), QString("Buck"));
    QCOMPARE(p.DCDCGrid->Cell(1, 4), QString("Uout1"));
    // Five levels keep three voltages, and the first of them has no row. Grid row r therefore
    // shows LevelVoltages[r + 1], which is why row 1 is labelled "U[2]".
    QCOMPARE(p.VoltageLevelGrid->rowCount(), 2);
    QCOMPARE(p.VoltageLevelGrid->Cell(1, 0), QString("U[2]"));
    QCOMPARE(p.VoltageLevelGrid->Cell(1, 1), QString("Uout3"));
    SelectPreset(m, 0);
    QCOMPARE(p.VariableGrid->Cell(0, 0), QString("var1"));
    QCOMPARE(p.VariableGrid->Cell(0, 1), QString("Drosselfaktor"));
    QCOMPARE(p.VariableGrid->Cell(0, 2), QString("1,25000000"));
    QCOMPARE(p.VariableGrid->Cell(7, 2), QString("-2,50000000"));
    // No stage: one empty row.
    QCOMPARE(p.DCDCGrid->rowCount(), 1);
    for (int c = 0; c < 8; ++c) QVERIFY(p.DCDCGrid->Cell(0, c).isEmpty());
    // Index 1 is the three-phase system and index 0 the single-phase one.
    QCOMPARE(p.NumberOfPhasesEdit->currentIndex(), 1);
    SelectPreset(m, 1);
    QCOMPARE(p.NumberOfPhasesEdit->currentIndex(), 0);
    QVERIFY(p.KapazitiveBlindleistungCheckbox->isChecked());
    // "SOA" shows the operating-area view, or brings it to the front.
    p.SOABtn->click();
    QVERIFY(operationareaform->isVisible());
    // A second click while the view is showing must not hide it.
    p.SOABtn->click();
    QVERIFY(operationareaform->isVisible());
  }

  // The user-variable grid reads a decimal comma whatever the locale.
  void VariablesUseADecimalCommaInEveryLocale_data() {
    QTest::addColumn<QString>("locale");
    QTest::newRow("German") << "de_DE";
    QTest::newRow("English") << "en_US";
  }
  void VariablesUseADecimalCommaInEveryLocale() {
    QFETCH(QString, locale);
    // Set before the program starts, so that the panel is built under the locale being tested.
    QLocale::setDefault(QLocale(locale));
    auto program = StartProgram({PanelProject()});
    Tmainform& m = program->main();
    m.PresetPanel->VariableGrid->SetCell(1, 2, "0,5");
    QVERIFY(RunCommand([&] { m.ReadCircuitFromGUI(); }));
    QCOMPARE(CurrentPreset(m).General.Variables[1], 0.5);
    m.WriteCircuitToGUI();
    // Written back, the number has a comma and eight decimals, also under en_US.
    QCOMPARE(m.PresetPanel->VariableGrid->Cell(1, 2), QString("0,50000000"));
  }

  // A bad entry names its row, and nothing of the panel reaches the preset.
  void BadVariableNamesItsRowAndChangesNothing_data() {
    QTest::addColumn<QString>("text");
    // A decimal point is refused rather than read as a comma, in keeping with the fixed number
    // format of this grid.
    QTest::newRow("decimal point") << "0.5";
    QTest::newRow("letters") << "abc";
    QTest::newRow("empty") << "";
    QTest::newRow("two commas") << "1,2,3";
  }
  void BadVariableNamesItsRowAndChangesNothing() {
    QFETCH(QString, text);
    ScriptedPrompts prompts;
    auto program = StartProgram({PanelProject()});
    Tmainform& m = program->main();
    TPresetPanel& p = *m.PresetPanel;
    SelectPreset(m, 2);
    const TCircuitData before = CurrentPreset(m);
    {
      // Several controls changed at once, the grid's entry in row 6 bad.
      QSignalBlocker b1(p.UinEdit), b2(p.NrOfVoltageLevelsEdit);
      p.UinEdit->setValue(555);
      p.NrOfVoltageLevelsEdit->setValue(3);
      p.DCDCGrid->SetCell(0, 1, "Umbenannt");
      // A valid entry ahead of the bad one: it must not reach the preset either, although its row
      // comes first.
      p.VariableGrid->SetCell(0, 2, "7,5");
      p.VariableGrid->SetCell(5, 2, text);
    }
    // RunCommand returns false for the failed read, and the failure arrives as a single error
    // prompt.
    QVERIFY(!RunCommand([&] { m.ReadCircuitFromGUI(); }));
    const auto errors = prompts.Of(ScriptedPrompts::Kind::Error);
    QCOMPARE(errors.size(), size_t(1));
    QVERIFY2(errors[0].text.contains("var6"), qPrintable(errors[0].text));
    // The read is all or nothing: the 555 for Uin, the three levels, the new stage name and the
    // 7,5 are all absent from the preset.
    QVERIFY(CurrentPreset(m) == before);
  }

  // A number typed into an edit and not yet confirmed is read all the same.
  void TypedNumberIsReadBySystemCalculation() {
    auto program = StartProgram({PanelProject()});
    Tmainform& m = program->main();
    TFloatEdit* uin = m.PresetPanel->UinEdit;
    uin->setFocus();
    // Selecting the old text lets the typed keys replace it instead of being inserted into it.
    uin->selectAll();
    QTest::keyClicks(uin, "612,5");
    // Typing alone commits nothing, so the preset still holds its old 750.
    QCOMPARE(CurrentPreset(m).DCAC.Uin, 750.0);
    // A click() from code does not move the keyboard focus, so the edit is not confirmed by losing
    // it. The command itself has to take in the pending text.
    m.CalcPLossBtn->click();
    QCOMPARE(CurrentPreset(m).DCAC.Uin, 612.5);
    QCOMPARE(uin->value(), 612.5);
  }

  // The panel's texts follow the language switch.
  void EnglishTexts() {
    auto program = StartProgram({PanelProject()});
    Tmainform& m = program->main();
    TPresetPanel& p = *m.PresetPanel;
    m.EnglishLanguageBtn->click();
    QCOMPARE(p.DCDCGrid->horizontalHeaderItem(1)->text(), QString("Name"));
    QCOMPARE(p.VoltageLevelGrid->horizontalHeaderItem(0)->text(), QString("Voltage"));
    QCOMPARE(p.VariableGrid->horizontalHeaderItem(1)->text(), QString("Description"));
    QCOMPARE(p.NumberOfPhasesEdit->itemText(1), QString("Three-phase system"));
    QCOMPARE(p.BoostSelectBox->itemText(0), QString("Buck converter (CCM/DCM)"));
    QCOMPARE(p.AddDCDCConverterBtn->text(), QString("Add a new DC/DC converter"));
    // Translating the items must not change the selection, since the index is what stands for the
    // number of phases.
    QCOMPARE(p.NumberOfPhasesEdit->currentIndex(), 1);
    m.GermanLanguageBtn->click();
    QCOMPARE(p.VoltageLevelGrid->horizontalHeaderItem(0)->text(), QString("Spannung"));
  }

  void PowerOfZeroKilowattsStoresOneWatt() {
    auto program = StartProgram({PanelProject()});
    Tmainform& m = program->main();
    // The change commits by itself. Zero is raised to 1 W in the preset, and the edit then shows
    // that as 0.001 kW.
    m.PresetPanel->PoutEdit->setValue(0);
    QCOMPARE(CurrentPreset(m).DCAC.Pacmax, 1.0);
    QCOMPARE(m.PresetPanel->PoutEdit->value(), 0.001);
  }

  // Level counts and the voltage rows they keep.
  void LevelCountSetsTheVoltageRows_data() {
    QTest::addColumn<int>("levels");
    QTest::addColumn<int>("length");
    QTest::addColumn<QStringList>("rows");
    // The list length is levels / 2 + 1 in integer division, so 2 and 3 levels both give 2
    // entries, 4 and 5 give 3, and 7 gives 4. The grid has one row less, as entry 0 is not shown.
    QTest::newRow("2") << 2 << 2 << QStringList{"Uout3/2"};
    QTest::newRow("3") << 3 << 2 << QStringList{"Uout3/2"};
    QTest::newRow("4") << 4 << 3 << QStringList{"Uout3/2", "Uout3"};
    QTest::newRow("5") << 5 << 3 << QStringList{"Uout3/2", "Uout3"};
    // The preset starts with two visible rows. They keep their texts, and just the third is filled
    // in.
    QTest::newRow("7: a new row becomes Uin") << 7 << 4 << QStringList{"Uout3/2", "Uout3", "Uin"};
  }
  void LevelCountSetsTheVoltageRows() {
    QFETCH(int, levels);
    QFETCH(int, length);
    QFETCH(QStringList, rows);
    auto program = StartProgram({PanelProject()});
    Tmainform& m = program->main();
    TPresetPanel& p = *m.PresetPanel;
    SelectPreset(m, 2);  // five levels
    p.NrOfVoltageLevelsEdit->setValue(levels);
    const TGeneral& g = CurrentPreset(m).General;
    QCOMPARE(int(g.NrOfVoltageLevels), levels);
    QCOMPARE(int(g.LevelVoltages.size()), length);
    // The hidden first entry stays "0" for every level count.
    QCOMPARE(QString::fromStdString(g.LevelVoltages[0]), QString("0"));
    QCOMPARE(p.VoltageLevelGrid->rowCount(), rows.size());
    for (int r = 0; r < rows.size(); ++r) QCOMPARE(p.VoltageLevelGrid->Cell(r, 1), rows[r]);
  }

  void LevelCountIsCappedAtTheFieldsRange() {
    auto program = StartProgram({PanelProject()});
    Tmainform& m = program->main();
    m.PresetPanel->NrOfVoltageLevelsEdit->setValue(1000);
    // The request for 1000 ends at 255, and 255 / 2 + 1 gives the 128 voltages checked next.
    QCOMPARE(int(CurrentPreset(m).General.NrOfVoltageLevels), 255);
    QCOMPARE(int(CurrentPreset(m).General.LevelVoltages.size()), 128);
  }

  // Type texts: the accepted ones are kept as typed; others give the message
  // for their row, keep the stage's type and let the rest of the row through.
  void DCDCTypeIsCheckedPerRow_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("accepted");
    // Upper and lower case do not matter, but the underscore does, and the text is stored as typed
    // rather than in a standard spelling.
    QTest::newRow("lower case with ccm") << "boost_ccm" << true;
    QTest::newRow("upper case") << "DUALX" << true;
    QTest::newRow("blank for the underscore") << "boost ccm" << false;
    QTest::newRow("unknown") << "Flyback" << false;
    QTest::newRow("empty") << "" << false;
  }
  void DCDCTypeIsCheckedPerRow() {
    QFETCH(QString, type);
    QFETCH(bool, accepted);
    ScriptedPrompts prompts;
    auto program = StartProgram({PanelProject()});
    Tmainform& m = program->main();
    TPresetPanel& p = *m.PresetPanel;
    SelectPreset(m, 2);
    p.DCDCGrid->SetCell(1, 2, type);
    // A good change in the same row, to show that a refused type does not hold back its
    // neighbours.
    p.DCDCGrid->SetCell(1, 3, "Pdc1*0.98");
    // The read succeeds even with a refused type; unlike a bad variable, it leads to a message and
    // not to a failed command.
    QVERIFY(RunCommand([&] { m.ReadCircuitFromGUI(); }));
    const TDCDC& s = CurrentPreset(m).DCDCs[1];
    QCOMPARE(QString::fromStdString(s.DCDCType), accepted ? type : QString("Buck"));
    QCOMPARE(QString::fromStdString(s.Pdc), QString("Pdc1*0.98"));
    // The message counts stages from 1, so the stage at index 1 is reported as number 2.
    QCOMPARE(Messages(prompts), accepted ? QStringList() : QStringList{kTypeMessage.arg(2)});
  }

  // The type list over the type cell writes the chosen type into the cell;
  // the next commit reads it.
  void TypeListWritesTheChosenType() {
    auto program = StartProgram({PanelProject()});
    Tmainform& m = program->main();
    TPresetPanel& p = *m.PresetPanel;
    SelectPreset(m, 2);
    // The grid's page has to be the current one, because a widget on a hidden page never counts as
    // visible.
    p.PageControl->setCurrentIndex(2);
    p.DCDCGrid->setCurrentCell(2, 2);
    QVERIFY(p.BoostSelectBox->isVisible());
    QCOMPARE(p.BoostSelectBox->count(), 8);
    QCOMPARE(p.BoostSelectBox->currentIndex(), -1);  // no caption equals "DualX"
    QCOMPARE(p.BoostSelectBox->itemText(4), QString("Tiefsetzsteller (nur CCM)"));
    p.BoostSelectBox->hidePopup();
    p.BoostSelectBox->setCurrentIndex(4);
    // setCurrentIndex does not emit activated, which Qt reserves for a choice by the user, so the
    // signal is sent by hand.
    emit p.BoostSelectBox->activated(4);
    QVERIFY(!p.BoostSelectBox->isVisible());
    QCOMPARE(p.DCDCGrid->Cell(2, 2), QString("Buck_CCM"));
    // The cell already reads "Buck_CCM" while the preset still has the old type; the key release
    // below makes the commit.
    QCOMPARE(QString::fromStdString(CurrentPreset(m).DCDCs[2].DCDCType), QString("DualX"));
    QTest::keyRelease(p.DCDCGrid, Qt::Key_Return);
    QCOMPARE(QString::fromStdString(CurrentPreset(m).DCDCs[2].DCDCType), QString("Buck_CCM"));
  }

  // Enter in a grid commits it without emptying the report list.
  void EnterCommitsAGridAndKeepsTheReports() {
    auto program = StartProgram({PanelProject()});
    Tmainform& m = program->main();
    TPresetPanel& p = *m.PresetPanel;
    SelectPreset(m, 2);
    // Keeps the commit from starting a calculation, which could change the report list and blur
    // the count at the end.
    m.CalculateOnChangesCheckbox->setChecked(false);
    Engine().Reports.clear();
    AddReport(0, "Bauteil", "", "", "", "", "", "Test", ReportWarning);
    p.VoltageLevelGrid->SetCell(0, 1, "Uout3/3");
    QTest::keyRelease(p.VoltageLevelGrid, Qt::Key_Return);
    // Grid row 0 belongs to LevelVoltages[1], as entry 0 of the list is not shown.
    QCOMPARE(QString::fromStdString(CurrentPreset(m).General.LevelVoltages[1]), QString("Uout3/3"));
    QCOMPARE(Engine().Reports.size(), size_t(1));
  }

  // Leaving a grid commits it like a change of an input: the reports are
  // emptied and the preset calculated.
  void LeavingAGridCommitsIt() {
    auto program = StartProgram({PanelProject()});
    Tmainform& m = program->main();
    TPresetPanel& p = *m.PresetPanel;
    // Focus changes reach the widgets of an active window, so the test activates the main window
    // and waits for it first.
    QApplication::setActiveWindow(&m);
    QVERIFY(QTest::qWaitForWindowActive(&m));
    SelectPreset(m, 2);
    p.PageControl->setCurrentIndex(1);
    p.VoltageLevelGrid->setFocus();
    QTRY_VERIFY(p.VoltageLevelGrid->hasFocus());
    p.VoltageLevelGrid->SetCell(1, 1, "Uout3*0.95");
    // A marker report that the commit has to remove.
    AddReport(0, "alt", "", "", "", "", "", "alter Bericht", ReportWarning);
    // Moving the focus to another control is the trigger here; no key is pressed and no read is
    // called.
    p.NrOfVoltageLevelsEdit->setFocus();
    QTRY_VERIFY(p.NrOfVoltageLevelsEdit->hasFocus());
    QCOMPARE(QString::fromStdString(CurrentPreset(m).General.LevelVoltages[2]), QString("Uout3*0.95"));
    // Looks for the marker instead of an empty list, because the calculation may have added
    // reports of its own.
    for (const TReport& r : Engine().Reports) QVERIFY(r.Device != "alt");
  }

  void ZeroStagePresetStaysWithoutStage() {
    ScriptedPrompts prompts;
    auto program = StartProgram({PanelProject()});
    Tmainform& m = program->main();
    TPresetPanel& p = *m.PresetPanel;
    SelectPreset(m, 0);
    // The single empty row stands for no stage, so it is neither read as one nor reported for its
    // empty type.
    QVERIFY(RunCommand([&] { m.ReadCircuitFromGUI(); }));
    QVERIFY(CurrentPreset(m).DCDCs.empty());
    QVERIFY(prompts.asked().empty());
    // Typed into, the row becomes a stage with a GUID of its own.
    p.DCDCGrid->SetCell(0, 1, "Neue Stufe");
    p.DCDCGrid->SetCell(0, 2, "Boost");
    // Fills columns 3 to 7 from a list counted from 0, hence c - 3; column 5 gets the "800" that
    // is checked below as the number 800.
    for (int c = 3; c < 8; ++c) p.DCDCGrid->SetCell(0, c, QStringList{"Pac", "Uin", "800", "3000", "0,0002"}[c - 3]);
    QVERIFY(RunCommand([&] { m.ReadCircuitFromGUI(); }));
    QCOMPARE(CurrentPreset(m).DCDCs.size(), size_t(1));
    QVERIFY(!CurrentPreset(m).DCDCs[0].ID.IsNull());
    QCOMPARE(CurrentPreset(m).DCDCs[0].Uout_v, 800.0);
  }

  void StageButtons() {
    auto program = StartProgram({PanelProject()});
    Tmainform& m = program->main();
    TPresetPanel& p = *m.PresetPanel;
    SelectPreset(m, 1);
    // The last stage stays.
    p.RemoveDCDCConverterBtn->click();
    QCOMPARE(CurrentPreset(m).DCDCs.size(), size_t(1));
    p.AddDCDCConverterBtn->click();
    p.AddDCDCConverterBtn->click();
    const auto& stages = CurrentPreset(m).DCDCs;
    QCOMPARE(stages.size(), size_t(3));
    // Two stages added in a row must not share a GUID, or they could not be told apart.
    QVERIFY(!stages[1].ID.IsNull() && !stages[2].ID.IsNull() && stages[1].ID != stages[2].ID);
    QCOMPARE(QString::fromStdString(stages[2].DCDCType), QString("Boost"));
    QCOMPARE(QString::fromStdString(stages[2].Uout), QString("800"));
    QCOMPARE(QString::fromStdString(stages[2].fsw_dc), QString("3000"));
    QCOMPARE(p.DCDCGrid->rowCount(), 3);
    QCOMPARE(p.DCDCGrid->Cell(2, 1), QString("Neu"));
    // Copied before the removal, since stages refers to the live list. Removing takes the last
    // stage, so this one stays at index 1.
    const Guid second = stages[1].ID;
    p.RemoveDCDCConverterBtn->click();
    QCOMPARE(CurrentPreset(m).DCDCs.size(), size_t(2));
    QCOMPARE(CurrentPreset(m).DCDCs[1].ID, second);
  }

  void PresetCommands() {
    ScriptedPrompts prompts;
    auto program = StartProgram({PanelProject()});
    Tmainform& m = program->main();
    TPresetPanel& p = *m.PresetPanel;
    auto& list = Engine().CircuitData;
    // Reads the box anew on each call, so that one helper serves after every command.
    auto items = [&] {
      QStringList s;
      for (int i = 0; i < m.PresetBox->count(); ++i) s << m.PresetBox->itemText(i);
      return s;
    };

    // Copy: same preset GUID, new stage GUIDs, selected and shown.
    SelectPreset(m, 2);
    p.CopyPresetBtn->click();
    QCOMPARE(list.size(), size_t(4));
    QCOMPARE(m.PresetBox->currentIndex(), 3);
    QCOMPARE(list[3].ID, list[2].ID);
    QCOMPARE(QString::fromStdString(list[3].Description), QString("Dreistufig (Kopie)"));
    for (size_t k = 0; k < 3; ++k) QVERIFY(list[3].DCDCs[k].ID != list[2].DCDCs[k].ID);
    QCOMPARE(p.PacLbl->text(), QString("10,0 kW"));

    // Rename: cancelled keeps the text, an empty text is taken.
    prompts.QueueCancel();
    p.PresetRenameBtn->click();
    QCOMPARE(QString::fromStdString(list[3].Description), QString("Dreistufig (Kopie)"));
    prompts.QueueText("");
    p.PresetRenameBtn->click();
    QCOMPARE(QString::fromStdString(list[3].Description), QString());
    // An empty description still keeps its entry in the box, so box index and list index go on
    // matching.
    QCOMPARE(items(), QStringList({"Ohne DC/DC", "Einstufig", "Dreistufig", ""}));
    QCOMPARE(m.PresetBox->currentIndex(), 3);
    const auto inputs = prompts.Of(ScriptedPrompts::Kind::Input);
    // The cancelled request counts as well, so two are on record.
    QCOMPARE(inputs.size(), size_t(2));
    QCOMPARE(inputs[0].text, QString("Bitte geben Sie eine neue Bezeichnung für das Schaltungspreset ein..."));

    // Remove: the last one selects the new last; the same index otherwise.
    p.PresetRemoveBtn->click();
    QCOMPARE(items(), QStringList({"Ohne DC/DC", "Einstufig", "Dreistufig"}));
    QCOMPARE(m.PresetBox->currentIndex(), 2);
    SelectPreset(m, 0);
    p.PresetRemoveBtn->click();
    QCOMPARE(items(), QStringList({"Einstufig", "Dreistufig"}));
    QCOMPARE(m.PresetBox->currentIndex(), 0);
    // The panel has to follow the selection: index 0 is unchanged but now means another preset.
    QCOMPARE(p.DCDCGrid->Cell(0, 1), QString::fromStdString(list[0].DCDCs[0].Description));
    p.PresetRemoveBtn->click();
    p.PresetRemoveBtn->click();  // the only preset stays
    QCOMPARE(items(), QStringList({"Dreistufig"}));

    // Add: a new preset, selected and shown.
    p.PresetAddBtn->click();
    QCOMPARE(items(), QStringList({"Dreistufig", "Neues Schaltungspreset"}));
    QCOMPARE(m.PresetBox->currentIndex(), 1);
    QCOMPARE(p.PoutEdit->value(), 10.0);
    // Showing and reading it back leaves its level list as created.
    QVERIFY(list[1].General.LevelVoltages == (std::vector<std::string>{"", "Uout1"}));
    // Box and list must have grown and shrunk together through all the commands above.
    QCOMPARE(list.size(), size_t(m.PresetBox->count()));
  }
};

// Supplies main() with the application object that the widgets need before a test can create them.
QTEST_MAIN(PresetPanelTest)
#include "tst_presetpanel.moc"
