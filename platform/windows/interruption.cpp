// Interruption on Windows: the C runtime's signal() for Ctrl-C and termination; there is no
// SIGPIPE or SIGXFSZ to catch.
#include "platform/interruption.h"

#include <csignal>
#include <initializer_list>

#include "platform/internal.h"

namespace koravin {

void CatchInterruptions() {
  for (const int signal : {SIGINT, SIGTERM}) {
    if (std::signal(signal, detail::OnInterruption) == SIG_IGN) std::signal(signal, SIG_IGN);
  }
}

bool OutputPipeClosed() { return false; }

void TreatFileSizeLimitAsWriteError() {}

}  // namespace koravin
