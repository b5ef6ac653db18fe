// The library's frames and forms as the run's settings (internal to the library).
#pragma once

#include "calendar/determination_time.h"
#include "calendar/run_settings.h"
#include "koravin/koravin.h"

namespace koravin {

// The realizations and direction from `source` to `target`; throws Error unless one is an
// ETRS89 realization and the other an ITRS one.
RunSettings SettingsOfFrames(Frame source, Frame target);

// The ETRS89 form; throws Error for a form or height that `etrs` does not have.
EtrsForm EtrsFormOf(CoordinateForm coordinates, HeightForm height, EtrsRealization etrs);

// The time as the run holds it (day of year and epoch not yet computed).
DeterminationTime DeterminationOf(const UtcTime& time);

}  // namespace koravin
