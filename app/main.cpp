// Program entry: a start with one file argument while the program runs hands
// the file to the running instance; otherwise the windows are created and the
// message loop runs until the main window closes.
#include <clocale>

#include <QApplication>

#include "app/mainfrm.h"
#include "app/startup.h"
#include "platform/gui/single_instance.h"

int main(int argc, char* argv[]) {
  QStringList arguments;
  for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  if (arguments.size() == 1 && HandOverToRunningInstance(arguments.front())) return 0;

  QApplication app(argc, argv);
  std::setlocale(LC_NUMERIC, "C");
  QApplication::setApplicationName(QStringLiteral("Zephalon"));
  QApplication::setOrganizationName(QStringLiteral("Brenlow"));
  QApplication::setQuitOnLastWindowClosed(false);

  InstanceReceiver receiver;
  receiver.Listen();

  ProgramWindows windows(arguments);
  Tmainform& main = windows.main();
  QObject::connect(&receiver, &InstanceReceiver::FileReceived, &main, &Tmainform::HandOverFile);
  QObject::connect(&main, &Tmainform::Closed, &app, &QCoreApplication::quit, Qt::QueuedConnection);
  main.show();
  return app.exec();
}
