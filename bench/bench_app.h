#pragma once
// The offscreen application that the benchmarks of windows and diagrams need,
// created once per run.
#include <QApplication>

inline QApplication& OffscreenApp() {
  static int argc = 1;
  static char name[] = "zephalon-bench";
  static char* argv[] = {name, nullptr};
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication app(argc, argv);
  return app;
}
