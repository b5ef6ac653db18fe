// SINEX 2.0x text (IERS/IGS Solution INdependent EXchange format): the header line, the
// epochs, SOLUTION/ESTIMATE and SOLUTION/APRIORI lines in their fixed columns, and the
// lines of SOLUTION/MATRIX_ESTIMATE and SOLUTION/MATRIX_APRIORI. Lines of at most 80
// characters; '*' starts a comment; a block runs from "+NAME" to "-NAME"; "%ENDSNX" ends
// the file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace koravin {

// An epoch "YY:DDD:SSSSS" (YY 50..99 -> 19YY, 00..49 -> 20YY) or "YYYY:DDD:SSSSS";
// "00:000:00000" is "no epoch". `year` is always the full year.
struct SinexEpoch {
  std::int32_t year = 0;
  std::int32_t dayOfYear = 0;  // 1 = 1 January; 0 only in "no epoch"
  std::int32_t seconds = 0;    // of the day, 0..86400
  bool fourDigitYear = false;

  bool IsNone() const { return dayOfYear == 0 && seconds == 0 && (year == 0 || year == 2000); }
  friend bool operator==(const SinexEpoch&, const SinexEpoch&) = default;
};

// The text of exactly 12 (or 14) characters; nothing for any other text.
std::optional<SinexEpoch> ParseSinexEpoch(std::string_view text);
// In the form it was read (two or four year digits).
void AppendSinexEpoch(std::string& out, const SinexEpoch& epoch);

// A number field: blanks around one decimal number (an exponent with E, e, D or d); nothing
// for an empty field, any other character, or a value beyond a double's range.
std::optional<double> ParseSinexNumber(std::string_view field);
// `value` as a Fortran 1PE field of width decimals + 7: a blank or '-', one digit, '.',
// `decimals` digits, "E+XX". E21.14 of the values and the matrix, E11.5 of the standard
// deviations. Magnitudes below 1e-99 are written as 0 (no room for three exponent digits).
void AppendSinexNumber(std::string& out, double value, int decimals);

// Widths of the written numbers.
inline constexpr int kSinexValueDecimals = 14;  // 21 characters: " d.ddddddddddddddE+XX"
inline constexpr int kSinexSigmaDecimals = 5;   // 11 characters: "d.dddddE+XX"

// One line of SOLUTION/ESTIMATE or SOLUTION/APRIORI. With four-digit epochs every column
// after the epoch stands two places further right.
struct SinexParameterLine {
  std::int32_t index = 0;   // columns 2-6
  std::string_view type;    // 8-13, blanks trimmed: STAX, VELY, XPO, ...
  std::string_view site;    // 15-18
  std::string_view point;   // 20-21
  std::string_view soln;    // 23-26
  SinexEpoch refEpoch;      // 28-39
  std::string_view unit;    // 41-44, blanks trimmed
  double value = 0.0;       // 48-68
  double sigma = 0.0;       // 70-80 (0 where the line has none)
  bool hasSigma = false;    // the line has a standard deviation (NORMAL_EQUATION_VECTOR none)
  std::size_t epochColumn = 27;  // from 0
  std::size_t valueColumn = 47;  // from 0: where the value field starts
};

// What is wrong with a line that does not parse.
enum class SinexLineFault { None, Columns, Number, Epoch };

SinexLineFault ParseSinexParameterLine(std::string_view line, SinexParameterLine& parsed);
// The line written anew from `line` (as read): its columns before the epoch and between the
// epoch and the value kept, the epoch, value and standard deviation written in the format's
// widths (a line without a standard deviation gets none).
void AppendSinexParameterLine(std::string& out, std::string_view line,
                              const SinexParameterLine& parsed, const SinexEpoch& refEpoch,
                              double value, double sigma);

