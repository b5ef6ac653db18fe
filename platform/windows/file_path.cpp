// Paths on Windows: UTF-16 for the wide calls, made from the program's UTF-8 text and back,
// never through the ANSI code page.
#include "platform/file_path.h"

#include "platform/windows_api.h"

namespace koravin {

std::wstring WideFromUtf8(std::string_view utf8) {
  // The conversion call fails on a size of zero, so empty text is answered here.
  if (utf8.empty()) return std::wstring();
  const int size = static_cast<int>(utf8.size());
  // The first call has no buffer and only counts UTF-16 units; the second fills a string of
  // exactly that length. As the size is passed, no terminating zero is counted or written.
  const int length = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), length);
  return wide;
}

std::string Utf8FromWide(std::wstring_view wide) {
  if (wide.empty()) return std::string();
  const int size = static_cast<int>(wide.size());
  const int length =
      ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(length), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), length, nullptr, nullptr);
  return utf8;
}

std::filesystem::path PathFromUtf8(std::string_view utf8) {
  return std::filesystem::path(WideFromUtf8(utf8));
}

std::FILE* OpenFile(const std::filesystem::path& path, const char* mode) {
  // The wide call takes its mode wide too; the converted text lives until the call returns.
  return ::_wfopen(path.c_str(), WideFromUtf8(mode).c_str());
}

std::string Utf8FromPath(const std::filesystem::path& path) {
  return Utf8FromWide(path.native());
}

std::string_view FolderSeparators() { return "/\\"; }

// The colon splits a name relative to a drive, such as "C:report.txt".
std::string_view NameSeparators() { return "/\\:"; }

}  // namespace koravin
