// The small Qt layers: gradient drawing, the command wrapper and its guard,
// the settings store, RTF text and the text binding.
#include <QCheckBox>
#include <QImage>
#include <QPainter>
#include <QSettings>
#include <QTabWidget>
#include <QtTest>
#include <stdexcept>

#include "platform/calcerror.h"
#include "platform/gui/command.h"
#include "platform/gui/gradient.h"
#include "platform/gui/prompts.h"
#include "platform/gui/qtext.h"
#include "platform/gui/rtf.h"
#include "platform/gui/settings.h"
#include "platform/translation.h"

class WidgetsTest : public QObject {
  Q_OBJECT
 private slots:
  void GradientLines() {
    QImage img(6, 6, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
      // The inner scope ends the painter before the pixels are read.
      QPainter p(&img);
      // Red 0 -> 255 over rows 1..4 (three steps: 0, 85, 170, 255); columns 1..3.
      DrawVerticalGradient(p, QColor(0, 10, 200), QColor(255, 10, 203), 1, 1, 4, 4);
    }
    struct Cell {
      int x, y;
      QRgb rgb;
    } cells[] = {
        {1, 1, qRgb(0, 10, 200)},   {3, 2, qRgb(85, 10, 201)}, {2, 3, qRgb(170, 10, 202)},
        {1, 4, qRgb(255, 10, 203)}, {4, 2, qRgb(255, 255, 255)},  // right edge not drawn
        {0, 2, qRgb(255, 255, 255)}, {2, 0, qRgb(255, 255, 255)}, {2, 5, qRgb(255, 255, 255)},
    };
    for (const auto& c : cells) QCOMPARE(img.pixel(c.x, c.y), c.rgb);

    // Halves go to the even neighbour: blue 0 -> 5 over two steps gives 2.5 -> 2,
    // green 0 -> 7 gives 3.5 -> 4.
    QImage half(1, 3, QImage::Format_RGB32);
    {
      QPainter p(&half);
      DrawVerticalGradient(p, QColor(0, 0, 0), QColor(0, 7, 5), 0, 0, 1, 2);
    }
    QCOMPARE(half.pixel(0, 1), qRgb(0, 4, 2));

    QImage none(3, 3, QImage::Format_RGB32);
    none.fill(Qt::white);
    {
      QPainter p(&none);
      // Of these two calls only the second paints, and only row 0. Equal top and bottom means zero
      // steps, which must not end in a division by zero.
      DrawVerticalGradient(p, Qt::black, Qt::black, 0, 2, 3, 1);  // bottom above top
      DrawVerticalGradient(p, QColor(9, 9, 9), Qt::black, 0, 0, 3, 0);  // one line: colour A
    }
    QCOMPARE(none.pixel(1, 1), qRgb(255, 255, 255));
    QCOMPARE(none.pixel(1, 0), qRgb(9, 9, 9));
  }

  void CommandShowsErrorAndReleases() {
    ScriptedPrompts prompts;
    bool guardFlag = false;
    int cleanups = 0;
    // The cleanup holds a reference to a local counter, so it has to be removed again before this
    // function ends.
    const int id = AddCommandCleanup([&] { ++cleanups; });
    struct Case {
      std::function<void()> fail;
      QString text;
    };
    // One case for each way an error can arrive: the program's own type, another standard
    // exception, and a thrown value that carries no text and therefore gets a fixed message.
    const std::vector<Case> cases = {
        {[] { throw CalcError(CalcError::Kind::DivisionByZero, "Division durch Null"); }, "Division durch Null"},
        {[] { throw std::runtime_error("kaputt"); }, "kaputt"},
        {[] { throw 42; }, "Unbekannter Fehler"},
    };
    for (const auto& c : cases) {
      // The exception unwinds the guard on its way out, so the flag is already down when
      // RunCommand returns false.
      const bool ok = RunCommand([&] {
        GuiGuard guard(guardFlag);
        QVERIFY(guardFlag);
        c.fail();
      });
      QVERIFY(!ok);
      QVERIFY(!guardFlag);
      QCOMPARE(prompts.Of(ScriptedPrompts::Kind::Error).back().text, c.text);
    }
    // Cleanups run once per failed command, three here. The successful command below adds none,
    // nor does the failing one after the removal.
    QCOMPARE(cleanups, 3);
    QVERIFY(RunCommand([] {}));
    QCOMPARE(cleanups, 3);
    RemoveCommandCleanup(id);
    RunCommand([] { throw std::runtime_error("x"); });
    QCOMPARE(cleanups, 3);
  }

  void GuardRestoresOuterValue() {
    bool flag = false;
    {
      GuiGuard outer(flag);
      {
        // The inner guard puts back the value it found, true, and not plain false.
        GuiGuard inner(flag);
      }
      QVERIFY(flag);  // the inner guard leaves the outer one in force
    }
    QVERIFY(!flag);
  }

