#pragma once
// Start-up: the main window first, then every other window once, in a fixed
// order, each announced on the splash just before it is created.
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QWidget;
class Tmainform;

struct StartupStep {
  int percent;
  const char* text;  // German source text, shown translated
  std::function<QWidget*(Tmainform&)> create;
};

// The windows after the main window, in creation order.
const std::vector<StartupStep>& StartupSteps();

// Owns every window of the program for the run.
class ProgramWindows {
 public:
  // Creates the main window (which shows the splash) and then every other
  // window; the last splash text announces the message loop.
  explicit ProgramWindows(const QStringList& arguments);
  ~ProgramWindows();
  ProgramWindows(const ProgramWindows&) = delete;
  ProgramWindows& operator=(const ProgramWindows&) = delete;

  Tmainform& main() { return *main_; }
  // Class names of the windows in creation order (the main window first).
  const QStringList& CreationOrder() const { return order_; }

 private:
  std::unique_ptr<Tmainform> main_;
  std::vector<QWidget*> ownWindows_;  // top-level windows without a parent
  QStringList order_;
};
