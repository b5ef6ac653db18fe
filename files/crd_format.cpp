/*
 * Reads and writes the fixed-column text of Bernese coordinate files, and writes the header of
 * velocity files too. On input, the first seven lines are copied and then judged together, which
 * yields a verdict, a frame match and an epoch date; station lines are cut by column into views of
 * the caller's line. On output, a header is built from the run's settings, and a station line
 * joins its input name block and flag text to new coordinates. Because those pieces are views, the
 * input line must stay unchanged until its output line is appended.
 */
#include "files/crd_format.h"

#include <charconv>
#include <cstdio>

#include "files/line_reader.h"
#include "files/number_text.h"
#include "files/text_line.h"

namespace koravin {
namespace {

// A line of 51 characters just reaches column 50, the end of the Y field, so the name block, X and
// Y are complete while Z may be cut short or empty.
constexpr std::size_t kShortestStationLine = 51;  // "longer than 50 characters"
// Each point is the tenth character of its 15-wide field, which leaves five decimals: 21 + 9 = 30,
// 36 + 9 = 45, 51 + 9 = 60.
constexpr std::array<std::size_t, 3> kDecimalPointColumns = {30, 45, 60};

char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (UpperAscii(a[i]) != UpperAscii(b[i])) return false;
  }
  return true;
}

// As the C library's atoi reads a word: optional sign, then the leading digits. The
// value is non-zero exactly when one of those digits is; no overflow can occur.
bool ReadsAsNonZeroInteger(std::string_view word) {
  // "-007" gives true at the 7 and "12A" at the 1; "000", "A12" and an empty word give false.
  std::size_t i = 0;
  if (i < word.size() && (word[i] == '+' || word[i] == '-')) ++i;
  for (; i < word.size() && word[i] >= '0' && word[i] <= '9'; ++i) {
    if (word[i] != '0') return true;
  }
  return false;
}

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view Columns(std::string_view line, std::size_t first, std::size_t count) {
  // substr throws when the start lies past the end, so a field beyond a short line is returned
  // empty here; a field that is partly there is clipped by substr itself.
  if (first >= line.size()) return {};
  return line.substr(first, count);
}

// Reads a run of digits at `at` into `value`: at least one, at most `maxDigits`.
bool ReadDigits(std::string_view text, std::size_t& at, std::size_t maxDigits, int& value) {
  const std::size_t start = at;
  value = 0;
  // The digit limit also keeps the int from overflowing, as the callers ask for four at most. `at`
  // stops behind the last digit taken, so a fifth digit of a year is left over and the caller then
  // misses its '-'.
  while (at < text.size() && at - start < maxDigits && text[at] >= '0' && text[at] <= '9') {
    value = value * 10 + (text[at] - '0');
    ++at;
  }
  return at > start;
}

std::string_view EtrsLabel(EtrsRealization etrs) {
  return etrs == EtrsRealization::D17 ? "ETRS89 D17" : "ETRS89 D96-17";
}

void AppendTwoDigits(std::string& out, int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d", value);
  out += text;
}

void AppendPlain(std::string& out, int value) { out += std::to_string(value); }

constexpr std::array<std::string_view, 12> kMonthNames = {
    "JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

// "05-MAR-24 09:07": the year less 2000 as a plain number, no seconds.
void AppendTitleDate(std::string& out, const BerneseClock& t) {
  AppendTwoDigits(out, t.day);
  out += '-';
  out += (t.month >= 1 && t.month <= 12) ? kMonthNames[t.month - 1] : std::string_view("???");
  out += '-';
  AppendPlain(out, t.year - 2000);
  out += ' ';
  AppendTwoDigits(out, t.hour);
  out += ':';
  AppendTwoDigits(out, t.minute);
}

// "2021-07-01 14:05:09"
void AppendEpochDate(std::string& out, const BerneseClock& t) {
  AppendPlain(out, t.year);
  out += '-';
  AppendTwoDigits(out, t.month);
  out += '-';
  AppendTwoDigits(out, t.day);
  out += ' ';
  AppendTwoDigits(out, t.hour);
  out += ':';
  AppendTwoDigits(out, t.minute);
  out += ':';
  AppendTwoDigits(out, t.second);
}

}  // namespace

