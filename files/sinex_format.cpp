/*
 * Reads and writes single lines of SINEX text and keeps no state between calls. The Parse
 * functions check one line or field and return a struct, an optional or a fault; the Append
 * functions add text to a string the caller owns. A line is changed by position: parsing records
 * where the epoch, value or frame names stand, and the rewrite copies what lies between them from
 * `line`, so it needs the very line that was parsed. Text members of the parsed structs are views
 * into that line, which must outlive them. Frame names go from FindSinexFrameNames, which gives
 * places in ascending order, to ReplaceSinexFrameNames, which relies on that order.
 */
#include "files/sinex_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "files/crd_format.h"

namespace koravin {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// A carriage return is no blank here: one left at the end of a line stays part of the last field,
// and a number field then fails to parse.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Exactly `text.size()` digits, blanks before them allowed (I5 fields); false otherwise.
bool ReadInteger(std::string_view text, std::int32_t& value) {
  text = Trim(text);
  // Nine digits at most, so the largest result, 999999999, fits 32 bits and the loop cannot
  // overflow.
  if (text.empty() || text.size() > 9) return false;
  value = 0;
  for (char c : text) {
    if (!IsDigit(c)) return false;
    value = value * 10 + (c - '0');
  }
  return true;
}

// Unlike ReadInteger it takes no blanks and does not limit the length; the callers pass five
// digits at most, which keeps the sum within 32 bits.
bool ReadDigits(std::string_view text, std::int32_t& value) {
  if (text.empty()) return false;
  value = 0;
  for (char c : text) {
    if (!IsDigit(c)) return false;
    value = value * 10 + (c - '0');
  }
  return true;
}

// substr throws when its start lies beyond the end, so a field past a short line is answered with
// an empty view instead.
std::string_view Field(std::string_view line, std::size_t first, std::size_t count) {
  if (first >= line.size()) return {};
  return line.substr(first, count);
}

// The number right-aligned in `width` columns, filled with `fill` (I5 fields: ' ';
// epochs: '0').
void AppendPadded(std::string& out, std::int32_t value, int width, char fill = ' ') {
  // Digits are never cut: a value wider than `width` is written in full and pushes what follows to
  // the right.
  char digits[16];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  const int length = static_cast<int>(result.ptr - digits);
  if (length < width) out.append(static_cast<std::size_t>(width - length), fill);
  out.append(digits, result.ptr);
}

}  // namespace

std::optional<SinexEpoch> ParseSinexEpoch(std::string_view text) {
  SinexEpoch epoch;
  std::size_t yearDigits = 0;
  // Two year digits, a colon, three digits of the day, a colon and five of the seconds make 12
  // characters, or 14 with a four-digit year. The fixed length also keeps the indexing below
  // within the text.
  if (text.size() == 12) {
    yearDigits = 2;
  } else if (text.size() == 14) {
    yearDigits = 4;
    epoch.fourDigitYear = true;
  } else {
    return std::nullopt;
  }
  if (text[yearDigits] != ':' || text[yearDigits + 4] != ':') return std::nullopt;
  std::int32_t year = 0;
  if (!ReadDigits(text.substr(0, yearDigits), year) ||
      !ReadDigits(text.substr(yearDigits + 1, 3), epoch.dayOfYear) ||
      !ReadDigits(text.substr(yearDigits + 5, 5), epoch.seconds)) {
    return std::nullopt;
  }
  if (yearDigits == 2) year += year >= 50 ? 1900 : 2000;
  epoch.year = year;
  // "00:000:00000" has become year 2000, day 0 by now. It must return before the range check,
  // which refuses day 0; day 0 with other seconds or another year falls through and is refused.
  if (epoch.IsNone()) return epoch;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  // 86400 is accepted as the end of a day. Day 366 passes in 2024 but not in 2023.
  if (epoch.dayOfYear < 1 || epoch.dayOfYear > (leap ? 366 : 365) || epoch.seconds > 86400) {
    return std::nullopt;
  }
  return epoch;
}

