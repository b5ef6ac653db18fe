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

// The realizations, direction and forms of a run from `source` to `target`: an ETRS89
// realization on one side and an ITRS one on the other (etrsForm the ETRS89 side's), or
// ETRS89 on both (direction EtrsToEtrs, etrsForm the source's, targetEtrsForm the
// target's). Throws Error for what the options cannot mean (see TransformerOptions).
RunSettings SettingsOfOptions(Frame source, Frame target, CoordinateForm etrsCoordinates,
                              HeightForm etrsHeight, const SideForm& from, const SideForm& to);

// The time as the run holds it (day of year and epoch not yet computed).
DeterminationTime DeterminationOf(const UtcTime& time);

}  // namespace koravin
