// TXT and PRN coordinate files: one point per line, words separated by runs of blanks
// and tabs (quotation marks do not group): name, X, Y, Z (m), with velocities from the
// file VX, VY, VZ (m/yr), then further attributes.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "engine/point_state.h"
#include "files/number_text.h"
#include "files/position_notation.h"

namespace koravin {

// Words before the further attributes.
inline constexpr std::size_t kTxtWordsWithoutVelocities = 4;
inline constexpr std::size_t kTxtWordsWithVelocities = 7;

// The decimal mark of a TXT file is decided by the X and Y words of lines of 4 words or
// more, with or without velocities.
inline constexpr DecimalMarkWords kTxtDecimalMarkWords{4, 2, 3, false};

enum class TxtLineKind {
  Empty,  // no word: nothing to write, nothing to count
  Bad,    // too few words for a point
  Point,
};

struct TxtLine {
  TxtLineKind kind = TxtLineKind::Empty;
  std::string_view name, x, y, z;  // the words as in the input
  std::string_view vx, vy, vz;     // velocities from the file only; empty otherwise
  std::string_view attributes;     // from the first further attribute to the end of the line
  PointState point;                // the numbers read; zero velocities unless from the file
};

// Reads the lines of a TXT file. The views of the result point into the given line.
class TxtLineReader {
 public:
  explicit TxtLineReader(bool velocitiesFromFile);
  const TxtLine& Read(std::string_view line);

 private:
  bool velocitiesFromFile_;
  std::size_t wordsNeeded_;
  std::array<std::string_view, kTxtWordsWithVelocities> words_{};
  TxtLine line_;
};

// Appends a point line without its line end: the name, the numbers of `point` in the form
// of WriteNumber with `mark` (a value that is not finite as its word in `line`), then each
// further attribute unchanged, all joined by single blanks.
void FormatTxtPointLine(std::string& out, const TxtLine& line, const PointState& point,
                        bool velocitiesFromFile, DecimalMark mark);
// The same with the position in `notation` (a geographic or D96/TM form); the velocities
// in the form of WriteNumber with the notation's mark.
void FormatTxtPointLine(std::string& out, const TxtLine& line, const PointState& point,
                        bool velocitiesFromFile, const PositionNotation& notation);

enum class SingleByteCheck {
  SingleByte,   // no zero byte anywhere
  HasZeroByte,  // UTF-16 text, or some other file that is not single-byte text
  Unreadable,   // the file cannot be opened or a read failed
};

// Reads the whole file through a buffer and looks for a zero byte; stops at the first.
SingleByteCheck CheckSingleByteText(const std::string& path);

}  // namespace koravin