// Two-digit years lose their century, 2016 day 45 becoming "16:045:00000", so just 1950 to 2049
// read back as the same year.
void AppendSinexEpoch(std::string& out, const SinexEpoch& epoch) {
  if (epoch.fourDigitYear) {
    AppendPadded(out, epoch.year, 4, '0');
  } else {
    AppendPadded(out, epoch.year % 100, 2, '0');
  }
  out += ':';
  AppendPadded(out, epoch.dayOfYear, 3, '0');
  out += ':';
  AppendPadded(out, epoch.seconds, 5, '0');
}

// Works on a copy in which the exponent letter D becomes E, since from_chars does not know
// Fortran's D: "1.5D+03" is read as "1.5E+03", 1500.
std::optional<double> ParseSinexNumber(std::string_view field) {
  field = Trim(field);
  if (field.empty()) return std::nullopt;
  char text[64];
  // A field of 64 characters or more is refused rather than cut, as a shortened copy could parse
  // as another number.
  if (field.size() >= sizeof text) return std::nullopt;
  std::size_t n = 0;
  std::size_t i = 0;
  if (field[0] == '+') i = 1;  // from_chars takes no plus sign
  for (; i < field.size(); ++i) {
    char c = field[i];
    if (c == 'D' || c == 'd') c = 'E';  // Fortran's double-precision exponent
    text[n++] = c;
  }
  double value = 0.0;
  const auto result = std::from_chars(text, text + n, value, std::chars_format::general);
  // from_chars stops without an error at the first character it cannot use, so the end must be
  // compared too: "1.5 2.0" would otherwise read as 1.5.
  if (result.ec != std::errc() || result.ptr != text + n || !std::isfinite(value)) {
    return std::nullopt;
  }
  // from_chars reads "inf" and "nan": only digits, signs, '.' and exponents are numbers.
  for (std::size_t k = 0; k < n; ++k) {
    const char c = text[k];
    if (!IsDigit(c) && c != '.' && c != '-' && c != '+' && c != 'e' && c != 'E') {
      return std::nullopt;
    }
  }
  return value;
}

// to_chars gives a sign just for negative values, so a blank stands in for the missing one and
// both signs take the same width: -1234.5 with 5 decimals is "-1.23450E+03", 12 characters.
// Zeroing small magnitudes also turns -0.0 into 0.0, which keeps a '-' off a zero.
void AppendSinexNumber(std::string& out, double value, int decimals) {
  if (!(std::fabs(value) >= 1e-99)) value = 0.0;  // NaN too: no value to write
  char text[48];
  const auto result = std::to_chars(text, text + sizeof text, value,
                                    std::chars_format::scientific, decimals);
  std::string_view written(text, static_cast<std::size_t>(result.ptr - text));
  if (written.front() != '-') out += ' ';
  // E+XXX of magnitudes from 1e100 on takes a column more; such values are no coordinates.
  for (char c : written) out += c == 'e' ? 'E' : c;
}

