/*
 * Decides whether windows can be shown in the host process and, where the host has no application
 * object, starts one. Get looks for an existing application first; only without one does it go
 * through the candidate platforms and take the first that passes its test. Display servers are
 * tested by a trial connection, the windowless platforms by name alone. An application created
 * here stays in own_ until Release, and later Get calls find it as the current instance.
 */
#include "gui.h"

#include <dlfcn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QApplication>
#include <QLibraryInfo>
#include <QThread>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {
// Treats an unset variable and an empty one alike.
std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

// Connects to the X server the way the xcb platform will; false when it cannot.
bool XServerReachable() {
  if (Env("DISPLAY").empty()) return false;
  // Loading libxcb at run time avoids a link dependency; a system without it just counts as having
  // no X server.
  void* lib = dlopen("libxcb.so.1", RTLD_LAZY | RTLD_LOCAL);
  if (!lib) return false;
  struct Connection;
  using ConnectFn = Connection* (*)(const char*, int*);
  using HasErrorFn = int (*)(Connection*);
  using DisconnectFn = void (*)(Connection*);
  auto connectFn = reinterpret_cast<ConnectFn>(dlsym(lib, "xcb_connect"));
  auto hasError = reinterpret_cast<HasErrorFn>(dlsym(lib, "xcb_connection_has_error"));
  auto disconnect = reinterpret_cast<DisconnectFn>(dlsym(lib, "xcb_disconnect"));
  bool ok = false;
  if (connectFn && hasError && disconnect) {
    Connection* c = connectFn(nullptr, nullptr);
    if (c) {
      // xcb_connect returns an object even when connecting fails, so only the error check tells,
      // and the object has to be disconnected either way.
      ok = hasError(c) == 0;
      disconnect(c);
    }
  }
  dlclose(lib);
  return ok;
}

bool PluginInstalled(const std::string& file) {
  std::vector<std::string> dirs{QLibraryInfo::path(QLibraryInfo::PluginsPath).toStdString()};
  std::string extra = Env("QT_PLUGIN_PATH");
  for (size_t pos = 0; !extra.empty();) {
    const size_t end = extra.find(':', pos);
    // For the last entry end is npos, and substr cuts the huge length to what is left: "/a:/b"
    // gives "/a", then "/b".
    dirs.push_back(extra.substr(pos, end - pos));
    if (end == std::string::npos) break;
    pos = end + 1;
  }
  struct stat st;
  for (const auto& d : dirs)
    if (!d.empty() && stat((d + "/platforms/" + file).c_str(), &st) == 0) return true;
  return false;
}

bool WaylandReachable(const std::string& plugin) {
  std::string display = Env("WAYLAND_DISPLAY");
  // A running compositor is of no use when Qt lacks the plugin for it, so both are required.
  if (display.empty() || !PluginInstalled(plugin)) return false;
  // A plain name is relative to the runtime directory: "wayland-0" under "/run/user/1000" becomes
  // "/run/user/1000/wayland-0".
  if (display.front() != '/') {
    const std::string runtime = Env("XDG_RUNTIME_DIR");
    if (runtime.empty()) return false;
    display = runtime + "/" + display;
  }
  sockaddr_un addr{};
  // The >= keeps one byte for the terminating zero, which the copy below includes.
  if (display.size() >= sizeof addr.sun_path) return false;
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, display.c_str(), display.size() + 1);
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const bool ok = connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0;
  close(fd);
  return ok;
}

bool Usable(const std::string& entry) {
  // Options after the colon do not matter for the test; ChoosePlatform still returns the entry
  // with them.
  const std::string name = entry.substr(0, entry.find(':'));
  if (name == "offscreen" || name == "minimal") return true;
  if (name == "xcb") return XServerReachable();
  if (name == "wayland") return WaylandReachable("libqwayland-generic.so");
  if (name == "wayland-egl") return WaylandReachable("libqwayland-egl.so");
  return false;
}

// The platform (with its options) to start the application on, or empty.
std::string ChoosePlatform() {
  std::vector<std::string> candidates;
  const std::string requested = Env("QT_QPA_PLATFORM");
  // A requested list replaces the defaults entirely: when none of its entries is usable, nothing
  // else is tried.
  if (!requested.empty()) {
    for (size_t pos = 0;;) {
      const size_t end = requested.find(';', pos);
      candidates.push_back(requested.substr(pos, end - pos));
      if (end == std::string::npos) break;
      pos = end + 1;
    }
  } else if (Env("XDG_SESSION_TYPE") == "wayland") {
    candidates = {"wayland", "xcb"};
  } else {
    candidates = {"xcb", "wayland"};
  }
  for (const auto& c : candidates)
    if (Usable(c)) return c;
  return {};
}
}  // namespace

void GuiApplication::Release() {
  // own_ never points to the host's application, so that one is left alone; deleting nullptr does
  // nothing.
  delete own_;
  own_ = nullptr;
}

QApplication* GuiApplication::Get() {
  if (auto* host = qobject_cast<QApplication*>(QCoreApplication::instance()))
    return QThread::currentThread() == host->thread() ? host : nullptr;
  if (QCoreApplication::instance()) return nullptr;  // a host without widgets, or another thread
  const std::string platform = ChoosePlatform();
  if (platform.empty()) return nullptr;
  // The application keeps argc and argv for its lifetime; they are never freed.
  int* argc = new int(3);
  char** argv = new char*[4]{strdup("ZephalonLib"), strdup("-platform"), strdup(platform.c_str()), nullptr};
  // The application sets the C library's locale from the environment; the host
  // keeps its own.
  const char* current = std::setlocale(LC_ALL, nullptr);
  // Copied because a later setlocale call may overwrite the string it returned.
  const std::string locale = current ? current : "C";
  own_ = new QApplication(*argc, argv);
  std::setlocale(LC_ALL, locale.c_str());
  return own_;
}

bool GuiApplication::CanShow() {
  // Asks Qt rather than the environment, so the answer also holds for an application the host
  // created. Call it after Get has succeeded.
  const QString name = QGuiApplication::platformName();
  return name != QLatin1String("offscreen") && name != QLatin1String("minimal");
}
