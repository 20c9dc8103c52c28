// The ribbon: recent documents with pins, skins, tabs and their texts, the
// status bar's panels.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QStyle>
#include <QToolButton>
#include <QtTest>

#include "platform/gui/ribbon/appmenu.h"
#include "platform/gui/ribbon/ribbon.h"
#include "platform/gui/ribbon/skin.h"
#include "platform/gui/ribbon/statusbar.h"
#include "platform/translation.h"

namespace {

// Reads the entries back through the public count and text calls, in position order, which is the
// order they were added in.
QStringList Recent(const RibbonAppMenu& m) {
  QStringList l;
  for (int i = 0; i < m.RecentCount(); ++i) l << m.RecentText(i);
  return l;
}

}  // namespace

// Each slot builds its own owner and widgets, but the application palette, the application style
// and the active catalogue belong to the whole process. A slot that changes one of these leaves it
// changed for the slots after it unless it puts it back.
class RibbonTest : public QObject {
  Q_OBJECT
 private slots:
  void RecentDocumentsDropOldestUnpinned_data() {
    QTest::addColumn<QList<int>>("pinned");
    QTest::addColumn<QStringList>("after");
    // Six entries are kept: adding "g" to a..f pushes out "a", the oldest. With "a" pinned the
    // next oldest, "b", goes instead. With all six pinned nothing may be dropped, so the list
    // grows to seven.
    QTest::newRow("none pinned") << QList<int>{} << QStringList{"b", "c", "d", "e", "f", "g"};
    QTest::newRow("oldest pinned") << QList<int>{0} << QStringList{"a", "c", "d", "e", "f", "g"};
    QTest::newRow("all pinned") << QList<int>{0, 1, 2, 3, 4, 5} << QStringList{"a", "b", "c", "d", "e", "f", "g"};
  }

  void RecentDocumentsDropOldestUnpinned() {
    QFETCH(QList<int>, pinned);
    QFETCH(QStringList, after);
    QWidget owner;
    RibbonAppMenu menu(&owner);
    for (const char* p : {"a", "b", "c", "d", "e", "f"}) menu.AddRecentDocument(p);
    // The pins are positions in the list, so they are set while a..f still sit at 0..5, before "g"
    // can shift them.
    for (int i : pinned) menu.SetRecentPinned(i, true);
    menu.AddRecentDocument("g");
    QCOMPARE(Recent(menu), after);
  }

  // The same path added twice gives two entries; repeats are not merged.
  void RecentDocumentRepeatsAndClicks() {
    QWidget owner;
    RibbonAppMenu menu(&owner);
    menu.AddRecentDocument("/p/x.zpj");
    menu.AddRecentDocument("/p/x.zpj");
    QCOMPARE(Recent(menu), QStringList({"/p/x.zpj", "/p/x.zpj"}));
    QSignalSpy clicked(&menu, &RibbonAppMenu::RecentClicked);
    // Leaves one entry at 0, so the new path lands at 1. A number taken from a running count of
    // additions would be 2 and fail below.
    menu.RemoveRecent(0);
    menu.AddRecentDocument("/p/y.zpj");
    // The entry's button reports its current position.
    auto buttons = menu.findChildren<QAbstractButton*>();
    // The entry is found by its tooltip, which holds the document's path.
    for (QAbstractButton* b : buttons)
      if (b->toolTip() == "/p/y.zpj") b->click();
    // Checked before the arguments are read, since front() needs at least one recorded signal.
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(clicked.front().front().toInt(), 1);
  }

  void SkinsMapToStyles() {
    QWidget owner;
    Ribbon ribbon(&owner);
    struct Step {
      int index;
      RibbonStyle style;
      const char* scheme;
      bool whiteSplitter;
    } steps[] = {
        {1, RibbonStyle::Office2010, "Silver", false},  // restores "Silver"
        {2, RibbonStyle::Office2013, "Silver", true},
        {0, RibbonStyle::Office2007, "Silver", false},
        {7, RibbonStyle::Office2013, "Silver", true},  // clamped
    };
    ribbon.SetColorScheme("Blue");
    QCOMPARE(ApplySkin(ribbon, 2), QColor(Qt::white));
    QCOMPARE(ribbon.ColorScheme(), QString("Blue"));  // 2013 leaves the scheme as it is
    for (const auto& s : steps) {
      const QColor splitter = ApplySkin(ribbon, s.index);
      QCOMPARE(ribbon.Style(), s.style);
      QCOMPARE(ribbon.ColorScheme(), QString(s.scheme));
      // Compares both ways: the steps marked false must return a splitter colour other than white,
      // not just any colour.
      QCOMPARE(splitter == QColor(Qt::white), s.whiteSplitter);
    }
    QCOMPARE(QApplication::style()->name().toLower(), QString("fusion"));
  }

