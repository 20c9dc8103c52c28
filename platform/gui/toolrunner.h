#pragma once
// Runs an outside command-line tool: program and arguments as a vector (never
// through a shell), in a given folder or a private temporary one, with a time
// limit and a bound on its output. While it runs, the GUI repaints but takes
// no user input.
#include <QByteArray>
#include <QString>
#include <QStringList>

struct ToolRun {
  enum class Status { Ok, NotFound, FailedToStart, TimedOut, Crashed, ExitCode, OutputTooLarge };
  Status status = Status::NotFound;
  int exitCode = 0;
  QByteArray out;  // standard output (at most the bound)
  QByteArray err;  // standard error (at most the bound)
  bool ok() const { return status == Status::Ok; }
};

struct ToolCall {
  QString program;      // absolute path, or a name looked up on PATH
  QStringList arguments;
  QString folder;       // working folder; empty: a private temporary folder for this run
  int timeoutMs = 30000;
  qint64 maxOutput = 1 << 20;  // bytes per stream; beyond it the tool is stopped
};

// The absolute path of `program` (as given when it holds a "/", else looked up
// on PATH); empty when there is no such executable.
QString FindTool(const QString& program);

ToolRun RunTool(const ToolCall& call);

// One translated line saying why the run of `name` failed, with the first
// lines of its error output; empty for a successful run.
QString ToolFailureText(const ToolRun& run, const QString& name);
