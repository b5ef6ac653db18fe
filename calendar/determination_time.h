// The time of determination (UTC) of a run: validation in the program's fixed order,
// day of year and decimal-year epoch on the Gregorian calendar (from 15 October 1582).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "calendar/run_settings.h"

namespace koravin {

struct DeterminationTime {
  std::int32_t year = 0;
  std::int32_t month = 0;   // 1 = January
  std::int32_t day = 0;
  std::int32_t hour = 0;    // 0..23
  std::int32_t minute = 0;  // 0..59
  std::int32_t second = 0;  // 0..59, no fractions, no leap second
  std::int32_t dayOfYear = 0;  // derived by ComputeEpoch, 1 = 1 January
  double epoch = 0.0;          // derived by ComputeEpoch, decimal year
};

// Gregorian rule from 1582 on, Julian rule before.
bool IsLeapYear(std::int32_t year);

// Runs the eleven checks in order, then those of the ETRS89 form (D96/TM and SVS2010 heights
// only with D96-17, a Bernese CRD file only geocentric); gives the message (UTF-8) of the
// first that fails. A conversion on the ETRS89 side (EtrsToEtrs) is checked without ITRS
// and without the time: both realizations, the file, the velocities, the forms of both
// sides, no Bernese CRD file.
std::optional<std::string_view> ValidateRunSettings(const RunSettings& settings,
                                                    const DeterminationTime& time);

// Fills dayOfYear and epoch of a time that passed ValidateRunSettings.
void ComputeEpoch(DeterminationTime& time);

// Leading white space, one optional sign, then decimal digits up to the first other
// character; no digits give 0. Saturates at the limits of a 32-bit integer.
std::int32_t TextToInteger(std::string_view text);

}  // namespace koravin