  void SettingsReadsOnlyWellFormedValues() {
    {
      QSettings raw(QSettings::IniFormat, QSettings::UserScope, "Brenlow", "SettingsTest");
      // Settings outlive the process, so values from an earlier run are cleared first.
      raw.clear();
      raw.setValue("Flag1", 1);
      raw.setValue("Flag0", 0);
      raw.setValue("FlagText", "ja");
      raw.setValue("Big", 9);
      raw.setValue("Neg", -4);
      raw.setValue("NotNumber", "12a");
      // Written to disk, and the raw store closed, before SettingsStore opens the same settings.
      raw.sync();
    }
    SettingsStore s("Brenlow", "SettingsTest");
    QCOMPARE(s.ReadBool("Flag1"), std::optional<bool>(true));
    QCOMPARE(s.ReadBool("Flag0"), std::optional<bool>(false));
    // A malformed or missing value gives an empty optional, which a caller can tell apart from a
    // stored false.
    QVERIFY(!s.ReadBool("FlagText"));
    QVERIFY(!s.ReadBool("Missing"));
    // Values out of range are moved to the nearer bound: 9 becomes 2 and -4 becomes 0.
    QCOMPARE(s.ReadIntClamped("Big", 0, 2), std::optional<int>(2));
    QCOMPARE(s.ReadIntClamped("Neg", 0, 2), std::optional<int>(0));
    // The leading digits are not enough; "12a" is refused as a whole.
    QVERIFY(!s.ReadInt("NotNumber"));
    s.WriteBool("Written", true);
    s.WriteString("Text", "Pfad/ä.zpj");
    // Flushed so that the second store reads the new values from the file.
    QVERIFY(s.Flush());
    SettingsStore again("Brenlow", "SettingsTest");
    QCOMPARE(again.ReadBool("Written"), std::optional<bool>(true));
    QCOMPARE(again.ReadString("Text"), std::optional<QString>("Pfad/ä.zpj"));
    QVERIFY(s.FileName().startsWith(qEnvironmentVariable("XDG_CONFIG_HOME")));
  }

  void RtfText() {
    struct Case {
      const char* rtf;
      const char* text;
    } cases[] = {
        {R"({\rtf1\ansi{\fonttbl{\f0 Arial;}}\f0 Hallo\par Welt})", "Hallo\nWelt"},
        {R"({\rtf1 Datenbl\'e4tter \{x\}\tab y})", "Datenblätter {x}\ty"},
        {R"({\rtf1{\*\generator Foo;}A\u8364?B \endash C})", "A€B –C"},
    };
    for (const auto& c : cases) QCOMPARE(RtfToPlainText(c.rtf), QString::fromUtf8(c.text));
  }

  void TwoLineTexts() {
    struct Case {
      const char* in;
      const char* out;
    } cases[] = {
        {"Verlust- tabelle", "Verlust-\ntabelle"},
        {"System berechnen", "System\nberechnen"},
        {"Anzahl paralleler Halbleiter", "Anzahl paralleler\nHalbleiter"},
        {"Projekte", "Projekte"},
    };
    // A single word stays on one line. For the three-word text the break after the second word
    // gives lines of 17 and 10 characters; after the first it would be 6 and 21.
    for (const auto& c : cases) QCOMPARE(TwoLineText(QString::fromUtf8(c.in)), QString::fromUtf8(c.out));
  }

  void BoundTextsFollowTheCatalogue() {
    auto cat = std::make_shared<MoCatalogue>();
    QVERIFY(cat->Load(ZEPHALON_BIN_DIR "/locale/en/LC_MESSAGES/default.mo"));
    QWidget w;
    auto* box = new QCheckBox(&w);
    BindText(box, "Reale Module");
    BindTip(box, "Achtung!");
    auto* tabs = new QTabWidget(&w);
    // The page has to exist before its text can be bound to index 0.
    tabs->addTab(new QWidget, "");
    BindTab(tabs, 0, "Schaltung");
    SetActiveCatalogue(cat);
    RetranslateBound(&w);
    QCOMPARE(box->text(), QString("Real modules"));
    QCOMPARE(box->toolTip(), QString("Attention!"));
    QCOMPARE(tabs->tabText(0), QString("Circuit"));
    // Going back to German works because the binding keeps the source text; the shown English text
    // would be no key to look up. It also clears the process-wide catalogue.
    SetActiveCatalogue(nullptr);
    RetranslateBound(&w);
    QCOMPARE(box->text(), QString("Reale Module"));
    QCOMPARE(tabs->tabText(0), QString("Schaltung"));
  }
};

QTEST_MAIN(WidgetsTest)
#include "tst_widgets.moc"