// After a fault `parsed` may be partly filled, so its members count only when the result is None.
SinexLineFault ParseSinexParameterLine(std::string_view line, SinexParameterLine& parsed) {
  parsed = SinexParameterLine{};
  // 68 is the end of the value field with a two-digit year, 47 + 21. The test comes first because
  // the next lines index the line directly.
  if (line.size() < 68 || line[0] != ' ') return SinexLineFault::Columns;
  // YY:DDD:SSSSS in columns 28-39, or YYYY:DDD:SSSSS in 28-41 with the rest two further.
  const std::size_t shift = line[29] == ':' ? 0 : (line.size() > 31 && line[31] == ':' ? 2 : 0);
  if (line.size() < 68 + shift) return SinexLineFault::Columns;
  if (!ReadInteger(line.substr(1, 5), parsed.index) || parsed.index < 1) {
    return SinexLineFault::Columns;
  }
  parsed.type = Trim(line.substr(7, 6));
  parsed.site = line.substr(14, 4);
  parsed.point = line.substr(19, 2);
  parsed.soln = line.substr(22, 4);
  if (parsed.type.empty()) return SinexLineFault::Columns;
  parsed.epochColumn = 27;
  const auto epoch = ParseSinexEpoch(line.substr(27, 12 + shift));
  if (!epoch) return SinexLineFault::Epoch;
  parsed.refEpoch = *epoch;
  parsed.unit = Trim(line.substr(40 + shift, 4));
  parsed.valueColumn = 47 + shift;
  // Reading starts one column before valueColumn, so a number that also uses the separating column
  // is read whole instead of losing its first character.
  const auto value = ParseSinexNumber(line.substr(46 + shift, 22));
  if (!value) return SinexLineFault::Number;
  parsed.value = *value;
  // The standard deviation is whatever follows the value up to the line's end; a line that stops
  // after the value, or has just blanks there, leaves hasSigma false.
  const std::string_view sigmaField = Trim(Field(line, 68 + shift, std::string_view::npos));
  if (!sigmaField.empty()) {
    const auto sigma = ParseSinexNumber(sigmaField);
    if (!sigma) return SinexLineFault::Number;
    parsed.sigma = *sigma;
    parsed.hasSigma = true;
  }
  return SinexLineFault::None;
}

// The width of the old epoch comes from `parsed`, that of the new one from
// `refEpoch.fourDigitYear`. The two must agree, or the columns after the epoch move.
void AppendSinexParameterLine(std::string& out, std::string_view line,
                              const SinexParameterLine& parsed, const SinexEpoch& refEpoch,
                              double value, double sigma) {
  const std::size_t epochWidth = parsed.refEpoch.fourDigitYear ? 14 : 12;
  out.append(line.substr(0, parsed.epochColumn));
  AppendSinexEpoch(out, refEpoch);
  out.append(line.substr(parsed.epochColumn + epochWidth,
                         parsed.valueColumn - parsed.epochColumn - epochWidth));
  AppendSinexNumber(out, value, kSinexValueDecimals);
  if (!parsed.hasSigma) return;
  out += ' ';
  // Twelve characters are added and the leading blank is then erased, which leaves 11: 0.00123456
  // becomes "1.23456E-03". With a two-digit year the line ends at 47 + 21 + 1 + 11 = 80
  // characters.
  AppendSinexNumber(out, sigma, kSinexSigmaDecimals);
  // The sign column of a standard deviation is never used: E11.5 is "d.dddddE+XX".
  if (sigma >= 0.0) out.erase(out.size() - 12, 1);
}

std::optional<SinexMatrixForm> ParseSinexMatrixForm(std::string_view words) {
  words = Trim(words);
  SinexMatrixForm form;
  // Six characters are the shortest form, as in "L COVA", and the length test guards words[1].
  // Letters must be capitals.
  if (words.size() < 6 || (words[0] != 'L' && words[0] != 'U') || !IsBlank(words[1])) {
    return std::nullopt;
  }
  form.lower = words[0] == 'L';
  const std::string_view type = Trim(words.substr(1));
  if (type == "COVA") {
    form.type = SinexMatrixType::Cova;
  } else if (type == "CORR") {
    form.type = SinexMatrixType::Corr;
  } else if (type == "INFO") {
    form.type = SinexMatrixType::Info;
  } else {
    return std::nullopt;
  }
  return form;
}

std::optional<SinexMatrixForm> ParseSinexNormalMatrixForm(std::string_view words) {
  words = Trim(words);
  if (words.empty() || (words[0] != 'L' && words[0] != 'U')) return std::nullopt;
  // Some programs add the type word of the estimates' INFO matrix.
  const std::string_view rest = words.substr(1);
  // The letter may stand alone; if anything follows, a blank must come first, so "LINFO" is
  // refused while "L INFO" passes.
  if (!rest.empty() && (!IsBlank(rest[0]) || Trim(rest) != "INFO")) return std::nullopt;
  return SinexMatrixForm{words[0] == 'L', SinexMatrixType::Normal};
}

