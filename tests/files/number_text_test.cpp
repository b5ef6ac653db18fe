#include "files/number_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "files/line_reader.h"
#include "tests/support/case_names.h"
#include "tests/support/recording_host.h"

namespace koravin {
namespace {

using testing::ScratchFolder;
using testing::WriteBytes;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNoNumber = std::numeric_limits<double>::quiet_NaN();

bool HasDigit(std::string_view text) {
  return text.find_first_of("0123456789") != std::string_view::npos;
}

// strtod's reading where the word holds a digit; no number (NaN) where it holds none.
double Expected(double strtodValue, std::string_view text) {
  return HasDigit(text) ? strtodValue : kNoNumber;
}

// The same double, or both no number.
::testing::AssertionResult SameNumber(double got, double expected) {
  if (std::isnan(expected) ? std::isnan(got)
                           : got == expected && std::signbit(got) == std::signbit(expected)) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << got << " instead of " << expected;
}

struct ParseCase {
  std::string text;
  double value;
  friend void PrintTo(const ParseCase& c, std::ostream* os) {
    *os << ::testing::PrintToString(c.text) << " -> " << c.value;
  }
};

class ParseNumberExamples : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseNumberExamples, ReadsAsDocumented) {
  const ParseCase& c = GetParam();
  EXPECT_TRUE(SameNumber(ParseNumber(c.text), c.value)) << '"' << c.text << '"';
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParseNumberExamples,
    ::testing::Values(
        ParseCase{"4194424,113", 4194424.113}, ParseCase{"X=12.5", 12.5},
        ParseCase{"1,234.5", 1.234},  // the second '.' ends the number
        ParseCase{"12a34", 12.0}, ParseCase{"1e3", 1000.0},
        ParseCase{"\"-4292609.797\";", -4292609.797},
        // A word without a digit is no number; one with a digit keeps the prefix rule.
        ParseCase{"Gradec", kNoNumber}, ParseCase{"", kNoNumber}, ParseCase{"n/a", kNoNumber},
        ParseCase{".", kNoNumber}, ParseCase{"-", kNoNumber}, ParseCase{"+-", kNoNumber},
        ParseCase{std::string("\0" "5", 2), kNoNumber}, ParseCase{"N46.048", 46.048},
        ParseCase{"+5", 5.0}, ParseCase{"+-5", 0.0}, ParseCase{"--5", 0.0},
        ParseCase{".5", 0.5}, ParseCase{"5.", 5.0},
        ParseCase{"1e", 1.0}, ParseCase{"1e+", 1.0}, ParseCase{"e5", 0.0},
        ParseCase{"\t 7\x9a", 7.0},  // tab and a byte above 0x7F are blanks
        ParseCase{"1e400", kInf}, ParseCase{"-1e400", -kInf},
        ParseCase{"0.00000000001e-400", 0.0}, ParseCase{"-1e-400", -0.0},
        ParseCase{"1e-310", 1e-310},  // subnormal, not an underflow to 0
        ParseCase{"1e999999999999999999999", kInf},
        // 19 digits are the most the short way reads; 20 overflow its integer (2^64 + 1
        // would wrap to 1) and must go the general way.
        ParseCase{"0000000000000000005", 5.0},
        ParseCase{"18446744073709551617", 18446744073709551617.0},
        ParseCase{"-1844674407370955161,7", -1844674407370955161.7},
        ParseCase{std::string("12\0" "34", 5), 12.0}),
    [](const auto& info) { return testing::NumberedName(info.index, info.param.text, true); });

// The reader must agree with strtod on the replaced text, for every kind of input.
std::string ReplacedCopy(std::string_view text) {
  std::string copy(text);
  for (char& c : copy) {
    if (c == ',') c = '.';
    else if (!((c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-' || c == 'e' || c == 'E'))
      c = ' ';
  }
  return copy;
}

// strtod as the C standard has it: a text without a number is +0 (MinGW's strtod gives
// -0 for a sign without digits, such as "-e1" or "-,5").
double Strtod(const std::string& text) {
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  return end == text.c_str() ? 0.0 : value;
}

TEST(ParseNumber, AgreesWithStrtodOnTheReplacedText) {
  ASSERT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
  const std::vector<std::string> texts = {
      "4194424.113",  "-4292609,797",     "  1162702.460 ", "4647245.200;x", "0.0123",
      "-0,0123",      "1.7976931348623157e308", "1.7976931348623159e308", "2.2250738585072014e-308",
      "4.9e-324",     "2.4e-324",         "-2.5e-324",      "123456789012345678901234567890",
      "0.1e1",        "1E-2",             "+.5e+1",         "9007199254740993",
      "1.00000000000000011102230246251565404236316680908203125", "'3,5'", "e", "-e1",
      "1..2",         "0x10",             "inf",            "nan", "1e-2x", "3 4",
      std::string(200, '9'), "0." + std::string(400, '0') + "1e400",
      std::string(300, ' ') + "-6.25"};
  for (const std::string& text : texts) {
    const std::string copy = ReplacedCopy(text);
    EXPECT_TRUE(SameNumber(ParseNumber(text), Expected(Strtod(copy), text))) << '"' << text << '"';
  }
}

// Decimal words of every length around the limits where the reader leaves its short way
// for from_chars (19 significant digits, 2^53, 22 decimals), with either mark, a sign,
// leading zeros and a tail; each must read as strtod reads the replaced text.
// PlainDecimal reads the same words as they stand, with white space before them.
TEST(NumberReading, GeneratedDecimalWordsAgreeWithStrtod) {
  ASSERT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
  std::uint64_t state = 2463534242u;  // xorshift, a fixed sequence
  const auto next = [&state] {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  };
  for (int i = 0; i < 20000; ++i) {
    std::string text;
    if (next() % 3 == 0) text += next() % 2 == 0 ? '-' : '+';
    if (next() % 4 == 0) text.append(next() % 5, '0');
    const std::uint64_t integerDigits = next() % 21;
    const std::uint64_t fractionDigits = next() % 26;
    for (std::uint64_t d = 0; d < integerDigits; ++d) text += static_cast<char>('0' + next() % 10);
    if (next() % 4 != 0) text += next() % 2 == 0 ? '.' : ',';
    for (std::uint64_t d = 0; d < fractionDigits; ++d) {
      text += static_cast<char>('0' + (i % 2 == 0 ? next() % 10 : (next() % 4 == 0 ? 9 : 0)));
    }
    if (next() % 6 == 0) text += ";x";
    const std::string copy = ReplacedCopy(text);
    ASSERT_TRUE(SameNumber(ParseNumber(text), Expected(Strtod(copy), text))) << '"' << text << '"';
    const std::string plain = (i % 3 == 0 ? " \t" : "") + text;
    const double plainExpected = Strtod(plain);
    const double plainGot = PlainDecimal(plain);
    ASSERT_EQ(plainGot, plainExpected) << '"' << plain << '"';
    ASSERT_EQ(std::signbit(plainGot), std::signbit(plainExpected)) << '"' << plain << '"';
  }
}

TEST(PlainDecimal, MakesNoReplacements) {
  EXPECT_EQ(PlainDecimal("  4194424.1130"), 4194424.113);
  EXPECT_EQ(PlainDecimal("\t-0.0021 x"), -0.0021);
  EXPECT_EQ(PlainDecimal("4194424,113"), 4194424.0);
  EXPECT_EQ(PlainDecimal("X=12.5"), 0.0);
  EXPECT_EQ(PlainDecimal("+1e2"), 100.0);
  EXPECT_EQ(PlainDecimal(""), 0.0);
  EXPECT_EQ(PlainDecimal("1e400"), kInf);
  EXPECT_EQ(PlainDecimal("+-5"), 0.0);
  EXPECT_EQ(PlainDecimal("   -1.5e1"), -15.0);
  EXPECT_EQ(PlainDecimal("18446744073709551617"), 18446744073709551617.0);  // 20 digits
}

// Words that a C library may read as infinities or NaN are no numbers in any reader.
TEST(NumberText, InfinityAndNanWordsAreNoNumbers) {
  for (const char* word : {"inf", "INF", "-inf", "+Inf", "infinity", "-Infinity", "nan", "NaN",
                           "-nan", "  inf", "\tNAN x"}) {
    EXPECT_EQ(PlainDecimal(word), 0.0) << word;
    EXPECT_FALSE(std::signbit(PlainDecimal(word))) << word;
    EXPECT_TRUE(std::isnan(ParseNumber(word))) << word;  // no digit: no number
  }
}

// The numbers of the geographic and D96/TM forms must be whole words: a word that only
// begins with a number (degrees with minutes and seconds, a letter before or after) or holds
// none is not one.
TEST(NumberText, WholeNumbers) {
  for (const char* word : {"46.0481255012", "46,0481255012", "-14.5", "+352.3956", ".5", "5.",
                           "1e3", "1,5E-2", "1e400", " 305.9357\t", "0"}) {
    EXPECT_TRUE(IsWholeNumber(word)) << word;
  }
  for (const char* word : {"46\xb0" "02'53.14\"", "46°02'53.14\"", "N46.048", "46.048N",
                           "46.048.1", "1,234.5", "n/a", "", " ", ".", "-", "+-5", "1e", "1e+",
                           "e5", "0x10", "inf", "nan", "3 4", "12a34", "\"46.04\""}) {
    EXPECT_FALSE(IsWholeNumber(word)) << word;
  }
}

struct WriteCase {
  double value;
  const char* point;
  const char* comma;
  friend void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.point; }
};

class WriteNumberTable : public ::testing::TestWithParam<WriteCase> {};

TEST_P(WriteNumberTable, BothForms) {
  const WriteCase& c = GetParam();
  std::string point = "<";
  WriteNumber(point, c.value, DecimalMark::Point);
  EXPECT_EQ(point, std::string("<") + c.point) << "appends, nothing else";
  std::string comma;
  WriteNumber(comma, c.value, DecimalMark::Comma);
  EXPECT_EQ(comma, c.comma);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WriteNumberTable,
    ::testing::Values(
        WriteCase{4194424.113, "4194424.113000000", "4194424,113000000"},
        WriteCase{-4292609.797, "-4292609.797000000", "-4292609,797000000"},
        WriteCase{12.5, "12.50000000000000", "12,50000000000000"},
        WriteCase{-0.0123, "-0.012300000000000", "-0,012300000000000"},
        WriteCase{0.0, "0.000000000000000", "0,000000000000000"},
        WriteCase{-0.0, "0.000000000000000", "0,000000000000000"},
        WriteCase{2.9999999999999996, "3.000000000000000", "3,000000000000000"},
        WriteCase{-1e-20, "-0.000000000000000", "-0,000000000000000"},
        WriteCase{1.0, "1.000000000000000", "1,000000000000000"},
        WriteCase{0.9999999999999999, "1.000000000000000", "1,000000000000000"},
        WriteCase{-0.0000021, "-0.000002100000000", "-0,000002100000000"},
        WriteCase{1000.0, "1000.000000000000", "1000,000000000000"},
        WriteCase{123456789012345.6, "123456789012345.6", "123456789012345,6"},
        // At 2^31 and above the comma form keeps its integer part exact.
        WriteCase{3000000000.25, "3000000000.250000", "3000000000,250000"},
        WriteCase{-4294967296.5, "-4294967296.500000", "-4294967296,500000"},
        // From 1e15 on there is no room for decimals: the whole number, exactly.
        WriteCase{1e15, "1000000000000000", "1000000000000000"},
        WriteCase{-1e20, "-100000000000000000000", "-100000000000000000000"},
        WriteCase{kInf, "inf", "inf"}, WriteCase{-kInf, "-inf", "-inf"},
        WriteCase{std::numeric_limits<double>::quiet_NaN(), "nan", "nan"}),
    [](const auto& info) { return testing::NumberedName(info.index, info.param.point, true); });

// Next to each power of ten 10^k (k = 1..15): the double just below it, the lowest double
// whose log10 rounds up to k in the C library (where a count of decimals taken from log10
// lost the sixteenth digit), the double below that, the power and the double above it.
// Every one has its 16 significant digits, the same bytes in every build; with either sign.
struct NumberCase {
  double value;
  const char* point;
  const char* comma;
  friend void PrintTo(const NumberCase& c, std::ostream* os) { *os << c.point; }
};

class WriteNumberNearPowersOfTen : public ::testing::TestWithParam<NumberCase> {};

TEST_P(WriteNumberNearPowersOfTen, SixteenDigitsOnEveryPlatform) {
  const NumberCase& c = GetParam();
  for (const double sign : {1.0, -1.0}) {
    const std::string prefix = sign < 0 ? "-" : "";
    std::string point;
    WriteNumber(point, sign * c.value, DecimalMark::Point);
    EXPECT_EQ(point, prefix + c.point);
    std::string comma;
    WriteNumber(comma, sign * c.value, DecimalMark::Comma);
    EXPECT_EQ(comma, prefix + c.comma);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, WriteNumberNearPowersOfTen,
    ::testing::Values(
        NumberCase{9.999999999999998, "9.999999999999998", "9,999999999999998"},
        NumberCase{10.0, "10.00000000000000", "10,00000000000000"},
        NumberCase{10.000000000000002, "10.00000000000000", "10,00000000000000"},
        NumberCase{99.99999999999999, "99.99999999999999", "99,99999999999999"},
        NumberCase{99.99999999999997, "99.99999999999997", "99,99999999999997"},
        NumberCase{100.0, "100.0000000000000", "100,0000000000000"},
        NumberCase{100.00000000000001, "100.0000000000000", "100,0000000000000"},
        NumberCase{999.9999999999999, "999.9999999999999", "999,9999999999999"},
        NumberCase{999.9999999999994, "999.9999999999994", "999,9999999999994"},
        NumberCase{999.9999999999993, "999.9999999999993", "999,9999999999993"},
        NumberCase{1000.0, "1000.000000000000", "1000,000000000000"},
        NumberCase{1000.0000000000001, "1000.000000000000", "1000,000000000000"},
        NumberCase{9999.999999999998, "9999.999999999998", "9999,999999999998"},
        NumberCase{9999.999999999996, "9999.999999999996", "9999,999999999996"},
        NumberCase{9999.999999999995, "9999.999999999995", "9999,999999999995"},
        NumberCase{10000.0, "10000.00000000000", "10000,00000000000"},
        NumberCase{10000.000000000002, "10000.00000000000", "10000,00000000000"},
        NumberCase{99999.99999999999, "99999.99999999999", "99999,99999999999"},
        NumberCase{99999.99999999991, "99999.99999999991", "99999,99999999991"},
        NumberCase{99999.9999999999, "99999.99999999990", "99999,99999999990"},
        NumberCase{100000.0, "100000.0000000000", "100000,0000000000"},
        NumberCase{100000.00000000001, "100000.0000000000", "100000,0000000000"},
        NumberCase{999999.9999999999, "999999.9999999999", "999999,9999999999"},
        NumberCase{999999.999999999, "999999.9999999990", "999999,9999999990"},
        NumberCase{999999.9999999988, "999999.9999999988", "999999,9999999988"},
        NumberCase{1000000.0, "1000000.000000000", "1000000,000000000"},
        NumberCase{1000000.0000000001, "1000000.000000000", "1000000,000000000"},
        NumberCase{9999999.999999998, "9999999.999999998", "9999999,999999998"},
        NumberCase{9999999.99999999, "9999999.999999991", "9999999,999999991"},
        NumberCase{9999999.999999989, "9999999.999999989", "9999999,999999989"},
        NumberCase{10000000.0, "10000000.00000000", "10000000,00000000"},
        NumberCase{10000000.000000002, "10000000.00000000", "10000000,00000000"},
        NumberCase{99999999.99999999, "99999999.99999999", "99999999,99999999"},
        NumberCase{99999999.99999991, "99999999.99999991", "99999999,99999991"},
        NumberCase{99999999.9999999, "99999999.99999990", "99999999,99999990"},
        NumberCase{100000000.0, "100000000.0000000", "100000000,0000000"},
        NumberCase{100000000.00000001, "100000000.0000000", "100000000,0000000"},
        NumberCase{999999999.9999999, "999999999.9999999", "999999999,9999999"},
        NumberCase{999999999.9999979, "999999999.9999979", "999999999,9999979"},
        NumberCase{999999999.9999977, "999999999.9999977", "999999999,9999977"},
        NumberCase{1000000000.0, "1000000000.000000", "1000000000,000000"},
        NumberCase{1000000000.0000001, "1000000000.000000", "1000000000,000000"},
        NumberCase{9999999999.999998, "9999999999.999998", "9999999999,999998"},
        NumberCase{9999999999.99998, "9999999999.999981", "9999999999,999981"},
        NumberCase{9999999999.999979, "9999999999.999979", "9999999999,999979"},
        NumberCase{10000000000.0, "10000000000.00000", "10000000000,00000"},
        NumberCase{10000000000.000002, "10000000000.00000", "10000000000,00000"},
        NumberCase{99999999999.99998, "99999999999.99998", "99999999999,99998"},
        NumberCase{99999999999.9998, "99999999999.99980", "99999999999,99980"},
        NumberCase{99999999999.99979, "99999999999.99979", "99999999999,99979"},
        NumberCase{100000000000.0, "100000000000.0000", "100000000000,0000"},
        NumberCase{100000000000.00002, "100000000000.0000", "100000000000,0000"},
        NumberCase{999999999999.9999, "999999999999.9999", "999999999999,9999"},
        NumberCase{999999999999.9979, "999999999999.9979", "999999999999,9979"},
        NumberCase{999999999999.9978, "999999999999.9978", "999999999999,9978"},
        NumberCase{1000000000000.0, "1000000000000.000", "1000000000000,000"},
        NumberCase{1000000000000.0001, "1000000000000.000", "1000000000000,000"},
        NumberCase{9999999999999.998, "9999999999999.998", "9999999999999,998"},
        NumberCase{9999999999999.98, "9999999999999.980", "9999999999999,980"},
        NumberCase{9999999999999.979, "9999999999999.979", "9999999999999,979"},
        NumberCase{10000000000000.0, "10000000000000.00", "10000000000000,00"},
        NumberCase{10000000000000.002, "10000000000000.00", "10000000000000,00"},
        NumberCase{99999999999999.98, "99999999999999.98", "99999999999999,98"},
        NumberCase{99999999999999.81, "99999999999999.81", "99999999999999,81"},
        NumberCase{99999999999999.8, "99999999999999.80", "99999999999999,80"},
        NumberCase{100000000000000.0, "100000000000000.0", "100000000000000,0"},
        NumberCase{100000000000000.02, "100000000000000.0", "100000000000000,0"},
        NumberCase{999999999999999.9, "999999999999999.9", "999999999999999,9"},
        NumberCase{999999999999998.0, "999999999999998.0", "999999999999998,0"},
        NumberCase{999999999999997.9, "999999999999997.9", "999999999999997,9"},
        NumberCase{1000000000000000.0, "1000000000000000", "1000000000000000"},
        NumberCase{1000000000000000.1, "1000000000000000", "1000000000000000"}),
    [](const auto& info) { return testing::NumberedName(info.index, info.param.point, true); });

// The point form is the fixed-point conversion of the C library with d decimals,
// ties included (2^-16 has its sixteenth decimal 5; 123456789012345.25 its second).
TEST(WriteNumber, PointFormMatchesTheFixedPointConversion) {
  ASSERT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
  std::vector<double> values = {0.0000152587890625, 123456789012345.25, 0.1, 0.7, 99.99999999999999,
                                9.999999999999999e14, 1e-15, 5e-16, 4e-16, 0.0005};
  std::uint64_t state = 88172645463325252u;  // xorshift, a fixed sequence
  for (int i = 0; i < 2000; ++i) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    const double unit = static_cast<double>(state >> 11) / 9007199254740992.0;  // [0, 1)
    const double value = (unit - 0.5) * std::pow(10.0, i % 24 - 8);
    values.push_back(value);
  }
  // Next to each power of ten, where the number of decimals changes.
  for (double power = 1.0; power <= 1e15; power *= 10.0) {
    double below = power;
    double above = power;
    for (int step = 0; step < 40; ++step) {
      below = std::nextafter(below, 0.0);
      above = std::nextafter(above, 1e300);
      values.insert(values.end(), {below, above, -below});
    }
    values.push_back(power * (1.0 + 2e-12));
    values.push_back(power * (1.0 - 2e-12));
  }
  for (const double value : values) {
    if (value == 0.0 || std::fabs(value) >= 1e15) continue;
    const double magnitude = std::fabs(value);
    // 16 significant digits: as many decimals as the integer part leaves of them.
    const int decimals =
        magnitude < 1 ? 15 : 16 - static_cast<int>(std::to_string(static_cast<std::uint64_t>(magnitude)).size());
    char expected[64];
    std::snprintf(expected, sizeof expected, "%.*f", decimals, value);
    std::string got;
    WriteNumber(got, value, DecimalMark::Point);
    ASSERT_EQ(got, expected) << value;
  }
}

// The exact fixed-point writer gives what to_chars gives for every double it accepts, ties
// (rounded to even) and subnormals included, and accepts the values of coordinate files.
TEST(FixedChars, MatchesToChars) {
  std::vector<double> values = {0.125,   0.375,   2.5,      -2.5,     0.0,     -0.0,
                                1e-300,  -5e-324, 4194424.113, -0.0021, 0.00005, 0.000015,
                                4.5e15,  1e17,    123456789012345.25};
  std::uint64_t state = 88172645463325252u;
  for (int i = 0; i < 20000; ++i) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    // Raw bit patterns, and values with few significant bits (ties at some precision).
    values.push_back(i % 2 == 0 ? std::bit_cast<double>(state)
                                : std::ldexp(static_cast<double>(state >> 44), i % 60 - 50));
  }
  int accepted = 0;
  for (std::size_t n = 0; n < values.size(); ++n) {
    const int decimals = static_cast<int>(n % 18);
    char got[64];
    char* end = FixedChars(got, got + sizeof got, values[n], decimals);
    if (end == nullptr) continue;
    ++accepted;
    char expected[400];
    const auto result = std::to_chars(expected, expected + sizeof expected, values[n],
                                      std::chars_format::fixed, decimals);
    ASSERT_EQ(std::string(got, end), std::string(expected, result.ptr))
        << values[n] << " with " << decimals;
  }
  EXPECT_GT(accepted, 10000);
  char text[18];
  char* end = FixedChars(text, text + sizeof text, -4292609.797, 9);
  ASSERT_NE(end, nullptr);
  EXPECT_EQ(std::string(text, end), "-4292609.797000000");
  EXPECT_EQ(FixedChars(text, text + 17, -4292609.797, 9), nullptr) << "one byte short";
}

// Decimal-mark pass over small fixtures.
struct MarkCase {
  const char* name;
  std::string bytes;
  DecimalMarkWords words;
  DecimalMark mark;
  friend void PrintTo(const MarkCase& c, std::ostream* os) { *os << c.name; }
};

constexpr DecimalMarkWords kTxtWords{4, 2, 3, false};
constexpr DecimalMarkWords kXyzWords{3, 1, 2, false};
constexpr DecimalMarkWords kAscWords{3, 1, 2, true};

class DecimalMarkPass : public ::testing::TestWithParam<MarkCase> {};

TEST_P(DecimalMarkPass, DecidesOnTheFirstDecisiveLine) {
  const MarkCase& c = GetParam();
  ScratchFolder folder(std::string("decimal-mark-") + c.name);
  const std::string path = folder.File("input.txt");
  WriteBytes(path, c.bytes);
  LineReader reader;
  ASSERT_TRUE(reader.Open(path));
  EXPECT_EQ(DetectDecimalMark(reader, c.words, nullptr), c.mark);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DecimalMarkPass,
    ::testing::Values(
        MarkCase{"whole_numbers", "1 2 3\r\n4 5 6\r\n", kXyzWords, DecimalMark::Point},
        MarkCase{"empty", "", kXyzWords, DecimalMark::Point},
        MarkCase{"commas_first",
                 "4194424,113 1162702,460 4647245,200\r\n4194424.113 1162702.460 4647245.200\r\n",
                 kXyzWords, DecimalMark::Comma},
        MarkCase{"points", "4194424.113 1162702.460 4647245.200\r\n", kXyzWords,
                 DecimalMark::Point},
        // In one line the last mark of X then Y wins; Z is never looked at.
        MarkCase{"last_in_line_wins", "1,5 2.5 3,5\r\n", kXyzWords, DecimalMark::Point},
        MarkCase{"z_ignored", "1 2 3,5\r\n4.5 5 6\r\n", kXyzWords, DecimalMark::Point},
        // Short lines are passed over, so the header's commas do not count.
        MarkCase{"short_lines_skipped", "x,y z,w\r\nA 1,5 2 3\r\n", kTxtWords, DecimalMark::Comma},
        MarkCase{"txt_name_ignored", "A.B 1 2 3\r\nC 1,5 2 3\r\n", kTxtWords, DecimalMark::Comma},
        MarkCase{"asc_semicolons", "1,5;2,5;3,5\r\n", kAscWords, DecimalMark::Comma},
        MarkCase{"semicolons_not_separating", "1,5;2,5;3,5\r\n7.5 8 9\r\n", kXyzWords,
                 DecimalMark::Point}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DecimalMarkPassStatus, CalledAfterEveryThousandthLine) {
  ScratchFolder folder("decimal-mark-status");
  const std::string path = folder.File("input.xyz");
  std::string bytes;
  for (int i = 0; i < 2500; ++i) bytes += "1 2 3\r\n";
  bytes += "4,5 6 7\r\n8 9 10\r\n";
  WriteBytes(path, bytes);
  LineReader reader;
  ASSERT_TRUE(reader.Open(path));
  int calls = 0;
  EXPECT_EQ(DetectDecimalMark(reader, kXyzWords, [&] { ++calls; }), DecimalMark::Comma);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(reader.LineNumber(), 2501u) << "stops at the deciding line";
}

}  // namespace
}  // namespace koravin
