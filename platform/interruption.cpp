#include "platform/interruption.h"

#include <csignal>
#include <initializer_list>

#ifndef _WIN32
#include <signal.h>
#endif

namespace koravin {
namespace {

volatile std::sig_atomic_t caughtSignal = 0;

extern "C" void OnInterruption(int signal) {
  if (caughtSignal == 0) caughtSignal = signal;
}

}  // namespace

void CatchInterruptions() {
#ifdef _WIN32
  for (const int signal : {SIGINT, SIGTERM}) {
    if (std::signal(signal, OnInterruption) == SIG_IGN) std::signal(signal, SIG_IGN);
  }
#else
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
    struct sigaction previous {};
    if (signal != SIGPIPE && sigaction(signal, nullptr, &previous) == 0 &&
        previous.sa_handler == SIG_IGN) {
      continue;
    }
    struct sigaction action {};
    action.sa_handler = OnInterruption;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a blocking wait returns with EINTR
    sigaction(signal, &action, nullptr);
  }
#endif
}

int InterruptingSignal() { return caughtSignal; }

bool OutputPipeClosed() {
#ifdef _WIN32
  return false;
#else
  return caughtSignal == SIGPIPE;
#endif
}

void TreatFileSizeLimitAsWriteError() {
#ifndef _WIN32
  std::signal(SIGXFSZ, SIG_IGN);
#endif
}

}  // namespace koravin
