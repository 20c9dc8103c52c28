// The main window at its specified size (992 x 601) in German and English:
// every tab of the preset panel visible, the device tree's name columns as
// wide as their names, formula edits showing their start.
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeView>
#include <QtTest>

#include "app/devicetreepanel.h"
#include "app/mainfrm.h"
#include "app/presetpanel.h"
#include "app/support/devices.h"
#include "app/support/program.h"
#include "app/support/projects.h"

class LayoutTest : public QObject {
  Q_OBJECT
 private slots:
  void init() { RemoveSettings(); }

  void SpecifiedSizeShowsEverything_data() {
    QTest::addColumn<QString>("language");
    QTest::newRow("German") << "de";
    QTest::newRow("English") << "en";
  }

  void SpecifiedSizeShowsEverything() {
    QFETCH(QString, language);
    auto program = StartProgram({PanelProject()});
    Tmainform& m = program->main();
    m.ApplyLanguage(language);
    m.resize(992, 601);
    QVERIFY(QTest::qWaitForWindowExposed(&m));
    QTRY_COMPARE(m.size(), QSize(992, 601));
    const QSize least = m.minimumSizeHint();
    QVERIFY2(least.width() <= 992 && least.height() <= 601, qPrintable(QStringLiteral("%1 x %2").arg(least.width()).arg(least.height())));

    // No tab hides behind scroll arrows.
    QTabBar* tabs = m.PresetPanel->PageControl->tabBar();
    for (int i = 0; i < tabs->count(); ++i) {
      QVERIFY2(tabs->rect().contains(tabs->tabRect(i)), qPrintable(tabs->tabText(i)));
      QVERIFY(tabs->tabRect(i).width() > tabs->fontMetrics().horizontalAdvance(tabs->tabText(i)));
    }

    // The device and loss-fraction names fit their column.
    QTreeView* tree = m.DeviceTreePanel->VST;
    tree->expandAll();
    const QFontMetrics fm = tree->fontMetrics();
    for (int d = 0; d < 3; ++d) {
      for (const QModelIndex& node : {DeviceNode(m, d), LossFractionNode(m, d, 0)}) {
        if (!node.isValid()) continue;
        const QRect cell = tree->visualRect(node);
        const int text = fm.horizontalAdvance(node.data().toString());
        QVERIFY2(cell.width() >= text + tree->iconSize().width(), qPrintable(node.data().toString()));
      }
    }

    // A formula edit shows the start of its formula.
    QCOMPARE(m.PresetPanel->InductorACEdit->cursorPosition(), 0);
  }
};

QTEST_MAIN(LayoutTest)
#include "tst_layout.moc"
