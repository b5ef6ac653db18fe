// TXT/PRN line logic: the words of a point line, the output line and the single-byte check.
#include "files/txt_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/support/recording_host.h"

namespace koravin {
namespace {

struct TxtCase {
  const char* what;
  // With velocities the fifth to seventh words are numbers too and attributes start at the eighth;
  // without them attributes start at the fifth.
  bool velocities;
  // Goes only to the formatter. The reader is not told of it and takes both marks, so 0,03 in a
  // row with DecimalMark::Point is written as 0.030000000000000.
  DecimalMark mark;
  std::string input;
  TxtLineKind kind;
  // Numbers in these rows have 16 digits, counting a leading zero: 4194424.113 gets nine decimals
  // and 1 gets fifteen. Empty for the kinds that are not formatted.
  std::string output;  // the numbers as read
};

TEST(TxtLineReader, ReadsAndWritesLinesAsTheyCome) {
  const TxtCase cases[] = {
      {"help text example", false, DecimalMark::Point,
       "GRAZ 4194424.113 1162702.460 4647245.200 \"Gradec\"", TxtLineKind::Point,
       "GRAZ 4194424.113000000 1162702.460000000 4647245.200000000 \"Gradec\""},
      {"a quoted attribute with blanks is words joined by one blank", false, DecimalMark::Point,
       "P 1 2 3 \"Nova    Gorica\"  x", TxtLineKind::Point,
       "P 1.000000000000000 2.000000000000000 3.000000000000000 \"Nova Gorica\" x"},
      {"tabs and decimal commas", false, DecimalMark::Comma,
       "P\t4194424,113\t1162702,460\t\t4647245,200", TxtLineKind::Point,
       "P 4194424,113000000 1162702,460000000 4647245,200000000"},
      {"leading and trailing blanks and tabs dropped", false, DecimalMark::Point,
       " \t P 1 2 3   a \t b \t ", TxtLineKind::Point,
       "P 1.000000000000000 2.000000000000000 3.000000000000000 a b"},
      // Words without a digit are no numbers, written back as they stand, never as 0.
      {"heading line is a point of no numbers", false, DecimalMark::Point, "Oznaka X Y Z",
       TxtLineKind::Point, "Oznaka X Y Z"},
      {"UTF-8 and 0xD7 bytes kept", false, DecimalMark::Point,
       "\xC5\xBDiri 1 2 3 \xC4\x8Crna\xD7", TxtLineKind::Point,
       "\xC5\xBDiri 1.000000000000000 2.000000000000000 3.000000000000000 \xC4\x8Crna\xD7"},
      {"velocities from the file and attributes", true, DecimalMark::Point,
       "P 1 2 3 0.01 -0.02 0,03  a   b", TxtLineKind::Point,
       "P 1.000000000000000 2.000000000000000 3.000000000000000 0.010000000000000 "
       "-0.020000000000000 0.030000000000000 a b"},
      {"three words are too few", false, DecimalMark::Point, "P 1 2", TxtLineKind::Bad, ""},
      {"six words are too few with velocities", true, DecimalMark::Point, "P 1 2 3 4 5",
       TxtLineKind::Bad, ""},
      {"four words are too few with velocities", true, DecimalMark::Point, "P 1 2 3",
       TxtLineKind::Bad, ""},
      {"empty line", false, DecimalMark::Point, "", TxtLineKind::Empty, ""},
      {"blanks and tabs only", true, DecimalMark::Point, " \t  ", TxtLineKind::Empty, ""},
  };
  for (const TxtCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The velocity choice is fixed at construction, so each row needs its own reader.
    TxtLineReader reader(c.velocities);
    const TxtLine& line = reader.Read(c.input);
    // A wrong kind ends the whole test, and the rows after it are not run.
    ASSERT_EQ(line.kind, c.kind);
    std::string out;
    // For Empty and Bad lines out stays empty and is compared with the empty output of the row.
    if (line.kind == TxtLineKind::Point) {
      // The point is an argument apart from the line; handing over the line's own point makes the
      // output show the numbers as read.
      FormatTxtPointLine(out, line, line.point, c.velocities, c.mark);
    }
    EXPECT_EQ(out, c.output);
  }
}

TEST(TxtLineReader, GivesTheTextsOfThePointForTheReport) {
  TxtLineReader reader(true);
  // Words two to seven fill the coordinates and then the velocities in order, so "x" falls on VY
  // and "1e-3" on VZ. A word that is no number does not make the line Bad.
  const TxtLine& line = reader.Read("T17 456123,45 1 2 0.5 x 1e-3 a");
  ASSERT_EQ(line.kind, TxtLineKind::Point);
  EXPECT_EQ(line.name, "T17");
  // The text keeps the comma as written, while the parsed X below takes it as the decimal mark.
  EXPECT_EQ(line.x, "456123,45");
  EXPECT_EQ(line.vy, "x");
  EXPECT_EQ(line.attributes, "a");
  EXPECT_DOUBLE_EQ(line.point.X, 456123.45);
  EXPECT_DOUBLE_EQ(line.point.VX, 0.5);
  // NaN equals nothing, not even itself, so an equality check could not pass here.
  EXPECT_TRUE(std::isnan(line.point.VY));  // no digit: no number
  EXPECT_DOUBLE_EQ(line.point.VZ, 0.001);
}

// The expected result turns on a zero byte alone: UTF-8 passes, and UTF-16 is caught by the zero
// halves of its Latin letters, with or without a byte-order mark.
TEST(CheckSingleByteText, FindsZeroBytesAnywhere) {
  struct Case {
    const char* what;
    // Rows with zero bytes are built with an explicit length, since conversion from a plain
    // literal would stop at the first zero.
    std::string bytes;
    SingleByteCheck expected;
  };
  const Case cases[] = {
      {"plain text", "GRAZ 1 2 3\r\n", SingleByteCheck::SingleByte},
      {"empty file", "", SingleByteCheck::SingleByte},
      {"UTF-8", "\xC5\xBDiri 1 2 3\r\n", SingleByteCheck::SingleByte},
      {"UTF-16LE with byte-order mark", std::string("\xFF\xFEG\0R\0", 6),
       SingleByteCheck::HasZeroByte},
      {"UTF-16BE without byte-order mark", std::string("\0G\0R", 4),
       SingleByteCheck::HasZeroByte},
      {"a zero byte far beyond the first read",
       std::string(200000, 'a') + std::string(1, '\0') + "b", SingleByteCheck::HasZeroByte},
  };
  testing::ScratchFolder folder("txt-single-byte");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every row writes to the same path, so each check relies on WriteBytes replacing the contents
    // left by the row before.
    const std::string path = folder.File("input.txt");
    testing::WriteBytes(path, c.bytes);
    EXPECT_EQ(CheckSingleByteText(path), c.expected);
  }
  EXPECT_EQ(CheckSingleByteText(folder.File("missing.txt")), SingleByteCheck::Unreadable);
  // A folder path exists but cannot be read as a file, and must not pass for an empty file, which
  // counts as SingleByte.
  EXPECT_EQ(CheckSingleByteText(folder.path().string()), SingleByteCheck::Unreadable);
}

}  // namespace
}  // namespace koravin
