/*
 * Pins down how Bernese CRD and VEL files are read and written, by comparing results with texts
 * and numbers spelled out in tables. Head lines go through the header check, both from built
 * examples and from sample files on disk, which yields a verdict, a frame match and an epoch. For
 * output, a set of frames, direction and clock times is turned into a complete header and compared
 * byte for byte. Station lines are cut into fields by column, and those fields, joined with a
 * computed point, form the output line. The tests share constants and small builders but no
 * changing state, so their order does not matter.
 */
#include "files/crd_format.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "files/line_reader.h"
#include "tests/support/case_names.h"

namespace koravin {
namespace {

// A header that passes every check, with the frame and the first station line to vary.
BerneseHeadLines Head(std::string line3 = "LOCAL GEODETIC DATUM: ITRF2014          EPOCH: 2020-07-01 00:00:00",
                      std::string line7 = "  1  GSR1 14501M001    4282233.75000  1110627.31000  4571880.92000    A") {
  // Entries follow the file's line order from index 0: the dashes are at index 1, the frame at 2,
  // the column heading at 4 and the first station at 6. A row that replaces one entry through With
  // must use these indexes, not line numbers.
  return {"TITLE", std::string(80, '-'), std::move(line3), "",
          "NUM  STATION NAME           X (M)          Y (M)          Z (M)     FLAG", "",
          std::move(line7)};
}

// One row of the header table. The lines are stored by value, so a row can change its head without
// touching another, while expectedFrame is a view and needs text that outlives the row, such as
// the literals used below.
struct HeaderCase {
  const char* name;
  BerneseHeadLines lines;
  std::string_view expectedFrame;
  BerneseHeaderVerdict verdict;
  bool frameMatches;
  std::string number;  // quoted in the message of a bad first station
  // GoogleTest finds this function by argument-dependent lookup and prints the row's name in its
  // messages; without it the parameter would be shown as raw bytes.
  friend void PrintTo(const HeaderCase& c, std::ostream* os) { *os << c.name; }
};

// Takes the head by value and returns the changed copy, so a temporary from Head() can be passed
// in directly. The index is not checked and must lie inside the head.
BerneseHeadLines With(BerneseHeadLines lines, std::size_t index, std::string text) {
  lines[index] = std::move(text);
  return lines;
}

// The table rows register under the prefix "Cases/", which keeps them apart from the plain TESTs
// that use the same suite name. With an empty prefix the two would mix fixture classes in one
// suite, which GoogleTest reports as a failure.
class BerneseHeaderChecks : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(BerneseHeaderChecks, GiveTheirVerdict) {
  const HeaderCase& c = GetParam();
  const BerneseHeaderCheck check = CheckBerneseHeadLines(c.lines, c.expectedFrame);
  EXPECT_EQ(check.verdict, c.verdict);
  // The frame result is not compared when the dashes are missing, so the true in the NoDashes rows
  // is only a filler and says nothing about the check.
  if (c.verdict != BerneseHeaderVerdict::NoDashes) {
    EXPECT_EQ(check.frameMatches, c.frameMatches);
  }
  EXPECT_EQ(check.firstStationNumber, c.number);
}

// 66 characters long: 21 for number and name, then three fields of 15. That puts the decimal
// points at indexes 30, 45 and 60, on which the bad-station rows below depend.
const std::string kStation7 =
    "  7  GSR1 14501M001    4282233.75000  1110627.31000  4571880.92000";

// The rows sit on the edges of the rules. Cutting kStation7 to 60 characters drops exactly the Z
// point at index 60, and the row that is one column off has one blank less before X, so its points
// fall at 29, 44 and 59. substr(3) swaps the three-character number: 0 and X are refused, while +7
// and 007 pass. Row names become part of the test names, so they must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, BerneseHeaderChecks,
    ::testing::Values(
        HeaderCase{"Accepted", Head(), "ITRF2014", BerneseHeaderVerdict::Accepted, true, ""},
        HeaderCase{"FrameInSmallLetters",
                   Head("LOCAL GEODETIC DATUM: itrf2014          EPOCH: 2020-07-01 00:00:00"),
                   "ITRF2014", BerneseHeaderVerdict::Accepted, true, ""},
        HeaderCase{"OtherFrameOnlyWarns", Head(), "ETRF2000", BerneseHeaderVerdict::Accepted,
                   false, ""},
        HeaderCase{"EmptyLine3OnlyWarns", Head(""), "ITRF2014", BerneseHeaderVerdict::Accepted,
                   false, ""},
        HeaderCase{"IgsNameOfTheExpectedFrame",
                   Head("LOCAL GEODETIC DATUM: IGb14             EPOCH: x"), "ITRF2014",
                   BerneseHeaderVerdict::Accepted, true, ""},
        HeaderCase{"IgsUpdateOfTheExpectedFrame",
                   Head("LOCAL GEODETIC DATUM: IGc20             EPOCH: x"), "ITRF2020",
                   BerneseHeaderVerdict::Accepted, true, ""},
        HeaderCase{"IgsNameOfAnotherFrame",
                   Head("LOCAL GEODETIC DATUM: IGS20             EPOCH: x"), "ITRF2014",
                   BerneseHeaderVerdict::Accepted, false, ""},
        HeaderCase{"NoDashes", With(Head(), 1, "=====") , "ITRF2014",
                   BerneseHeaderVerdict::NoDashes, true, ""},
        HeaderCase{"DashesAfterBlank", With(Head(), 1, " ----"), "ITRF2014",
                   BerneseHeaderVerdict::NoDashes, true, ""},
        HeaderCase{"EmptyFile", BerneseHeadLines{}, "ITRF2014", BerneseHeaderVerdict::NoDashes,
                   true, ""},
        HeaderCase{"HeadingInSmallLetters", With(Head(), 4, "  num  station name"), "ITRF2014",
                   BerneseHeaderVerdict::Accepted, true, ""},
        HeaderCase{"HeadingWithoutNum", With(Head(), 4, "NR   STATION NAME"), "ITRF2014",
                   BerneseHeaderVerdict::NoColumnHeading, true, ""},
        HeaderCase{"HeadingNumbers", With(Head(), 4, "NUMBER STATION"), "ITRF2014",
                   BerneseHeaderVerdict::NoColumnHeading, true, ""},
        HeaderCase{"NoStation", Head("LOCAL GEODETIC DATUM: ITRF2014", ""), "ITRF2014",
                   BerneseHeaderVerdict::BadFirstStation, true, ""},
        HeaderCase{"PointsOneColumnOff",
                   Head("LOCAL GEODETIC DATUM: ITRF2014",
                        "  7  GSR1 14501M001   4282233.75000  1110627.31000  4571880.92000 "),
                   "ITRF2014", BerneseHeaderVerdict::BadFirstStation, true, "7"},
        HeaderCase{"ZPointMissing",
                   Head("LOCAL GEODETIC DATUM: ITRF2014", kStation7.substr(0, 60)), "ITRF2014",
                   BerneseHeaderVerdict::BadFirstStation, true, "7"},
        HeaderCase{"NumberZero", Head("LOCAL GEODETIC DATUM: ITRF2014", "  0" + kStation7.substr(3)),
                   "ITRF2014", BerneseHeaderVerdict::BadFirstStation, true, "0"},
        HeaderCase{"NumberNotInteger",
                   Head("LOCAL GEODETIC DATUM: ITRF2014", "  X" + kStation7.substr(3)), "ITRF2014",
                   BerneseHeaderVerdict::BadFirstStation, true, "X"},
        HeaderCase{"NumberWithSign",
                   Head("LOCAL GEODETIC DATUM: ITRF2014", " +7" + kStation7.substr(3)), "ITRF2014",
                   BerneseHeaderVerdict::Accepted, true, ""},
        HeaderCase{"NumberLeadingZeros",
                   Head("LOCAL GEODETIC DATUM: ITRF2014", "007" + kStation7.substr(3)), "ITRF2014",
                   BerneseHeaderVerdict::Accepted, true, ""}),
    [](const auto& info) { return info.param.name; });

// Going from ETRS to ITRS the source is ETRF2000 although the realization passed in is Itrf2014,
// because that one names the target. In the other direction the realization is itself the source.
TEST(BerneseHeaderChecks, ExpectedSourceFrameFollowsTheDirection) {
  EXPECT_EQ(ExpectedSourceFrame(ItrsRealization::Itrf2014, Direction::EtrsToItrs), "ETRF2000");
  EXPECT_EQ(ExpectedSourceFrame(ItrsRealization::Itrf2000, Direction::ItrsToEtrs), "ITRF2000");
  EXPECT_EQ(ExpectedSourceFrame(ItrsRealization::Itrf2005, Direction::ItrsToEtrs), "ITRF2005");
  EXPECT_EQ(ExpectedSourceFrame(ItrsRealization::Itrf2008, Direction::ItrsToEtrs), "ITRF2008");
  EXPECT_EQ(ExpectedSourceFrame(ItrsRealization::Itrf2014, Direction::ItrsToEtrs), "ITRF2014");
  EXPECT_EQ(ExpectedSourceFrame(ItrsRealization::Itrf2020, Direction::ItrsToEtrs), "ITRF2020");
}

// An IGS realization (IG + one letter + the ITRF's two digits) names the ITRF it is aligned
// to, in any letter case; nothing else does.
TEST(BerneseHeaderChecks, DatumNamesAndTheFramesTheyName) {
  // The false rows are near misses: a digit in the letter's place (IG120), two letters (IGSS20),
  // one digit (IGc2), a capital O for a zero (IGc2O), a wrong second letter (IXc20) and trailing
  // text (IGS14_0). The last row swaps the arguments, which shows that the relation runs one way:
  // an IGS name stands for an ITRF, not the reverse.
  const struct {
    const char* datum;
    const char* frame;
    bool names;
  } cases[] = {
      {"ITRF2020", "ITRF2020", true},  {"itrf2020", "ITRF2020", true},
      {"IGS20", "ITRF2020", true},     {"IGb20", "ITRF2020", true},
      {"igb20", "ITRF2020", true},     {"IGS14", "ITRF2014", true},
      {"IGb14", "ITRF2014", true},     {"IGB14", "ITRF2014", true},
      {"IGS08", "ITRF2008", true},     {"IGb08", "ITRF2008", true},
      {"IGS05", "ITRF2005", true},     {"IGS00", "ITRF2000", true},
      {"IGb00", "ITRF2000", true},     {"IGS20", "ITRF2014", false},
      {"IGb14", "ITRF2020", false},    {"IGS14", "ETRF2000", false},
      {"IGc20", "ITRF2020", true},     {"igc20", "ITRF2020", true},
      {"IGd20", "ITRF2020", true},     {"IGc14", "ITRF2014", true},
      {"IGb05", "ITRF2005", true},     {"IGc20", "ITRF2014", false},
      {"IGc20", "ETRF2000", false},    {"IG120", "ITRF2020", false},
      {"IGSS20", "ITRF2020", false},   {"IGc2", "ITRF2020", false},
      {"IGc2O", "ITRF2020", false},    {"IXc20", "ITRF2020", false},
      {"IGS14_0", "ITRF2014", false},  {"IGS", "ITRF2014", false},
      {"", "ITRF2014", false},         {"ITRF2020", "IGS20", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DatumNamesFrame(c.datum, c.frame), c.names) << c.datum << " / " << c.frame;
  }
}

TEST(BerneseHeaderChecks, EpochDateOfLine3) {
  using Date = std::optional<BerneseDate>;
  // The time of day is not needed, and month and day may have one digit, as in 2024-1-5. Month 13,
  // month 0, day 32, a missing day, dots as separators, a five-digit year and a letter right after
  // the day each give no date instead of a corrected or partial one.
  const struct {
    const char* line3;
    Date date;
  } cases[] = {
      {"LOCAL GEODETIC DATUM: IGb14             EPOCH: 2022-11-23 12:00:00", BerneseDate{2022, 11, 23}},
      {"LOCAL GEODETIC DATUM: ETRF2000          EPOCH: 1995-07-22  8:00:30", BerneseDate{1995, 7, 22}},
      {"LOCAL GEODETIC DATUM: ITRF2020          EPOCH: 2024-1-5", BerneseDate{2024, 1, 5}},
      {"LOCAL GEODETIC DATUM: IGS20             EPOCH: 2021-08-31 00:00:00", BerneseDate{2021, 8, 31}},
      {"LOCAL GEODETIC DATUM: ITRF2020", std::nullopt},
      {"LOCAL GEODETIC DATUM: ITRF2020          EPOCH:", std::nullopt},
      {"LOCAL GEODETIC DATUM: ITRF2020          EPOCH: x", std::nullopt},
      {"LOCAL GEODETIC DATUM: ITRF2020          EPOCH: 2022-13-01 00:00:00", std::nullopt},
      {"LOCAL GEODETIC DATUM: ITRF2020          EPOCH: 2022-00-01 00:00:00", std::nullopt},
      {"LOCAL GEODETIC DATUM: ITRF2020          EPOCH: 2022-11-32 00:00:00", std::nullopt},
      {"LOCAL GEODETIC DATUM: ITRF2020          EPOCH: 2022-11 00:00:00", std::nullopt},
      {"LOCAL GEODETIC DATUM: ITRF2020          EPOCH: 2022.11.23", std::nullopt},
      {"LOCAL GEODETIC DATUM: ITRF2020          EPOCH: 2022-11-23x", std::nullopt},
      {"LOCAL GEODETIC DATUM: ITRF2020          EPOCH: 20221-11-23", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line3);
    const Date date = ReadBerneseEpochDate(c.line3);
    // Must come before the dereference below: once both sides agree on having a value, a set date
    // implies that *c.date is valid too. A failed ASSERT leaves the whole test, so the rows after
    // it are not checked.
    ASSERT_EQ(date.has_value(), c.date.has_value());
    if (date) {
      EXPECT_EQ(*date, *c.date);
    }
  }
}

// The real files of processing centres: their heads pass, their datum names (ITRF2014,
// IGS14, IGb14) all name ITRF2014, and their epochs are read.
TEST(BerneseHeaderChecks, RealFilesPassNamingItrf2014) {
  // A new sample file needs a head that names ITRF2014 in some form, because the loop passes that
  // frame for all rows.
  const struct {
    const char* file;
    BerneseDate epoch;
  } cases[] = {
      {"CRD201830.CRD", {2020, 7, 1}},
      {"NEWNRT52.CRD", {2010, 1, 1}},
      {"dk_bernese52.CRD", {2022, 11, 23}},
      {"dk_bernese54.CRD", {2022, 11, 23}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    LineReader reader;
    // An ASSERT, since the checks after it would have nothing to work on if the file could not be
    // opened; the trace above names the file concerned.
    ASSERT_TRUE(reader.Open(std::string(KORAVIN_TEST_DATA_DIR) + "/bernese/" + c.file));
    const BerneseHeaderCheck check = CheckBerneseHeadLines(ReadBerneseHeadLines(reader), "ITRF2014");
    EXPECT_EQ(check.verdict, BerneseHeaderVerdict::Accepted);
    EXPECT_TRUE(check.frameMatches);
    // Guards the dereference in the next statement. Here the epoch comes out of the whole header
    // check, whereas the test above calls the date reader directly.
    ASSERT_TRUE(check.epochDate.has_value());
    EXPECT_EQ(*check.epochDate, c.epoch);
  }
}

// --- Output header -------------------------------------------------------------------

struct TitleCase {
  // These three values are the input, copied by SettingsOf; the three strings are the texts
  // expected from them. The title also supplies the test's printed name and, cut down to the two
  // frames, its registered name.
  EtrsRealization etrs;
  ItrsRealization itrs;
  Direction direction;
  std::string title;     // line 1
  std::string crdDatum;  // line 3 of the CRD file
  std::string velDatum;  // line 3 of the VEL file
  friend void PrintTo(const TitleCase& c, std::ostream* os) { *os << c.title; }
};

class BerneseOutputHeader : public ::testing::TestWithParam<TitleCase> {};

// Both clock times are the same for all rows, and the constants kDate and kAt repeat them as text,
// so they must change together. The run time's 3 seconds do not show up in the title, which ends
// in 09:07. One-digit days, months and hours make missing zeros visible.
BerneseHeaderSettings SettingsOf(const TitleCase& c) {
  BerneseHeaderSettings s;
  s.etrs = c.etrs;
  s.itrs = c.itrs;
  s.direction = c.direction;
  s.runTime = {2024, 3, 5, 9, 7, 3};
  s.determinationTime = {2021, 7, 1, 14, 5, 9};
  return s;
}

TEST_P(BerneseOutputHeader, NamesFramesAndEpoch) {
  const TitleCase& c = GetParam();
  const std::string head = "NUM  STATION NAME           ";
  const std::string crd = c.title + "\r\n" + std::string(80, '-') + "\r\n" + c.crdDatum +
                          "\r\n\r\n" + head +
                          "X (M)          Y (M)          Z (M)     FLAG\r\n\r\n";
  const std::string vel = c.title + "\r\n" + std::string(80, '-') + "\r\n" + c.velDatum +
                          "\r\n\r\n" + head +
                          "VX (M/Y)       VY (M/Y)       VZ (M/Y)  FLAG   PLATE\r\n\r\n";
  EXPECT_EQ(MakeBerneseHeader(SettingsOf(c), BerneseFileKind::Coordinates), crd);
  EXPECT_EQ(MakeBerneseHeader(SettingsOf(c), BerneseFileKind::Velocities), vel);
  // These two checks look at the expected title, not at the output, and catch a mistyped table
  // row: the 15 characters of date and time must start at index 65 and end the line at 80.
  EXPECT_EQ(c.title.size(), 80u);
  EXPECT_EQ(c.title.find("05-MAR-24"), 65u);
}

constexpr auto kD96 = EtrsRealization::D96_17;
constexpr auto kD17 = EtrsRealization::D17;
constexpr auto kTo = Direction::EtrsToItrs;
constexpr auto kFrom = Direction::ItrsToEtrs;
const std::string kDatum = "LOCAL GEODETIC DATUM: ";
// The determination time of SettingsOf. It appears in the rows going to ITRS; the rows going to
// ETRS expect one of the two fixed epochs below, which depend on the ETRS realization and ignore
// the determination time.
const std::string kAt = "          EPOCH: 2021-07-01 14:05:09";
// The hour is padded with a blank here, whereas a determination time gets a leading zero, as
// 03:04:05 does in the date test below.
const std::string kD96Epoch = "ETRF2000          EPOCH: 1995-07-22  8:00:30";
const std::string kD17Epoch = "ETRF2000          EPOCH: 2016-10-01 10:10:00";
// With the D96-17 frames the text before it has 42 characters; these 23 bring the date to index
// 65. "D17" is three characters shorter than "D96-17", hence the extra three blanks in its rows.
const std::string kBy = " by KORAVIN Software   ";
const std::string kDate = "05-MAR-24 09:07";

// Covers 2 ETRS realizations, 5 ITRS realizations and 2 directions, 20 rows in total, so a further
// ITRS realization needs four more.
INSTANTIATE_TEST_SUITE_P(
    EveryDirectionAndFrame, BerneseOutputHeader,
    ::testing::Values(
        TitleCase{kD96, ItrsRealization::Itrf2000, kTo, "Transformed from ETRS89 D96-17 to ITRF2000" + kBy + kDate, kDatum + "ITRF2000" + kAt, kDatum + "ITRF2000"},
        TitleCase{kD96, ItrsRealization::Itrf2005, kTo, "Transformed from ETRS89 D96-17 to ITRF2005" + kBy + kDate, kDatum + "ITRF2005" + kAt, kDatum + "ITRF2005"},
        TitleCase{kD96, ItrsRealization::Itrf2008, kTo, "Transformed from ETRS89 D96-17 to ITRF2008" + kBy + kDate, kDatum + "ITRF2008" + kAt, kDatum + "ITRF2008"},
        TitleCase{kD96, ItrsRealization::Itrf2014, kTo, "Transformed from ETRS89 D96-17 to ITRF2014" + kBy + kDate, kDatum + "ITRF2014" + kAt, kDatum + "ITRF2014"},
        TitleCase{kD17, ItrsRealization::Itrf2000, kTo, "Transformed from ETRS89 D17 to ITRF2000" + kBy + "   " + kDate, kDatum + "ITRF2000" + kAt, kDatum + "ITRF2000"},
        TitleCase{kD17, ItrsRealization::Itrf2005, kTo, "Transformed from ETRS89 D17 to ITRF2005" + kBy + "   " + kDate, kDatum + "ITRF2005" + kAt, kDatum + "ITRF2005"},
        TitleCase{kD17, ItrsRealization::Itrf2008, kTo, "Transformed from ETRS89 D17 to ITRF2008" + kBy + "   " + kDate, kDatum + "ITRF2008" + kAt, kDatum + "ITRF2008"},
        TitleCase{kD17, ItrsRealization::Itrf2014, kTo, "Transformed from ETRS89 D17 to ITRF2014" + kBy + "   " + kDate, kDatum + "ITRF2014" + kAt, kDatum + "ITRF2014"},
        TitleCase{kD96, ItrsRealization::Itrf2000, kFrom, "Transformed from ITRF2000 to ETRS89 D96-17" + kBy + kDate, kDatum + kD96Epoch, kDatum + "ETRF2000"},
        TitleCase{kD96, ItrsRealization::Itrf2005, kFrom, "Transformed from ITRF2005 to ETRS89 D96-17" + kBy + kDate, kDatum + kD96Epoch, kDatum + "ETRF2000"},
        TitleCase{kD96, ItrsRealization::Itrf2008, kFrom, "Transformed from ITRF2008 to ETRS89 D96-17" + kBy + kDate, kDatum + kD96Epoch, kDatum + "ETRF2000"},
        TitleCase{kD96, ItrsRealization::Itrf2014, kFrom, "Transformed from ITRF2014 to ETRS89 D96-17" + kBy + kDate, kDatum + kD96Epoch, kDatum + "ETRF2000"},
        TitleCase{kD17, ItrsRealization::Itrf2000, kFrom, "Transformed from ITRF2000 to ETRS89 D17" + kBy + "   " + kDate, kDatum + kD17Epoch, kDatum + "ETRF2000"},
        TitleCase{kD17, ItrsRealization::Itrf2005, kFrom, "Transformed from ITRF2005 to ETRS89 D17" + kBy + "   " + kDate, kDatum + kD17Epoch, kDatum + "ETRF2000"},
        TitleCase{kD17, ItrsRealization::Itrf2008, kFrom, "Transformed from ITRF2008 to ETRS89 D17" + kBy + "   " + kDate, kDatum + kD17Epoch, kDatum + "ETRF2000"},
        TitleCase{kD17, ItrsRealization::Itrf2014, kFrom, "Transformed from ITRF2014 to ETRS89 D17" + kBy + "   " + kDate, kDatum + kD17Epoch, kDatum + "ETRF2000"},
        TitleCase{kD96, ItrsRealization::Itrf2020, kTo, "Transformed from ETRS89 D96-17 to ITRF2020" + kBy + kDate, kDatum + "ITRF2020" + kAt, kDatum + "ITRF2020"},
        TitleCase{kD17, ItrsRealization::Itrf2020, kTo, "Transformed from ETRS89 D17 to ITRF2020" + kBy + "   " + kDate, kDatum + "ITRF2020" + kAt, kDatum + "ITRF2020"},
        TitleCase{kD96, ItrsRealization::Itrf2020, kFrom, "Transformed from ITRF2020 to ETRS89 D96-17" + kBy + kDate, kDatum + kD96Epoch, kDatum + "ETRF2000"},
        TitleCase{kD17, ItrsRealization::Itrf2020, kFrom, "Transformed from ITRF2020 to ETRS89 D17" + kBy + "   " + kDate, kDatum + kD17Epoch, kDatum + "ETRF2000"}),
    [](const auto& info) {
      // "Transformed from ETRS89 D17 to ITRF2014 by ...": the two frames.
      const std::string& title = info.param.title;
      // The fixed start "Transformed from " is 17 characters long. With " by " found at 39 the cut
      // takes 22 characters, "ETRS89 D17 to ITRF2014". Blanks and the hyphen of D96-17 are not
      // allowed in a GoogleTest name, so the text goes through NameFromText.
      return testing::NameFromText(title.substr(17, title.find(" by ") - 17));
    });

// The title shows two digits of the year and no seconds, while the epoch shows the year in full
// and without padding: year 987 stays three digits, followed by 01-02 03:04:05.
TEST(BerneseOutputHeader, DatesArePaddedAndMonthsNamed) {
  struct Case {
    BerneseClock runTime;
    BerneseClock determination;
    std::string titleDate;
    std::string epoch;
  };
  const Case cases[] = {
      {{2031, 12, 31, 23, 59, 59}, {2031, 12, 31, 23, 59, 59}, "31-DEC-31 23:59", "2031-12-31 23:59:59"},
      {{2026, 1, 9, 0, 0, 0}, {987, 1, 2, 3, 4, 5}, "09-JAN-26 00:00", "987-01-02 03:04:05"},
  };
  for (const Case& c : cases) {
    BerneseHeaderSettings s;
    s.runTime = c.runTime;
    s.determinationTime = c.determination;
    const std::string header = MakeBerneseHeader(s, BerneseFileKind::Coordinates);
    EXPECT_EQ(header.substr(65, 15), c.titleDate);
    // The CR LF in the searched text makes sure that nothing follows the seconds.
    EXPECT_NE(header.find("EPOCH: " + c.epoch + "\r\n"), std::string::npos) << header;
  }
}

// --- Station lines ---------------------------------------------------------------------

TEST(BerneseStationLine, OnlyLinesLongerThan50Characters) {
  // Length alone decides: 50 characters are refused and 51 accepted, whatever they contain. Footer
  // text is kept out simply by being short.
  EXPECT_FALSE(IsBerneseStationLine(""));
  EXPECT_FALSE(IsBerneseStationLine(std::string(50, 'x')));
  EXPECT_TRUE(IsBerneseStationLine(std::string(51, 'x')));
  EXPECT_FALSE(IsBerneseStationLine("Meaning of flags:"));
}

TEST(BerneseStationLine, FieldsAreReadByTheirColumns) {
  // Real lines: a '+' sign, four decimals, a multi-letter flag, a SYSTEM column.
  const std::string line =
      "  1  BOR1 12205M002    3738358.14998  +1148173.9907  5021815.9231     W      GRE";
  // Fields are cut at fixed places: indexes 0 to 20 for number and name, 21 to 35 for X, 36 to 50
  // for Y, 51 to 65 for Z, and from 70 on for the flag. The texts keep their blanks and the plus
  // sign; the values are the converted numbers.
  const BerneseFields f = ReadBerneseFields(line);
  EXPECT_EQ(f.nameBlock, "  1  BOR1 12205M002  ");
  EXPECT_EQ(f.texts[0], "  3738358.14998");
  EXPECT_EQ(f.texts[1], "  +1148173.9907");
  EXPECT_EQ(f.texts[2], "  5021815.9231 ");
  EXPECT_DOUBLE_EQ(f.values[0], 3738358.14998);
  EXPECT_DOUBLE_EQ(f.values[1], 1148173.9907);
  EXPECT_DOUBLE_EQ(f.values[2], 5021815.9231);
  EXPECT_EQ(f.fromFlag, "W      GRE");
  // The key is the station name without the 12205M002 that stands beside it in the name block.
  EXPECT_EQ(BerneseStationKey(line), "BOR1");
}

TEST(BerneseStationLine, ShortAndCommaFieldsReadWhatIsThere) {
  // 55 characters: the Z field has 4; a comma stops the plain conversion.
  const std::string line = "  2  GSR1 14501M001    4282233,75000  1110627.31000  457";
  const BerneseFields f = ReadBerneseFields(line);
  // A field cut off by the end of the line holds what is left and is not filled up to 15
  // characters.
  EXPECT_EQ(f.texts[2], "  457");
  // Conversion ends at the comma, so 4282233,75000 loses its decimals without any sign of an
  // error.
  EXPECT_DOUBLE_EQ(f.values[0], 4282233.0);
  EXPECT_DOUBLE_EQ(f.values[2], 457.0);
  // The line ends before the flag column, which has to give an empty text and not an access past
  // the end.
  EXPECT_TRUE(f.fromFlag.empty());
}

TEST(BerneseStationLine, NumbersTakeFifteenCharactersWithFiveDecimals) {
  struct Case {
    double value;
    std::string text;
  };
  // Width 15 is a minimum, not a limit: the last value needs 16 characters and keeps them.
  // Rounding happens at the fifth decimal, so 4282233.749996 becomes 4282233.75000.
  const Case cases[] = {
      {4282233.749996, "  4282233.75000"},
      {-3766967.047, " -3766967.04700"},
      {0.0, "        0.00000"},
      {-0.000001, "       -0.00000"},  // printf keeps the sign of a value that rounds to 0
      {0.0123456, "        0.01235"},
      {-123456789.123456, "-123456789.12346"},  // wider than the field: nothing is cut
  };
  for (const Case& c : cases) {
    std::string out;
    AppendBerneseNumber(out, c.value);
    EXPECT_EQ(out, c.text) << c.value;
  }
}

struct FlagCase {
  const char* name;
  std::string tail;    // the input line from column 66 on
  std::string output;  // what the output line has behind the Z field
  friend void PrintTo(const FlagCase& c, std::ostream* os) { *os << c.name; }
};

class CrdStationFlags : public ::testing::TestWithParam<FlagCase> {};

// The first part is 66 characters long, so the first four of the tail fill indexes 66 to 69 and
// the fifth is where the flag begins. Name block and flag come from the input line, the numbers
// from the point, which is why the expected coordinates differ from those in the line.
TEST_P(CrdStationFlags, AreCopiedWhenTheyAreLetters) {
  const FlagCase& c = GetParam();
  const std::string start = "  1  GSR1 14501M001    4282233.75000  1110627.31000  4571880.92000";
  const std::string line = start + c.tail;
  const BerneseFields f = ReadBerneseFields(line);
  PointState p;
  p.X = 4282233.1234567;
  p.Y = 1110627.0;
  p.Z = -4571880.000004;
  std::string out;
  AppendCrdStationLine(out, f, p);
  EXPECT_EQ(out, "  1  GSR1 14501M001    4282233.12346  1110627.00000 -4571880.00000" + c.output);
}

// The character at index 70 decides. If it is an ASCII letter, everything from there on is copied,
// digits and the SYSTEM column included; if it is a digit, a blank or a byte such as 0xC8, nothing
// is, even with GRE further right. The four places before it come out as blanks, so "xyz A" turns
// into "    A", and without a flag the line ends right after Z.
INSTANTIATE_TEST_SUITE_P(
    Cases, CrdStationFlags,
    ::testing::Values(FlagCase{"Capital", "    A", "    A"},
                      FlagCase{"LowerCase", "    w", "    w"},
                      FlagCase{"MultiLetter", "    IGS14", "    IGS14"},
                      FlagCase{"SystemColumn", "    W      GRE", "    W      GRE"},
                      FlagCase{"FlagAfterOtherText", "xyz A", "    A"},
                      FlagCase{"Digit", "    1", ""},
                      FlagCase{"BlankThenText", "         GRE", ""},
                      FlagCase{"Exactly70Characters", "    ", ""},
                      FlagCase{"NoFlag", "", ""},
                      FlagCase{"NonAsciiByte", "    \xC8", ""}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace koravin
