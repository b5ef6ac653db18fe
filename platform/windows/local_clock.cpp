// The local time zone on Windows: the C runtime's localtime_s, safe beside other threads.
#include <ctime>

#include "platform/internal.h"

namespace koravin::detail {

std::tm LocalTime(std::time_t moment) {
  std::tm local{};
  localtime_s(&local, &moment);
  return local;
}

}  // namespace koravin::detail
