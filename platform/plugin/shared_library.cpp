/*
 * Wraps one dlopen handle with a single owner and lists candidate library files. Open, the
 * destructor and move assignment all release through Close, which resets the handle so that a
 * repeated call does nothing.
 */
#include "platform/plugin/shared_library.h"

#include <dlfcn.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

SharedLibrary::~SharedLibrary() { Close(); }

SharedLibrary::SharedLibrary(SharedLibrary&& other) noexcept : handle_(other.handle_) {
  // Without this, both objects would call dlclose for the same load.
  other.handle_ = nullptr;
}

SharedLibrary& SharedLibrary::operator=(SharedLibrary&& other) noexcept {
  if (this != &other) {
    Close();
    handle_ = other.handle_;
    other.handle_ = nullptr;
  }
  return *this;
}

bool SharedLibrary::Open(const std::string& absolutePath, std::string* error) {
  // Runs before the path is checked, so even a refused path leaves the previous library unloaded,
  // and addresses taken from it must no longer be used.
  Close();
  if (absolutePath.empty() || absolutePath.front() != '/') {
    if (error) *error = "not an absolute path: " + absolutePath;
    return false;
  }
  // Discards an older pending message, so the one read below belongs to this dlopen.
  dlerror();
  handle_ = dlopen(absolutePath.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) {
    if (error) {
      const char* msg = dlerror();
      *error = msg ? msg : "cannot load " + absolutePath;
    }
    return false;
  }
  return true;
}

void* SharedLibrary::Symbol(const char* name) const {
  if (!handle_ || !name) return nullptr;
  return dlsym(handle_, name);
}

void SharedLibrary::Close() {
  if (handle_) dlclose(handle_);
  handle_ = nullptr;
}

std::vector<std::string> ListLibraryFiles(const std::string& folder, std::string_view suffix) {
  namespace fs = std::filesystem;
  std::vector<std::string> files;
  const fs::path dir(folder);
  if (!dir.is_absolute()) return files;
  std::error_code ec;
  fs::directory_iterator it(dir, fs::directory_options::skip_permission_denied, ec);
  if (ec) return files;
  for (const fs::directory_iterator end; it != end; it.increment(ec)) {
    if (ec) break;
    const std::string name = it->path().filename().string();
    if (name.empty() || name.front() == '.') continue;
    if (name.size() <= suffix.size() || !name.ends_with(suffix)) continue;
    std::error_code sec;
    // symlink_status does not follow links, so a link to a regular file is still seen as a link.
    const fs::file_status st = it->symlink_status(sec);
    if (sec || !fs::is_regular_file(st)) continue;
    files.push_back((dir / name).lexically_normal().string());
  }
  std::sort(files.begin(), files.end());
  return files;
}
