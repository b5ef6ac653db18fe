// The state of one program session: exactly one settings record, one time of
// determination and the separator that lasts from run to run. Owned by the dialog or
// the command line and handed to the run explicitly.
#pragma once

#include "calendar/determination_time.h"
#include "calendar/run_settings.h"
#include "platform/host.h"

namespace koravin {

struct Session {
  RunSettings settings;
  DeterminationTime time;
  char separator = '\0';  // CSV/ASC field separator; '\0' until a run sets one
};

// The dialog's start: D96-17, ITRF2014, ETRS89 to ITRS, zero velocities, today 12:00:00.
void ApplyStartDefaults(Session& session, const LocalDateTime& today);

}  // namespace koravin
