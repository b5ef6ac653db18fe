/*
 * Checks which run settings and determination times are accepted, and the numbers computed from
 * them. For the settings, each table row changes a ready state through a small function, adds a
 * time and names the one message that ValidateRunSettings must return, or nullptr for none.
 * Several rows hold more than one mistake and so fix the order of the checks. The epoch rows pass
 * a time through ComputeEpoch, which writes the day of the year and the decimal year back into it.
 * Separate tests cover the leap year rule and the reading of numbers from text.
 */
#include "calendar/determination_time.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>

#include "tests/support/case_names.h"

namespace koravin {
namespace {

// The messages are written out in full here and compared character by character, including the
// blanks before the line break and at the end, so a change of wording must be made in both places.
constexpr const char* kDay31 =
    "Neustrezen izbor dneva določitve koordinat; ta je lahko med 1 in 31.   \n"
    "Popravi dan določitve koordinat!";
constexpr const char* kDay30 =
    "Neustrezen izbor dneva določitve koordinat; ta je lahko med 1 in 30.   \n"
    "Popravi dan določitve koordinat!";
constexpr const char* kDay29 =
    "Neustrezen izbor dneva določitve koordinat; ta je lahko med 1 in 29.   \n"
    "Popravi dan določitve koordinat!";
// The upper bound in the day messages follows the month and the leap year: 28 for February 2021,
// 29 for February 2020.
constexpr const char* kDay28 =
    "Neustrezen izbor dneva določitve koordinat; ta je lahko med 1 in 28.   \n"
    "Popravi dan določitve koordinat!";
constexpr const char* kYear =
    "Neustrezen izbor leta določitve koordinat, to je lahko med 1582 in 9999.   \n"
    "Popravi leto določitve koordinat!";
// The year 1582 has a month range of its own, as the Gregorian calendar begins on 15 October of
// that year. It replaces the general month message: month 13 of 1582 gets this text, not the one
// for 1 to 12.
constexpr const char* kMonth1582 =
    "Neustrezen izbor meseca določitve koordinat; ta je v letu 1582 lahko med 10 in 12.   \n"
    "Popravi mesec določitve koordinat!";
// Covers both ends of the range in October 1582: day 14 and day 32 give this message, and the
// usual one for 31 days is not used.
constexpr const char* kOctober1582 =
    "Neustrezen izbor meseca določitve koordinat; ta je v oktobru leta 1582 lahko med 15 in 31.   \n"
    "Popravi dan določitve koordinat!";
constexpr const char* kMonth =
    "Neustrezen izbor meseca določitve koordinat; ta je lahko med 1 in 12.   \n"
    "Popravi mesec določitve koordinat!";
constexpr const char* kHour =
    "Neustrezen izbor ure določitve koordinat; ta je lahko med 0 in 23.   \n"
    "Popravi uro določitve koordinat!";
constexpr const char* kMinute =
    "Neustrezen izbor minute določitve koordinat; ta je lahko med 0 in 59.   \n"
    "Popravi minuto določitve koordinat!";
constexpr const char* kSecond =
    "Neustrezen izbor sekunde določitve koordinat; ta je lahko med 0 in 59.   \n"
    "Popravi sekundo določitve koordinat!";
constexpr const char* kNoEtrs = "Izberi realizacijo ETRS89!   ";
constexpr const char* kNoItrs = "Izberi realizacijo ITRS!   ";
constexpr const char* kNoDirection = "Izberi smer transformacije!   ";
constexpr const char* kNoFile = "Izberi datoteko za transformacijo!   ";
constexpr const char* kXyzVelocities =
    "Uporaba danih vektorjev hitrosti pri transformaciji XYZ-datoteke ni predvidena.   \n"
    "Izberi drug format vhodne datoteke ali drugačen tip vektorjev hitrosti!   ";
// D96/TM coordinates and SVS2010 heights exist only in D96-17, so either of them together with D17
// is refused.
constexpr const char* kFormWithD17 =
    "Koordinate D96/TM in normalne višine SVS2010 so določene le v realizaciji D96-17.   \n"
    "Izberi realizacijo D96-17 ali drugo obliko koordinat oziroma višin ETRS89!   ";
// A CRD file holds only X, Y, Z, so any other form of the coordinates is refused for it, even in
// D96-17.
constexpr const char* kFormWithCrd =
    "Bernese CRD-datoteka vsebuje le geocentrične koordinate X, Y, Z.   \n"
    "Izberi geocentrične koordinate ETRS89 ali drug format vhodne datoteke!   ";

// A state that passes every check when the time is valid; the functions below each start from it.
// etrsForm keeps its default, so rows that do not set it must pass the form checks too.
RunSettings ReadySettings() {
  RunSettings settings;
  settings.inputKind = InputKind::Csv;
  settings.etrsRealization = EtrsRealization::D96_17;
  settings.itrsRealization = ItrsRealization::Itrf2014;
  settings.direction = Direction::EtrsToItrs;
  settings.velocitySource = VelocitySource::ZeroInEtrf2000;
  return settings;
}

// One row: the settings (as changed from a ready state), the time, and the message of
// the first failing check (nullptr: accepted).
struct CheckCase {
  const char* name;
  // Changes the ready settings in place. A plain function pointer is enough, since the functions
  // capture nothing.
  void (*adjust)(RunSettings&);
  DeterminationTime time;
  const char* message;
  // GoogleTest finds this function by argument lookup and prints the row's name instead of the
  // bytes of the struct.
  friend void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }
};

// For rows in which only the time is tested.
void Unchanged(RunSettings&) {}
void NoEtrs(RunSettings& s) { s.etrsRealization = EtrsRealization::None; }
void NoItrs(RunSettings& s) { s.itrsRealization = ItrsRealization::None; }
void NoDirection(RunSettings& s) { s.direction = Direction::None; }
void NoFile(RunSettings& s) { s.inputKind = InputKind::None; }
// Neither change is an error by itself: file velocities are accepted with a CSV file, as the next
// function shows. Only the pair is refused.
void XyzWithFileVelocities(RunSettings& s) {
  s.inputKind = InputKind::Xyz;
  s.velocitySource = VelocitySource::FromFile;
}
void CsvWithFileVelocities(RunSettings& s) { s.velocitySource = VelocitySource::FromFile; }
// The height stays ellipsoidal, so the refusal must come from the coordinates alone.
void TmWithD17(RunSettings& s) {
  s.etrsRealization = EtrsRealization::D17;
  s.etrsForm = {EtrsCoordinates::Tm, EtrsHeight::Ellipsoidal};
}
// The counterpart: geographic coordinates are allowed with D17, so the refusal must come from the
// height alone.
void Svs2010WithD17(RunSettings& s) {
  s.etrsRealization = EtrsRealization::D17;
  s.etrsForm = {EtrsCoordinates::Geographic, EtrsHeight::Svs2010};
}
void GeographicWithD17(RunSettings& s) {
  s.etrsRealization = EtrsRealization::D17;
  s.etrsForm = {EtrsCoordinates::Geographic, EtrsHeight::Ellipsoidal};
}
void GeocentricSvs2010WithD17(RunSettings& s) {  // heights count only beside phi, lambda or e, n
  s.etrsRealization = EtrsRealization::D17;
  s.etrsForm = {EtrsCoordinates::Geocentric, EtrsHeight::Svs2010};
}
// D96-17 stays chosen from the ready state and permits this form, so only the check for CRD files
// can refuse it.
void TmWithCrd(RunSettings& s) {
  s.inputKind = InputKind::Crd;
  s.etrsForm = {EtrsCoordinates::Tm, EtrsHeight::Svs2010};
}
// Two mistakes at once, to show that the missing file is reported before the form.
void TmWithD17NoFile(RunSettings& s) {
  TmWithD17(s);
  s.inputKind = InputKind::None;
}
// Drops the ready state completely. With several choices missing, the first check, the one for the
// ETRS89 realization, must answer.
void NothingChosen(RunSettings& s) {
  s = RunSettings{};
  s.velocitySource = VelocitySource::FromFile;
}

// Noon by default, so rows about the date need only three numbers. Nothing is checked here,
// because the rows also need impossible values such as month 13 or hour -1.
DeterminationTime At(std::int32_t y, std::int32_t mo, std::int32_t d, std::int32_t h = 12,
                     std::int32_t mi = 0, std::int32_t s = 0) {
  DeterminationTime t;
  t.year = y;
  t.month = mo;
  t.day = d;
  t.hour = h;
  t.minute = mi;
  t.second = s;
  return t;
}

class RunSettingsChecks : public ::testing::TestWithParam<CheckCase> {};

TEST_P(RunSettingsChecks, FirstFailingCheckGivesItsMessage) {
  const CheckCase& c = GetParam();
  // Built anew for every row, so no change carries over to another one.
  RunSettings settings = ReadySettings();
  c.adjust(settings);
  const std::optional<std::string_view> result = ValidateRunSettings(settings, c.time);
  if (c.message == nullptr) {
    // The streamed *result is evaluated only if the expectation fails, which is exactly when there
    // is a value to print.
    EXPECT_FALSE(result.has_value()) << *result;
  } else {
    // ASSERT, because the next line dereferences the result.
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, c.message);
  }
}

