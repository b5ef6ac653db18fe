// CSV coordinate files: one point per line, fields separated by ',' or ';'.
//
// Field rule: a line is cut at its first k separators (k = 3 while the format is being
// detected, 4 for name;X;Y;Z and 7 for name;X;Y;Z;VX;VY;VZ); an empty piece is no field,
// so the fields after it move one place forward; the piece after the k-th separator is
// the rest of the line, further separators included. Tabs inside a field read as blanks;
// every other byte (0x80 and above included) stays as it is.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engine/point_state.h"
#include "files/number_text.h"
#include "files/position_notation.h"

namespace koravin {

class LineReader;

inline constexpr char kCsvNoSeparator = '\0';
// Fields before the rest of the line: name, X, Y, Z (and VX, VY, VZ).
inline constexpr std::size_t kCsvFieldsWithoutVelocities = 4;
inline constexpr std::size_t kCsvFieldsWithVelocities = 7;
// The detection of the decimal mark looks at name;X;Y;rest.
inline constexpr std::size_t kCsvDetectionSplits = 3;

// The fields of one prepared line as views; valid until the next Split or until the
// line they were cut from changes.
class CsvFieldSplitter {
 public:
  // Cuts `line` at its first `splits` (at most kCsvFieldsWithVelocities) occurrences of
  // `separator` (none with kCsvNoSeparator) and returns the number of non-empty pieces.
  std::size_t Split(std::string_view line, char separator, std::size_t splits);
  std::size_t Count() const { return count_; }
  // Field n (from 1); empty past the count.
  std::string_view Field(std::size_t n) const;
  // The text the fields lie in: the line, or its copy with tabs as blanks.
  std::string_view Text() const { return text_; }

 private:
  std::string tabFree_;  // the line with tabs as blanks, only when it holds a tab
  std::string_view text_;
  std::array<std::string_view, kCsvFieldsWithVelocities + 1> fields_{};
  std::size_t count_ = 0;
};

// Separator and decimal mark of a CSV file.
struct CsvFormat {
  char separator = kCsvNoSeparator;
  DecimalMark mark = DecimalMark::Undecided;
};

// The format pass, fed line by line from the first. The first line that holds ',' or ';'
// settles the separator by the first of the two it holds: ',' means decimal points and
// ends the pass. With ';' that line and the following ones are cut at 3 separators; the
// first with all four pieces non-empty and a '.' or ',' in its X or Y field decides the
// mark (the last such character wins). Lines before the separator is known are passed over.
class CsvFormatDetector {
 public:
  // True when the format is settled and no further line is needed.
  bool Feed(std::string_view line);
  // The format found so far; an undecided mark reads as Point. With no separator at all,
  // kCsvNoSeparator.
  CsvFormat Result() const;

 private:
  CsvFormat format_;
  CsvFieldSplitter splitter_;
};

// Runs the format pass over `input` from its current position to the decision or the
// end; calls `everyThousandLines` after every line whose number is a non-zero multiple
// of 1000.
CsvFormat DetectCsvFormat(LineReader& input, const std::function<void()>& everyThousandLines);

enum class CsvLineKind {
  Empty,   // nothing to write, nothing to count
  Bad,     // some text but fewer fields than needed
  Header,  // line 1 whose X, Y and Z fields all read as exactly 0 by the plain conversion
  Point,
};

// One line of the main pass, read.
struct CsvLine {
  CsvLineKind kind = CsvLineKind::Empty;
  std::string_view name, x, y, z;  // as in the input (tabs as blanks)
  std::string_view vx, vy, vz;     // velocities from the file only; empty otherwise
  std::string_view rest;           // the rest of the line; empty when there is none
  PointState point;                // the numbers read; zero velocities unless from the file
};

// Reads the lines of a CSV file of a known separator. The views of the result point into
// the given line or into the reader's own buffer and stay valid until the next Read.
class CsvLineReader {
 public:
  CsvLineReader(char separator, bool velocitiesFromFile);
  // `lineNumber` counts all lines of the file from 1; only line 1 can be a header.
  const CsvLine& Read(std::string_view line, std::uint64_t lineNumber);
  // The text the views of the last line read lie in: the line, or the reader's copy of it.
  std::string_view Text() const { return splitter_.Text(); }

 private:
  char separator_;
  bool velocitiesFromFile_;
  std::size_t fieldsNeeded_;
  CsvFieldSplitter splitter_;
  CsvLine line_;
};

// Appends a header line without its line end: name, "X", "Y", "Z" (and "vX", "vY", "vZ")
// and the rest, joined by the separator.
void FormatCsvHeaderLine(std::string& out, const CsvLine& line, char separator,
                         bool velocitiesFromFile);
// The same with the position titles `titles` (PositionTitles of the output's form).
void FormatCsvHeaderLine(std::string& out, const CsvLine& line, char separator,
                         bool velocitiesFromFile, const std::array<std::string_view, 3>& titles);
// Appends a point line without its line end: name, the numbers of `point` in the form of
// WriteNumber with `mark` (a value that is not finite as its text in `line`), and the
// rest, joined by the separator.
void FormatCsvPointLine(std::string& out, const CsvLine& line, const PointState& point,
                        char separator, bool velocitiesFromFile, DecimalMark mark);
// The same with the position in `notation` (a geographic or D96/TM form); the velocities
// in the form of WriteNumber with the notation's mark.
void FormatCsvPointLine(std::string& out, const CsvLine& line, const PointState& point,
                        char separator, bool velocitiesFromFile,
                        const PositionNotation& notation);

}  // namespace koravin
