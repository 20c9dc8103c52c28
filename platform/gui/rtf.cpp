/*
 * Extracts the readable text of an RTF document in a single pass over its bytes. A stack holds one
 * skip flag per open group, and text is put out only while the top flag is false. Unknown control
 * words are dropped, but the text after them is kept.
 */
#include "platform/gui/rtf.h"

#include <cctype>
#include <vector>

namespace {

bool SkippedDestination(const QByteArray& word) {
  static const char* const kSkip[] = {"fonttbl", "colortbl", "stylesheet", "info", "pict", "header",
                                      "footer", "generator", "listtable", "listoverridetable"};
  for (const char* s : kSkip)
    if (word == s) return true;
  return false;
}

}  // namespace

QString RtfToPlainText(const QByteArray& rtf) {
  QString out;
  // The bottom entry stands for the text outside all groups and is never popped, so back() stays
  // valid even with surplus closing braces.
  std::vector<bool> skip{false};
  int skipChars = 0;  // fallback characters after \uN
  const int n = rtf.size();
  auto put = [&](QChar c) {
    if (skipChars > 0) {
      --skipChars;
      return;
    }
    if (!skip.back()) out += c;
  };
  for (int i = 0; i < n; ++i) {
    const char c = rtf[i];
    if (c == '{') {
      // A nested group inherits the skip flag; a flag set inside it ends with its closing brace.
      skip.push_back(skip.back());
    } else if (c == '}') {
      if (skip.size() > 1) skip.pop_back();
    } else if (c == '\r' || c == '\n') {
      // Raw line breaks only wrap the source; breaks in the text come from \par and \line.
      continue;
    } else if (c == '\\' && i + 1 < n) {
      const char d = rtf[++i];
      if (d == '\\' || d == '{' || d == '}') {
        put(QChar::fromLatin1(d));
      } else if (d == '\'' && i + 2 < n) {
        bool ok = false;
        const int v = rtf.mid(i + 1, 2).toInt(&ok, 16);
        i += 2;
        if (ok) put(QChar::fromLatin1(static_cast<char>(v)));
      } else if (d == '*') {
        skip.back() = true;
      } else if (d == '~') {
        put(QChar(0xA0));
      } else if (std::isalpha(static_cast<unsigned char>(d))) {
        // The whole run of letters is taken before comparing, so \pard is not mistaken for \par.
        QByteArray word(1, d);
        while (i + 1 < n && std::isalpha(static_cast<unsigned char>(rtf[i + 1]))) word += rtf[++i];
        QByteArray num;
        if (i + 1 < n && (rtf[i + 1] == '-' || std::isdigit(static_cast<unsigned char>(rtf[i + 1])))) {
          num += rtf[++i];
          while (i + 1 < n && std::isdigit(static_cast<unsigned char>(rtf[i + 1]))) num += rtf[++i];
        }
        // One space after a control word is its delimiter and not text; a second one would be put
        // out.
        if (i + 1 < n && rtf[i + 1] == ' ') ++i;
        if (word == "par" || word == "line") {
          if (!skip.back()) out += '\n';
        } else if (word == "tab") {
          if (!skip.back()) out += '\t';
        } else if (word == "endash" || word == "emdash" || word == "bullet") {
          const char16_t ch = word == "endash" ? 0x2013 : word == "emdash" ? 0x2014 : 0x2022;
          if (!skip.back()) out += QChar(ch);
        } else if (word == "u") {
          int v = num.toInt();
          if (v < 0) v += 65536;
          if (!skip.back()) out += QChar(static_cast<char16_t>(v));
          skipChars = 1;
        } else if (SkippedDestination(word)) {
          skip.back() = true;
        }
      }
    } else {
      put(QChar::fromLatin1(c));
    }
  }
  return out;
}