// The order that the rows fix is options, date, time of day, file, form of the coordinates. NoEtrs
// has year 1000 and hour 99 as well and still reports the realization; NoFileAfterTime reports
// hour 24 before the missing file; TmWithD17AfterFile reports the missing file before the form.
INSTANTIATE_TEST_SUITE_P(
    Cases, RunSettingsChecks,
    ::testing::Values(
        // Gregorian start.
        CheckCase{"Oct15_1582", Unchanged, At(1582, 10, 15, 0), nullptr},
        CheckCase{"Oct14_1582", Unchanged, At(1582, 10, 14), kOctober1582},
        CheckCase{"Oct32_1582", Unchanged, At(1582, 10, 32), kOctober1582},
        CheckCase{"Sep30_1582", Unchanged, At(1582, 9, 30), kMonth1582},
        CheckCase{"Month13_1582", Unchanged, At(1582, 13, 1), kMonth1582},
        CheckCase{"Year1581", Unchanged, At(1581, 12, 31), kYear},
        CheckCase{"Nov30_1582", Unchanged, At(1582, 11, 30), nullptr},
        CheckCase{"Nov31_1582", Unchanged, At(1582, 11, 31), kDay30},
        CheckCase{"Dec31_1582", Unchanged, At(1582, 12, 31), nullptr},
        // Leap years.
        CheckCase{"Feb29_1600", Unchanged, At(1600, 2, 29), nullptr},
        CheckCase{"Feb29_2000", Unchanged, At(2000, 2, 29), nullptr},
        CheckCase{"Feb29_2020", Unchanged, At(2020, 2, 29), nullptr},
        CheckCase{"Feb29_1700", Unchanged, At(1700, 2, 29), kDay28},
        CheckCase{"Feb29_1900", Unchanged, At(1900, 2, 29), kDay28},
        CheckCase{"Feb29_2021", Unchanged, At(2021, 2, 29), kDay28},
        CheckCase{"Feb30_2020", Unchanged, At(2020, 2, 30), kDay29},
        // Month lengths and day bounds.
        CheckCase{"Apr31", Unchanged, At(2021, 4, 31), kDay30},
        CheckCase{"Jan0", Unchanged, At(2021, 1, 0), kDay31},
        CheckCase{"Jan32", Unchanged, At(2021, 1, 32), kDay31},
        CheckCase{"Dec31", Unchanged, At(9999, 12, 31), nullptr},
        // Empty fields count as 0.
        CheckCase{"EmptyYear", Unchanged, At(0, 5, 5), kYear},
        CheckCase{"EmptyMonth", Unchanged, At(2021, 0, 5), kMonth},
        CheckCase{"EmptyMonth1582", Unchanged, At(1582, 0, 5), kMonth1582},
        CheckCase{"EmptyDay", Unchanged, At(2021, 5, 0), kDay31},
        CheckCase{"EmptyTime", Unchanged, At(2021, 5, 5, 0, 0, 0), nullptr},
        // Time of day.
        CheckCase{"Hour24", Unchanged, At(2021, 5, 5, 24), kHour},
        CheckCase{"Minute60", Unchanged, At(2021, 5, 5, 0, 60), kMinute},
        CheckCase{"Second60", Unchanged, At(2021, 5, 5, 0, 0, 60), kSecond},
        CheckCase{"LastSecond", Unchanged, At(2021, 5, 5, 23, 59, 59), nullptr},
        // Pasted minus signs.
        CheckCase{"NegativeMonth", Unchanged, At(2021, -1, 5), kMonth},
        CheckCase{"NegativeHour", Unchanged, At(2021, 5, 5, -1), kHour},
        CheckCase{"NegativeMinute", Unchanged, At(2021, 5, 5, 1, -1), kMinute},
        CheckCase{"NegativeSecond", Unchanged, At(2021, 5, 5, 1, 1, -1), kSecond},
        // The settings, and the order: the option checks first, the file checks last.
        CheckCase{"NoEtrs", NoEtrs, At(1000, 0, 0, 99), kNoEtrs},
        CheckCase{"NoItrs", NoItrs, At(1000, 0, 0), kNoItrs},
        CheckCase{"NoDirection", NoDirection, At(1000, 0, 0), kNoDirection},
        CheckCase{"NothingChosen", NothingChosen, At(1000, 0, 0), kNoEtrs},
        CheckCase{"NoFile", NoFile, At(2021, 5, 5), kNoFile},
        CheckCase{"NoFileAfterTime", NoFile, At(2021, 5, 5, 24), kHour},
        CheckCase{"XyzWithVelocities", XyzWithFileVelocities, At(2021, 5, 5), kXyzVelocities},
        CheckCase{"XyzAfterDate", XyzWithFileVelocities, At(2021, 2, 30), kDay28},
        CheckCase{"CsvWithVelocities", CsvWithFileVelocities, At(2021, 5, 5), nullptr},
        // The form of the ETRS89 coordinates, after every other check.
        CheckCase{"TmWithD17", TmWithD17, At(2021, 5, 5), kFormWithD17},
        CheckCase{"Svs2010WithD17", Svs2010WithD17, At(2021, 5, 5), kFormWithD17},
        CheckCase{"GeographicWithD17", GeographicWithD17, At(2021, 5, 5), nullptr},
        CheckCase{"GeocentricSvs2010WithD17", GeocentricSvs2010WithD17, At(2021, 5, 5), nullptr},
        CheckCase{"TmWithCrd", TmWithCrd, At(2021, 5, 5), kFormWithCrd},
        CheckCase{"TmWithD17AfterDate", TmWithD17, At(2021, 2, 30), kDay28},
        CheckCase{"TmWithD17AfterFile", TmWithD17NoFile, At(2021, 5, 5), kNoFile}),
    [](const auto& info) { return std::string(info.param.name); });

