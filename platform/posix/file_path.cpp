// Paths on POSIX: the system's bytes, which the program's UTF-8 text is already.
#include "platform/file_path.h"

namespace koravin {

std::filesystem::path PathFromUtf8(std::string_view utf8) {
  return std::filesystem::path(std::string(utf8));
}

std::string Utf8FromPath(const std::filesystem::path& path) { return path.native(); }

std::FILE* OpenFile(const std::filesystem::path& path, const char* mode) {
  return std::fopen(path.c_str(), mode);
}

std::string_view FolderSeparators() { return "/"; }

std::string_view NameSeparators() { return "/"; }

}  // namespace koravin
