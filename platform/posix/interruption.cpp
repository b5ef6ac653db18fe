// Interruption on POSIX: sigaction without SA_RESTART, so that a waiting call returns.
#include "platform/interruption.h"

#include <signal.h>

#include <csignal>
#include <initializer_list>

#include "platform/internal.h"

namespace koravin {

void CatchInterruptions() {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
    struct sigaction previous {};
    if (signal != SIGPIPE && sigaction(signal, nullptr, &previous) == 0 &&
        previous.sa_handler == SIG_IGN) {
      continue;
    }
    struct sigaction action {};
    action.sa_handler = detail::OnInterruption;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a blocking wait returns with EINTR
    sigaction(signal, &action, nullptr);
  }
}

bool OutputPipeClosed() { return InterruptingSignal() == SIGPIPE; }

void TreatFileSizeLimitAsWriteError() { std::signal(SIGXFSZ, SIG_IGN); }

}  // namespace koravin