// From 1582 on, a century is a leap year only if 400 divides it: 1600 and 2000 are, 1700 and 1900
// are not. Before that every fourth year counts, so 1500 and 1300 are leap years.
TEST(IsLeapYear, GregorianFrom1582JulianBefore) {
  struct Row {
    std::int32_t year;
    bool leap;
  };
  for (const Row& row : {Row{1600, true}, Row{2000, true}, Row{2020, true}, Row{2024, true},
                         Row{1700, false}, Row{1800, false}, Row{1900, false}, Row{2100, false},
                         Row{1582, false}, Row{2021, false}, Row{1500, true}, Row{1300, true},
                         Row{1581, false}}) {
    EXPECT_EQ(IsLeapYear(row.year), row.leap) << row.year;
  }
}

struct EpochCase {
  DeterminationTime time;
  std::int32_t dayOfYear;
  // Decimal year: the year plus the days elapsed, with the time of day as a fraction, divided by
  // the length of the year. For 1 July 2021 at noon that is 2021 + 181.5 / 365 = 2021.49726.
  double epoch;
  // "2020-12-31 23:59:59"
  std::string Text() const {
    char text[64];
    // Used both for printing a row and for its test name. snprintf cuts the text off at the size
    // of the buffer rather than writing past it.
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", time.year, time.month,
                  time.day, time.hour, time.minute, time.second);
    return text;
  }
  friend void PrintTo(const EpochCase& c, std::ostream* os) { *os << c.Text(); }
};

