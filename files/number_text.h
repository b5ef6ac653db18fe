// Tolerant number reading, number writing with 16 significant digits and a decimal
// point or comma, and the decimal-mark pre-pass of the delimited file kinds.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace koravin {

class LineReader;

enum class DecimalMark : std::int32_t { Undecided = 0, Point = 1, Comma = 2 };

// ',' reads as '.', every byte but digits, '.', '+', '-', 'e', 'E' as a blank; then the
// decimal conversion of the longest valid prefix after leading blanks (0 when the prefix
// holds no digit, as in "--5"). A word without any digit ("n/a", "X", "", "-") is no
// number: NaN, which no domain check passes and the writers give back as the word. A value
// too large for a double reads as an infinity with its sign.
double ParseNumber(std::string_view text);

// Whether the whole word is one number once ',' reads as '.': an optional sign, digits
// with at most one decimal mark, an optional exponent, blanks or tabs around it and
// nothing else (not "46°02'", "N46.04", "1.2.3", "n/a"). The value is ParseNumber's.
bool IsWholeNumber(std::string_view text);

// The plain decimal conversion (leading white space, the longest valid prefix, 0 without
// digits), with no replacements: Bernese columns and the CSV header test. "inf", "nan" and
// the like are no numbers: 0.
double PlainDecimal(std::string_view text);

// Appends the number: d = 15 decimals below 1, else 15 - floor(log10 |v|), decided by
// comparing |v| with the powers of ten (the same digits on every platform); exactly 0 as
// "0.000000000000000" / "0,000000000000000". From 1e15 on (no room for decimals) the
// whole number as the double holds it, without a decimal mark; infinities and NaN as
// "inf", "-inf", "nan".
void WriteNumber(std::string& out, double value, DecimalMark mark);

// Writes `value` with `decimals` digits after a '.' into [first, last) exactly as
// std::to_chars with chars_format::fixed and that precision does (the binary value rounded
// half to even, a minus sign whenever the sign bit is set), in exact integer arithmetic at
// a fraction of its cost; returns the end of the text. nullptr, with nothing written,
// where that arithmetic does not reach (infinities, NaN, magnitudes of 2^52 and more,
// more than 17 decimals, 2^64 units of the last decimal and more) or the text would not
// fit: to_chars is the way there.
char* FixedChars(char* first, char* last, double value, int decimals);

// WriteNumber for a value read from `asRead`: a value that is not finite (a number too
// large for a double, such as 1e400) has no number form and is written as the text it was
// read from, so the output keeps what the input said. A finite value ignores `asRead`.
void WriteNumberOrText(std::string& out, double value, DecimalMark mark, std::string_view asRead);

// Which decimal mark the output of a delimited file uses: the first line with at least
// `minWords` words that holds a '.' or ',' in its X or Y word decides (the last such
// character in the line wins); Point when no line decides.
struct DecimalMarkWords {
  std::size_t minWords = 3;
  std::size_t xWord = 1;  // from 1
  std::size_t yWord = 2;
  bool semicolonsSeparate = false;  // .asc files: every ';' counts as a blank
};
// Reads `input` from its current position to the decision or the end of the file; calls
// `everyThousandLines` after every line whose number is a non-zero multiple of 1000.
DecimalMark DetectDecimalMark(LineReader& input, const DecimalMarkWords& words,
                              const std::function<void()>& everyThousandLines);

}  // namespace koravin
