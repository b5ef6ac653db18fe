// CSV lines: the format pass, the line reader and the output lines. The first byte
// chooses the velocity source and whether the separator is the one the format pass finds
// or a fixed one; the rest is the file.
#include <cmath>
#include <string>

#include "files/csv_format.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace koravin;
  using namespace koravin::fuzz;
  if (size == 0) return 0;
  const bool velocitiesFromFile = (data[0] & 1) != 0;
  const std::vector<std::string_view> lines = SplitLines(AsText(data + 1, size - 1));

  CsvFormatDetector detector;
  for (const std::string_view line : lines) {
    if (detector.Feed(line)) break;
  }
  CsvFormat format = detector.Result();
  KORAVIN_FUZZ_CHECK(format.mark == DecimalMark::Point || format.mark == DecimalMark::Comma);
  switch ((data[0] >> 1) & 3) {
    case 1: format = {',', DecimalMark::Point}; break;
    case 2: format = {';', DecimalMark::Comma}; break;
    case 3: format = {';', DecimalMark::Point}; break;
    default: break;  // as found
  }

  CsvLineReader reader(format.separator, velocitiesFromFile);
  CsvLineReader again(format.separator, velocitiesFromFile);
  std::string output;
  std::uint64_t number = 0;
  for (const std::string_view text : lines) {
    ++number;
    const CsvLine& line = reader.Read(text, number);
    if (line.kind == CsvLineKind::Empty) {
      // Only separators (with no separator at all: nothing; the line holds no zero byte).
      KORAVIN_FUZZ_CHECK(text.find_first_not_of(format.separator) == std::string_view::npos);
      continue;
    }
    if (line.kind == CsvLineKind::Bad) continue;
    KORAVIN_FUZZ_CHECK(number == 1 || line.kind == CsvLineKind::Point);
    // After an empty field the last needed field is the whole remainder of the line,
    // further separators included; the fields before it never hold one.
    for (const std::string_view field : {line.name, line.x, line.y, line.z}) {
      KORAVIN_FUZZ_CHECK(!field.empty());
      KORAVIN_FUZZ_CHECK(field.find('\t') == std::string_view::npos);
    }
    for (const std::string_view field : {line.name, line.x, line.y}) {
      KORAVIN_FUZZ_CHECK(field.find(format.separator) == std::string_view::npos);
    }
    output.clear();
    if (line.kind == CsvLineKind::Header) {
      FormatCsvHeaderLine(output, line, format.separator, velocitiesFromFile);
    } else {
      FormatCsvPointLine(output, line, line.point, format.separator, velocitiesFromFile,
                         format.mark);
    }
    KORAVIN_FUZZ_CHECK(output.find_first_of(std::string_view("\n\0", 2)) == std::string::npos);
    KORAVIN_FUZZ_CHECK(output.compare(0, line.name.size(), line.name) == 0);
    KORAVIN_FUZZ_CHECK(line.rest.empty() ||
                       output.compare(output.size() - line.rest.size(), line.rest.size(),
                                      line.rest) == 0);
    // The written line reads back as the same sort of line with the same name and rest
    // (a comma-separated file is always written with decimal points, so no number splits).
    // After an empty field the last needed field is the remainder of the line; when it is
    // not a finite number it is written back as it stands, separators and all.
    if (format.separator == ',' && format.mark == DecimalMark::Comma) continue;
    const double last = velocitiesFromFile ? line.point.VZ : line.point.Z;
    if (!std::isfinite(last)) continue;
    const std::string name(line.name);
    const std::string rest(line.rest);
    // Only line 1 can be a header; a point is read back as a later line.
    const CsvLine& back = again.Read(output, line.kind == CsvLineKind::Header ? 1 : 2);
    KORAVIN_FUZZ_CHECK(back.kind == line.kind);
    KORAVIN_FUZZ_CHECK(back.name == name);
    KORAVIN_FUZZ_CHECK(back.rest == rest);
  }
  return 0;
}
