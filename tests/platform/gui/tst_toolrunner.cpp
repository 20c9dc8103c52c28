// The outside-process runner against stub tools: arguments reach the tool
// verbatim (no shell), in the given or a private folder, with the time limit,
// the output bound and the exit checks.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "platform/gui/toolrunner.h"

namespace {

// Writes a shell script named after the tool and returns its full path. With executable false the
// file exists but lacks the execute bit, which the not-found test needs.
QString Stub(const QTemporaryDir& dir, const QString& name, const QByteArray& body, bool executable = true) {
  const QString path = dir.filePath(name);
  QFile f(path);
  f.open(QIODevice::WriteOnly);
  f.write("#!/bin/sh\n" + body + "\n");
  // Closed before the script is run: the content must have reached the disk, and a system may
  // refuse to execute a file still open for writing.
  f.close();
  if (executable) f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  return path;
}

}  // namespace

class ToolRunnerTest : public QObject {
  Q_OBJECT
 private slots:
  void ArgumentsAreNotReadByAShell() {
    QTemporaryDir dir, work;
    // Prints each argument in angle brackets on its own line, then the working folder. An argument
    // split in two or expanded would change the number of lines or their text.
    const QString tool = Stub(dir, "echoargs", "for a in \"$@\"; do echo \"<$a>\"; done; pwd");
    const QStringList args{"two words", "; rm -rf /", "$(touch pwned)", "`id`", "*", "'q'"};
    const ToolRun run = RunTool({tool, args, work.path(), 5000});
    QVERIFY2(run.ok(), run.err.constData());
    QStringList expect;
    for (const QString& a : args) expect << '<' + a + '>';
    // Compared in canonical form, so a temporary folder reached through a link still matches.
    expect << QDir(work.path()).canonicalPath();
    QCOMPARE(QString::fromUtf8(run.out).split('\n', Qt::SkipEmptyParts), expect);
    // The file would appear in the working folder if the command substitution among the arguments
    // had been carried out.
    QVERIFY(!QFile::exists(work.filePath("pwned")));
    QVERIFY(ToolFailureText(run, "echoargs").isEmpty());
  }

  void WithoutAFolderTheToolRunsInAPrivateOneThatIsRemovedAfterwards() {
    QTemporaryDir dir;
    // The script prints three lines: its folder, the number of entries in it and its access mode.
    // The empty third field is what asks for a private folder.
    const ToolRun run = RunTool({Stub(dir, "where", "pwd; ls -A | wc -l; stat -c %a ."), {}, {}, 5000});
    QVERIFY(run.ok());
    const QStringList lines = QString::fromUtf8(run.out).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 3);
    QVERIFY(lines[0] != QDir::currentPath());
    QCOMPARE(lines[1].trimmed(), QStringLiteral("0"));  // empty
    QCOMPARE(lines[2], QStringLiteral("700"));          // private
    // RunTool has returned by now, and the folder must be gone with it.
    QVERIFY(!QDir(lines[0]).exists());
  }

  void FailuresAreTold_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("timeoutMs");
    QTest::addColumn<int>("maxOutput");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("textHas");
    // Two lines go to the error output. The failure text must carry the error line and leave out
    // the warning.
    QTest::newRow("exit code") << QByteArray("echo 'error: broken file' >&2; echo 'warning: noise' >&2; exit 3")
                               << 5000 << 1000 << int(ToolRun::Status::ExitCode) << "error: broken file";
    // With exec the sleep takes the shell's place, so the time limit ends the sleeping process
    // itself and no child is left behind.
    QTest::newRow("time limit") << QByteArray("exec sleep 20") << 300 << 1000 << int(ToolRun::Status::TimedOut)
                                << "stub";
    QTest::newRow("crash") << QByteArray("kill -SEGV $$") << 5000 << 1000 << int(ToolRun::Status::Crashed)
                           << "stub";
    // The output never ends, so the 1000-byte bound has to stop the tool well before the
    // five-second limit, which would give TimedOut.
    QTest::newRow("endless output") << QByteArray("exec yes") << 5000 << 1000
                                    << int(ToolRun::Status::OutputTooLarge) << "stub";
  }

  void FailuresAreTold() {
    QFETCH(QByteArray, body);
    QFETCH(int, timeoutMs);
    QFETCH(int, maxOutput);
    QFETCH(int, status);
    QFETCH(QString, textHas);
    QTemporaryDir dir;
    QElapsedTimer clock;
    clock.start();
    const ToolRun run = RunTool({Stub(dir, "stub", body), {}, {}, timeoutMs, maxOutput});
    // The longest limit in the rows is 5 s, while the sleep would last 20 s. Staying under 10 s
    // shows that the runner does not wait for a tool it has given up on.
    QVERIFY(clock.elapsed() < 10000);
    QCOMPARE(int(run.status), status);
    QVERIFY(run.out.size() <= maxOutput);
    const QString text = ToolFailureText(run, "stub");
    QVERIFY2(text.contains(textHas), qPrintable(text));
    QVERIFY(!text.contains("warning: noise"));
  }

  void MissingOrNotExecutableToolsAreNotFound() {
    QTemporaryDir dir;
    const QString plain = Stub(dir, "plain", "exit 0", false);
    // Three ways to miss: a file without the execute bit, a path that does not exist, and a bare
    // name that has to be searched for.
    for (const QString& tool : {plain, dir.filePath("absent"), QStringLiteral("zephalon-no-such-tool")}) {
      const ToolRun run = RunTool({tool, {}, {}, 1000});
      QCOMPARE(int(run.status), int(ToolRun::Status::NotFound));
      QVERIFY(!ToolFailureText(run, "x").isEmpty());
    }
    QVERIFY(!FindTool("sh").isEmpty());
  }
};

QTEST_MAIN(ToolRunnerTest)
#include "tst_toolrunner.moc"
