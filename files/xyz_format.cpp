/*
 * Reads lines of exactly three coordinates and writes them back with a chosen separator.
 * ReadXyzLine keeps both the words and the parsed numbers, and the AppendXyzLine overloads use the
 * words where a number is not finite. Those words are views into the input line or the scratch
 * string, so both must stay unchanged until the output line is written.
 */
#include "files/xyz_format.h"

#include <algorithm>

#include "files/text_line.h"

namespace koravin {

bool IsAscPath(std::string_view inputPath) {
  // The empty test must come first, because back() needs at least one character; an empty path
  // counts as ASC.
  return inputPath.empty() || (inputPath.back() != 'z' && inputPath.back() != 'Z');
}

char XyzSeparator(std::string_view inputPath) { return IsAscPath(inputPath) ? ';' : ' '; }

XyzLineSort ReadXyzLine(std::string_view line, bool semicolonsSeparate, std::string& scratch,
                        XyzLine& out) {
  std::string_view prepared = line;
  // A line without semicolons is not copied, and its words then point into the line itself.
  // "1;;2;3" still gives three words, as adjacent blanks act as one separator.
  if (semicolonsSeparate && line.find(';') != std::string_view::npos) {
    scratch.assign(line);
    std::replace(scratch.begin(), scratch.end(), ';', ' ');
    prepared = scratch;
  }

  std::string_view words[3];
  const std::size_t count = SplitWords(prepared, words, 3);
  if (count == 0) return XyzLineSort::Empty;
  // The count covers words beyond the three stored, so a longer line is recognised without
  // overrunning the array. The output argument is untouched for Empty and Bad.
  if (count != 3) return XyzLineSort::Bad;

  out.x = words[0];
  out.y = words[1];
  out.z = words[2];
  // Clears what an earlier line left in a reused object.
  out.point = PointState{};
  out.point.X = ParseNumber(out.x);
  out.point.Y = ParseNumber(out.y);
  out.point.Z = ParseNumber(out.z);
  return XyzLineSort::Point;
}

void AppendXyzLine(std::string& out, const PointState& point, char separator,
                   const PositionNotation& notation, const XyzLine* asRead) {
  if (!notation.fixed) {
    AppendXyzLine(out, point, separator, notation.mark, asRead);
    return;
  }
  WritePositionNumber(out, point.X, notation, 0, asRead != nullptr ? asRead->x : std::string_view());
  out += separator;
  WritePositionNumber(out, point.Y, notation, 1, asRead != nullptr ? asRead->y : std::string_view());
  out += separator;
  WritePositionNumber(out, point.Z, notation, 2, asRead != nullptr ? asRead->z : std::string_view());
  out += "\r\n";
}

void AppendXyzLine(std::string& out, const PointState& point, char separator, DecimalMark mark,
                   const XyzLine* asRead) {
  WriteNumberOrText(out, point.X, mark, asRead != nullptr ? asRead->x : std::string_view());
  out += separator;
  WriteNumberOrText(out, point.Y, mark, asRead != nullptr ? asRead->y : std::string_view());
  out += separator;
  WriteNumberOrText(out, point.Z, mark, asRead != nullptr ? asRead->z : std::string_view());
  out += "\r\n";
}

}  // namespace koravin
