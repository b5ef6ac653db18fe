/*
 * The process number on POSIX, from getpid.
 */
#include "platform/process.h"

#include <unistd.h>

namespace koravin {

// 64 bits wide, as UniqueTag shifts it left by 32.
std::uint64_t ProcessNumber() { return static_cast<std::uint64_t>(getpid()); }

}  // namespace koravin
