#pragma once
// Every command handler of a window runs through RunCommand: an exception ends
// the command with the error box, guards held by the handler are released as
// the stack unwinds, and the registered clean-ups (progress windows) run. No
// exception leaves a Qt slot.
#include <QString>
#include <exception>
#include <functional>
#include <utility>

// Runs `body`; true when it ended normally.
bool RunCommand(const std::function<void()>& body) noexcept;

// A slot that runs `body` as a command: connect(btn, &QPushButton::clicked, Command([this] {...})).
template <typename F>
auto Command(F body) {
  return [body = std::move(body)](auto&&...) { RunCommand(body); };
}

// The text the error box shows for an exception.
QString ErrorText(const std::exception_ptr& error);

// Clean-ups that run after a failed command, in registration order (the main
// window closes its progress windows there). Returns an id for removal.
int AddCommandCleanup(std::function<void()> cleanup);
void RemoveCommandCleanup(int id);

// Sets a guard flag for its lifetime and restores the previous value.
class GuiGuard {
 public:
  explicit GuiGuard(bool& flag) : flag_(flag), previous_(flag) { flag_ = true; }
  ~GuiGuard() { flag_ = previous_; }
  GuiGuard(const GuiGuard&) = delete;
  GuiGuard& operator=(const GuiGuard&) = delete;

 private:
  bool& flag_;
  bool previous_;
};
