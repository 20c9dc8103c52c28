// The report viewer lists the report list; the status-bar button follows it.
#include <QLocale>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include "app/errorreportfrm.h"
#include "app/mainfrm.h"
#include "app/support/program.h"
#include "engine/state.h"
#include "platform/gui/images.h"
#include "platform/gui/ribbon/statusbar.h"

// Follows a report from AddReport to the screen. Reports collect in Engine().Reports, Button3Click
// fills the tree of errorreportform from that list, and CalcCurrentSystem brings the status-bar
// panel in line with it. The tests that need windows start a program of their own and then read
// the widgets directly, while the time texts are checked through ReportTimeText alone. Expected
// numbers and dates depend on the default locale, so a test that relies on one sets it first.
class ReportsTest : public QObject {
  Q_OBJECT
 private slots:
  void init() { RemoveSettings(); }
  // The default locale is process-wide. Without this reset, a later test would inherit German and
  // get "0,00012s" where the C locale gives "0.00012s".
  void cleanup() { QLocale::setDefault(QLocale::c()); }

  void ViewerListsReports() {
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    auto program = StartProgram();
    Tmainform& m = program->main();
    AddReport(0.000123, "S1 (Maker Part)", "Hochsetzsteller", "Preset A", "0,95", "600V", "10000W",
              "Sperrschichttemperatur zu hoch", ReportCritical);
    AddReport(0, "<Unbekannt>", "<GetSurroundingCurves>", "n/a", "n/a", "n/a", "n/a", "Keine Kurvendaten",
              ReportError);
    AddReport(-1, "D1", "Diode", "Preset A", "1,00", "400V", "5000W", "Wert ausserhalb", ReportWarning);
    // Kind 7 is the case without an image: the table below expects -1 from ReportKindImage and a
    // null icon in the row.
    AddReport(0, "TCP-Server", "n/a", "n/a", "n/a", "n/a", "n/a", "Fehler bei TCP-Verarbeitung", 7);

    m.Button3Click();
    QTreeWidget* tree = errorreportform->VST;
    QVERIFY(errorreportform->isVisible());
    QCOMPARE(tree->topLevelItemCount(), 4);
    struct Row {
      const char* device;
      const char* message;
      int image;
      const char* fifthLabel;
      // Times have five decimals and are rounded, so 0.000123 becomes 0,00012. A time of -1 is
      // printed like any other number.
      const char* time;
    } rows[] = {
        {"S1 (Maker Part)", "Sperrschichttemperatur zu hoch", img::ReportCritical, "Verlustanteil", "0,00012s"},
        {"<Unbekannt>", "Keine Kurvendaten", img::ReportError, "Funktion", "0,00000s"},
        {"D1", "Wert ausserhalb", img::ReportWarning, "Verlustanteil", "-1,00000s"},
        {"TCP-Server", "Fehler bei TCP-Verarbeitung", -1, "Verlustanteil", "0,00000s"},
    };
    for (int i = 0; i < 4; ++i) {
      const QTreeWidgetItem* node = tree->topLevelItem(i);
      QCOMPARE(node->text(0), QString(rows[i].device));
      QCOMPARE(node->text(1), QString(rows[i].message));
      // Pairs tree row i with list entry i, which holds only while the viewer keeps the order in
      // which the reports were added.
      QCOMPARE(ReportKindImage(Engine().Reports[i].MessageType), rows[i].image);
      QCOMPARE(node->icon(0).isNull(), rows[i].image < 0);
      QCOMPARE(node->childCount(), 8);
      QVERIFY(!node->isExpanded());
      const QStringList labels{"Datum", "Uhrzeit", "Systemzeit t=", "Schaltungspreset", rows[i].fifthLabel,
                               "cosφ=", "Uin=", "Pac="};
      for (int c = 0; c < 8; ++c) QCOMPARE(node->child(c)->text(0), labels[c]);
      QCOMPARE(node->child(2)->text(1), QString(rows[i].time));
      QVERIFY(node->child(0)->icon(0).isNull());
    }
    const TReport& first = Engine().Reports[0];
    const QTreeWidgetItem* node = tree->topLevelItem(0);
    QCOMPARE(node->child(3)->text(1), QString("Preset A"));
    QCOMPARE(node->child(4)->text(1), QString::fromStdString(first.LossFraction));
    QCOMPARE(node->child(5)->text(1), QString("0,95"));
    QCOMPARE(node->child(6)->text(1), QString("600V"));
    QCOMPARE(node->child(7)->text(1), QString("10000W"));
    // QLocale() picks up the German default set at the top, so the viewer must format its date
    // with that same locale.
    QCOMPARE(node->child(0)->text(1), QLocale().toString(QDate::currentDate(), QLocale::ShortFormat));

    // The viewer shows the list as it was when shown; showing it again rebuilds it.
    Engine().Reports.clear();
    QCOMPARE(tree->topLevelItemCount(), 4);
    errorreportform->hide();
    m.Button3Click();
    QCOMPARE(tree->topLevelItemCount(), 0);
  }

