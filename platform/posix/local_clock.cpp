// The local time zone on POSIX: localtime_r, safe beside other threads.
#include <time.h>

#include "platform/internal.h"

namespace koravin::detail {

std::tm LocalTime(std::time_t moment) {
  std::tm local{};
  localtime_r(&moment, &local);
  return local;
}

}  // namespace koravin::detail
