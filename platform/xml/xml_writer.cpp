/*
 * Turns an element tree into indented XML bytes and puts bytes on disk in place of an earlier
 * file. WriteElement recurses through the tree, checks the names and passes attribute values and
 * text through AppendEscaped. SaveToFile needs the whole document in memory first, so a refused
 * name throws before the disk is touched. WriteFileReplacing then fills a temporary file beside
 * the target and renames it over the target.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/translation.h"
#include "platform/xml/xml.h"
#include "platform/xml/xml_text.h"

namespace {

const char kHex[] = "0123456789abcdef";

// Digits arrive lowest first, so they are gathered in buf and popped in reverse: 0xE9 with
// minDigits 2 gives "&#xe9;", 1 gives "&#x01;". A 32-bit value fills at most the 8 places of buf,
// so minDigits must not exceed 8.
void AppendRef(std::string& out, uint32_t cp, int minDigits) {
  char buf[8];
  int n = 0;
  do {
    buf[n++] = kHex[cp & 0xF];
    cp >>= 4;
  } while (cp);
  while (n < minDigits) buf[n++] = '0';
  out += "&#x";
  while (n) out.push_back(buf[--n]);
  out.push_back(';');
}

// Bytes written as they are: printable ASCII other than the five escaped
// characters, and tab, LF, CR.
struct PlainTable {
  bool plain[256] = {};
  constexpr PlainTable() {
    for (int c = 32; c < 128; ++c) plain[c] = true;
    plain[int('"')] = plain[int('&')] = plain[int('\'')] = plain[int('<')] = plain[int('>')] = false;
    plain[int('\t')] = plain[int('\n')] = plain[int('\r')] = true;
  }
};
constexpr PlainTable kPlain;

// Copies runs of plain bytes in one append and handles only the byte that ends a run. The output
// is pure ASCII: "a<é" becomes "a&lt;&#xe9;".
void AppendEscaped(std::string& out, std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    size_t b = i;
    while (i < s.size() && kPlain.plain[static_cast<unsigned char>(s[i])]) ++i;
    out.append(s.data() + b, i - b);
    if (i == s.size()) break;
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      switch (c) {
        case '"': out += "&quot;"; break;
        case '&': out += "&amp;"; break;
        case '\'': out += "&apos;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: AppendRef(out, c, 2);
      }
      ++i;
      continue;
    }
    uint32_t cp;
    // A failed decode still advances i by one byte, so the loop ends on broken input too, and each
    // such byte shows up as "&#xfffd;".
    if (!XmlDecodeUtf8(s, i, cp)) cp = 0xFFFD;
    AppendRef(out, cp, cp <= 0xFF ? 2 : 4);
  }
}

// Names are written as they are; refuse what would break the document.
struct NameTable {
  bool bad[256] = {};
  constexpr NameTable() {
    for (int c = 0; c <= ' '; ++c) bad[c] = true;
    for (char c : {'<', '>', '&', '"', '\'', '/', '='}) bad[static_cast<unsigned char>(c)] = true;
    bad[0x7F] = true;
  }
};
constexpr NameTable kBadNameChar;

void CheckName(const XmlElement& e, std::string_view name) {
  bool ok = !name.empty();
  for (char ch : name) ok &= !kBadNameChar.bad[static_cast<unsigned char>(ch)];
  if (!ok)
    throw XmlError(XmlSubst(zt("Ungültiger Elementname „%1“ (%2)."), {XmlShorten(name), e.Path()}));
}

void WriteElement(std::string& out, const XmlElement& e, int level) {
  CheckName(e, e.Name());
  out.append(size_t(level) * 2, ' ');
  out.push_back('<');
  out += e.Name();
  for (const auto& a : e.Attributes()) {
    CheckName(e, a.first);
    out.push_back(' ');
    out += a.first;
    out += "=\"";
    AppendEscaped(out, a.second);
    out.push_back('"');
  }
  // Children win over text: an element that has both writes only its children. Text stays on one
  // line with its tags, since indentation there would become part of the value.
  if (e.ChildCount() > 0) {
    out += ">\r\n";
    for (size_t i = 0; i < e.ChildCount(); ++i) WriteElement(out, e.Child(i), level + 1);
    out.append(size_t(level) * 2, ' ');
    out += "</";
    out += e.Name();
    out += ">\r\n";
  } else if (e.Text().empty()) {
    out += "/>\r\n";
  } else {
    out.push_back('>');
    AppendEscaped(out, e.Text());
    out += "</";
    out += e.Name();
    out += ">\r\n";
  }
}

std::string SystemError(int err) { return std::strerror(err); }

}  // namespace

std::string XmlEscape(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  AppendEscaped(out, utf8);
  return out;
}

std::string XmlDocument::SaveToBytes() const {
  std::string out;
  out.reserve(size_t(1) << 16);
  out = "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\r\n";
  WriteElement(out, root_, 0);
  return out;
}

void XmlDocument::SaveToFile(const std::string& path) const { WriteFileReplacing(path, SaveToBytes()); }

void WriteFileReplacing(const std::string& path, std::string_view bytes) {
  // Always throws, so nothing after a call of fail runs.
  auto fail = [&](int err) {
    throw XmlError(
        XmlSubst(zt("Die Datei „%1“ kann nicht geschrieben werden: %2"), {path, SystemError(err)}));
  };
  if (path.empty()) fail(ENOENT);

  // Write through a symbolic link to the file it names.
  std::string target = path;
  struct stat st {};
  if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    char resolved[PATH_MAX];
    if (realpath(path.c_str(), resolved)) target = resolved;
  }
  mode_t mode;
  // An existing file passes its permission bits on to the replacement, because the rename puts a
  // new file in its place.
  if (stat(target.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode))
      throw XmlError(XmlSubst(zt("Die Datei „%1“ kann nicht geschrieben werden: Das Ziel ist keine "
                                 "gewöhnliche Datei."),
                              {path}));
    // A file without write permission is not replaced, whoever we are.
    if ((st.st_mode & 0222) == 0 || access(target.c_str(), W_OK) != 0)
      throw XmlError(XmlSubst(zt("Die Datei „%1“ ist schreibgeschützt und wird nicht ersetzt."), {path}));
    mode = st.st_mode & 07777;
  } else {
    // The mask can only be read by setting it, so it is put back at once. A mask of 022 gives a
    // new file 0644.
    const mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }

  // The temporary file lies in the target's directory, because rename cannot cross file systems.
  std::string tmp = target + ".XXXXXX";
  int fd = mkstemp(tmp.data());
  if (fd < 0) fail(errno);
  // The error code comes in by value, so close and unlink cannot overwrite it before it is
  // reported.
  auto abandon = [&](int err) {
    close(fd);
    unlink(tmp.c_str());
    fail(err);
  };
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      abandon(errno);
    }
    // write may take fewer bytes than asked; the loop goes on from there.
    done += size_t(n);
  }
  // mkstemp creates the file for its owner alone, hence fchmod. The fsync comes before the rename
  // so that the new name does not point to data still unwritten.
  if (fchmod(fd, mode) != 0 || fsync(fd) != 0) abandon(errno);
  // After a failed close the descriptor must not be closed again, so abandon is not used here.
  if (close(fd) != 0) {
    const int err = errno;
    unlink(tmp.c_str());
    fail(err);
  }
  if (rename(tmp.c_str(), target.c_str()) != 0) {
    const int err = errno;
    unlink(tmp.c_str());
    fail(err);
  }
}
