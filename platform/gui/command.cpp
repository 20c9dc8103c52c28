/*
 * Runs command bodies behind a catch-all: a thrown exception is kept, the registered clean-ups
 * run, and then the error box opens with the text from ErrorText. The clean-up list and its id
 * counter are shared by all commands and have no lock, so registration and commands belong on one
 * thread.
 */
#include "platform/gui/command.h"

#include <new>
#include <vector>

#include "platform/calcerror.h"
#include "platform/gui/prompts.h"
#include "platform/gui/qtext.h"

namespace {
struct Cleanup {
  int id;
  std::function<void()> fn;
};
std::vector<Cleanup>& Cleanups() {
  static std::vector<Cleanup> v;
  return v;
}
int g_nextId = 1;
}  // namespace

int AddCommandCleanup(std::function<void()> cleanup) {
  Cleanups().push_back({g_nextId, std::move(cleanup)});
  return g_nextId++;
}

void RemoveCommandCleanup(int id) {
  auto& v = Cleanups();
  for (auto it = v.begin(); it != v.end(); ++it)
    if (it->id == id) {
      v.erase(it);
      return;
    }
}

QString ErrorText(const std::exception_ptr& error) {
  try {
    // Rethrowing recovers the type behind the pointer. bad_alloc must be caught before
    // std::exception, its base, or its own text would not appear.
    std::rethrow_exception(error);
  } catch (const std::bad_alloc&) {
    return qzt("Nicht genügend Arbeitsspeicher.");
  } catch (const std::exception& e) {
    const QString what = QString::fromUtf8(e.what());
    return what.isEmpty() ? qzt("Unbekannter Fehler") : what;
  } catch (...) {
    return qzt("Unbekannter Fehler");
  }
}

bool RunCommand(const std::function<void()>& body) noexcept {
  std::exception_ptr error;
  try {
    body();
    return true;
  } catch (...) {
    error = std::current_exception();
  }
  try {
    // Copy: a clean-up may register or remove clean-ups.
    const auto cleanups = Cleanups();
    for (const auto& c : cleanups) c.fn();
    Prompts().ErrorBox(ErrorText(error));
  } catch (...) {
    // Nothing more can be shown.
  }
  return false;
}
