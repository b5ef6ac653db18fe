// CSV line logic: the field rule, the format pass, the line reader and the output lines.
#include "files/csv_format.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "files/line_reader.h"
#include "tests/support/recording_host.h"

namespace koravin {
namespace {

using ::testing::ElementsAreArray;

// Field numbers start at 1, so the loop runs up to and including Count().
std::vector<std::string> Fields(const CsvFieldSplitter& splitter) {
  std::vector<std::string> fields;
  for (std::size_t n = 1; n <= splitter.Count(); ++n) fields.emplace_back(splitter.Field(n));
  return fields;
}

struct SplitCase {
  const char* what;
  std::string line;
  char separator;
  // The number of separators used for cutting. What follows the last of them stays in one piece,
  // so a line gives at most splits + 1 fields.
  std::size_t splits;
  std::vector<std::string> fields;
};

// An empty piece is dropped but still uses up one cut: in "GRAZ;;1162702.460;4647245.200;x" the
// four cuts leave GRAZ, two numbers and the rest x, four fields instead of five. In ";;;;;" four
// separators are used up and the fifth remains as the rest. The zero-byte row passes the length 8
// because the string constructor would otherwise stop at that byte itself.
TEST(CsvFieldSplitter, CutsAtTheFirstSeparatorsAndSkipsEmptyPieces) {
  const SplitCase cases[] = {
      {"plain point", "GRAZ;1;2;3", ';', 4, {"GRAZ", "1", "2", "3"}},
      {"rest after the k-th separator is one piece",
       "GRAZ;4194424,113;1162702,460;4647245,200;a;b", ';', 4,
       {"GRAZ", "4194424,113", "1162702,460", "4647245,200", "a;b"}},
      {"empty field moves the others forward", "GRAZ;;1162702.460;4647245.200;x", ';', 4,
       {"GRAZ", "1162702.460", "4647245.200", "x"}},
      {"separator at the start is no field", ";GRAZ;1;2;3", ';', 4, {"GRAZ", "1", "2", "3"}},
      {"separator right after Z leaves no rest", "GRAZ;1;2;3;", ';', 4, {"GRAZ", "1", "2", "3"}},
      {"empty line", "", ';', 4, {}},
      {"blanks only are one field", "   ", ';', 4, {"   "}},
      {"k separators only", ";;;;", ';', 4, {}},
      {"more than k separators leave a rest", ";;;;;", ';', 4, {";"}},
      {"tabs read as blanks, blanks stay", "A\tB;1; 2 ;3;r\tx", ';', 4,
       {"A B", "1", " 2 ", "3", "r x"}},
      {"0xD7 and UTF-8 bytes stay as they are", "Mo\xD7n;1;2;3;\xC5\xBD\xD7 x", ';', 4,
       {"Mo\xD7n", "1", "2", "3", "\xC5\xBD\xD7 x"}},
      {"comma separator, the other mark is text", "Oznaka to\xE8ke,X,Y,Z,Lokacija; to\xE8ke",
       ',', 4, {"Oznaka to\xE8ke", "X", "Y", "Z", "Lokacija; to\xE8ke"}},
      {"seven splits for velocities", "P;1;2;3;4;5;6;x;y", ';', 7,
       {"P", "1", "2", "3", "4", "5", "6", "x;y"}},
      {"no separator: the whole line", "GRAZ 1 2 3", kCsvNoSeparator, 4, {"GRAZ 1 2 3"}},
      {"a zero byte ends the line", std::string("A;1\0;2;3", 8), ';', 4, {"A", "1"}},
  };
  // Shared by all rows on purpose: the empty line comes after a line with four fields and must
  // report none, so Split has to clear what the previous line left.
  CsvFieldSplitter splitter;
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(splitter.Split(c.line, c.separator, c.splits), c.fields.size());
    EXPECT_THAT(Fields(splitter), ElementsAreArray(c.fields));
    // Asking for one field more than there are gives an empty text and not an error.
    EXPECT_EQ(splitter.Field(c.fields.size() + 1), "");
  }
}

struct FormatCase {
  const char* what;
  std::vector<std::string> lines;
  char separator;
  DecimalMark mark;
  std::size_t linesNeeded;  // lines fed until the pass ends; 0: it runs to the end
};

// The first line containing a separator settles it by whichever mark comes first, so "Ime,
// priimek;X;Y;Z" means comma. A comma separator implies the decimal point and ends the pass at
// once. With semicolons the pass goes on until X or Y shows a decimal mark, and the later one
// wins: "A;1.5;2,5;3" gives comma. If nothing turns up, the result is the decimal point.
TEST(CsvFormatDetector, SettlesSeparatorAndDecimalMark) {
  const FormatCase cases[] = {
      {"help text example: comma means decimal point",
       {"Oznaka to\xE8ke,X,Y,Z,Lokacija to\xE8ke", "GRAZ,4194424.113,1162702.460,4647245.200,Gradec"},
       ',', DecimalMark::Point, 1},
      {"semicolons with decimal commas", {"GRAZ;4194424,113;1162702,460;4647245,200;a;b"}, ';',
       DecimalMark::Comma, 1},
      {"semicolon header, points decide", {"Name;X;Y;Z", "GRAZ;4194424.113;1162702.460;4647245.200"},
       ';', DecimalMark::Point, 2},
      {"comma in the name before the first semicolon", {"Ime, priimek;X;Y;Z", "A;1,5;2;3"}, ',',
       DecimalMark::Point, 1},
      {"empty first line: the next line with a separator decides",
       {"", "A;1;2;3", "B;1,5;2;3"}, ';', DecimalMark::Comma, 3},
      {"line without separator first", {"Seznam tock", "GRAZ;4194424,113;1;2"}, ';',
       DecimalMark::Comma, 2},
      {"no separator anywhere", {"abc", "def"}, kCsvNoSeparator, DecimalMark::Point, 0},
      {"whole numbers only", {"A;1;2;3", "B;4;5;6"}, ';', DecimalMark::Point, 0},
      {"a line with an empty field decides nothing", {"A;;1,5;2;3"}, ';', DecimalMark::Point, 0},
      {"the last mark of X then Y wins", {"A;1.5;2,5;3"}, ';', DecimalMark::Comma, 1},
      {"Y's point after X's comma", {"A;1,5;2.5;3"}, ';', DecimalMark::Point, 1},
      {"Z is never looked at", {"A;1;2;3,5", "B;1;2.5;3"}, ';', DecimalMark::Point, 2},
  };
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A new detector for each row, because it carries the separator it has found from one line to
    // the next.
    CsvFormatDetector detector;
    std::size_t fed = 0;
    bool decided = false;
    for (const std::string& line : c.lines) {
      ++fed;
      // The assignment inside the condition is intended: it keeps the answer for the check below
      // and stops feeding as soon as the format is settled.
      if ((decided = detector.Feed(line))) break;
    }
    // Maps a pass that ran out of lines to 0, which tells it apart from one that was settled by
    // its last line.
    EXPECT_EQ(decided ? fed : 0, c.linesNeeded);
    EXPECT_EQ(detector.Result().separator, c.separator);
    EXPECT_EQ(detector.Result().mark, c.mark);
  }
}