bool IsBerneseStationLine(std::string_view line) { return line.size() >= kShortestStationLine; }

BerneseFields ReadBerneseFields(std::string_view line) {
  BerneseFields fields;
  fields.nameBlock = Columns(line, 0, kBerneseNameBlockLength);
  for (std::size_t i = 0; i < 3; ++i) {
    fields.texts[i] = Columns(line, kBerneseFirstFieldColumn + i * kBerneseFieldWidth,
                              kBerneseFieldWidth);
    fields.values[i] = PlainDecimal(fields.texts[i]);
  }
  if (line.size() > kBerneseFlagColumn) fields.fromFlag = line.substr(kBerneseFlagColumn);
  return fields;
}

std::string_view BerneseStationKey(std::string_view line) {
  return Columns(line, kBerneseStationKeyColumn, kBerneseStationKeyLength);
}

BerneseHeadLines ReadBerneseHeadLines(LineReader& input) {
  BerneseHeadLines lines;
  std::string_view line;
  for (auto& kept : lines) {
    if (!input.ReadLine(line)) break;
    kept.assign(line);
  }
  return lines;
}

std::string_view ExpectedSourceFrame(ItrsRealization itrs, Direction direction) {
  // Both ETRS89 realizations are given in ETRF2000, so the choice between them does not matter
  // here.
  return direction == Direction::EtrsToItrs ? std::string_view("ETRF2000") : ItrsName(itrs);
}

bool DatumNamesFrame(std::string_view datum, std::string_view frame) {
  if (EqualsIgnoringAsciiCase(datum, frame)) return true;
  // The IGS names its realizations IG + a letter + the two digits of the ITRF they are
  // aligned to: IGS20, then IGb20 (2022), IGc20 (2026), and so on with every update.
  const bool igsName = datum.size() == 5 && (datum[0] == 'I' || datum[0] == 'i') &&
                       (datum[1] == 'G' || datum[1] == 'g') && IsAsciiLetter(datum[2]) &&
                       IsAsciiDigit(datum[3]) && IsAsciiDigit(datum[4]);
  const bool itrf = frame.size() == 8 && frame.substr(0, 6) == "ITRF20";
  // IGb20 matches ITRF2020 because both leave "20"; IGS14 against ITRF2020 compares "14" with "20"
  // and fails.
  return igsName && itrf && datum.substr(3) == frame.substr(6);
}

std::optional<BerneseDate> ReadBerneseEpochDate(std::string_view line3) {
  constexpr std::string_view kEpoch = "EPOCH:";
  std::size_t at = line3.find(kEpoch);
  if (at == std::string_view::npos) return std::nullopt;
  at += kEpoch.size();
  while (at < line3.size() && (line3[at] == ' ' || line3[at] == '\t')) ++at;
  BerneseDate date;
  const bool read = ReadDigits(line3, at, 4, date.year) && at < line3.size() &&
                    line3[at++] == '-' && ReadDigits(line3, at, 2, date.month) &&
                    at < line3.size() && line3[at++] == '-' && ReadDigits(line3, at, 2, date.day);
  // Without this test "2021-07-011" would pass as day 1, since ReadDigits stops after two digits.
  // Shorter parts are accepted: "2021-7-1" reads as 1 July.
  const bool ended = at == line3.size() || line3[at] == ' ' || line3[at] == '\t';
  if (!read || !ended || date.month < 1 || date.month > 12 || date.day < 1 || date.day > 31) {
    return std::nullopt;
  }
  return date;
}

