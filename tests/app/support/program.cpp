/*
 * Sets up the program and its project files for tests, and lets its events run. The engine is
 * shared state, so it is reset before windows are created and around the writing of a project.
 */
#include "app/support/program.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include "app/mainfrm.h"
#include "datafiles/projectfile.h"
#include "engine/headless_host.h"
#include "engine/presets.h"
#include "engine/state.h"
#include "platform/gui/prompts.h"
#include "platform/gui/settings.h"
#include "platform/language.h"

namespace {
// No test ever waits on a real dialog: questions nobody scripted are cancelled.
ScriptedPrompts g_unscripted;
}  // namespace

void WriteProject(const QString& path, int presets) {
  HeadlessHost host;
  SetHost(&host);
  Engine().Reset();
  for (int i = 0; i < presets; ++i) AddCircuitPreset();
  SaveProjectFile(path.toStdString(), ',');
  Engine().Reset();
  // The host is a local object and must be unregistered before it goes out of scope.
  SetHost(nullptr);
}

std::unique_ptr<ProgramWindows> CreateProgram(const QStringList& arguments) {
  Engine().Reset();
  // An earlier test may have switched to English; the windows are to start in German.
  SwitchLanguage("de", "");
  return std::make_unique<ProgramWindows>(arguments);
}

std::unique_ptr<ProgramWindows> StartProgram(const QStringList& arguments) {
  auto p = CreateProgram(arguments);
  p->main().show();
  return p;
}

QString SettingsFile() { return SettingsStore().FileName(); }

void RemoveSettings() { QFile::remove(SettingsFile()); }

void Pump(int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // The short sleep keeps the wait from spinning at full load when no events are pending.
    QThread::msleep(1);
  }
}