TEST(CsvFormatDetector, FilePassCallsBackEveryThousandLinesAndStopsAtTheDecision) {
  testing::ScratchFolder folder("csv-format-pass");
  std::string bytes;
  for (int i = 0; i < 2500; ++i) bytes += "A;1;2;3\r\n";
  bytes += "B;1,5;2;3\r\nC;1.5;2;3\r\n";
  const std::string path = folder.File("pass.csv");
  testing::WriteBytes(path, bytes);

  LineReader input;
  ASSERT_TRUE(input.Open(path));
  int callbacks = 0;
  const CsvFormat format = DetectCsvFormat(input, [&callbacks] { ++callbacks; });
  EXPECT_EQ(format.separator, ';');
  EXPECT_EQ(format.mark, DecimalMark::Comma);
  EXPECT_EQ(callbacks, 2);
  EXPECT_EQ(input.LineNumber(), 2501u);
}

struct LineCase {
  const char* what;
  char separator;
  bool velocities;
  std::uint64_t lineNumber;
  std::string input;
  CsvLineKind kind;
  std::string output;  // for headers and points, the numbers as read, DecimalMark::Point
};

TEST(CsvLineReader, ReadsAndWritesLinesAsTheyCome) {
  const LineCase cases[] = {
      {"help text header comes back unchanged", ',', false, 1,
       "Oznaka to\xE8ke,X,Y,Z,Lokacija to\xE8ke", CsvLineKind::Header,
       "Oznaka to\xE8ke,X,Y,Z,Lokacija to\xE8ke"},
      {"own column titles are replaced", ';', false, 1, "Ime;E;N;H", CsvLineKind::Header,
       "Ime;X;Y;Z"},
      {"header with velocities", ';', true, 1, "Ime;E;N;H;a;b;c;opis", CsvLineKind::Header,
       "Ime;X;Y;Z;vX;vY;vZ;opis"},
      {"0,5 reads as 0 in the header test", ';', false, 1, "A;0,5;0,5;0,5", CsvLineKind::Header,
       "A;X;Y;Z"},
      {"a header needs seven fields with velocities", ';', true, 1, "Ime;E;N;H", CsvLineKind::Bad,
       ""},
      // A later one is a point of no numbers (no digit), written back as its words.
      {"only line 1 can be a header", ';', false, 2, "Ime;E;N;H", CsvLineKind::Point,
       "Ime;E;N;H"},
      {"one non-zero coordinate makes a point", ';', false, 1, "A;0.5;0;0", CsvLineKind::Point,
       "A;0.500000000000000;0.000000000000000;0.000000000000000"},
      {"help text point", ',', false, 2, "GRAZ,4194424.113,1162702.460,4647245.200,Gradec",
       CsvLineKind::Point, "GRAZ,4194424.113000000,1162702.460000000,4647245.200000000,Gradec"},
      {"decimal commas read, rest as one piece", ';', false, 1,
       "GRAZ;4194424,113;1162702,460;4647245,200;a;b", CsvLineKind::Point,
       "GRAZ;4194424.113000000;1162702.460000000;4647245.200000000;a;b"},
      {"velocity columns are rest without velocities", ';', false, 3, "P;1;2;3;0.01;0.02;0.03",
       CsvLineKind::Point, "P;1.000000000000000;2.000000000000000;3.000000000000000;0.01;0.02;0.03"},
      {"velocities from the file", ';', true, 3, "P;1;2;3;0.01;-0.02;0.03;x;y", CsvLineKind::Point,
       "P;1.000000000000000;2.000000000000000;3.000000000000000;0.010000000000000;"
       "-0.020000000000000;0.030000000000000;x;y"},
      {"four fields without velocities from the file", ';', true, 3, "P;1;2;3", CsvLineKind::Bad,
       ""},
      {"empty X field: Z takes the text x", ';', false, 2, "GRAZ;;1162702.460;4647245.200;x",
       CsvLineKind::Point, "GRAZ;1162702.460000000;4647245.200000000;x"},
      {"tabs in name and rest as blanks, 0xD7 and UTF-8 kept", ';', false, 2,
       "\xC5\xBDiri\xD7\t1;1;2;3;a\tb\xD7", CsvLineKind::Point,
       "\xC5\xBDiri\xD7 1;1.000000000000000;2.000000000000000;3.000000000000000;a b\xD7"},
      {"blanks only", ';', false, 2, "   ", CsvLineKind::Bad, ""},
      {"empty", ';', false, 2, "", CsvLineKind::Empty, ""},
      {"separators only, at most k", ';', false, 2, ";;;;", CsvLineKind::Empty, ""},
      {"separators only, more than k", ';', false, 2, ";;;;;", CsvLineKind::Bad, ""},
      {"no separator known", kCsvNoSeparator, false, 2, "GRAZ;1;2;3", CsvLineKind::Bad, ""},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.what);
    CsvLineReader reader(c.separator, c.velocities);
    const CsvLine& line = reader.Read(c.input, c.lineNumber);
    // An ASSERT, because the kind selects which formatter may be used on the line.
    ASSERT_EQ(line.kind, c.kind);
    std::string out;
    if (line.kind == CsvLineKind::Header) {
      FormatCsvHeaderLine(out, line, c.separator, c.velocities);
    } else if (line.kind == CsvLineKind::Point) {
      FormatCsvPointLine(out, line, line.point, c.separator, c.velocities, DecimalMark::Point);
    }
    // Bad and Empty lines reach no formatter, so their rows expect an empty text.
    EXPECT_EQ(out, c.output);
  }
}

