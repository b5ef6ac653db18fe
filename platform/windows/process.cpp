/*
 * Gives the current process's Windows id, widened to 64 bits.
 */
#include "platform/process.h"

#include "platform/windows_api.h"

namespace koravin {

std::uint64_t ProcessNumber() { return static_cast<std::uint64_t>(GetCurrentProcessId()); }

}  // namespace koravin
