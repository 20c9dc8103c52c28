// The language switch retranslates the windows and keeps the current preset.
#include <QCheckBox>
#include <QComboBox>
#include <QToolButton>
#include <functional>
#include <QDir>
#include <QGroupBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QtTest>

#include "app/devicetreepanel.h"
#include "app/errorreportfrm.h"
#include "app/mainfrm.h"
#include "app/presetpanel.h"
#include "app/progressfrm.h"
#include "app/support/program.h"
#include "platform/gui/ribbon/appmenu.h"
#include "editors/mosfeteditfrm.h"
#include "engine/host.h"
#include "platform/gui/ribbon/ribbon.h"
#include "views/benchmarkfrm.h"

// Switches a running program from German to English and back, and compares a sample of texts from
// windows, tree, tabs and editors after each step. The windows exist throughout, so the test shows
// that open windows take on the new language without a restart. The same sample list serves all
// three passes because it reads the texts live. The preset chosen at the start has to stay
// selected through both switches.
class LanguageTest : public QObject {
  Q_OBJECT
 private slots:
  void init() { RemoveSettings(); }

  void SwitchRetranslatesWindowsAndBack() {
    auto program = StartProgram();
    Tmainform& m = program->main();
    m.AddNewCircuitPreset();
    m.AddNewCircuitPreset();
    // Picks a preset other than the first, so that a box refilled by the switch and reset to its
    // first item would be noticed.
    Host().PresetBoxSetItemIndex(1);

    // `text` is a function, not a string, so each pass reads what the widget shows at that moment.
    struct Sample {
      const char* what;
      std::function<QString()> text;
      const char* german;
      const char* english;
    };
    const std::vector<Sample> samples = {
        {"ribbon tab", [&] { return m.Toolbar->TabText(3); }, "Einstellungen", "Settings"},
        {"ribbon button", [&] { return m.CalcPLossBtn->text(); }, "System\nberechnen", "Calculate\nsystem"},
        {"check box", [&] { return m.LessMessagesCheckbox->text(); }, "Weniger Hinweismeldungen", "Fewer hint messages"},
        {"status button", [&] { return m.Button3->text(); }, "Achtung!", "Attention!"},
        {"tree header", [&] { return m.DeviceTreePanel->Model->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(); }, "Bezeichnung", "Designation"},
        {"tree root", [&] { return m.DeviceTreePanel->Model->index(0, 0).data().toString(); }, "Schalter", "Switches"},
        {"preset tab", [&] { return m.PresetPanel->PageControl->tabText(1); }, "Schaltung", "Circuit"},
        {"report viewer", [&] { return errorreportform->windowTitle(); }, "Fehlerreport", "Error report"},
        {"report column", [&] { return errorreportform->VST->headerItem()->text(1); }, "Meldung", "Message"},
        {"progress button", [&] { return progressform->Button1->text(); }, "Berechnung abbrechen", "Cancel calculation"},
        {"progress frame", [&] { return progressform->GroupBox1->title(); }, " Verlustberechnung wird durchgeführt... ",
         " Calculating losses... "},
        {"editor title", [&] { return MosfetEditForm->windowTitle(); }, "Eigenschaften von MOSFET", "MOSFET properties"},
        {"benchmark title", [&] { return benchmarkform->windowTitle(); }, "Benchmark Tool", "Benchmark Tool"},
    };
    for (const auto& s : samples) QVERIFY2(s.text() == QString::fromUtf8(s.german), s.what);

    m.EnglishLanguageBtn->click();
    QCOMPARE(m.LanguageID, QStringLiteral("en"));
    // The message carries the text found, which tells a missing translation from a wrong one.
    for (const auto& s : samples) QVERIFY2(s.text() == QString::fromUtf8(s.english), qPrintable(QString(s.what) + ": " + s.text()));
    QCOMPARE(m.PresetBox->currentIndex(), 1);
    Grab(m, "mainwindow-en.png");

    // Going back matters on its own: the German texts must return in full after having been
    // replaced.
    m.GermanLanguageBtn->click();
    QCOMPARE(m.LanguageID, QStringLiteral("de"));
    for (const auto& s : samples) QVERIFY2(s.text() == QString::fromUtf8(s.german), s.what);
    QCOMPARE(m.PresetBox->currentIndex(), 1);
    Grab(m, "mainwindow-de.png");
  }

 private:
  // With ZEPHALON_SCREENSHOTS set, the main window is saved there for a look.
  static void Grab(Tmainform& m, const char* name) {
    const QString dir = qEnvironmentVariable("ZEPHALON_SCREENSHOTS");
    if (dir.isEmpty()) return;
    // Lets pending layout and paint events run, so the picture shows the window in its new
    // language.
    QCoreApplication::processEvents();
    m.grab().save(QDir(dir).filePath(QLatin1String(name)));
    // Remembers the open tab, because tab 3, the settings, is opened for the second picture and
    // the first tab has to come back afterwards.
    const int tab = m.Toolbar->CurrentTab();
    m.Toolbar->SetCurrentTab(3);
    QCoreApplication::processEvents();
    m.grab().save(QDir(dir).filePath(QStringLiteral("settings-") + QLatin1String(name)));
    m.Toolbar->SetCurrentTab(tab);
    // Gives the menu an entry in its list of recent documents, so the picture shows one.
    m.AppMenu()->AddRecentDocument(QStringLiteral("/home/user/Projekte/Wechselrichter 10 kW.zpj"));
    m.AppMenu()->PopUp(m.mapToGlobal(QPoint(0, 30)));
    QCoreApplication::processEvents();
    m.AppMenu()->grab().save(QDir(dir).filePath(QStringLiteral("menu-") + QLatin1String(name)));
    m.AppMenu()->hide();
  }
};

QTEST_MAIN(LanguageTest)
#include "tst_language.moc"