TEST(CsvLineReader, GivesTheTextsOfThePointForTheReport) {
  CsvLineReader reader(';', true);
  const CsvLine& line = reader.Read("T17; 4194424,113 ;1;2;0,5;x;-1e-3;opis", 2);
  ASSERT_EQ(line.kind, CsvLineKind::Point);
  EXPECT_EQ(line.name, "T17");
  // The texts are kept exactly as they stand in the file, with blanks and comma, next to the
  // converted number, which is 4194424.113. Unlike in the header test, a decimal comma is
  // understood here: "0,5" becomes 0.5. An exponent is read too, so "-1e-3" gives -0.001.
  EXPECT_EQ(line.x, " 4194424,113 ");
  EXPECT_EQ(line.vx, "0,5");
  EXPECT_EQ(line.vy, "x");
  EXPECT_EQ(line.vz, "-1e-3");
  EXPECT_EQ(line.rest, "opis");
  EXPECT_DOUBLE_EQ(line.point.X, 4194424.113);
  EXPECT_DOUBLE_EQ(line.point.VX, 0.5);
  EXPECT_TRUE(std::isnan(line.point.VY));  // no digit: no number
  EXPECT_DOUBLE_EQ(line.point.VZ, -0.001);
}

TEST(CsvPointLine, WritesTheTransformedNumbersWithTheFileMark) {
  CsvLineReader reader(';', false);
  const CsvLine& line = reader.Read("GRAZ;4194424,113;1162702,460;4647245,200;Gradec", 2);
  // A copy with new coordinates stands in for a transformed point; name and rest still come from
  // the line that was read.
  PointState moved = line.point;
  moved.X = -4292609.797;
  moved.Y = 12.5;
  moved.Z = -0.0123;
  std::string out;
  // The last argument changes the mark inside the numbers and leaves the separator alone. The
  // count of decimals follows the size of the new value, not of the one read: 12.5 has two digits
  // before the mark and gets 14 after it, -0.0123 gets 15.
  FormatCsvPointLine(out, line, moved, ';', false, DecimalMark::Comma);
  EXPECT_EQ(out, "GRAZ;-4292609,797000000;12,50000000000000;-0,012300000000000;Gradec");
}

}  // namespace
}  // namespace koravin
