// The six functions of the library. Nothing else is exported.
#include <QApplication>
#include <memory>

#include "ZephalonLib.h"
#include "dialogs.h"
#include "gui.h"
#include "session.h"
#include "settings.h"

namespace {
// Everything the library holds between ZPInit and ZPClose. ZPClose leaves
// nothing behind, so the host may unload the library afterwards. Without ZPClose
// the state stays to the end of the process: tearing Qt objects down from a
// destructor at exit would run after Qt's own teardown.
struct Library {
  GuiApplication gui;
  std::unique_ptr<ZPSession> session;
  std::unique_ptr<ConfigWindow> config;

  void Close() {
    config.reset();
    if (session) {
      const std::string ids = session->IdText();
      session.reset();
      WriteDeviceIds(ids);
    }
    gui.Release();
  }
};

Library& Lib() {
  static Library* lib = new Library;
  return *lib;
}
}  // namespace

extern "C" {

ZEPHALONLIB_API void ZPInit(double port) {
  try {
    Library& lib = Lib();
    lib.Close();
    lib.session = std::make_unique<ZPSession>(ReadDeviceIds());
    lib.session->Connect(port);
  } catch (...) {
  }
}

ZEPHALONLIB_API void ZPCalcSetup(double deviceCount) {
  try {
    if (auto& s = Lib().session) s->SetDeviceCount(deviceCount);
  } catch (...) {
  }
}

ZEPHALONLIB_API double ZPCalc(const double* inputs, double inputCount, double* outputs, double outputCount) {
  try {
    if (auto& s = Lib().session) return s->Calc(inputs, inputCount, outputs, outputCount);
  } catch (...) {
  }
  return -1.0;
}

ZEPHALONLIB_API double ZPConfig(void) {
  try {
    Library& lib = Lib();
    if (!lib.session || !lib.gui.Get()) return 1.0;
    if (!lib.config) lib.config = std::make_unique<ConfigWindow>();
    lib.config->SetIdText(lib.session->IdText());
    if (GuiApplication::CanShow()) {
      lib.config->exec();
      lib.session->SetIdText(lib.config->IdText());
    }
  } catch (...) {
  }
  return 1.0;
}

ZEPHALONLIB_API void ZPAbout(void) {
  try {
    if (!Lib().gui.Get()) return;
    {
      AboutWindow about;
      if (GuiApplication::CanShow()) about.exec();
    }
    if (!Lib().session) Lib().gui.Release();
  } catch (...) {
  }
}

ZEPHALONLIB_API void ZPClose(void) {
  try {
    Lib().Close();
  } catch (...) {
  }
}

}  // extern "C"