  void DisabledControlsLookDisabled() {
    QWidget owner;
    Ribbon ribbon(&owner);
    for (int skin = 0; skin < kSkinCount; ++skin) {
      ApplySkin(ribbon, skin);
      // The palette is application-wide and is replaced by each skin, so it is fetched anew after
      // every ApplySkin.
      const QPalette p = QApplication::palette();
      for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text, QPalette::Base}) {
        const QColor active = p.color(QPalette::Active, role), disabled = p.color(QPalette::Disabled, role);
        QVERIFY2(active != disabled, qPrintable(QStringLiteral("skin %1, role %2").arg(skin).arg(int(role))));
      }
      // Greyed text stays readable on its background.
      const QColor grey = p.color(QPalette::Disabled, QPalette::Text), base = p.color(QPalette::Disabled, QPalette::Base);
      // Lightness runs from 0 to 255. Text of 120 on a base of 240 differs by 120 and passes; 200
      // on 240 differs by 40 and fails.
      QVERIFY(std::abs(grey.lightness() - base.lightness()) > 60);
    }
    // A disabled ribbon button is drawn differently from an enabled one.
    RibbonGroup* group = ribbon.AddTab("Start", "StartTab")->AddGroup("Gruppe");
    // Both buttons get the same caption and an empty icon, so that the enabled state is what makes
    // their pictures differ.
    QToolButton* on = group->AddLargeButton("Befehl", QIcon(), "On");
    QToolButton* off = group->AddLargeButton("Befehl", QIcon(), "Off");
    off->setEnabled(false);
    owner.resize(400, 160);
    owner.show();
    // Pictures are taken only once the window is on screen. Where it never gets exposed the test
    // ends here and not in a misleading picture comparison.
    QVERIFY(QTest::qWaitForWindowExposed(&owner));
    for (int skin = 0; skin < kSkinCount; ++skin) {
      ApplySkin(ribbon, skin);
      QVERIFY2(on->grab().toImage() != off->grab().toImage(), qPrintable(QString::number(skin)));
    }
  }

  void TabsGroupsAndTexts() {
    QWidget owner;
    Ribbon ribbon(&owner);
    RibbonTab* tab = ribbon.AddTab("Einstellungen");
    RibbonGroup* g = tab->AddGroup("Netzwerk");
    QToolButton* b = g->AddLargeButton("Verlust- tabelle", QIcon());
    QCheckBox* c1 = g->AddCheckBox("TCP-Server aktiv");
    QCheckBox* c2 = g->AddCheckBox("Reale Module");
    QCOMPARE(ribbon.TabCount(), 1);
    QCOMPARE(ribbon.TabText(0), QString("Einstellungen"));
    QCOMPARE(b->text(), QString("Verlust-\ntabelle"));
    auto cat = std::make_shared<MoCatalogue>();
    QVERIFY(cat->Load(ZEPHALON_BIN_DIR "/locale/en/LC_MESSAGES/default.mo"));
    // The catalogue is set back to null before the comparisons because a failing QCOMPARE leaves
    // the function at once. The English texts stay in place, as the widgets change only when
    // Retranslate runs.
    SetActiveCatalogue(cat);
    ribbon.Retranslate();
    SetActiveCatalogue(nullptr);
    QCOMPARE(ribbon.TabText(0), QString("Settings"));
    QCOMPARE(g->CaptionLabel()->text(), QString("Network"));
    // The translated caption is split over two lines too, just as the German one was when the
    // button was added.
    QCOMPARE(b->text(), QString("Loss\ntable"));
    QCOMPARE(c1->text(), QString("TCP server active"));
    QCOMPARE(ribbon.AppButton()->text(), QString("File"));
    // Small items stack in one column until it holds three.
    QCOMPARE(c1->parentWidget(), c2->parentWidget());
    QVERIFY(c1->y() <= c2->y());
  }

  void StatusBarPanels() {
    QWidget owner;
    RibbonStatusBar bar(&owner);
    // The bar starts with a panel at 0, so the first one added gets index 1.
    const int p = bar.AddContainerPanel(65);
    QCOMPARE(p, 1);
    QCOMPARE(bar.Panel(p)->width(), 65);
    bar.SetPanelText(0, "/p/x.zpj");
    QCOMPARE(bar.PanelText(0), QString("/p/x.zpj"));
    bar.SetPanelVisible(p, false);
    QVERIFY(!bar.PanelVisible(p));
    bar.SetPanelVisible(p, true);
    // The owner window is never shown, so the answer must come from the panel's own setting and
    // not from whether it can be seen on screen.
    QVERIFY(bar.PanelVisible(p));
    // An index past the last panel counts as not visible.
    QVERIFY(!bar.PanelVisible(5));
  }
};

QTEST_MAIN(RibbonTest)
#include "tst_ribbon.moc"
