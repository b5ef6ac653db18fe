// The line reader on a real file, CTextLine against the view functions, and the number
// text: every word read with ParseNumber and written back in both decimal forms.
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>

#include "files/line_reader.h"
#include "files/number_text.h"
#include "files/text_line.h"
#include "fuzz/fuzz_support.h"

namespace koravin::fuzz {
namespace {

bool IsSeparator(char c) { return c == ' ' || c == '\t'; }

// A written number read back: 16 significant digits, so within one unit of the 16th digit
// (the comma form rounds half up in double precision, a little more than half a unit);
// from 1e15 on the nearest whole number is written.
void CheckReadsBack(double value, const std::string& text) {
  if (std::getenv("KORAVIN_FUZZ_VERBOSE") != nullptr)
    std::fprintf(stderr, "%.17g -> %s\n", value, text.c_str());
  if (!std::isfinite(value)) {
    KORAVIN_FUZZ_CHECK(text == "inf" || text == "-inf" || text == "nan");
    return;
  }
  KORAVIN_FUZZ_CHECK(text.find_first_not_of("-0123456789.,") == std::string::npos);
  const double back = ParseNumber(text);
  const double magnitude = std::fabs(value);
  if (magnitude >= 1e15) {  // whole numbers: a half between 1e15 and 2^53 rounds to even
    KORAVIN_FUZZ_CHECK(std::fabs(back - value) <= 0.5);
  } else if (magnitude >= 1.0) {
    KORAVIN_FUZZ_CHECK(std::fabs(back - value) <= 1e-15 * magnitude);
  } else {
    KORAVIN_FUZZ_CHECK(std::fabs(back - value) <= 1e-15);
  }
}

void CheckNumber(double value) {
  std::string point;
  std::string comma;
  WriteNumber(point, value, DecimalMark::Point);
  WriteNumber(comma, value, DecimalMark::Comma);
  CheckReadsBack(value, point);
  CheckReadsBack(value, comma);
}

void CheckLine(std::string_view line) {
  KORAVIN_FUZZ_CHECK(line.find('\n') == std::string_view::npos);
  KORAVIN_FUZZ_CHECK(line.find('\0') == std::string_view::npos);

  const CTextLine text(line);
  KORAVIN_FUZZ_CHECK(text.view() == line);
  KORAVIN_FUZZ_CHECK(text.size() == static_cast<std::int32_t>(line.size() + 1));
  KORAVIN_FUZZ_CHECK((text + "x").view() == std::string(line) + "x");
  const CTextLine copy = text;
  KORAVIN_FUZZ_CHECK(copy.view() == line);

  const std::size_t count = WordCount(line);
  KORAVIN_FUZZ_CHECK(text.WordCount() == static_cast<std::int32_t>(count));
  const std::size_t checked = count < 64 ? count + 1 : 64;
  for (std::size_t n = 1; n <= checked; ++n) {
    const std::string_view word = Word(line, n);
    KORAVIN_FUZZ_CHECK(text.Word(static_cast<std::int32_t>(n)).view() == word);
    KORAVIN_FUZZ_CHECK(word.empty() == (n > count));
    for (const char c : word) KORAVIN_FUZZ_CHECK(!IsSeparator(c));
    const std::string_view tail = TailFromWord(line, n - 1);
    KORAVIN_FUZZ_CHECK(tail.substr(0, word.size()) == word);
    KORAVIN_FUZZ_CHECK(text.TailFromWord(static_cast<std::int32_t>(n - 1)).view() == tail);
    const double number = ParseNumber(word);
    // An overflow is an infinity; NaN only for a word without a digit (no number).
    KORAVIN_FUZZ_CHECK(std::isnan(number) ==
                       (word.find_first_of("0123456789") == std::string_view::npos));
    CheckNumber(number);
    CheckNumber(PlainDecimal(word));
  }
  // The raw bits of a line as a double: NaNs, infinities, subnormals and huge values.
  if (line.size() >= sizeof(double)) {
    double raw;
    std::memcpy(&raw, line.data(), sizeof raw);
    CheckNumber(raw);
  }
}

const std::string& ScratchPath() {
  static const std::string path =
      (std::filesystem::temp_directory_path() /
       ("koravin-fuzz-line-reader-" + std::to_string(::getpid()) + ".txt"))
          .string();
  return path;
}

}  // namespace
}  // namespace koravin::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace koravin;
  using namespace koravin::fuzz;
  const std::string_view bytes = AsText(data, size);
  {
    std::FILE* file = std::fopen(ScratchPath().c_str(), "wb");
    KORAVIN_FUZZ_CHECK(file != nullptr);
    if (size > 0) KORAVIN_FUZZ_CHECK(std::fwrite(data, 1, size, file) == size);
    KORAVIN_FUZZ_CHECK(std::fclose(file) == 0);
  }
  const std::vector<std::string_view> expected = SplitLines(bytes);

  // One reader for the whole session keeps its buffer of a megabyte from run to run.
  static LineReader reader;
  KORAVIN_FUZZ_CHECK(reader.Open(ScratchPath()));
  for (int pass = 0; pass < 2; ++pass) {
    std::string_view line;
    std::size_t n = 0;
    while (reader.ReadLine(line)) {
      KORAVIN_FUZZ_CHECK(n < expected.size());
      KORAVIN_FUZZ_CHECK(line == expected[n]);
      ++n;
      KORAVIN_FUZZ_CHECK(reader.LineNumber() == n);
      if (pass == 0) CheckLine(line);
    }
    KORAVIN_FUZZ_CHECK(!reader.Failed());
    KORAVIN_FUZZ_CHECK(n == expected.size());
    KORAVIN_FUZZ_CHECK(!reader.ReadLine(line));
    KORAVIN_FUZZ_CHECK(reader.Rewind());
  }
  return 0;
}