BerneseHeaderCheck CheckBerneseHeadLines(const BerneseHeadLines& lines,
                                         std::string_view expectedFrame) {
  BerneseHeaderCheck check;
  // The empty test must come first, as a missing line has no first character. Returning here
  // leaves frameMatches true and epochDate unset.
  if (lines[1].empty() || lines[1][0] != '-') {
    check.verdict = BerneseHeaderVerdict::NoDashes;
    return check;
  }
  // A wrong frame does not change the verdict, so a caller has to look at frameMatches even when
  // the file is Accepted.
  check.frameMatches = DatumNamesFrame(Word(lines[2], 4), expectedFrame);
  check.epochDate = ReadBerneseEpochDate(lines[2]);
  if (!EqualsIgnoringAsciiCase(Word(lines[4], 1), "NUM")) {
    check.verdict = BerneseHeaderVerdict::NoColumnHeading;
    return check;
  }
  const std::string& first = lines[6];
  const std::string_view number = Word(first, 1);
  bool pointsInPlace = true;
  for (std::size_t column : kDecimalPointColumns) {
    if (column >= first.size() || first[column] != '.') pointsInPlace = false;
  }
  if (!ReadsAsNonZeroInteger(number) || !pointsInPlace) {
    check.verdict = BerneseHeaderVerdict::BadFirstStation;
    check.firstStationNumber.assign(number);
  }
  return check;
}

std::string MakeBerneseHeader(const BerneseHeaderSettings& s, BerneseFileKind kind) {
  const bool toItrs = s.direction == Direction::EtrsToItrs;
  const std::string_view etrs = EtrsLabel(s.etrs);
  const std::string_view itrs = ItrsName(s.itrs);

  std::string out;
  out += "Transformed from ";
  out += toItrs ? etrs : itrs;
  out += " to ";
  out += toItrs ? itrs : etrs;
  out += " by KORAVIN Software   ";
  // "ETRS89 D17" is three characters shorter than "ETRS89 D96-17": the date stays in
  // column 65 and the title line 80 characters long.
  if (s.etrs == EtrsRealization::D17) out += "   ";
  AppendTitleDate(out, s.runTime);
  out += "\r\n";

  out.append(80, '-');
  out += "\r\n";

  out += "LOCAL GEODETIC DATUM: ";
  out += toItrs ? itrs : std::string_view("ETRF2000");
  if (kind == BerneseFileKind::Coordinates) {
    out += "          EPOCH: ";
    if (toItrs) {
      AppendEpochDate(out, s.determinationTime);
    } else {
      // Reference epochs of the realizations: D96-17 of the EUREF 1995 campaign,
      // D17 of 1 October 2016, 10:10:00 UTC.
      out += s.etrs == EtrsRealization::D17 ? "2016-10-01 10:10:00" : "1995-07-22  8:00:30";
    }
  }
  out += "\r\n\r\n";

  out += kind == BerneseFileKind::Coordinates
             ? "NUM  STATION NAME           X (M)          Y (M)          Z (M)     FLAG"
             : "NUM  STATION NAME           VX (M/Y)       VY (M/Y)       VZ (M/Y)  FLAG   PLATE";
  out += "\r\n\r\n";
  return out;
}

void AppendBerneseNumber(std::string& out, double value) {
  // Room for any finite double: up to 309 digits before the point, a sign, the point and five
  // decimals make 316 characters.
  char text[400];
  const char* end = FixedChars(text, text + sizeof text, value, 5);
  if (end == nullptr) {
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 5);
    // If this conversion fails as well, the text is empty and the field becomes 15 blanks, so the
    // columns behind it keep their places.
    end = result.ec == std::errc() ? result.ptr : text;
  }
  const std::size_t length = static_cast<std::size_t>(end - text);
  // 4289123.45678 has 13 characters and gets two blanks, which puts its point at offset 9 of the
  // field. A longer number is not cut and pushes the rest of the line to the right.
  if (length < kBerneseFieldWidth) out.append(kBerneseFieldWidth - length, ' ');
  out.append(text, length);
}

void AppendCrdStationLine(std::string& out, const BerneseFields& input, const PointState& point) {
  out += input.nameBlock;
  AppendBerneseNumber(out, point.X);
  AppendBerneseNumber(out, point.Y);
  AppendBerneseNumber(out, point.Z);
  // The name block and three 15-wide numbers fill 21 + 45 = 66 columns, so four blanks bring the
  // flag back to column 70, where ReadBerneseFields takes it from. With a blank or a digit there,
  // the line ends after Z and any text behind it is dropped.
  if (!input.fromFlag.empty() && IsAsciiLetter(input.fromFlag.front())) {
    out += "    ";
    out += input.fromFlag;
  }
}

}  // namespace koravin
