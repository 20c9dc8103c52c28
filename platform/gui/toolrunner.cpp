/*
 * Finds and runs an external program and turns a failed run into a message. RunTool starts the
 * process and spins a local event loop until it finishes, while a timer and the output bound can
 * kill it early. Both kills only set a flag, and the status is worked out once at the end from
 * these flags and the exit state. ToolFailureText then builds its text from that result.
 */
#include "platform/gui/toolrunner.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include "platform/gui/qtext.h"

QString FindTool(const QString& program) {
  if (program.isEmpty()) return {};
  // A name with a slash is checked as a path, relative to the current folder if need be, and PATH
  // is not searched.
  if (program.contains('/')) {
    const QFileInfo fi(program);
    return fi.isFile() && fi.isExecutable() ? fi.absoluteFilePath() : QString();
  }
  return QStandardPaths::findExecutable(program);
}

ToolRun RunTool(const ToolCall& call) {
  ToolRun run;
  const QString program = FindTool(call.program);
  if (program.isEmpty()) {
    run.status = ToolRun::Status::NotFound;
    return run;
  }
  // Removed with its contents when this function returns, so files a tool leaves there are lost;
  // only its output survives.
  QTemporaryDir privateFolder;
  QString folder = call.folder;
  if (folder.isEmpty()) {
    if (!privateFolder.isValid()) {
      run.status = ToolRun::Status::FailedToStart;
      return run;
    }
    folder = privateFolder.path();
  }

  QProcess p;
  p.setProgram(program);
  p.setArguments(call.arguments);
  p.setWorkingDirectory(folder);
  // A tool that reads standard input sees its end at once instead of waiting for input.
  p.setStandardInputFile(QProcess::nullDevice());

  QEventLoop loop;
  bool timedOut = false, tooLarge = false;
  QTimer timer;
  timer.setSingleShot(true);
  QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
    timedOut = true;
    p.kill();
  });
  // Keeps each stream within the bound: with a bound of 100 and 90 bytes held, a chunk of 30 adds
  // 10 and kills the tool. Later chunks for a full stream add nothing.
  auto take = [&](QProcess::ProcessChannel ch, QByteArray& into) {
    p.setReadChannel(ch);
    const QByteArray chunk = p.readAll();
    if (into.size() + chunk.size() > call.maxOutput) {
      into += chunk.left(call.maxOutput - into.size());
      if (!tooLarge) {
        tooLarge = true;
        p.kill();
      }
    } else {
      into += chunk;
    }
  };
  QObject::connect(&p, &QProcess::readyReadStandardOutput, &loop,
                   [&] { take(QProcess::StandardOutput, run.out); });
  QObject::connect(&p, &QProcess::readyReadStandardError, &loop,
                   [&] { take(QProcess::StandardError, run.err); });
  QObject::connect(&p, &QProcess::finished, &loop, &QEventLoop::quit);

  p.start(QIODevice::ReadOnly);
  if (!p.waitForStarted(10000)) {
    run.status = ToolRun::Status::FailedToStart;
    return run;
  }
  timer.start(call.timeoutMs);
  // If the process has ended already, its quit came before the loop started and would be lost, so
  // the loop is not entered.
  if (p.state() != QProcess::NotRunning) loop.exec(QEventLoop::ExcludeUserInputEvents);
  timer.stop();
  // The loop can also be ended from elsewhere, such as by the application quitting; the tool must
  // not outlive this call.
  if (p.state() != QProcess::NotRunning) {
    p.kill();
    p.waitForFinished(5000);
  }
  // Fetches what is still buffered. This can exceed the bound too, so the status is decided only
  // afterwards.
  if (!tooLarge) {
    take(QProcess::StandardOutput, run.out);
    take(QProcess::StandardError, run.err);
  }

  run.exitCode = p.exitCode();
  // The order matters: a killed process also reports an abnormal exit, so both flags are tested
  // before Crashed.
  if (timedOut) run.status = ToolRun::Status::TimedOut;
  else if (tooLarge) run.status = ToolRun::Status::OutputTooLarge;
  else if (p.exitStatus() != QProcess::NormalExit) run.status = ToolRun::Status::Crashed;
  else if (run.exitCode != 0) run.status = ToolRun::Status::ExitCode;
  else run.status = ToolRun::Status::Ok;
  return run;
}

QString ToolFailureText(const ToolRun& run, const QString& name) {
  QString text;
  switch (run.status) {
    case ToolRun::Status::Ok: return {};
    case ToolRun::Status::NotFound: text = qzt("Das Programm wurde nicht gefunden: "); break;
    case ToolRun::Status::FailedToStart: text = qzt("Das Programm konnte nicht gestartet werden: "); break;
    case ToolRun::Status::TimedOut: text = qzt("Das Programm hat nicht rechtzeitig geantwortet: "); break;
    case ToolRun::Status::Crashed: text = qzt("Das Programm ist abgestürzt: "); break;
    case ToolRun::Status::ExitCode:
      text = qzt("Das Programm meldet einen Fehler (Code %1): ").arg(run.exitCode);
      break;
    case ToolRun::Status::OutputTooLarge: text = qzt("Das Programm hat zu viel ausgegeben: "); break;
  }
  // Appended after arg() has filled in the exit code, so a "%1" within the name stays untouched.
  text += name;
  // The tool's own error lines, without its warnings, at most three.
  QStringList lines;
  for (const QString& l : QString::fromUtf8(run.err).split('\n', Qt::SkipEmptyParts)) {
    // Trimmed first, so that indented warnings are left out as well.
    const QString t = l.trimmed();
    if (t.isEmpty() || t.startsWith(QLatin1String("warning:"))) continue;
    lines << t.left(200);
    if (lines.size() == 3) break;
  }
  if (!lines.isEmpty()) text += '\n' + lines.join('\n');
  return text;
}
