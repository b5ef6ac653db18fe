#pragma once

#include <string>
#include <vector>

#include "platform/host.h"
#include "run/report.h"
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

// What a run leaves behind besides its messages: its counts as far as it got, and the paths
// of the files it put in place (the output, a CRD's VEL output, the report; those it wrote),
// empty unless it completed.
struct RunSummary {
  RunCounters counters;
  std::vector<std::string> outputs;
};

// What "Transformacija" does, from the settings check to the last message; `io` says where
// it reads and writes when that is not beside the chosen input file; `summary`, when given,
// receives what the run did.
RunOutcome RunTransformation(Session& session, Host& host, const RunIo& io = {},
                             RunSummary* summary = nullptr);

// The checks of the settings that hold for every input (the frames, the date and time of
// determination), made once before any run of a batch: a refusal is shown, without an
// input's name, and false returned. The checks that depend on an input come with its run.
bool CommonSettingsAccepted(const Session& session, Host& host);

// The run of the file at `path`, its kind chosen by its extension as in the dialog's file
// choice: an unknown extension is refused with the dialog's message.
RunOutcome RunInputFile(Session session, Host& host, const std::string& path,
                        const RunIo& io = {}, RunSummary* summary = nullptr);

}  // namespace koravin
