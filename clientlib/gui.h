#pragma once
// The application object the library's windows need. A host without one gets
// one created by the library, but only when a display can be reached, since Qt
// ends the process when its platform cannot start.
#include <memory>

class QApplication;

class GuiApplication {
 public:
  GuiApplication() = default;
  GuiApplication(const GuiApplication&) = delete;
  GuiApplication& operator=(const GuiApplication&) = delete;

  // The application on which windows may be created from the calling thread, or
  // nullptr. Creates the library's own application when the host has none.
  QApplication* Get();
  // Deletes the library's own application; call when no window of the library
  // exists. Never from a destructor at process exit: by then Qt has torn down
  // what the application's destruction needs.
  void Release();
  // Whether a modal window can be used by someone: false on the offscreen and
  // minimal platforms, where nobody could close it.
  static bool CanShow();

 private:
  QApplication* own_ = nullptr;
};