// Row and column are read from fixed columns, the values as words between blanks, so values
// written narrower or wider than E21.14 are read as well.
SinexLineFault ParseSinexMatrixLine(std::string_view line, SinexMatrixLine& parsed) {
  parsed = SinexMatrixLine{};
  if (line.size() < 13 || line[0] != ' ' || !IsBlank(line[6])) return SinexLineFault::Columns;
  if (!ReadInteger(line.substr(1, 5), parsed.row) ||
      !ReadInteger(line.substr(7, 5), parsed.column) || parsed.row < 1 || parsed.column < 1) {
    return SinexLineFault::Columns;
  }
  std::string_view rest = line.substr(12);
  while (true) {
    rest = Trim(rest);
    if (rest.empty()) break;
    // Tested before storing: a fourth value would run past the end of values[3].
    if (parsed.count == 3) return SinexLineFault::Columns;
    std::size_t end = 0;
    while (end < rest.size() && !IsBlank(rest[end])) ++end;
    const auto value = ParseSinexNumber(rest.substr(0, end));
    if (!value) return SinexLineFault::Number;
    parsed.values[parsed.count++] = *value;
    rest.remove_prefix(end);
  }
  return parsed.count == 0 ? SinexLineFault::Columns : SinexLineFault::None;
}

// The indices take 12 characters and each value 22, so three values give 78, within the 80 of a
// line. The caller adds the line end.
void AppendSinexMatrixLine(std::string& out, std::int32_t row, std::int32_t column,
                           const double* values, int count) {
  out += ' ';
  AppendPadded(out, row, 5);
  out += ' ';
  AppendPadded(out, column, 5);
  for (int i = 0; i < count; ++i) {
    out += ' ';
    AppendSinexNumber(out, values[i], kSinexValueDecimals);
  }
}

// Steps over words by blanks, not by fixed columns. In "%=SNX 2.02 AGY 20:123:00000" the version
// starts at 6, the agency at 11 and the creation time at 15, which becomes creationColumn. A
// missing word starts at the line's end with length 0, and the empty text then fails the version
// or epoch check.
std::optional<SinexHeader> ParseSinexHeader(std::string_view line) {
  constexpr std::string_view kStart = "%=SNX ";
  if (line.substr(0, kStart.size()) != kStart) return std::nullopt;
  SinexHeader header;
  std::size_t at = kStart.size();
  std::size_t words[4] = {};  // starts of words 2..5 (version, agency, creation, ...)
  std::size_t lengths[4] = {};
  for (int w = 0; w < 4; ++w) {
    while (at < line.size() && IsBlank(line[at])) ++at;
    words[w] = at;
    while (at < line.size() && !IsBlank(line[at])) ++at;
    lengths[w] = at - words[w];
  }
  header.version = line.substr(words[0], lengths[0]);
  if (header.version.size() < 3 || header.version.substr(0, 2) != "2.") return std::nullopt;
  const auto creation = ParseSinexEpoch(line.substr(words[2], lengths[2]));
  if (!creation) return std::nullopt;
  header.creationColumn = words[2];
  header.creation = *creation;
  return header;
}

std::string ReplaceSinexCreation(std::string_view line, const SinexHeader& header,
                                 const SinexEpoch& creation) {
  const std::size_t width = header.creation.fourDigitYear ? 14 : 12;
  SinexEpoch written = creation;
  // The old form of the year is kept whatever `creation` has, so the new time is as wide as the
  // old and the rest of the header stays in its columns.
  written.fourDigitYear = header.creation.fourDigitYear;
  std::string out(line.substr(0, header.creationColumn));
  AppendSinexEpoch(out, written);
  out.append(line.substr(header.creationColumn + width));
  return out;
}

