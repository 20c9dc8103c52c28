/*
 * Starts the driver as a child process, collects what it writes to both output streams, and turns
 * the JSON text into a tree of values. Run drains both pipes first and then collects the exit
 * status, so a Result holds text and status together. Parse puts a Reader on the text, which walks
 * it once from front to back by recursive descent and moves one shared position forward. The
 * accessors of Value throw on a wrong type, a missing key or an index out of range, so an
 * unexpected answer ends a test with an exception instead of a wrong comparison.
 */
#pragma once
// Runs the headless driver and reads its JSON answer (a small reader for the
// subset the driver writes: objects, arrays, strings, numbers, null).
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <charconv>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

extern char** environ;

namespace driver_test {

struct Result {
  // Stays -1 for a child ended by a signal, which no exit code from 0 to 255 can be confused with.
  int status = -1;
  std::string out, err;
};

// argv[0] is the driver; no shell is involved.
inline Result Run(const std::vector<std::string>& args) {
  const std::string exe = std::string(ZEPHALON_BIN_DIR) + "/zephalon-driver";
  // The pointers borrow from exe and args, which both outlive the spawn; the closing nullptr ends
  // the list as exec expects.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(exe.c_str()));
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  int out[2], err[2];
  if (pipe(out) || pipe(err)) throw std::runtime_error("pipe");
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, out[1], 1);
  posix_spawn_file_actions_adddup2(&fa, err[1], 2);
  posix_spawn_file_actions_addclose(&fa, out[0]);
  posix_spawn_file_actions_addclose(&fa, err[0]);
  pid_t pid;
  const int rc = posix_spawn(&pid, exe.c_str(), &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  // The parent has to give up its write ends. Otherwise the pipes would never report end of file
  // and the loop below would sit until its timeout.
  close(out[1]);
  close(err[1]);
  if (rc != 0) throw std::runtime_error("cannot start " + exe);
  Result r;
  // Both pipes are watched together: reading one to its end first could block for good once the
  // child fills the other.
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  int open = 2;
  while (open > 0) {
    // The 60000 ms apply to each wait, not to the whole run. A timeout or an error leaves the loop
    // with the text gathered so far.
    if (poll(fds, 2, 60000) <= 0) break;
    for (int i = 0; i < 2; ++i) {
      // A closed pipe has fd -1, which poll skips. POLLHUP counts too, because an ended stream
      // without data may report nothing else, and the read then returns 0.
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
      char buf[4096];
      const ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n <= 0) {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      } else {
        (i == 0 ? r.out : r.err).append(buf, static_cast<size_t>(n));
      }
    }
  }
  for (auto& f : fds)
    if (f.fd >= 0) close(f.fd);
  int status = 0;
  waitpid(pid, &status, 0);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

struct Value;
using Object = std::map<std::string, Value>;
using Array = std::vector<Value>;
struct Value {
  // nullptr_t comes first, so a fresh Value is null; the map needs that default when a new key is
  // inserted. The containers sit behind pointers because Value is still incomplete here, and
  // copies of a Value share them.
  std::variant<std::nullptr_t, double, std::string, std::shared_ptr<Array>, std::shared_ptr<Object>> v;
  double num() const { return std::get<double>(v); }
  const std::string& str() const { return std::get<std::string>(v); }
  const Array& arr() const { return *std::get<std::shared_ptr<Array>>(v); }
  const Object& obj() const { return *std::get<std::shared_ptr<Object>>(v); }
  const Value& operator[](const char* key) const {
    const auto& o = obj();
    auto it = o.find(key);
    if (it == o.end()) throw std::runtime_error(std::string("no key ") + key);
    return it->second;
  }
  const Value& operator[](size_t i) const { return arr().at(i); }
};

class Reader {
 public:
  explicit Reader(const std::string& s) : s_(s) {}
  Value Document() {
    Value v = Read();
    Blank();
    // Anything but blanks after the first value is an error, so "1 2" is refused.
    if (p_ != s_.size()) Fail();
    return v;
  }

 private:
  void Fail() { throw std::runtime_error("bad JSON at " + std::to_string(p_)); }
  void Blank() {
    while (p_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[p_]))) ++p_;
  }
  bool Take(char c) {
    Blank();
    if (p_ < s_.size() && s_[p_] == c) return ++p_, true;
    return false;
  }
  std::string String() {
    if (!Take('"')) Fail();
    std::string out;
    while (p_ < s_.size() && s_[p_] != '"') {
      char c = s_[p_++];
      if (c == '\\') {
        c = s_[p_++];
        // Other escaped characters, such as a quote or a backslash, stand for themselves.
        if (c == 'n') c = '\n';
        else if (c == 't') c = '\t';
        else if (c == 'r') c = '\r';
        else if (c == 'u') {
          c = static_cast<char>(std::stoi(s_.substr(p_, 4), nullptr, 16));
          p_ += 4;
        }
      }
      out.push_back(c);
    }
    if (!Take('"')) Fail();
    return out;
  }
  Value Read() {
    Blank();
    if (p_ >= s_.size()) Fail();
    const char c = s_[p_];
    if (c == '{') {
      ++p_;
      auto o = std::make_shared<Object>();
      if (!Take('}')) {
        do {
          std::string k = String();
          if (!Take(':')) Fail();
          (*o)[k] = Read();
        } while (Take(','));
        if (!Take('}')) Fail();
      }
      return {o};
    }
    if (c == '[') {
      ++p_;
      auto a = std::make_shared<Array>();
      if (!Take(']')) {
        do a->push_back(Read());
        while (Take(','));
        if (!Take(']')) Fail();
      }
      return {a};
    }
    if (c == '"') return {String()};
    if (s_.compare(p_, 4, "null") == 0) return p_ += 4, Value{nullptr};
    double d = 0;
    // from_chars takes a decimal point whatever the locale, and stops behind the number. Words
    // such as true are no number and end in Fail.
    const auto r = std::from_chars(s_.data() + p_, s_.data() + s_.size(), d);
    if (r.ec != std::errc()) Fail();
    p_ = static_cast<size_t>(r.ptr - s_.data());
    return {d};
  }
  // Only a reference: the text must outlive the reader. The values own their strings, so they may
  // outlive both.
  const std::string& s_;
  size_t p_ = 0;
};

inline Value Parse(const std::string& s) { return Reader(s).Document(); }

}  // namespace driver_test
