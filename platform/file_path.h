// Paths and their text. A path is a std::filesystem::path from the command line (or the
// dialog) to the call that opens the file: the system's bytes on POSIX, UTF-16 on Windows,
// never narrowed through a code page. Texts about a path (display names, messages) are
// UTF-8, made from it here.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace koravin {

// A path from UTF-8 text (an argument of the command line): the bytes themselves on POSIX,
// UTF-16 on Windows (an ill-formed sequence becomes U+FFFD).
std::filesystem::path PathFromUtf8(std::string_view utf8);

// A path as UTF-8 text: the bytes themselves on POSIX, converted from UTF-16 on Windows (an
// unpaired surrogate becomes U+FFFD). Never throws.
std::string Utf8FromPath(const std::filesystem::path& path);

// fopen by a path: _wfopen with the path's UTF-16 on Windows.
std::FILE* OpenFile(const std::filesystem::path& path, const char* mode);

// The characters that end the folder part of a path given as text: '/', and on Windows the
// backslash as well.
std::string_view FolderSeparators();
// The characters after the last of which a file's name begins: the folder separators and,
// on Windows, a drive's colon ("C:tocke.xyz").
std::string_view NameSeparators();

#ifdef _WIN32
std::wstring WideFromUtf8(std::string_view utf8);
std::string Utf8FromWide(std::wstring_view wide);
#endif

}  // namespace koravin
