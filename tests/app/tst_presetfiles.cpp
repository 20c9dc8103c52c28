// The preset file commands: export and import round trip, the takeover of
// parallel chip counts, and files that cannot be imported.
#include <QFile>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include "app/mainfrm.h"
#include "app/presetfiles.h"
#include "app/support/devices.h"
#include "app/support/program.h"
#include "datafiles/presetxml.h"
#include "engine/host.h"
#include "engine/presets.h"
#include "engine/state.h"
#include "platform/gui/command.h"
#include "platform/gui/prompts.h"

// Runs the export and import of preset files inside a started program, with the file names and
// answers for the dialogs queued in ScriptedPrompts before the command that asks for them. The
// tests open the loss project and then compare the engine's CircuitData list before and after a
// command. Import adds presets at the end of that list, while the takeover of parallel chips
// changes device setups in presets already there. Files are written to a temporary directory, by
// the export itself, as raw text or through SavePresetFile.
class PresetFilesTest : public QObject {
  Q_OBJECT
 private slots:
  // QtTest calls this before each test function, so settings stored by one test do not reach the
  // next.
  void init() { RemoveSettings(); }

  void ExportAndImportRoundTrip() {
    QTemporaryDir dir;
    auto program = StartProgram();
    Tmainform& m = program->main();
    OpenLossProject(m);
    m.CurrentProjectfile = dir.filePath("Inverter.zpj");
    AddCircuitPreset();
    // A reference to the live list, so the later checks see the imported presets without fetching
    // it again.
    auto& list = Engine().CircuitData;
    QCOMPARE(list.size(), size_t(2));
    // Gives the second preset chip counts and a temperature of its own, so that the comparison
    // after the import covers more than untouched setups.
    SetDeviceSetup(list[1], Engine().Devices[0], 2, 4.5, 110);
    ScriptedPrompts prompts;
    const QString file = dir.filePath("Inverter.zpk");
    prompts.QueueText(file);
    m.ExportAllPresetsBtn->click();
    const auto saves = prompts.Of(ScriptedPrompts::Kind::SaveFile);
    QCOMPARE(saves.size(), size_t(1));
    QVERIFY(QFile::exists(file));

    // Every preset of the file is imported, GUIDs and chip counts kept.
    prompts.QueueText(file);
    PresetFiles::ImportPresets(m);
    QVERIFY(prompts.Of(ScriptedPrompts::Kind::Error).empty());
    // The import appends even though both GUIDs are already in the list: 2 presets before, 4
    // after, and imported preset i stands at 2 + i.
    QCOMPARE(list.size(), size_t(4));
    for (size_t i = 0; i < 2; ++i) {
      QCOMPARE(list[2 + i].ID, list[i].ID);
      QCOMPARE(list[2 + i].Description, list[i].Description);
      for (const TDevice& d : Engine().Devices) {
        const TDeviceSetup a = LookupDeviceSetup(list[2 + i], d), b = LookupDeviceSetup(list[i], d);
        QCOMPARE(a.UsedChipsInSerial, b.UsedChipsInSerial);
        QCOMPARE(a.UsedChipsInParallel, b.UsedChipsInParallel);
        QCOMPARE(a.JunctionTemperature, b.JunctionTemperature);
      }
    }
    QCOMPARE(Host().PresetBoxCount(), 4);
    // The last imported preset ends up selected, index 3 of 4.
    QCOMPARE(Host().PresetBoxItemIndex(), 3);

    // The current preset alone, named by its description.
    list[3].Description = "a/b";
    // The description was written straight into the list, so the box text is set by hand to keep
    // the two equal.
    Host().PresetBoxSetItem(3, "a/b");
    // The cancelled request is still recorded with its suggested name, in which the slash of "a/b"
    // has become an underscore.
    prompts.QueueCancel();
    PresetFiles::ExportCurrentPreset(m);
    QCOMPARE(prompts.Of(ScriptedPrompts::Kind::SaveFile).back().file.fileName, QStringLiteral("a_b.zpk"));
  }

