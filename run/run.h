#pragma once

#include "platform/host.h"
#include "run/run_io.h"
#include "run/session.h"

namespace koravin {

enum class RunOutcome {
  Completed,  // the run reached its end: output and report complete, final notice shown
  Refused,    // settings, missing or unsuitable input: a message was shown, nothing written
  Failed,     // stopped after writing began (missing VEL station, an output not writable,
              // an input that could not be read to its end)
  Interrupted,  // the host asked the run to end (a signal): nothing put in place
};

// What "Transformacija" does, from the settings check to the last message; `io` says where
// it reads and writes when that is not beside the chosen input file.
RunOutcome RunTransformation(Session& session, Host& host, const RunIo& io = {});

}  // namespace koravin