namespace {

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsWordCharacter(char c) { return IsDigit(c) || IsLetter(c) || c == '_'; }

// Whether the character at `at` belongs to the word of its neighbour at `beside` (one
// place before or after it): a letter, digit or '_'; or a '.' or '@' between such characters,
// as in a file name (igs14.atx), a domain or an address.
bool JoinsWord(std::string_view line, std::size_t at, std::size_t beside) {
  if (IsWordCharacter(line[at])) return true;
  if (line[at] != '.' && line[at] != '@') return false;
  // For `at` 0 and `beside` 1 the unsigned result wraps to the largest value, and the size test on
  // the next line turns it away.
  const std::size_t other = at + at - beside;  // on the far side of `at`
  return other < line.size() && IsWordCharacter(line[other]);
}
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

// Whether `text` starts with `upper` (capitals, digits, '-') in any letter case.
bool StartsWithIgnoringCase(std::string_view text, std::string_view upper) {
  if (text.size() < upper.size()) return false;
  for (std::size_t i = 0; i < upper.size(); ++i) {
    if (Upper(text[i]) != upper[i]) return false;
  }
  return true;
}

// The frame name that starts `text`, its length in `length`; nothing when none does.
std::optional<std::string> FrameNameAtStart(std::string_view text, std::size_t& length) {
  std::optional<std::string> name;
  length = 0;
  // ITRF and ETRF with two or four digits of their year; two digits name 19YY from 50 on.
  for (std::string_view family : {std::string_view("ITRF"), std::string_view("ETRF")}) {
    if (!StartsWithIgnoringCase(text, family)) continue;
    std::size_t digits = 0;
    while (family.size() + digits < text.size() && IsDigit(text[family.size() + digits])) {
      ++digits;
    }
    // The whole run of digits is counted before this test, so "ITRF201" names no frame instead of
    // being taken for ITRF20 with a digit left over.
    if (digits != 2 && digits != 4) continue;
    name = std::string(family);
    // text[4] is the first digit after the four letters of the family: ITRF97 becomes ITRF1997 and
    // ITRF14 becomes ITRF2014.
    if (digits == 2) name->append(text[4] >= '5' ? "19" : "20");
    name->append(text.substr(4, digits));
    length = family.size() + digits;
  }
  // The IGS names its realizations IG + a letter + the two digits of their ITRF.
  if (!name && text.size() >= 5 && StartsWithIgnoringCase(text, "IG") && IsLetter(text[2]) &&
      IsDigit(text[3]) && IsDigit(text[4])) {
    name = std::string(text.substr(0, 5));
    length = 5;
  }
  // D96-17 before D96, its older realization.
  for (std::string_view etrs : {std::string_view("ETRS89"), std::string_view("D96-17"),
                                std::string_view("D96"), std::string_view("D17")}) {
    // The first match ends the search. '-' does not join words, so D96 tried first would be
    // accepted in "D96-17" and a replacement would leave "-17" behind.
    if (name || !StartsWithIgnoringCase(text, etrs)) continue;
    name = std::string(text.substr(0, etrs.size()));
    length = etrs.size();
  }
  return name;
}

}  // namespace

std::vector<SinexFrameName> FindSinexFrameNames(std::string_view line) {
  std::vector<SinexFrameName> names;
  std::size_t at = 0;
  while (at < line.size()) {
    std::size_t length = 0;
    // A name is a word of its own: "igs14.atx" and "ITRF2014a" name no frame.
    if (at == 0 || !JoinsWord(line, at - 1, at)) {
      auto name = FrameNameAtStart(line.substr(at), length);
      const std::size_t end = at + length;
      // `length` is usable just when a name was found. A full stop that ends a sentence does not
      // join, so "IGS14." still gives IGS14.
      if (name && (end == line.size() || !JoinsWord(line, end, end - 1))) {
        names.push_back({at, length, std::move(*name)});
        at = end;
        continue;
      }
    }
    ++at;
  }
  return names;
}

bool SinexFrameNameStandsFor(std::string_view name, std::string_view frame) {
  // Letters of `a` alone are raised to capitals, so `b` must already be in capitals to match.
  const auto same = [](std::string_view a, std::string_view b) {
    return a.size() == b.size() && StartsWithIgnoringCase(a, b);
  };
  if (same(name, frame) || DatumNamesFrame(name, frame)) return true;
  const bool etrs = frame == "D96-17" || frame == "D17";
  // ETRS89 does not tell the two realizations apart and so fits both, while ETRF2000 is taken for
  // D17 and not for D96-17.
  return (etrs && same(name, "ETRS89")) || (frame == "D17" && same(name, "ETRF2000"));
}

