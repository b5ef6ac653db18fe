// The local clock and silent removal of files, the two free services of the host.
#include <ctime>
#include <filesystem>
#include <system_error>

#include "platform/file_path.h"
#include "platform/host.h"

namespace koravin {

LocalDateTime LocalClockNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
#if defined(_WIN32)
  localtime_s(&local, &now);
#else
  localtime_r(&now, &local);
#endif
  LocalDateTime result;
  result.year = local.tm_year + 1900;
  result.month = local.tm_mon + 1;
  result.day = local.tm_mday;
  result.hour = local.tm_hour;
  result.minute = local.tm_min;
  // tm_sec may be 60 during a leap second; the program's times stop at 59.
  result.second = local.tm_sec > 59 ? 59 : local.tm_sec;
  return result;
}

// A missing file, or one that cannot be removed, is passed over: the output that
// follows is created anew and reports its own failure.
void DeleteFileSilently(const std::string& path) {
  std::error_code ignored;
  const std::filesystem::path target = PathFromUtf8(path);
  // Files only: an empty folder of the same name stays, as it would for DeleteFile.
  if (std::filesystem::is_directory(std::filesystem::symlink_status(target, ignored))) return;
  std::filesystem::remove(target, ignored);
}

}  // namespace koravin