class EpochValues : public ::testing::TestWithParam<EpochCase> {};

TEST_P(EpochValues, BitForBit) {
  const EpochCase& c = GetParam();
  // A copy, as ComputeEpoch writes its results into the object it is given, and the parameter is
  // const.
  DeterminationTime t = c.time;
  ComputeEpoch(t);
  EXPECT_EQ(t.dayOfYear, c.dayOfYear);
  EXPECT_EQ(t.epoch, c.epoch);  // exact: the order of operations is fixed
  // The fields that were read must come back unchanged.
  EXPECT_EQ(t.year, c.time.year);
  EXPECT_EQ(t.second, c.time.second);
}

// One second before 2021 the epoch must still lie below 2021, by 1 / (366 * 86400), about 3.2e-8.
// In 1582 the days are counted as in a full year: 15 October is day 288, although ten dates were
// left out of the calendar before it.
INSTANTIATE_TEST_SUITE_P(
    Cases, EpochValues,
    ::testing::Values(EpochCase{At(2021, 1, 1, 0), 1, 2021.0},
                      EpochCase{At(2020, 12, 31, 23, 59, 59), 366, 2020.9999999683769},
                      EpochCase{At(2000, 2, 29, 12), 60, 2000.1625683060108},
                      EpochCase{At(2021, 7, 1, 12), 182, 2021.4972602739726},
                      EpochCase{At(2016, 10, 1, 10, 10), 275, 2016.7497912871888},
                      EpochCase{At(1582, 10, 15, 0), 288, 1582.786301369863},
                      EpochCase{At(2021, 12, 31, 0), 365, 2021.0 + 364.0 / 365.0}),
    [](const auto& info) { return testing::NameFromText(info.param.Text()); });