  // A message the column cuts off shows in full as the cell's tooltip.
  void CutOffMessagesAsTooltips() {
    auto program = StartProgram();
    Tmainform& m = program->main();
    // The test relies on 300 characters being wider than the message column and on "kurz" fitting
    // into it.
    const std::string longText(300, 'x');
    AddReport(0, "S1", "Anteil", "Preset", "1,00", "400V", "1000W", "kurz", ReportWarning);
    AddReport(0, "S1", "Anteil", "Preset", "1,00", "400V", "1000W", longText, ReportWarning);
    m.Button3Click();
    QTreeWidget* tree = errorreportform->VST;
    QVERIFY(QTest::qWaitForWindowExposed(errorreportform));
    // Gives the centre of a row's message cell (column 1) in viewport coordinates. The rectangle
    // is only meaningful once the window is laid out, hence the wait for exposure above.
    auto at = [tree](int row) {
      return tree->visualRect(tree->model()->index(row, 1)).center();
    };
    QCOMPARE(errorreportform->CutOffText(at(0)), QString());
    QCOMPARE(errorreportform->CutOffText(at(1)), QString::fromStdString(longText));
  }

  void ButtonShowsExactlyWhileReportsExist() {
    auto program = StartProgram();
    Tmainform& m = program->main();
    QVERIFY(!m.dxRibbonStatusBar1->PanelVisible(1));
    AddReport(0, "D", "L", "P", "n/a", "n/a", "n/a", "M", ReportWarning);
    // The panel is checked after a calculation, both when a report was added and when the list was
    // cleared. The test does not expect a change of the list alone to switch it.
    m.CalcCurrentSystem();
    QVERIFY(m.dxRibbonStatusBar1->PanelVisible(1));
    QVERIFY(m.Button3->isVisible());
    Engine().Reports.clear();
    m.CalcCurrentSystem();
    QVERIFY(!m.dxRibbonStatusBar1->PanelVisible(1));
  }

  void TimeTexts() {
    struct Case {
      double t;
      QLocale locale;
      const char* text;
    } cases[] = {
        {0.000123, QLocale(QLocale::German), "0,00012s"},
        {0.000123, QLocale::c(), "0.00012s"},
        {0.0199999, QLocale(QLocale::German), "0,02000s"},
        {12.5, QLocale(QLocale::English), "12.50000s"},
    };
    for (const auto& c : cases) {
      // ReportTimeText takes only the time, so the locale has to reach it through the default. The
      // third case shows the rounding: 0.0199999 carries over to 0,02000.
      QLocale::setDefault(c.locale);
      QCOMPARE(ReportTimeText(c.t), QString(c.text));
    }
  }
};

QTEST_MAIN(ReportsTest)
#include "tst_reports.moc"