std::string ReplaceSinexFrameNames(std::string_view line, const std::vector<SinexFrameName>& names,
                                   std::string_view frame, std::string_view epoch) {
  std::string out;
  std::size_t copied = 0;
  for (const SinexFrameName& name : names) {
    // The subtraction needs names in ascending order without overlap, as FindSinexFrameNames
    // returns them.
    out.append(line.substr(copied, name.position - copied));
    out.append(frame);
    copied = name.position + name.length;
  }
  out.append(line.substr(copied));
  constexpr std::string_view kAtEpoch = "AT EPOCH OF";
  // The epoch is sought in the finished text, since changing it earlier would shift the positions
  // held in `names`. Just the first occurrence is handled, and a phrase with no number after it is
  // left alone.
  for (std::size_t at = 0; at + kAtEpoch.size() <= out.size(); ++at) {
    if (!StartsWithIgnoringCase(std::string_view(out).substr(at), kAtEpoch)) continue;
    std::size_t first = at + kAtEpoch.size();
    while (first < out.size() && IsBlank(out[first])) ++first;
    std::size_t last = first;
    while (last < out.size() && (IsDigit(out[last]) || out[last] == '.')) ++last;
    if (last > first) out.replace(first, last - first, epoch);
    break;
  }
  return out;
}

// A line that fits is written unchanged, trailing blanks included. `textColumn` must be below 80:
// each continuation begins with that many characters again, and the remaining text would otherwise
// never get shorter.
void AppendSinexTextLine(std::string& out, std::string_view line, std::size_t textColumn,
                         std::string_view lineEnd) {
  constexpr std::size_t kWidth = 80;
  std::string text(line);
  if (text.size() > kWidth) {
    while (!text.empty() && IsBlank(text.back())) text.pop_back();
  }
  // A run of blanks gives up all but one of them, the rightmost run first.
  for (std::size_t end = text.size(); text.size() > kWidth && end > textColumn + 1; --end) {
    if (!IsBlank(text[end - 1]) || !IsBlank(text[end - 2]) || end - 2 < textColumn) continue;
    std::size_t start = end - 2;
    while (start > textColumn && IsBlank(text[start - 1])) --start;
    // A run gives up no more than the line is too long by. At 84 characters, a rightmost run of 3
    // blanks gives 2 and a run of 5 to its left gives the other 2, keeping 3.
    const std::size_t spare = std::min(end - start - 1, text.size() - kWidth);
    text.erase(end - spare, spare);
    end = start + 1;
  }
  const std::string lead = text.substr(0, std::min(textColumn, text.size()));
  while (text.size() > kWidth) {
    // The last blank within the width after the text's start, else the width itself.
    std::size_t cut = kWidth;
    while (cut > textColumn + 1 && !IsBlank(text[cut])) --cut;
    // No blank was found after the text's start, so a long word is split at the width; a break at
    // the start would write nothing but the lead.
    if (cut <= textColumn + 1) cut = kWidth;
    std::size_t next = cut;
    while (next < text.size() && IsBlank(text[next])) ++next;
    std::size_t kept = cut;
    while (kept > textColumn && IsBlank(text[kept - 1])) --kept;
    out.append(text, 0, kept);
    out += lineEnd;
    // The blanks at the break are dropped. Trailing blanks went earlier, so some text always
    // follows the lead here.
    text = lead + text.substr(next);
  }
  out += text;
  out += lineEnd;
}

bool IsPackedSinex(std::string_view firstBytes) {
  // char may be signed, and 0x8B would then compare as a negative number and never match; hence
  // the casts.
  return firstBytes.size() >= 2 && static_cast<unsigned char>(firstBytes[0]) == 0x1F &&
         (static_cast<unsigned char>(firstBytes[1]) == 0x8B ||
          static_cast<unsigned char>(firstBytes[1]) == 0x9D);
}

}  // namespace koravin
