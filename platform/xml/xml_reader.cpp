/*
 * Loads XML from a file or from bytes into a document. LoadFromFile reads the file and hands it to
 * LoadFromBytes, where DecodeForParsing settles the encoding and yields UTF-8 for XmlParser. The
 * parser goes through that text with one cursor, p_, and keeps line_ in step with it, because
 * error messages quote the line. It fills a scratch root, and the document takes over that tree
 * only after the parse has succeeded, so a refused input leaves the previous content in place.
 * Refusals surface as XmlError.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unordered_set>

#include "platform/translation.h"
#include "platform/cp1252.h"
#include "platform/xml/xml.h"
#include "platform/xml/xml_text.h"

// ------------------------------------------------------------------ encodings

namespace {

enum class Encoding { Utf8, Utf8Strict, Utf16LE, Utf16BE, Latin1, Cp1252 };

[[noreturn]] void FailEncoding(const std::string& detail) { throw XmlError(detail); }

// In Latin-1 the byte value is the code point, so a byte from 0x80 up becomes two bytes: 0xE9
// turns into C3 A9. The reserve allows for one such byte in eight.
std::string FromSingleByte(std::string_view s, bool cp1252) {
  if (cp1252) return Windows1252ToUtf8(s);
  std::string out;
  out.reserve(s.size() + s.size() / 8);
  for (char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x80) out.push_back(ch);
    else XmlAppendUtf8(out, c);
  }
  return out;
}

// Joins a high and a low surrogate into one code point: D83D DE00 gives 0x10000 + (0x3D << 10) +
// 0x200 = 0x1F600, and the extra ++k skips the second unit. An odd number of bytes is refused, as
// unit() reads in pairs.
std::string FromUtf16(std::string_view s, bool bigEndian) {
  if (s.size() % 2 != 0) FailEncoding(zt("Die UTF-16-Daten sind unvollständig."));
  std::string out;
  out.reserve(s.size() / 2);
  auto unit = [&](size_t k) -> uint32_t {
    const auto a = static_cast<unsigned char>(s[2 * k]);
    const auto b = static_cast<unsigned char>(s[2 * k + 1]);
    return bigEndian ? (uint32_t(a) << 8 | b) : (uint32_t(b) << 8 | a);
  };
  const size_t n = s.size() / 2;
  for (size_t k = 0; k < n; ++k) {
    uint32_t u = unit(k);
    if (u >= 0xD800 && u <= 0xDBFF && k + 1 < n) {
      const uint32_t v = unit(k + 1);
      if (v >= 0xDC00 && v <= 0xDFFF) {
        u = 0x10000 + ((u - 0xD800) << 10) + (v - 0xDC00);
        ++k;
      }
    }
    XmlAppendUtf8(out, u);  // a lone surrogate becomes U+FFFD
  }
  return out;
}

// Position of the first byte that starts no valid UTF-8 sequence, or npos.
size_t FirstInvalidUtf8(std::string_view s) {
  size_t i = 0;
  uint32_t cp;
  while (i < s.size()) {
    // Fast path over ASCII, eight bytes at a time.
    while (i + 8 <= s.size()) {
      uint64_t w;
      std::memcpy(&w, s.data() + i, 8);
      // The mask tests the top bit of all eight bytes at once, whatever the byte order. On a hit,
      // the byte loop below finds the exact place.
      if (w & 0x8080808080808080ull) break;
      i += 8;
    }
    while (i < s.size() && static_cast<unsigned char>(s[i]) < 0x80) ++i;
    if (i == s.size()) break;
    // The start is kept because XmlDecodeUtf8 moves i on even when it fails.
    const size_t at = i;
    if (!XmlDecodeUtf8(s, i, cp)) return at;
  }
  return std::string_view::npos;
}

std::string Lower(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = XmlLowerAscii(c);
  return r;
}

// The encoding named in a declaration at the start of 8-bit text; empty when
// there is no declaration or it names none.
std::string DeclaredEncoding(std::string_view s) {
  // Works on raw bytes before any decoding, which suffices because the encodings told apart by
  // name here share ASCII. The search is confined to the text before "?>", so an "encoding" later
  // in the document is not picked up. For <?xml version="1.0" encoding='latin1'?> it returns
  // latin1.
  if (s.substr(0, 5) != "<?xml") return {};
  const size_t end = s.find("?>");
  if (end == std::string_view::npos || end > 4096) return {};
  std::string_view decl = s.substr(0, end);
  size_t pos = decl.find("encoding");
  if (pos == std::string_view::npos) return {};
  pos += 8;
  while (pos < decl.size() && (decl[pos] == ' ' || decl[pos] == '\t' || decl[pos] == '\r' ||
                               decl[pos] == '\n'))
    ++pos;
  if (pos >= decl.size() || decl[pos] != '=') return {};
  ++pos;
  while (pos < decl.size() && (decl[pos] == ' ' || decl[pos] == '\t')) ++pos;
  if (pos >= decl.size() || (decl[pos] != '"' && decl[pos] != '\'')) return {};
  const char q = decl[pos++];
  const size_t close = decl.find(q, pos);
  if (close == std::string_view::npos) return {};
  return std::string(decl.substr(pos, close - pos));
}

// ASCII names map to UTF-8, of which ASCII is a subset. A declared "utf-16" gets here only if the
// bytes matched none of the UTF-16 patterns, and is refused like an unknown name.
Encoding EncodingByName(const std::string& name) {
  const std::string n = Lower(name);
  if (n == "utf-8" || n == "utf8" || n == "us-ascii" || n == "ascii") return Encoding::Utf8;
  if (n == "iso-8859-1" || n == "iso8859-1" || n == "iso_8859-1" || n == "latin1" ||
      n == "latin-1" || n == "l1")
    return Encoding::Latin1;
  if (n == "windows-1252" || n == "cp1252" || n == "x-cp1252") return Encoding::Cp1252;
  FailEncoding(XmlSubst(zt("Die Zeichenkodierung „%1“ wird nicht unterstützt."), {XmlShorten(name)}));
}

}  // namespace

namespace {

// Line (from 1) of byte `pos` of `s`.
size_t LineAt(std::string_view s, size_t pos) {
  // Counts from the start of the text on every call, so it is kept for error messages.
  return 1 + static_cast<size_t>(std::count(s.begin(), s.begin() + std::min(pos, s.size()), '\n'));
}

// Refuses text that must be UTF-8 and is not, naming the line of the first bad byte.
void RequireUtf8(std::string_view s) {
  const size_t bad = FirstInvalidUtf8(s);
  if (bad == std::string_view::npos) return;
  FailEncoding(XmlSubst(zt("Zeile %1: Die Datei enthält ungültige UTF-8-Zeichenfolgen."),
                        {std::to_string(LineAt(s, bad))}));
}

// The document as UTF-8: a view of `bytes` when they are UTF-8 already, else
// of `storage`, which then holds the converted text.
std::string_view DecodeForParsing(std::string_view bytes, std::string& storage) {
  auto starts = [&](std::string_view p) { return bytes.substr(0, p.size()) == p; };
  if (starts("\xEF\xBB\xBF")) {
    std::string_view body = bytes.substr(3);
    RequireUtf8(body);
    return body;
  }
  // Assigning to storage and returning it gives a view of storage, so the caller must keep that
  // string alive as long as the view.
  if (starts(std::string_view("\xFF\xFE", 2))) return storage = FromUtf16(bytes.substr(2), false);
  if (starts(std::string_view("\xFE\xFF", 2))) return storage = FromUtf16(bytes.substr(2), true);
  // UTF-16 without a byte order mark is recognised by its opening "<?" in two-byte units. The
  // explicit length is needed because the literals contain NUL bytes.
  if (starts(std::string_view("<\0?\0", 4))) return storage = FromUtf16(bytes, false);
  if (starts(std::string_view("\0<\0?", 4))) return storage = FromUtf16(bytes, true);

  const std::string name = DeclaredEncoding(bytes);
  const Encoding enc = name.empty() ? Encoding::Utf8 : EncodingByName(name);
  switch (enc) {
    case Encoding::Latin1: return storage = FromSingleByte(bytes, false);
    case Encoding::Cp1252: return storage = FromSingleByte(bytes, true);
    default:
      // A declared UTF-8 file must be UTF-8; only an undeclared file that is
      // no UTF-8 is taken as Windows-1252.
      if (!name.empty()) {
        RequireUtf8(bytes);
        return bytes;
      }
      // An undeclared file with E9 followed by a space is no UTF-8, so it is converted as
      // Windows-1252.
      if (FirstInvalidUtf8(bytes) == std::string_view::npos) return bytes;
      return storage = FromSingleByte(bytes, true);
  }
}

}  // namespace

std::string XmlDecodeToUtf8(std::string_view bytes) {
  std::string storage;
  const std::string_view text = DecodeForParsing(bytes, storage);
  // Equal pointers mean the text was converted into storage. Otherwise the view refers to the
  // caller's bytes and has to be copied.
  if (text.data() == storage.data()) return storage;
  return std::string(text);
}

// --------------------------------------------------------------------- parser

class XmlParser {
 public:
  // Keeps only a view, so the text must outlive the parser. Parse does not reset the cursor or the
  // counters: use a new parser for each text.
  explicit XmlParser(std::string_view s) : s_(s) {}

  void Parse(XmlElement& root) {
    // Checked for the whole text up front; the cursor has not moved yet, so the line is computed
    // separately.
    if (const size_t nul = s_.find('\0'); nul != std::string_view::npos) {
      line_ = static_cast<int>(LineAt(s_, nul));
      Fail(zt("Die Datei enthält ein NUL-Zeichen."));
    }
    ParseProlog();
    if (AtEnd() || s_[p_] != '<') Fail(zt("Das Dokument enthält kein Wurzelelement."));
    ParseElementTree(root);
    // Only comments, processing instructions and blanks may follow.
    for (;;) {
      SkipBlanks();
      if (AtEnd()) return;
      if (Starts("<!--")) SkipComment();
      else if (Starts("<?")) SkipPI();
      else Fail(zt("Nach dem Wurzelelement folgt weiterer Inhalt."));
    }
  }

 private:
  std::string_view s_;
  size_t p_ = 0;
  int line_ = 1;
  size_t elements_ = 0;
  // Children of the open elements, by depth; an element gets its list, sized
  // exactly, when it closes.
  std::vector<std::vector<XmlElement*>> pending_;
  std::vector<std::string> texts_;

  [[noreturn]] void Fail(const std::string& what) const {
    throw XmlError(XmlSubst(zt("Zeile %1: %2"), {std::to_string(line_), what}));
  }
  // `open` is the innermost element still open, or null outside of any. Its parent is already set,
  // so the message can give the full path.
  [[noreturn]] void FailTruncated(const XmlElement* open) const {
    if (open)
      Fail(XmlSubst(zt("Die Datei endet vorzeitig; das Element „%1“ ist nicht abgeschlossen."),
                    {open->Path()}));
    Fail(zt("Die Datei endet vorzeitig."));
  }

  bool AtEnd() const { return p_ >= s_.size(); }
  bool Starts(std::string_view t) const { return s_.substr(p_, t.size()) == t; }

  void Advance(size_t n) {
    // The caller guarantees that n characters remain; s_ is read here without a bounds check.
    const size_t end = p_ + n;
    for (size_t i = p_; i < end; ++i)
      if (s_[i] == '\n') ++line_;
    p_ = end;
  }

  static bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
  void SkipBlanks() {
    while (!AtEnd() && IsBlank(s_[p_])) {
      if (s_[p_] == '\n') ++line_;
      ++p_;
    }
  }

  // Advances past the next `term`; fails (truncated) when there is none.
  void SkipPast(std::string_view term, const XmlElement* open) {
    const size_t end = s_.find(term, p_);
    if (end == std::string_view::npos) FailTruncated(open);
    Advance(end + term.size() - p_);
  }
  void SkipComment(const XmlElement* open = nullptr) {
    // The opening mark is passed before the search, so that "<!-->" does not count as a complete
    // comment.
    Advance(4);
    SkipPast("-->", open);
  }
  void SkipPI(const XmlElement* open = nullptr) {
    Advance(2);
    SkipPast("?>", open);
  }

  void ParseProlog() {
    for (;;) {
      SkipBlanks();
      if (AtEnd()) return;
      if (Starts("<!--")) SkipComment();
      else if (Starts("<?")) SkipPI();  // the declaration included; its encoding was applied
      else if (Starts("<!")) FailDoctype();
      else return;
    }
  }

  [[noreturn]] void FailDoctype() const {
    // Without a DTD no document can define entities, which is why DecodeReference knows just the
    // five predefined names.
    if (Starts("<!DOCTYPE") || Starts("<!doctype") || Starts("<!ENTITY"))
      Fail(zt("Dokumenttyp-Deklarationen (DTD) werden nicht unterstützt."));
    Fail(zt("Unerwartete Markierung „<!“."));
  }

  static bool IsNameChar(char ch) {
    // The cast lets bytes from 0x80 up pass, and with them UTF-8 names; as a signed char they
    // would be negative and fail the test against ' '.
    const auto c = static_cast<unsigned char>(ch);
    return c > ' ' && c != '<' && c != '>' && c != '/' && c != '=' && c != '"' && c != '\'' &&
           c != '&' && c != '?' && c != '!' && c != 0x7F;
  }

  std::string_view ReadName(const XmlElement* open) {
    // The result is a view into the input. A name cannot contain a newline, so line_ needs no
    // update.
    const size_t b = p_;
    while (!AtEnd() && IsNameChar(s_[p_])) ++p_;
    if (p_ == b) {
      if (AtEnd()) FailTruncated(open);
      Fail(zt("Ein Element- oder Attributname fehlt oder ist ungültig."));
    }
    return s_.substr(b, p_ - b);
  }

  // Decodes an entity or character reference at s_[p_] == '&' into out.
  void DecodeReference(std::string& out) {
    // For "&amp;" semi ends at p_ + 4 and ref is "amp". The distance limit and the stop at '<'
    // make a stray '&' fail on the spot instead of pairing with some distant ';'.
    size_t semi = p_ + 1;
    while (semi < s_.size() && semi - p_ <= 12 && s_[semi] != ';' && s_[semi] != '<') ++semi;
    if (semi >= s_.size()) FailTruncated(nullptr);
    if (s_[semi] != ';') Fail(zt("Ein „&“ ohne gültige Entität."));
    std::string_view ref = s_.substr(p_ + 1, semi - p_ - 1);
    // The cursor moves past the reference first, so that the surrogate check below sees what
    // follows it.
    p_ = semi + 1;
    if (ref == "lt") out.push_back('<');
    else if (ref == "gt") out.push_back('>');
    else if (ref == "amp") out.push_back('&');
    else if (ref == "quot") out.push_back('"');
    else if (ref == "apos") out.push_back('\'');
    else if (!ref.empty() && ref[0] == '#') {
      uint32_t cp = ParseCharRef(ref);
      if (cp >= 0xD800 && cp <= 0xDBFF && Starts("&#")) {
        // Join a pair of surrogate references.
        const size_t semi2 = s_.find(';', p_ + 2);
        if (semi2 != std::string_view::npos && semi2 - p_ <= 12) {
          // "&#55357;&#56832;" is D83D and DE00 and joins to 0x1F600. If the second reference is
          // no low surrogate, p_ stays before it and it is decoded on its own next time.
          const uint32_t low = ParseCharRef(s_.substr(p_ + 1, semi2 - p_ - 1));
          if (low >= 0xDC00 && low <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
            p_ = semi2 + 1;
          }
        }
      }
      // "&#0;" would bring in the NUL that Parse refuses in the raw text.
      if (cp == 0) Fail(zt("Die Datei enthält ein NUL-Zeichen."));
      XmlAppendUtf8(out, cp);  // a lone surrogate becomes U+FFFD
    } else {
      Fail(XmlSubst(zt("Unbekannte Entität „&%1;“."), {XmlShorten(ref)}));
    }
  }

  uint32_t ParseCharRef(std::string_view ref) const {
    // ref: "#123" or "#x1F"
    bool hex = ref.size() > 1 && (ref[1] == 'x' || ref[1] == 'X');
    std::string_view digits = ref.substr(hex ? 2 : 1);
    uint32_t v = 0;
    bool ok = !digits.empty();
    for (char c : digits) {
      int d;
      if (c >= '0' && c <= '9') d = c - '0';
      else if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
      else if (hex && c >= 'A' && c <= 'F') d = c - 'A' + 10;
      else {
        ok = false;
        break;
      }
      v = v * (hex ? 16 : 10) + uint32_t(d);
      // Checked after each digit, so v cannot overflow however long the number is: it is at most
      // 0x10FFFF before the next multiplication.
      if (v > 0x10FFFF) {
        ok = false;
        break;
      }
    }
    if (!ok) Fail(XmlSubst(zt("Ungültiger Zeichenverweis „&%1;“."), {XmlShorten(ref)}));
    return v;
  }

  // Character data up to the next '<' appended to out.
  void ReadText(std::string& out) {
    for (;;) {
      // Each run up to '&' or '<' is copied in one piece; after a reference the loop goes on with
      // the next run.
      size_t b = p_;
      while (p_ < s_.size() && s_[p_] != '<' && s_[p_] != '&') {
        if (s_[p_] == '\n') ++line_;
        ++p_;
      }
      out.append(s_.data() + b, p_ - b);
      if (p_ < s_.size() && s_[p_] == '&') {
        DecodeReference(out);
        continue;
      }
      return;
    }
  }

  void ParseAttributes(XmlElement& e, bool& selfClosing) {
    std::vector<std::pair<std::string, std::string>> attrs;
    std::vector<std::string_view> names;
    std::unordered_set<std::string_view> seen;  // used once there are many
    auto finish = [&] {
      // Elements without attributes are left alone, so they do not get an Extra just for an empty
      // list.
      if (!attrs.empty()) e.TakeAttributes(std::move(attrs));
    };
    for (;;) {
      SkipBlanks();
      if (AtEnd()) FailTruncated(&e);
      if (s_[p_] == '>') {
        ++p_;
        selfClosing = false;
        finish();
        return;
      }
      if (Starts("/>")) {
        p_ += 2;
        selfClosing = true;
        finish();
        return;
      }
      const std::string_view nameView = ReadName(&e);
      std::string name(nameView);
      SkipBlanks();
      if (AtEnd()) FailTruncated(&e);
      if (s_[p_] != '=')
        Fail(XmlSubst(zt("Dem Attribut „%1“ fehlt sein Wert."), {XmlShorten(name)}));
      ++p_;
      SkipBlanks();
      if (AtEnd()) FailTruncated(&e);
      const char q = s_[p_];
      if (q != '"' && q != '\'')
        Fail(XmlSubst(zt("Der Wert des Attributs „%1“ steht nicht in Anführungszeichen."),
                      {XmlShorten(name)}));
      ++p_;
      std::string value;
      for (;;) {
        if (AtEnd()) FailTruncated(&e);
        const char c = s_[p_];
        if (c == q) {
          ++p_;
          break;
        }
        if (c == '<') Fail(zt("Ein „<“ im Wert eines Attributs."));
        if (c == '&') {
          // A decoded quote or '<' goes straight into the value, so "&quot;" does not end it and
          // "&lt;" is allowed where a bare '<' is not.
          DecodeReference(value);
          continue;
        }
        if (c == '\n') ++line_;
        value.push_back(c);
        ++p_;
      }
      // Names are compared exactly: "a" and "A" are two attributes. The
      // views point into the input, which outlives this element.
      bool duplicate;
      // Up to the seventh attribute a plain search is enough. At the eighth, names holds seven
      // entries, which are copied into `seen`; from then on the set's insert decides, and it fails
      // for a name already present.
      if (names.size() < 8) {
        duplicate = std::find(names.begin(), names.end(), nameView) != names.end();
        if (names.size() == 7) seen.insert(names.begin(), names.end());
      }
      if (names.size() >= 7) duplicate = !seen.insert(nameView).second;
      names.push_back(nameView);
      if (duplicate) Fail(XmlSubst(zt("Das Attribut „%1“ kommt doppelt vor."), {XmlShorten(name)}));
      attrs.emplace_back(std::move(name), std::move(value));
    }
  }

  static bool BlankOnly(const std::string& t) {
    for (char c : t)
      if (!IsBlank(c)) return false;
    return true;
  }

  // Reads the start tag at s_[p_] == '<' into e (name, line, attributes).
  // Returns true when the element is closed by its start tag.
  bool StartTag(XmlElement& e) {
    // The caller has already consumed the '<' and the name and set the line, so the attributes and
    // the end of the tag remain.
    bool selfClosing = false;
    ParseAttributes(e, selfClosing);
    return selfClosing;
  }

  void CountElement() {
    // Counts before the node is created; exactly kMaxElements elements are still accepted.
    if (++elements_ > XmlDocument::kMaxElements)
      Fail(XmlSubst(zt("Das Dokument enthält mehr als %1 Elemente."),
                    {std::to_string(XmlDocument::kMaxElements)}));
  }

  // The text of the open element at `depth`, gathered here and stored in the
  // pool when the element closes.
  std::string& TextAt(size_t depth) {
    // Growing the vector can move the strings, so a reference from an earlier call must not be
    // kept across a call for a greater depth.
    if (texts_.size() <= depth) texts_.resize(depth + 1);
    return texts_[depth];
  }
  void CloseText(XmlElement& e, XmlElement::Pool& pool, size_t depth) {
    // Text made only of blanks is not stored, even if it came from a CDATA section. Clearing
    // empties the slot for the next element at this depth.
    std::string& t = TextAt(depth);
    if (!BlankOnly(t)) e.text_ = XmlElement::StoreIn(pool, t);
    t.clear();
  }

  // Gives `e` its children, collected at `depth`, in a list of exact size.
  void CloseChildren(XmlElement& e, size_t depth) {
    auto& list = pending_[depth];
    // There is no name index to drop, since nothing is looked up during parsing.
    e.children_.assign(list.begin(), list.end());
    list.clear();
  }

  // Uses its own stack instead of recursion, so nesting does not consume call stack. An element at
  // stack position d gathers text in texts_[d] and children in pending_[d], and receives both at
  // its end tag. For <a>x<b/>y</a>, slot 0 collects "xy" and b, so the text around children is
  // joined.
  void ParseElementTree(XmlElement& root) {
    root.Clear();
    // Fetched after Clear, which replaces the root's pool.
    XmlElement::Pool& pool = root.TreePool();
    CountElement();
    root.line_ = line_;
    ++p_;
    root.SetName(ReadName(nullptr));
    if (StartTag(root)) return;
    std::vector<XmlElement*> stack{&root};
    pending_.resize(1);
    while (!stack.empty()) {
      XmlElement& cur = *stack.back();
      if (AtEnd()) FailTruncated(&cur);
      if (s_[p_] != '<') {
        ReadText(TextAt(stack.size() - 1));
        continue;
      }
      if (Starts("</")) {
        p_ += 2;
        std::string_view name = ReadName(&cur);
        // NameIs ignores ASCII case, so </A> closes <a>.
        if (!cur.NameIs(name))
          Fail(XmlSubst(zt("Das Ende-Tag „%1“ passt nicht zum Element „%2“."),
                        {XmlShorten(name), cur.Path()}));
        SkipBlanks();
        if (AtEnd()) FailTruncated(&cur);
        if (s_[p_] != '>') Fail(XmlSubst(zt("Das Ende-Tag „%1“ ist fehlerhaft."), {XmlShorten(name)}));
        ++p_;
        // Both calls must come before the pop, because the slot is derived from the stack size.
        CloseText(cur, pool, stack.size() - 1);
        CloseChildren(cur, stack.size() - 1);
        stack.pop_back();
        continue;
      }
      // Comments and CDATA have to be tested before the bare "<!", which they also start with and
      // which is refused.
      if (Starts("<!--")) {
        SkipComment(&cur);
        continue;
      }
      if (Starts("<![CDATA[")) {
        Advance(9);
        const size_t end = s_.find("]]>", p_);
        if (end == std::string_view::npos) FailTruncated(&cur);
        const size_t b = p_;
        Advance(end - p_);
        // Taken over unchanged: '&' and '<' have no meaning in a CDATA section. The Advance above
        // has counted its newlines.
        TextAt(stack.size() - 1).append(s_.data() + b, end - b);
        p_ += 3;
        continue;
      }
      if (Starts("<!")) FailDoctype();
      if (Starts("<?")) {
        SkipPI(&cur);
        continue;
      }
      // The root counts as depth 1. With kMaxDepth elements open any further child is refused,
      // even a self-closing one.
      if (static_cast<int>(stack.size()) >= XmlDocument::kMaxDepth)
        Fail(zt("Die Elemente sind zu tief verschachtelt."));
      CountElement();
      // Blanks between children are no text: drop them as they come.
      if (std::string& t = TextAt(stack.size() - 1); BlankOnly(t)) t.clear();
      // Remembered before the tag is read, as attributes may spread over several lines.
      const int line = line_;
      ++p_;
      XmlElement& child = XmlElement::NewNode(pool, ReadName(&cur), &cur);
      child.line_ = line;
      pending_[stack.size() - 1].push_back(&child);
      // A self-closing child is complete at this point and is not pushed, so its slots are not
      // touched.
      if (!StartTag(child)) {
        stack.push_back(&child);
        if (pending_.size() < stack.size()) pending_.resize(stack.size());
      }
    }
  }
};

// ------------------------------------------------------------------ document

void XmlDocument::LoadFromBytes(std::string_view bytes, const std::string& source) {
  auto withSource = [&](const std::string& what) {
    if (source.empty()) return what;
    return XmlSubst(zt("Die Datei „%1“ kann nicht gelesen werden: %2"), {source, what});
  };
  if (bytes.size() > kMaxInputBytes)
    throw XmlError(withSource(XmlSubst(zt("Die Datei ist größer als %1 MB."),
                                       {std::to_string(kMaxInputBytes >> 20)})));
  // Parsing into a separate root keeps root_ untouched if an error is thrown.
  XmlElement scratch;
  try {
    // Must live until Parse returns, because the parser may be reading from it.
    std::string storage;
    XmlParser(DecodeForParsing(bytes, storage)).Parse(scratch);
  } catch (const XmlError& e) {
    throw XmlError(withSource(e.what()));
  }
  root_.TakeTree(scratch);
}

void XmlDocument::LoadFromFile(const std::string& path) {
  auto fail = [&](const std::string& what) {
    throw XmlError(XmlSubst(zt("Die Datei „%1“ kann nicht gelesen werden: %2"), {path, what}));
  };
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) fail(std::strerror(errno));
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    // Saved before close, which can change errno.
    const int err = errno;
    close(fd);
    fail(std::strerror(S_ISDIR(st.st_mode) ? EISDIR : (err ? err : EINVAL)));
  }
  if (static_cast<unsigned long long>(st.st_size) > kMaxInputBytes) {
    close(fd);
    fail(XmlSubst(zt("Die Datei ist größer als %1 MB."), {std::to_string(kMaxInputBytes >> 20)}));
  }
  std::string bytes;
  bytes.resize(static_cast<size_t>(st.st_size));
  size_t done = 0;
  for (;;) {
    if (done == bytes.size()) {
      // The file may have grown since fstat; read on up to the limit.
      if (bytes.size() >= kMaxInputBytes + 1) break;
      bytes.resize(std::min(kMaxInputBytes + 1, bytes.size() + 65536));
    }
    const ssize_t n = read(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      // An interrupted read has delivered nothing and is simply repeated.
      if (errno == EINTR) continue;
      const int err = errno;
      close(fd);
      fail(std::strerror(err));
    }
    if (n == 0) break;
    done += size_t(n);
  }
  close(fd);
  // Cuts off the spare room. A file of 100 bytes fills the buffer, which then grows to 65636 so
  // that the next read can report the end.
  bytes.resize(done);
  LoadFromBytes(bytes, path);
}
