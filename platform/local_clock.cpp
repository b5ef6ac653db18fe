// The local clock, the host's free service. The system's part reads the time zone:
// platform/posix/local_clock.cpp, platform/windows/local_clock.cpp.
#include <ctime>

#include "platform/host.h"
#include "platform/internal.h"

namespace koravin {

LocalDateTime LocalClockNow() {
  const std::tm local = detail::LocalTime(std::time(nullptr));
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

}  // namespace koravin
