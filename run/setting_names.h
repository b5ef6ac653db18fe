// The names of a run's choices as the command line and the library take them (any letter
// case): frames, the ETRS89 form and its heights, the velocity source.
#pragma once

#include <optional>
#include <string_view>

#include "calendar/run_settings.h"

namespace koravin {

// A frame by name: D96-17, D17 (ETRS89 realizations) or ITRF2000 .. ITRF2020 (ITRS
// realizations); exactly one of the two codes is set.
struct FrameChoice {
  EtrsRealization etrs = EtrsRealization::None;
  ItrsRealization itrs = ItrsRealization::None;

  bool IsEtrs() const { return etrs != EtrsRealization::None; }
};
std::optional<FrameChoice> FrameByName(std::string_view name);

// The realizations and direction of a run from `source` to `target`; false, the settings
// untouched, unless one is an ETRS89 realization and the other an ITRS one.
bool SetFrames(RunSettings& settings, FrameChoice source, FrameChoice target);

// "xyz", "geographic", "tm"; "ellipsoidal", "svs2010"; "zero", "file".
std::optional<EtrsCoordinates> EtrsCoordinatesByName(std::string_view name);
std::optional<EtrsHeight> EtrsHeightByName(std::string_view name);
std::optional<VelocitySource> VelocitySourceByName(std::string_view name);

}  // namespace koravin
