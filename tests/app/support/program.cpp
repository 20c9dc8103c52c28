#include "app/support/program.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include "app/mainfrm.h"
#include "engine/state.h"
#include "platform/gui/settings.h"
#include "platform/language.h"

std::unique_ptr<ProgramWindows> CreateProgram(const QStringList& arguments) {
  Engine().Reset();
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
    QThread::msleep(1);
  }
}
