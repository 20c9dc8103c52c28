// Message boxes carry the given captions in dialog order and return the
// chosen button's result; file filters convert to Qt's form.
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>

#include "platform/gui/prompts.h"

// Checks the real message box and the scripted replacement that other tests use to answer dialogs.
// The real box is modal, so a timer callback inspects and clicks it from within its own event
// loop. The scripted object needs no user: it takes over the global prompts on construction, hands
// out queued answers in order and records what was asked. The filter conversion is a plain string
// function tested from a table.
class PromptsTest : public QObject {
  Q_OBJECT
 private slots:
  void CaptionsGoToButtonsInDialogOrder_data() {
    QTest::addColumn<unsigned>("buttons");
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QString>("press");
    QTest::addColumn<int>("result");
    QTest::addColumn<QStringList>("shown");
    const QStringList jna{"&Ja", "&Nein", "&Abbrechen"};
    QTest::newRow("yes") << mb::YesNoCancel << jna << "&Ja" << int(mrYes) << jna;
    QTest::newRow("no") << mb::YesNoCancel << jna << "&Nein" << int(mrNo) << jna;
    QTest::newRow("cancel") << mb::YesNoCancel << jna << "&Abbrechen" << int(mrCancel) << jna;
    // Fewer captions than buttons: the rest keep their standard captions.
    QTest::newRow("standard rest") << (mb::Yes | mb::No | mb::Cancel) << QStringList{"Speichern"} << "Abbrechen"
                                   << int(mrCancel) << QStringList{"Speichern", "&Nein", "Abbrechen"};
    // The order is the dialog's, not the order of the bits asked for.
    QTest::newRow("ok before cancel") << (mb::Cancel | mb::OK) << QStringList{"Weiter", "Zurück"} << "Zurück"
                                      << int(mrCancel) << QStringList{"Weiter", "Zurück"};
  }

  // MessageDlg blocks until a button is pressed, so the timer must be started first; it fires once
  // the box's event loop runs. The captions are collected before the click, which closes the box.
  void CaptionsGoToButtonsInDialogOrder() {
    QFETCH(unsigned, buttons);
    QFETCH(QStringList, captions);
    QFETCH(QString, press);
    QFETCH(int, result);
    QFETCH(QStringList, shown);
    QStringList seen;
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) return;
      for (QAbstractButton* b : box->buttons()) seen << b->text();
      for (QAbstractButton* b : box->buttons())
        if (b->text() == press) b->click();
    });
    QtPrompts prompts;
    QCOMPARE(prompts.MessageDlg("Frage?", MsgDlgType::Confirmation, buttons, captions), result);
    QCOMPARE(seen, shown);
  }

  // The input alternates label and pattern. A label that already shows its pattern in brackets is
  // kept as it is, while "Bilder" gets "(*.png *.bmp)" appended, with blanks in place of the
  // semicolons.
  void FilterConversion() {
    struct Case {
      const char* pipes;
      const char* qt;
    } cases[] = {
        {"Zephalon-Projekt (*.zpj)|*.zpj|Alle Dateien (*.*)|*.*", "Zephalon-Projekt (*.zpj);;Alle Dateien (*.*)"},
        {"Bilder|*.png;*.bmp", "Bilder (*.png *.bmp)"},
        {"", ""},
    };
    for (const auto& c : cases) QCOMPARE(QtFileFilter(QString::fromUtf8(c.pipes)), QString::fromUtf8(c.qt));
  }

  void ScriptedAnswersInOrder() {
    ScriptedPrompts s;
    QVERIFY(&Prompts() == &s);
    s.QueueResult(mrNo);
    s.QueueText("/tmp/a.zpj");
    s.QueueCancel();
    QCOMPARE(MessageDlgCaptions("Frage?", MsgDlgType::Confirmation, mb::YesNo, {"&Ja", "&Nein"}), int(mrNo));
    QCOMPARE(Prompts().SaveFileName({}), QString("/tmp/a.zpj"));
    // The queued cancel makes the query return no value.
    QVERIFY(!Prompts().InputQuery("T", "P", "v"));
    // Nothing queued: the box counts as cancelled and is marked unanswered.
    QCOMPARE(MessageDlgCaptions("Noch eine?", MsgDlgType::Warning, mb::OK, {}), int(mrCancel));
    // Message boxes, file dialogs and queries are recorded in one list: two boxes, one save dialog
    // and one query make four.
    QCOMPARE(s.asked().size(), size_t(4));
    QVERIFY(!s.asked().back().answered);
    QCOMPARE(s.asked().front().captions, QStringList({"&Ja", "&Nein"}));
  }
};

QTEST_MAIN(PromptsTest)
#include "tst_prompts.moc"
