// The I/O floor of a run: the same file shape read with LineReader, split into words,
// parsed with ParseNumber, written with WriteNumber through OutputFile; no
// transformation, no domain check, no report. A run's time is compared with this.
//
//   io_floor INPUT.xyz OUTPUT.xyz
#include <cstdio>
#include <string>
#include <string_view>

#include "files/line_reader.h"
#include "files/number_text.h"
#include "files/output_file.h"
#include "files/text_line.h"

int main(int argc, char** argv) {
  using namespace koravin;
  if (argc != 3) {
    std::fputs("usage: io_floor INPUT OUTPUT\n", stderr);
    return 2;
  }
  LineReader input;
  OutputFile output;
  if (!input.Open(argv[1]) || !output.Create(argv[2])) {
    std::fputs("io_floor: cannot open the files\n", stderr);
    return 1;
  }
  std::string line;
  std::string_view raw;
  std::string_view words[3];
  while (input.ReadLine(raw)) {
    if (SplitWords(raw, words, 3) != 3) continue;
    line.clear();
    WriteNumber(line, ParseNumber(words[0]), DecimalMark::Point);
    line += ' ';
    WriteNumber(line, ParseNumber(words[1]), DecimalMark::Point);
    line += ' ';
    WriteNumber(line, ParseNumber(words[2]), DecimalMark::Point);
    line += "\r\n";
    output.Write(line);
  }
  if (input.Failed() || !output.Close()) {
    std::fputs("io_floor: read or write failed\n", stderr);
    return 1;
  }
  return 0;
}
