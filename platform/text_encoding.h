// Windows-1250, the code page of every text the program writes or shows.
#pragma once

#include <string>
#include <string_view>

namespace koravin {

// UTF-8 to Windows-1250; a character without a place in the code page becomes '?',
// and so does every byte of malformed UTF-8.
std::string Utf8ToWindows1250(std::string_view utf8);
// Windows-1250 to UTF-8; the five unassigned bytes become U+FFFD.
std::string Windows1250ToUtf8(std::string_view text);
// Upper case in Windows-1250 (ASCII letters and the accented letters of the code page).
std::string UpperWindows1250(std::string_view text);

// A program text (UTF-8 source literal) as Windows-1250 bytes. Literals only: the
// result is converted once and kept for the life of the process.
#define KORAVIN_TEXT(utf8_literal)                                                     \
  ([]() -> const std::string& {                                                        \
    static const std::string converted = ::koravin::Utf8ToWindows1250(utf8_literal);  \
    return converted;                                                                  \
  }())

}  // namespace koravin