// The constant must equal the computed value exactly, so a change in the order of operations in
// ComputeEpoch would separate the two.
TEST(ComputeEpoch, D17ReferenceEpochComesFromTheSameFormula) {
  DeterminationTime t = At(2016, 10, 1, 10, 10, 0);
  ComputeEpoch(t);
  EXPECT_EQ(t.epoch, D17Epoch);
}

// Leading white space is skipped, then one sign is allowed, then digits are read up to the first
// other character: "12a" gives 12. Without a digit right after the sign the result is 0, as for
// "+-5" and "- 5".
TEST(TextToInteger, SignDigitsAndSaturation) {
  struct Row {
    const char* text;
    std::int32_t value;
  };
  // Values out of range stop at the limit instead of wrapping round: 2147483648, one more than the
  // maximum, gives the maximum.
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  // The byte \xa0 does not count as white space, so the 5 after it is not reached. Its literal is
  // split in two because a hexadecimal escape would otherwise take in the 5 as a further digit.
  for (const Row& row : {Row{"", 0}, Row{"12a", 12}, Row{"  2021", 2021}, Row{"\t+7", 7},
                         Row{"-5", -5}, Row{"+-5", 0}, Row{"- 5", 0}, Row{"a12", 0},
                         Row{"0009", 9}, Row{"  ", 0}, Row{"2147483647", kMax},
                         Row{"2147483648", kMax}, Row{"99999999999999999999", kMax},
                         Row{"-2147483648", kMin}, Row{"-99999999999999999999", kMin},
                         Row{"\xa0" "5", 0}}) {
    EXPECT_EQ(TextToInteger(row.text), row.value) << '"' << row.text << '"';
  }
}

}  // namespace
}  // namespace koravin
