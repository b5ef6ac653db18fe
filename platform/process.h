// The running process as the system knows it.
#pragma once

#include <cstdint>

namespace koravin {

// The number the system gives the running process, unique among those running now.
std::uint64_t ProcessNumber();

}  // namespace koravin