  void BrokenOrEmptyFilesChangeNothing() {
    QTemporaryDir dir;
    auto program = StartProgram();
    Tmainform& m = program->main();
    OpenLossProject(m);
    const size_t before = Engine().CircuitData.size();
    ScriptedPrompts prompts;
    const QString broken = dir.filePath("broken.zpk");
    {
      // The inner block ends the life of the QFile, which closes the file and flushes its content
      // before the import opens it.
      QFile f(broken);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write("<ZephalonCircuitPresets><CircuitData><X>");
    }
    prompts.QueueText(broken);
    RunCommand([&] { PresetFiles::ImportPresets(m); });
    QCOMPARE(prompts.Of(ScriptedPrompts::Kind::Error).size(), size_t(1));
    QCOMPARE(Engine().CircuitData.size(), before);
    const QString empty = dir.filePath("empty.zpk");
    {
      QFile f(empty);
      QVERIFY(f.open(QIODevice::WriteOnly));
      // Well-formed XML without a preset, in contrast to the unclosed tags of the first file.
      f.write("<ZephalonCircuitPresets><CircuitData/></ZephalonCircuitPresets>");
    }
    prompts.QueueText(empty);
    RunCommand([&] { PresetFiles::ImportPresets(m); });
    QCOMPARE(Engine().CircuitData.size(), before);
  }

  void TakeOverParallelChips() {
    QTemporaryDir dir;
    auto program = StartProgram();
    Tmainform& m = program->main();
    OpenLossProject(m);
    auto& list = Engine().CircuitData;
    const TDevice& d0 = Engine().Devices[0];
    const TDevice& d1 = Engine().Devices[1];
    // Both devices start with 1 chip in series and 3 in parallel, the numbers that the checks
    // below refer to.
    SetDeviceSetup(list[0], d0, 1, 3, std::nullopt);
    SetDeviceSetup(list[0], d1, 1, 3, std::nullopt);
    // A copy with the same GUID and another description.
    TCircuitData copy = list[0];
    copy.Description += " (Kopie)";
    list.push_back(copy);
    Host().PresetBoxAdd(copy.Description);
    TCircuitData fileP = list[0];
    // For device 0 the file holds fewer parallel chips than the preset (2 against 3), for device 1
    // more (5 against 3). The 7 in series must never show up in the preset.
    SetDeviceSetup(fileP, d0, 7, 2, 99);
    SetDeviceSetup(fileP, d1, 1, 5, std::nullopt);
    TCircuitData otherCase = list[0];
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // the bytes of an umlaut can be.
    for (char& c : otherCase.Description) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    SetDeviceSetup(otherCase, d1, 1, 9, std::nullopt);
    const std::string file = dir.filePath("chips.zpk").toStdString();
    SavePresetFile(file, {&fileP, &otherCase}, ',');
    // Looks the setup up again on each call, so it returns the count after the latest command.
    auto parallel = [&](size_t p, const TDevice& d) { return LookupDeviceSetup(list[p], d).UsedChipsInParallel; };

    ScriptedPrompts prompts;
    prompts.QueueText(QString::fromStdString(file));
    prompts.QueueResult(mrCancel);
    m.ImportParallelChipsBtn->click();
    QCOMPARE(parallel(0, d0), 3.0);

    prompts.QueueText(QString::fromStdString(file));
    prompts.QueueResult(mrYes);  // "&Höhere"
    m.ImportParallelChipsBtn->click();
    const auto asked = prompts.Of(ScriptedPrompts::Kind::MessageDlg);
    QCOMPARE(asked.back().captions, QStringList({"&Höhere", "A&lle", "&Abbrechen"}));
    QCOMPARE(parallel(0, d0), 3.0);  // 2 is not higher
    QCOMPARE(parallel(0, d1), 5.0);
    QCOMPARE(LookupDeviceSetup(list[0], d0).UsedChipsInSerial, uint16_t(1));  // series never taken over
    QCOMPARE(parallel(1, d1), 3.0);  // the copy's description differs

    prompts.QueueText(QString::fromStdString(file));
    prompts.QueueResult(mrNo);  // "A&lle"
    m.ImportParallelChipsBtn->click();
    // With "all" the lower count replaces the higher one too, 3 becoming 2.
    QCOMPARE(parallel(0, d0), 2.0);
    QCOMPARE(parallel(0, d1), 5.0);  // the upper-case description matches no preset
  }
};

QTEST_MAIN(PresetFilesTest)
#include "tst_presetfiles.moc"
