/*
 * Tests three functions that handle the text of XYZ files: picking a separator from a path,
 * splitting an input line into words and numbers, and appending an output line. The last two run
 * from tables, where each row goes through one call and is compared with literals, so a new case
 * is a new row. The tests share no state.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include "files/xyz_format.h"

namespace koravin {
namespace {

// NaN is unequal even to itself, so rows that expect it go through the isnan branch below, not
// EXPECT_EQ.
constexpr double kNoNumber = std::numeric_limits<double>::quiet_NaN();

TEST(XyzFormat, SeparatorFollowsTheLastCharacterOfThePath) {
  EXPECT_EQ(XyzSeparator("/m/a.xyz"), ' ');
  EXPECT_EQ(XyzSeparator("/m/a.XYZ"), ' ');
  EXPECT_EQ(XyzSeparator("/m/a.asc"), ';');
  EXPECT_EQ(XyzSeparator("/m/a.ASC"), ';');
}

TEST(XyzFormat, LinesSplitIntoPointsBadLinesAndEmptyLines) {
  struct Case {
    const char* line;
    bool asc;
    XyzLineSort sort;
    // Rows of sort Bad or Empty omit the words and numbers, because the loop stops before
    // comparing them.
    const char* x = "";
    const char* y = "";
    const char* z = "";
    double X = 0, Y = 0, Z = 0;
  };
  const Case cases[] = {
      {"4194424.113 1162702.460 4647245.200", false, XyzLineSort::Point, "4194424.113",
       "1162702.460", "4647245.200", 4194424.113, 1162702.460, 4647245.200},
      {" \t4194424,113\t1162702,460  4647245,200  ", false, XyzLineSort::Point, "4194424,113",
       "1162702,460", "4647245,200", 4194424.113, 1162702.460, 4647245.200},
      {"4194424,113;1162702,460;4647245,200", true, XyzLineSort::Point, "4194424,113",
       "1162702,460", "4647245,200", 4194424.113, 1162702.460, 4647245.200},
      // Semicolons, blanks and tabs mixed; a trailing semicolon adds no word.
      {"1; 2\t;3;", true, XyzLineSort::Point, "1", "2", "3", 1, 2, 3},
      // A comma and a blank between the numbers: still three words.
      {"4194424.113, 1162702.460, 4647245.200", false, XyzLineSort::Point, "4194424.113,",
       "1162702.460,", "4647245.200", 4194424.113, 1162702.460, 4647245.200},
      // A heading of words is a point of no numbers (NaN), never (0, 0, 0).
      {"X Y Z", false, XyzLineSort::Point, "X", "Y", "Z", kNoNumber, kNoNumber, kNoNumber},
      {"1 n/a 3", false, XyzLineSort::Point, "1", "n/a", "3", 1, kNoNumber, 3},
      // In an .xyz file a semicolon is an ordinary character.
      {"4194424.113;1162702.460;4647245.200", false, XyzLineSort::Bad},
      {"GRAZ 4194424.113 1162702.460 4647245.200", false, XyzLineSort::Bad},
      {"1 2", false, XyzLineSort::Bad},
      {"1;2;3;4", true, XyzLineSort::Bad},
      {"", false, XyzLineSort::Empty},
      {" \t ", false, XyzLineSort::Empty},
      {";;", true, XyzLineSort::Empty},
  };
  // One buffer serves all rows, so a result that depended on text left by an earlier line could
  // show up here.
  std::string scratch;
  for (const Case& c : cases) {
    XyzLine line;
    ASSERT_EQ(ReadXyzLine(c.line, c.asc, scratch, line), c.sort) << c.line;
    if (c.sort != XyzLineSort::Point) continue;
    EXPECT_EQ(line.x, c.x) << c.line;
    EXPECT_EQ(line.y, c.y) << c.line;
    EXPECT_EQ(line.z, c.z) << c.line;
    // The comparison is exact: "4194424,113" has to give the same double as the literal
    // 4194424.113.
    for (const auto& [got, expected] : {std::pair{line.point.X, c.X}, std::pair{line.point.Y, c.Y},
                                        std::pair{line.point.Z, c.Z}}) {
      if (std::isnan(expected)) {
        EXPECT_TRUE(std::isnan(got)) << c.line;
      } else {
        EXPECT_EQ(got, expected) << c.line;
      }
    }
    // The line carries no velocity, so these must be zero even where the coordinates are NaN.
    EXPECT_EQ(line.point.VX, 0.0);
    EXPECT_EQ(line.point.VY, 0.0);
    EXPECT_EQ(line.point.VZ, 0.0);
  }
}

TEST(XyzFormat, OutputLineHasSingleSeparatorsAndCrLf) {
  struct Case {
    double X, Y, Z;
    char separator;
    DecimalMark mark;
    const char* text;
  };
  // Each number has 16 digits, sign aside: 7 + 9 for 4194424.113 and 1 + 15 for -0.0123.
  const Case cases[] = {
      {4194424.113, 1162702.46, 4647245.2, ' ', DecimalMark::Point,
       "4194424.113000000 1162702.460000000 4647245.200000000\r\n"},
      {4194424.113, -0.0123, 0.0, ';', DecimalMark::Comma,
       "4194424,113000000;-0,012300000000000;0,000000000000000\r\n"},
  };
  for (const Case& c : cases) {
    // The text already there must survive, which shows that the call appends.
    std::string out = "kept|";
    AppendXyzLine(out, PointState{c.X, c.Y, c.Z, 0, 0, 0}, c.separator, c.mark);
    EXPECT_EQ(out, std::string("kept|") + c.text);
  }
}

}  // namespace
}  // namespace koravin
