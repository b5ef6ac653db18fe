// Interruption, what both systems do alike: the first signal caught is kept, for the run to
// ask. Which signals are caught, and how: platform/posix/interruption.cpp,
// platform/windows/interruption.cpp.
#include "platform/interruption.h"

#include <csignal>

#include "platform/internal.h"

namespace koravin {
namespace {

volatile std::sig_atomic_t caughtSignal = 0;

}  // namespace

namespace detail {

extern "C" void OnInterruption(int signal) {
  if (caughtSignal == 0) caughtSignal = signal;
}

}  // namespace detail

int InterruptingSignal() { return caughtSignal; }

}  // namespace koravin
