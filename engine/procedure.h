// Report texts that describe a chain: frame labels and one line per computation step.
// All texts are ASCII, so they are the same bytes in Windows-1250.
#pragma once

#include <string>

#include "engine/point_state.h"

namespace koravin {

enum class FrameSelector : int { Source = 1, Target = 2 };

// Appends the label of the source or target frame, without a line end. The ETRS89 frame
// names the form of its coordinates: "/XYZ", "/GEO" (latitude, longitude) or "/TM" (D96/TM).
void WriteFrameLabel(std::string& out, EtrsRealization etrs, ItrsRealization itrs,
                     Direction direction, FrameSelector selector,
                     EtrsCoordinates coordinates = EtrsCoordinates::Geocentric);

// Appends the procedure lines, each ending with "\r\n"; the epoch t is written with
// exactly three decimals and a decimal point.
void WriteProcedure(std::string& out, EtrsRealization etrs, ItrsRealization itrs,
                    Direction direction, double epoch);
// The same for points that hold at epochs of their own from `firstEpoch` to `lastEpoch`
// (decimal years): t written "(2010.000 do 2015.000)", or as above where the two are one.
void WriteProcedure(std::string& out, EtrsRealization etrs, ItrsRealization itrs,
                    Direction direction, double firstEpoch, double lastEpoch);

}  // namespace koravin
