#pragma once
// Small text helpers shared by the XML reader and writer.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

inline char XmlLowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

// Replaces "%1".."%9" in a (translated) template by the arguments.
std::string XmlSubst(std::string_view tmpl, std::initializer_list<std::string_view> args);

// A text cut to a length fit for a message.
std::string XmlShorten(std::string_view text);

// Appends the UTF-8 form of a code point (U+FFFD for surrogates and values
// beyond U+10FFFF).
void XmlAppendUtf8(std::string& out, uint32_t cp);

// Decodes one UTF-8 sequence at s[i]; advances i. Returns false (and advances
// by one byte) for an invalid sequence.
bool XmlDecodeUtf8(std::string_view s, size_t& i, uint32_t& cp);