// "+SOLUTION/MATRIX_ESTIMATE L COVA" and the like; Normal is the matrix N of
// "+SOLUTION/NORMAL_EQUATION_MATRIX L" (no type word): N dx = b about the a priori values,
// possibly singular (a datum-free system).
enum class SinexMatrixType { Cova, Corr, Info, Normal };
struct SinexMatrixForm {
  bool lower = true;  // L: column <= row; U: column >= row
  SinexMatrixType type = SinexMatrixType::Cova;
};
// The form from the words after the block's name; nothing when they name none.
std::optional<SinexMatrixForm> ParseSinexMatrixForm(std::string_view words);
// The form of SOLUTION/NORMAL_EQUATION_MATRIX: "L" or "U" (type Normal), also followed by
// "INFO"; nothing for any other words.
std::optional<SinexMatrixForm> ParseSinexNormalMatrixForm(std::string_view words);

// One matrix line: row and first column (from 1), then one to three values.
struct SinexMatrixLine {
  std::int32_t row = 0;
  std::int32_t column = 0;
  int count = 0;
  double values[3] = {0.0, 0.0, 0.0};
};
SinexLineFault ParseSinexMatrixLine(std::string_view line, SinexMatrixLine& parsed);
// " RRRRR CCCCC" and the values, 1X,E21.14 each.
void AppendSinexMatrixLine(std::string& out, std::int32_t row, std::int32_t column,
                           const double* values, int count);

// The header line "%=SNX 2.02 AGY YY:DDD:SSSSS ...": true when it starts so, with a version
// 2.xx. `creation` is the position of its creation time (the fourth word).
struct SinexHeader {
  std::string_view version;
  std::size_t creationColumn = 0;
  SinexEpoch creation;
};
std::optional<SinexHeader> ParseSinexHeader(std::string_view line);
// The header line with its creation time replaced (the same number of year digits).
std::string ReplaceSinexCreation(std::string_view line, const SinexHeader& header,
                                 const SinexEpoch& creation);

// The frames named in a FILE/REFERENCE or FILE/COMMENT line, in line order, each a word of
// its own in any letter case: ITRS names ("ITRF2014", "ITRF14", "ITRF97", "IGS14", "IGb14",
// "IGS20", ...) and ETRS89 names ("ETRF2000", "ETRF00", "ETRS89", "D96-17", "D96", "D17");
// their positions and lengths in the line.
struct SinexFrameName {
  std::size_t position = 0;
  std::size_t length = 0;
  std::string name;  // "ITRF2014" for ITRF14, "ETRF2000" for ETRF00, "IGb14" as it stands
};
std::vector<SinexFrameName> FindSinexFrameNames(std::string_view line);
// Whether a name that FindSinexFrameNames found stands for `frame` ("ITRF2020", "D96-17",
// "D17"): the same name in any letter case, an IGS name for its ITRF (IGb14 for ITRF2014),
// ETRS89 for either realization, ETRF2000 for D17 (ETRF2000 at 2016.75).
bool SinexFrameNameStandsFor(std::string_view name, std::string_view frame);
// `line` with each of `names` (found in it) replaced by `frame`, and the number after
// "AT EPOCH OF" by `epoch`.
std::string ReplaceSinexFrameNames(std::string_view line, const std::vector<SinexFrameName>& names,
                                   std::string_view frame, std::string_view epoch);
// Appends a FILE/REFERENCE or FILE/COMMENT line (without its line end) as lines of at most
// 80 characters, each ended by `lineEnd`: beyond 80, its trailing blanks go, then its runs of
// blanks from `textColumn` (from 0) on narrow, the rightmost first; what still does not fit
// goes on in lines of its own, broken at a blank, that begin as the line does (its first
// `textColumn` characters: the information type of FILE/REFERENCE).
void AppendSinexTextLine(std::string& out, std::string_view line, std::size_t textColumn,
                         std::string_view lineEnd);

// The first two bytes of a gzip (1F 8B) or compress (1F 9D) file.
bool IsPackedSinex(std::string_view firstBytes);

}  // namespace koravin
