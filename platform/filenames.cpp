/*
 * Turns a foreign text into one file name by replacing bytes, trimming both ends, then cutting to
 * length.
 */
#include "platform/filenames.h"

namespace {
constexpr size_t kMaxBytes = 200;
bool Forbidden(unsigned char c) {
  return c < 0x20 || c == 0x7f || c == '/' || c == '\\' || c == '<' || c == '>' || c == ':' || c == '"' ||
         c == '|' || c == '?' || c == '*';
}
}  // namespace

std::string SanitizedFileName(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char ch : text) out += Forbidden(static_cast<unsigned char>(ch)) ? '_' : ch;
  size_t b = 0;
  while (b < out.size() && (out[b] == '.' || out[b] == ' ')) ++b;
  size_t e = out.size();
  while (e > b && (out[e - 1] == '.' || out[e - 1] == ' ')) --e;
  out = out.substr(b, e - b);
  if (out.size() > kMaxBytes) {
    // out[cut] is the first byte dropped. A two-byte character at 199 and 200 has its continuation
    // byte there, so the cut moves back to 199.
    size_t cut = kMaxBytes;
    while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;
    out.resize(cut);
  }
  return out.empty() ? std::string("_") : out;
}
