/*
 * Decides how the three numbers of a position are titled and written for a given coordinate form.
 * PositionNotation::Of turns the form into a notation once, and WritePositionNumber then applies
 * it to each number by its index. Notations marked fixed get a set count of decimals through
 * WriteFixed; the others, and values that are not finite, go to WriteNumberOrText.
 */
#include "files/position_notation.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace koravin {

namespace {

// 1e-10 degree is about 0.01 mm on the ground, finer than the 0.1 mm of the lengths.
constexpr int kAngleDecimals = 10;   // deg
constexpr int kLengthDecimals = 4;   // m

// `value` with exactly `decimals` decimals, rounded as to_chars rounds (the binary value,
// half to even), and the decimal mark.
void WriteFixed(std::string& out, double value, int decimals, DecimalMark mark) {
  char digits[400];  // the largest double with 10 decimals fits
  char* end = FixedChars(digits, digits + sizeof digits, value, decimals);
  // FixedChars refuses magnitudes from 2^52 on, among others; to_chars takes over with the same
  // rounding.
  if (end == nullptr) {
    const auto result = std::to_chars(digits, digits + sizeof digits, value,
                                      std::chars_format::fixed, decimals);
    end = result.ec == std::errc{} ? result.ptr : digits;
  }
  const std::size_t start = out.size();
  out.append(digits, end);
  // The search begins at `start` because `out` may already hold points of earlier text.
  if (mark == DecimalMark::Comma) {
    const std::size_t point = out.find('.', start);
    if (point != std::string::npos) out[point] = ',';
  }
}

}  // namespace

PositionNotation PositionNotation::Of(EtrsForm form, DecimalMark mark) {
  PositionNotation notation;
  notation.mark = mark;
  switch (form.coordinates) {
    case EtrsCoordinates::Geocentric:
      // `fixed` keeps its default here.
      break;
    case EtrsCoordinates::Geographic:
      notation.fixed = true;
      notation.decimals = {kAngleDecimals, kAngleDecimals, kLengthDecimals};
      break;
    case EtrsCoordinates::Tm:
      notation.fixed = true;
      notation.decimals = {kLengthDecimals, kLengthDecimals, kLengthDecimals};
      break;
  }
  return notation;
}

std::array<std::string_view, 3> PositionTitles(EtrsForm form) {
  const std::string_view height = form.height == EtrsHeight::Svs2010 ? "H" : "h";
  switch (form.coordinates) {
    case EtrsCoordinates::Geographic:
      return {"fi", "lambda", height};
    case EtrsCoordinates::Tm:
      return {"e", "n", height};
    case EtrsCoordinates::Geocentric:
      break;
  }
  return {"X", "Y", "Z"};
}

void WritePositionNumber(std::string& out, double value, const PositionNotation& notation,
                         std::size_t index, std::string_view asRead) {
  if (!notation.fixed) {
    WriteNumberOrText(out, value, notation.mark, asRead);
    return;
  }
  if (!std::isfinite(value)) {
    WriteNumberOrText(out, value, notation.mark, asRead);
    return;
  }
  // `index` is 0 to 2 and is not checked. Index 2 of a geographic position has 4 decimals:
  // 12.34567 becomes "12.3457", or "12,3457" with a comma.
  WriteFixed(out, value, notation.decimals[index], notation.mark);
}

}  // namespace koravin
