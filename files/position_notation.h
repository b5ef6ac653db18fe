// How the three numbers of a position are written in a line: geocentric X, Y, Z in the form
// of WriteNumber (16 significant digits), or, for the geographic and D96/TM forms of ETRS89,
// a fixed number of decimals: latitude and longitude 10 (1e-10 deg, about 0.01 mm), easting,
// northing and heights 4 (0.1 mm).
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "engine/point_state.h"
#include "files/number_text.h"

namespace koravin {

struct PositionNotation {
  DecimalMark mark = DecimalMark::Point;
  bool fixed = false;              // false: WriteNumber's form
  std::array<int, 3> decimals{};   // with `fixed`: the decimals of each of the three numbers

  // The notation of a position in `form` with `mark`.
  static PositionNotation Of(EtrsForm form, DecimalMark mark);
};

// The titles of a CSV header's three position columns in `form`: "X", "Y", "Z"; "fi",
// "lambda", "h"; "e", "n", "h" (with SVS2010 heights "H").
std::array<std::string_view, 3> PositionTitles(EtrsForm form);

// Appends number `index` (0, 1, 2) of a position in `notation`. A value that is not finite
// is written as `asRead` when that is not empty (the text the number was read from), as
// WriteNumberOrText does.
void WritePositionNumber(std::string& out, double value, const PositionNotation& notation,
                         std::size_t index, std::string_view asRead);

}  // namespace koravin
