#pragma once
// Loading shared libraries and looking up their entry points by name (dlopen),
// and listing the library files of a folder. No other way of finding or
// loading a library is offered: callers pass absolute paths of files they
// found with ListLibraryFiles.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class SharedLibrary {
 public:
  SharedLibrary() = default;
  ~SharedLibrary();
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;
  SharedLibrary(SharedLibrary&& other) noexcept;
  SharedLibrary& operator=(SharedLibrary&& other) noexcept;

  // Loads the library with every symbol resolved at once and kept local to it.
  // A relative path, a file that is no library or one whose dependencies are
  // missing gives false and the loader's message in `error`.
  bool Open(const std::string& absolutePath, std::string* error = nullptr);
  // Address of the exported name; nullptr when it is missing or nothing is loaded.
  void* Symbol(const char* name) const;
  // Releases the library (nothing when none is loaded).
  void Close();

  bool IsOpen() const { return handle_ != nullptr; }
  // The loader's handle as a number, 0 when nothing is loaded.
  uintptr_t Handle() const { return reinterpret_cast<uintptr_t>(handle_); }

 private:
  void* handle_ = nullptr;
};

// Absolute paths of the regular files directly in `folder` whose names end in
// `suffix`, sorted by name. Hidden files (names beginning with "."), symbolic
// links, directories and other special files are left out. A folder that is
// missing, unreadable or not given as an absolute path gives an empty list.
std::vector<std::string> ListLibraryFiles(const std::string& folder, std::string_view suffix);
