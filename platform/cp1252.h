#pragma once
// Windows-1252, the 8-bit code page of the remote-control records and of older
// text files. The five bytes the code page leaves undefined (81, 8D, 8F, 90, 9D)
// stand for the C1 controls of the same value, as on the original platform.
#include <string>
#include <string_view>

// UTF-8 to Windows-1252: characters the code page lacks, and bytes that are no
// valid UTF-8, become '?'.
std::string Utf8ToWindows1252(std::string_view utf8);

// Windows-1252 to UTF-8; every byte has a character.
std::string Windows1252ToUtf8(std::string_view bytes);
