// XYZ and ASC coordinate files: one point per line, X Y Z in metres, no name and no
// velocities. In an .asc file a semicolon separates like a blank or a tab; the output
// repeats the layout with a blank (.xyz) or a semicolon (.asc) between the numbers.
#pragma once

#include <string>
#include <string_view>

#include "engine/point_state.h"
#include "files/number_text.h"
#include "files/position_notation.h"

namespace koravin {

// True when the path names an .asc file: its last character is not 'z' or 'Z'.
bool IsAscPath(std::string_view inputPath);
// The output's field separator: ' ' for .xyz, ';' for .asc.
char XyzSeparator(std::string_view inputPath);

enum class XyzLineSort {
  Empty,  // no word: passed over without a trace
  Bad,    // one, two, or four and more words: left out and counted
  Point,  // exactly three words
};

struct XyzLine {
  std::string_view x, y, z;  // the words as they stand in the line
  PointState point;          // X, Y, Z read with ParseNumber; velocities 0
};

// Splits one input line. For .asc (`semicolonsSeparate`) the line is copied into
// `scratch` with every ';' turned into a blank, and the words of `out` point into it;
// `scratch` keeps its capacity from line to line, so reading allocates nothing once it
// has grown to the longest line.
XyzLineSort ReadXyzLine(std::string_view line, bool semicolonsSeparate, std::string& scratch,
                        XyzLine& out);

// Appends X, separator, Y, separator, Z in the form of WriteNumber, then CR LF. With
// `asRead`, a value that is not finite is written as its word in that line.
void AppendXyzLine(std::string& out, const PointState& point, char separator, DecimalMark mark,
                   const XyzLine* asRead = nullptr);
// The same with the three numbers in `notation` (a geographic or D96/TM form).
void AppendXyzLine(std::string& out, const PointState& point, char separator,
                   const PositionNotation& notation, const XyzLine* asRead = nullptr);

}  // namespace koravin
