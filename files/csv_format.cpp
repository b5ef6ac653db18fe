// CSV line preparation, the format pass, the line reader and the output lines.
//
// The fields are cut straight at the separators, with no byte of the line standing in
// for another, so every byte of a name or a rest comes back as it was read (a 0xD7, the
// multiplication sign of Windows-1250 and a lead byte of UTF-8, included); only tabs
// come back as blanks.
#include "files/csv_format.h"

#include <algorithm>
#include <cstring>

#include "files/line_reader.h"

namespace koravin {

namespace {

std::string_view CutAtZeroByte(std::string_view line) {
  const std::size_t zero = line.find('\0');
  return zero == std::string_view::npos ? line : line.substr(0, zero);
}

// The last '.' or ',' of the text, as a mark; Undecided when it holds neither.
DecimalMark LastMarkIn(std::string_view text, DecimalMark mark) {
  for (const char c : text) {
    if (c == '.') mark = DecimalMark::Point;
    if (c == ',') mark = DecimalMark::Comma;
  }
  return mark;
}

void AppendSeparator(std::string& out, char separator) { out.push_back(separator); }

}  // namespace

std::size_t CsvFieldSplitter::Split(std::string_view line, char separator, std::size_t splits) {
  line = CutAtZeroByte(line);
  splits = std::min(splits, kCsvFieldsWithVelocities);
  // memchr needs a valid pointer even for no bytes; an empty view may have none.
  if (!line.empty() && std::memchr(line.data(), '\t', line.size()) != nullptr) {
    tabFree_.assign(line);
    std::replace(tabFree_.begin(), tabFree_.end(), '\t', ' ');
    line = tabFree_;
  }
  text_ = line;
  count_ = 0;
  std::size_t start = 0;
  if (separator != kCsvNoSeparator) {
    for (std::size_t done = 0; done < splits; ++done) {
      const std::size_t at = line.find(separator, start);
      if (at == std::string_view::npos) break;
      if (at > start) fields_[count_++] = line.substr(start, at - start);
      start = at + 1;
    }
  }
  if (start < line.size()) fields_[count_++] = line.substr(start);
  return count_;
}

std::string_view CsvFieldSplitter::Field(std::size_t n) const {
  return n >= 1 && n <= count_ ? fields_[n - 1] : std::string_view();
}

bool CsvFormatDetector::Feed(std::string_view line) {
  line = CutAtZeroByte(line);
  if (format_.separator == kCsvNoSeparator) {
    const std::size_t first = line.find_first_of(",;");
    if (first == std::string_view::npos) return false;  // no separator yet: next line
    format_.separator = line[first];
  }
  // A comma-separated file always has the decimal point.
  if (format_.separator == ',') {
    format_.mark = DecimalMark::Point;
    return true;
  }
  if (splitter_.Split(line, format_.separator, kCsvDetectionSplits) > kCsvDetectionSplits) {
    DecimalMark mark = LastMarkIn(splitter_.Field(2), DecimalMark::Undecided);
    mark = LastMarkIn(splitter_.Field(3), mark);
    if (mark != DecimalMark::Undecided) {
      format_.mark = mark;
      return true;
    }
  }
  return false;
}

CsvFormat CsvFormatDetector::Result() const {
  CsvFormat result = format_;
  if (result.mark == DecimalMark::Undecided) result.mark = DecimalMark::Point;
  return result;
}

CsvFormat DetectCsvFormat(LineReader& input, const std::function<void()>& everyThousandLines) {
  CsvFormatDetector detector;
  std::string_view line;
  while (input.ReadLine(line)) {
    const bool decided = detector.Feed(line);
    if (input.LineNumber() % 1000 == 0 && everyThousandLines) everyThousandLines();
    if (decided) break;
  }
  return detector.Result();
}

CsvLineReader::CsvLineReader(char separator, bool velocitiesFromFile)
    : separator_(separator),
      velocitiesFromFile_(velocitiesFromFile),
      fieldsNeeded_(velocitiesFromFile ? kCsvFieldsWithVelocities : kCsvFieldsWithoutVelocities) {}

const CsvLine& CsvLineReader::Read(std::string_view text, std::uint64_t lineNumber) {
  line_ = CsvLine{};
  const std::size_t count = splitter_.Split(text, separator_, fieldsNeeded_);
  if (count == 0) return line_;  // Empty
  if (count < fieldsNeeded_) {
    line_.kind = CsvLineKind::Bad;
    return line_;
  }
  line_.name = splitter_.Field(1);
  line_.x = splitter_.Field(2);
  line_.y = splitter_.Field(3);
  line_.z = splitter_.Field(4);
  if (velocitiesFromFile_) {
    line_.vx = splitter_.Field(5);
    line_.vy = splitter_.Field(6);
    line_.vz = splitter_.Field(7);
  }
  line_.rest = splitter_.Field(fieldsNeeded_ + 1);

  // A header has words where the coordinates stand; the plain conversion (no ',' read
  // as '.') gives exactly 0 for all three.
  if (lineNumber == 1 && PlainDecimal(line_.x) == 0.0 && PlainDecimal(line_.y) == 0.0 &&
      PlainDecimal(line_.z) == 0.0) {
    line_.kind = CsvLineKind::Header;
    return line_;
  }
  line_.kind = CsvLineKind::Point;
  line_.point.X = ParseNumber(line_.x);
  line_.point.Y = ParseNumber(line_.y);
  line_.point.Z = ParseNumber(line_.z);
  if (velocitiesFromFile_) {
    line_.point.VX = ParseNumber(line_.vx);
    line_.point.VY = ParseNumber(line_.vy);
    line_.point.VZ = ParseNumber(line_.vz);
  }
  return line_;
}

void FormatCsvHeaderLine(std::string& out, const CsvLine& line, char separator,
                         bool velocitiesFromFile) {
  FormatCsvHeaderLine(out, line, separator, velocitiesFromFile, {"X", "Y", "Z"});
}

void FormatCsvHeaderLine(std::string& out, const CsvLine& line, char separator,
                         bool velocitiesFromFile, const std::array<std::string_view, 3>& titles) {
  out.append(line.name);
  for (const std::string_view title : titles) {
    AppendSeparator(out, separator);
    out.append(title);
  }
  if (velocitiesFromFile) {
    for (const char* title : {"vX", "vY", "vZ"}) {
      AppendSeparator(out, separator);
      out.append(title);
    }
  }
  if (!line.rest.empty()) {
    AppendSeparator(out, separator);
    out.append(line.rest);
  }
}

void FormatCsvPointLine(std::string& out, const CsvLine& line, const PointState& point,
                        char separator, bool velocitiesFromFile, DecimalMark mark) {
  FormatCsvPointLine(out, line, point, separator, velocitiesFromFile, PositionNotation{mark});
}

void FormatCsvPointLine(std::string& out, const CsvLine& line, const PointState& point,
                        char separator, bool velocitiesFromFile,
                        const PositionNotation& notation) {
  const DecimalMark mark = notation.mark;
  out.append(line.name);
  const double coordinates[] = {point.X, point.Y, point.Z};
  const std::string_view coordinateTexts[] = {line.x, line.y, line.z};
  for (std::size_t i = 0; i < 3; ++i) {
    AppendSeparator(out, separator);
    WritePositionNumber(out, coordinates[i], notation, i, coordinateTexts[i]);
  }
  if (velocitiesFromFile) {
    const double velocities[] = {point.VX, point.VY, point.VZ};
    const std::string_view velocityTexts[] = {line.vx, line.vy, line.vz};
    for (std::size_t i = 0; i < 3; ++i) {
      AppendSeparator(out, separator);
      WriteNumberOrText(out, velocities[i], mark, velocityTexts[i]);
    }
  }
  if (!line.rest.empty()) {
    AppendSeparator(out, separator);
    out.append(line.rest);
  }
}

}  // namespace koravin
