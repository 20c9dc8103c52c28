#pragma once
// File names proposed from outside texts (a device's manufacturer and name).
#include <string>
#include <string_view>

// `text` made fit as one file name: path separators, control characters and
// the characters Windows forbids ("<>:\"|?*") become "_", leading dots and
// blanks and trailing dots and blanks are dropped; an empty result is "_".
// UTF-8 sequences are kept whole. At most 200 bytes, cut at a character.
std::string SanitizedFileName(std::string_view text);
