// TXT and PRN lines: the line reader and the output line. The first byte chooses the
// velocity source and the decimal mark; the rest is the file.
#include <string>

#include "files/text_line.h"
#include "files/txt_format.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace koravin;
  using namespace koravin::fuzz;
  if (size == 0) return 0;
  const bool velocitiesFromFile = (data[0] & 1) != 0;
  const DecimalMark mark = (data[0] & 2) != 0 ? DecimalMark::Comma : DecimalMark::Point;
  const std::size_t needed = velocitiesFromFile ? kTxtWordsWithVelocities
                                                : kTxtWordsWithoutVelocities;

  TxtLineReader reader(velocitiesFromFile);
  TxtLineReader again(velocitiesFromFile);
  std::string output;
  for (const std::string_view text : SplitLines(AsText(data + 1, size - 1))) {
    const TxtLine& line = reader.Read(text);
    const std::size_t words = WordCount(text);
    KORAVIN_FUZZ_CHECK((line.kind == TxtLineKind::Empty) == (words == 0));
    KORAVIN_FUZZ_CHECK((line.kind == TxtLineKind::Bad) == (words > 0 && words < needed));
    if (line.kind != TxtLineKind::Point) continue;
    KORAVIN_FUZZ_CHECK(line.name == Word(text, 1));
    KORAVIN_FUZZ_CHECK(line.z == Word(text, 4));
    KORAVIN_FUZZ_CHECK(line.attributes == TailFromWord(text, needed));

    output.clear();
    FormatTxtPointLine(output, line, line.point, velocitiesFromFile, mark);
    KORAVIN_FUZZ_CHECK(output.find_first_of(std::string_view("\n\0", 2)) == std::string::npos);
    // The written line has the same words but for the numbers, joined by single blanks.
    const std::size_t outputWords = WordCount(output);
    KORAVIN_FUZZ_CHECK(outputWords == words);
    KORAVIN_FUZZ_CHECK(Word(output, 1) == line.name);
    for (std::size_t n = needed + 1; n <= words && n <= needed + 16; ++n) {
      KORAVIN_FUZZ_CHECK(Word(output, n) == Word(text, n));
    }
    const std::string attributes(line.attributes);
    const TxtLine& back = again.Read(output);
    KORAVIN_FUZZ_CHECK(back.kind == TxtLineKind::Point);
    KORAVIN_FUZZ_CHECK(WordCount(back.attributes) == WordCount(attributes));
  }
  return 0;
}
