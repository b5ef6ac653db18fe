// SINEX lines in their columns: epochs, numbers, parameter and matrix lines, the header.
#include "files/sinex_format.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace koravin {
namespace {

TEST(SinexEpoch, ReadsTwoAndFourDigitYearsAndRefusesOtherTexts) {
  struct Case {
    const char* text;
    std::optional<SinexEpoch> expected;
  };
  const Case cases[] = {
      {"15:001:00000", SinexEpoch{2015, 1, 0, false}},
      {"49:366:86399", std::nullopt},  // 2049 is no leap year
      {"48:366:86399", SinexEpoch{2048, 366, 86399, false}},
      {"50:001:00000", SinexEpoch{1950, 1, 0, false}},  // 50..99 are the 1900s
      {"99:365:43200", SinexEpoch{1999, 365, 43200, false}},
      {"16:275:36600", SinexEpoch{2016, 275, 36600, false}},
      {"2016:275:36600", SinexEpoch{2016, 275, 36600, true}},
      {"00:000:00000", SinexEpoch{2000, 0, 0, false}},  // "no epoch"
      {"15:000:00001", std::nullopt},
      {"15:366:00000", std::nullopt},
      {"15:001:86400", SinexEpoch{2015, 1, 86400, false}},  // the end of the day
      {"15:001:86401", std::nullopt},
      {"15:1:0", std::nullopt},
      {"15-001-00000", std::nullopt},
      {"1a:001:00000", std::nullopt},
      {" 15:001:00000", std::nullopt},
  };
  // Each accepted text is also written back and must come out as it went in. The epoch's last
  // member makes that possible: it records a four-digit year, so 16:275:36600 and 2016:275:36600
  // differ in that flag alone.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseSinexEpoch(c.text), c.expected);
    if (c.expected) {
      std::string written;
      AppendSinexEpoch(written, *c.expected);
      EXPECT_EQ(written, c.text);
    }
  }
  // Year 2000 with day 0 and second 0 means no epoch. Day 1 of that year is a real date, so the
  // year and the seconds alone do not decide.
  EXPECT_TRUE(ParseSinexEpoch("00:000:00000")->IsNone());
  EXPECT_FALSE(ParseSinexEpoch("00:001:00000")->IsNone());
}

// D serves as exponent letter beside E, and a plain integer is a number too. The whole field must
// be used up: a trailing x, a decimal comma or a second number refuses it. Blank fields and the
// overflowing 1e400 give no value rather than zero or infinity.
TEST(SinexNumber, ReadsFortranNumbersAndRefusesWhatIsNoNumber) {
  struct Case {
    const char* field;
    std::optional<double> expected;
  };
  const Case cases[] = {
      {"  4.29260978726821e+06", 4292609.78726821},
      {"-2.71143126048099E-03", -2.71143126048099e-3},
      {"+1.5D+02", 150.0},
      {"0.1d-1", 0.01},
      {"12", 12.0},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"1.0e+06x", std::nullopt},
      {"1,5", std::nullopt},
      {"inf", std::nullopt},
      {"nan", std::nullopt},
      {"1e400", std::nullopt},
      {"1.0 2.0", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    EXPECT_EQ(ParseSinexNumber(c.field), c.expected);
  }
}

// A sign or blank, one digit, the point, the decimals and a four-character exponent make decimals
// + 7 characters: 21 for 14 decimals, 12 for 5. Rounding may raise the exponent, as
// 9.999999999999999e-8 becomes 1.00000000000000E-07. A value too small for two exponent digits
// becomes zero, which keeps the width.
TEST(SinexNumber, WritesTheFormatsWidths) {
  struct Case {
    double value;
    int decimals;
    const char* expected;
  };
  const Case cases[] = {
      {4292609.78726821, 14, " 4.29260978726821E+06"},
      {-2.71143126048099e-3, 14, "-2.71143126048099E-03"},
      {0.0, 14, " 0.00000000000000E+00"},
      {1e-120, 14, " 0.00000000000000E+00"},  // no room for three exponent digits
      {9.999999999999999e-8, 14, " 1.00000000000000E-07"},
      {1.0e-3, 5, " 1.00000E-03"},
  };
  for (const Case& c : cases) {
    std::string out;
    AppendSinexNumber(out, c.value, c.decimals);
    EXPECT_EQ(out, c.expected);
    EXPECT_EQ(out.size(), static_cast<std::size_t>(c.decimals + 7));
  }
}

// Counted from 0, the index ends at 5, the epoch starts at 27, the value fills 47 to 67 and the
// standard deviation 69 to 79. The tests below cut and patch the line at these places, so a change
// of its spacing breaks them.
constexpr const char* kEstimate =
    "     4 VELX   GSR1  A    1 15:001:00000 m/y  2 -2.71143126048099e-03 1.00000e-04";
constexpr const char* kEstimateFourDigits =
    "     1 STAX   GSR1  A    2 2015:001:00000 m    2  4.29260978726821e+06 1.00000e-03";

TEST(SinexParameterLine, ReadsTheColumnsAndWritesTheLineAnew) {
  SinexParameterLine p;
  ASSERT_EQ(ParseSinexParameterLine(kEstimate, p), SinexLineFault::None);
  EXPECT_EQ(p.index, 4);
  EXPECT_EQ(p.type, "VELX");
  EXPECT_EQ(p.site, "GSR1");
  // Point and solution number keep their leading blanks, while type and unit lose their padding;
  // comparisons must use the same form.
  EXPECT_EQ(p.point, " A");
  EXPECT_EQ(p.soln, "   1");
  EXPECT_EQ(p.refEpoch, (SinexEpoch{2015, 1, 0, false}));
  EXPECT_EQ(p.unit, "m/y");
  EXPECT_EQ(p.value, -2.71143126048099e-3);
  EXPECT_EQ(p.sigma, 1e-4);

  std::string out;
  // Epoch, value and standard deviation are the new ones; the other columns come out as they stood
  // in the old line. 1.0000123e-4 shrinks to five decimals, 1.00001E-04, and the value to
  // fourteen.
  AppendSinexParameterLine(out, kEstimate, p, SinexEpoch{2016, 275, 36600, false},
                           1.2991390453251234e-2, 1.0000123e-4);
  EXPECT_EQ(out,
            "     4 VELX   GSR1  A    1 16:275:36600 m/y  2  1.29913904532512E-02 1.00001E-04");
  EXPECT_EQ(out.size(), 80u);

  // Four-digit years: every column after the epoch two places further right.
  ASSERT_EQ(ParseSinexParameterLine(kEstimateFourDigits, p), SinexLineFault::None);
  EXPECT_EQ(p.refEpoch, (SinexEpoch{2015, 1, 0, true}));
  EXPECT_EQ(p.unit, "m");
  EXPECT_EQ(p.value, 4292609.78726821);
  out.clear();
  AppendSinexParameterLine(out, kEstimateFourDigits, p, SinexEpoch{2016, 275, 36600, true},
                           -1.5, 2e-3);
  EXPECT_EQ(out,
            "     1 STAX   GSR1  A    2 2016:275:36600 m    2 -1.50000000000000E+00 2.00000E-03");

  // A line without a standard deviation (a NORMAL_EQUATION_VECTOR's) is written without one.
  const std::string withoutSigma = std::string(kEstimate).substr(0, 68);
  // Cutting at 68 ends the line right after the value. p is used again from the line before, so a
  // hasSigma left over from it would be caught.
  ASSERT_EQ(ParseSinexParameterLine(withoutSigma, p), SinexLineFault::None);
  EXPECT_FALSE(p.hasSigma);
  out.clear();
  AppendSinexParameterLine(out, withoutSigma, p, SinexEpoch{2016, 275, 36600, false}, 1.5, 0.0);
  EXPECT_EQ(out, "     4 VELX   GSR1  A    1 16:275:36600 m/y  2  1.50000000000000E+00");
}

TEST(SinexParameterLine, NamesWhatIsWrong) {
  const std::string good = kEstimate;
  struct Case {
    std::string line;
    SinexLineFault fault;
  };
  // Each line is the good one with a single defect: cut inside the value, or a wrong character in
  // the index, the epoch, the value or the standard deviation. A bad index counts as Columns, not
  // as Number.
  const Case cases[] = {
      {good.substr(0, 60), SinexLineFault::Columns},
      {"    x4" + good.substr(6), SinexLineFault::Columns},
      {good.substr(0, 27) + "15:001:0000x" + good.substr(39), SinexLineFault::Epoch},
      {good.substr(0, 50) + "x" + good.substr(51), SinexLineFault::Number},
      {good.substr(0, 70) + "1.0000?e-04", SinexLineFault::Number},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    SinexParameterLine p;
    EXPECT_EQ(ParseSinexParameterLine(c.line, p), c.fault);
  }
}

TEST(SinexMatrix, ReadsFormsAndLines) {
  EXPECT_EQ(ParseSinexMatrixForm(" L COVA")->lower, true);
  EXPECT_EQ(ParseSinexMatrixForm(" U CORR")->type, SinexMatrixType::Corr);
  EXPECT_EQ(ParseSinexMatrixForm(" U INFO")->lower, false);
  EXPECT_FALSE(ParseSinexMatrixForm(" X COVA"));
  EXPECT_FALSE(ParseSinexMatrixForm(" L"));
  EXPECT_FALSE(ParseSinexMatrixForm(" L COVX"));
  // SOLUTION/NORMAL_EQUATION_MATRIX: the triangle alone (or with INFO), always Normal.
  EXPECT_EQ(ParseSinexNormalMatrixForm(" L")->type, SinexMatrixType::Normal);
  EXPECT_EQ(ParseSinexNormalMatrixForm(" U ")->lower, false);
  EXPECT_EQ(ParseSinexNormalMatrixForm(" L INFO")->lower, true);
  // COVA is refused here though the other parser takes it: a normal equation matrix has no such
  // type.
  for (const char* words : {"", " X", " LU", " L COVA", " L INFOS"}) {
    EXPECT_FALSE(ParseSinexNormalMatrixForm(words)) << words;
  }

  SinexMatrixLine m;
  ASSERT_EQ(ParseSinexMatrixLine("    12     1  1.30418123366743E-06 -2.10000000000000E-07  "
                                 "1.20000000000000E-06",
                                 m),
            SinexLineFault::None);
  EXPECT_EQ(m.row, 12);
  EXPECT_EQ(m.column, 1);
  ASSERT_EQ(m.count, 3);
  EXPECT_EQ(m.values[1], -2.1e-7);
  std::string out;
  AppendSinexMatrixLine(out, m.row, m.column, m.values, m.count);
  EXPECT_EQ(out,
            "    12     1  1.30418123366743E-06 -2.10000000000000E-07  1.20000000000000E-06");
  // A matrix line needs one to three values and indices counted from 1. No value, four values or
  // row 0 is a Columns fault; a word in a value's place is a Number fault.
  EXPECT_EQ(ParseSinexMatrixLine("     1     1", m), SinexLineFault::Columns);
  EXPECT_EQ(ParseSinexMatrixLine("     1     1  1.0 2.0 3.0 4.0", m), SinexLineFault::Columns);
  EXPECT_EQ(ParseSinexMatrixLine("     1     1  1.0 zwei", m), SinexLineFault::Number);
  EXPECT_EQ(ParseSinexMatrixLine("     0     1  1.0", m), SinexLineFault::Columns);
}

TEST(SinexHeader, ReadsTheVersionAndReplacesTheCreationTime) {
  const std::string line =
      "%=SNX 2.02 EUR 24:100:00000 EUR 15:001:00000 24:050:00000 P 00030 2 S          V";
  const auto header = ParseSinexHeader(line);
  ASSERT_TRUE(header);
  EXPECT_EQ(header->version, "2.02");
  // The epoch asks for a four-digit year, yet the header's own creation time had two, so 2026 is
  // written as 26 and the columns behind it stay in place.
  EXPECT_EQ(ReplaceSinexCreation(line, *header, SinexEpoch{2026, 350, 78612, true}),
            "%=SNX 2.02 EUR 26:350:78612 EUR 15:001:00000 24:050:00000 P 00030 2 S          V");
  EXPECT_FALSE(ParseSinexHeader("%=SNX 1.00 EUR 24:100:00000"));
  EXPECT_FALSE(ParseSinexHeader("%=SNX 2.02 EUR 24:1x0:00000"));
  EXPECT_FALSE(ParseSinexHeader("+FILE/REFERENCE"));
  EXPECT_FALSE(ParseSinexHeader(""));
}

// Names come back spelled out in full, left to right, with the position where the line's own
// spelling starts: etrf00 at 18 is returned as ETRF2000, so the name's length is not that of the
// text it was read from. D96-17 is taken whole, not as D96. Names inside file names, host names or
// mail addresses do not count.
TEST(SinexFrameName, FindsEveryItrsAndEtrs89NameOfALine) {
  struct Case {
    const char* line;
    std::vector<std::pair<const char*, std::size_t>> names;  // name and position
  };
  const Case cases[] = {
      {" REFERENCE FRAME IGb14 AT EPOCH OF 2010.0", {{"IGb14", 17}}},
      {" REFERENCE FRAME    ITRF20", {{"ITRF2020", 20}}},
      {" REFERENCE FRAME    ITRF97", {{"ITRF1997", 20}}},
      {" Solution in ITRF2014.", {{"ITRF2014", 13}}},
      {" Aligned to IGb14 (ITRF2014)", {{"IGb14", 12}, {"ITRF2014", 19}}},
      {" ETRS89/ETRF2000, etrf00 and ETRF89", {{"ETRS89", 1}, {"ETRF2000", 8}, {"ETRF2000", 18},
                                              {"ETRF1989", 29}}},
      {" REFERENCE FRAME D96-17 AT EPOCH OF 2016.75", {{"D96-17", 17}}},
      {" D17, then D96 (D96-17)", {{"D17", 1}, {"D96", 11}, {"D96-17", 16}}},
      {" OUTPUT             Station positions and velocities", {}},
      {" IG123 is no frame, nor ITRF2014a, XITRF2014, ITRF201, D170 or ETRS890", {}},
      {" ANTEX igs14.atx, igs14_2035.atx, www.itrf2014.org, mail@d17.si, ETRS89_D96", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const std::vector<SinexFrameName> found = FindSinexFrameNames(c.line);
    ASSERT_EQ(found.size(), c.names.size());
    for (std::size_t i = 0; i < found.size(); ++i) {
      EXPECT_EQ(found[i].name, c.names[i].first);
      EXPECT_EQ(found[i].position, c.names[i].second);
    }
  }
}

// The question has a direction: may this name label that frame? ETRS89 fits both D96-17 and D17,
// ETRF2000 fits D17 but not D96-17, and neither D17 nor D96 fits D96-17. Letter case does not
// matter.
TEST(SinexFrameName, StandsForItsFrameByTheNamesOfItsFamily) {
  struct Case {
    const char* name;
    const char* frame;
    bool standsFor;
  };
  const Case cases[] = {
      {"ITRF2020", "ITRF2020", true}, {"itrf2020", "ITRF2020", true},
      {"IGS20", "ITRF2020", true},    {"IGb14", "ITRF2014", true},
      {"IGb14", "ITRF2020", false},   {"ETRS89", "ITRF2020", false},
      {"ETRS89", "D96-17", true},     {"ETRS89", "D17", true},
      {"ETRF2000", "D17", true},      {"ETRF2000", "D96-17", false},
      {"ETRF2014", "D17", false},     {"D17", "D96-17", false},
      {"d96-17", "D96-17", true},     {"D96", "D96-17", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SinexFrameNameStandsFor(c.name, c.frame), c.standsFor) << c.name << " " << c.frame;
  }
}

// The epoch is replaced where a number follows the words AT EPOCH OF, in capitals or not, and is
// not added where there is none. Blanks and other text stay, as in the third case.
TEST(SinexFrameName, ReplacesEveryNameAndTheEpochStatedWithThem) {
  struct Case {
    const char* line;
    const char* frame;
    const char* epoch;
    const char* written;
  };
  const Case cases[] = {
      {" REFERENCE FRAME IGS20 AT EPOCH OF 2015.0", "D96-17", "2016.75",
       " REFERENCE FRAME D96-17 AT EPOCH OF 2016.75"},
      {" Aligned to IGb14 (ITRF2014)", "D17", "2016.75", " Aligned to D17 (D17)"},
      {" REFERENCE FRAME D96-17 at epoch of   2016.75, fixed", "ITRF2014", "2021.4973",
       " REFERENCE FRAME ITRF2014 at epoch of   2021.4973, fixed"},
      {" ETRS89 AT EPOCH OF", "ITRF2014", "2021.4973", " ITRF2014 AT EPOCH OF"},
  };
  for (const Case& c : cases) {
    // The positions belong to this very line. Replacement changes lengths, as IGS20 to D96-17 adds
    // a character, so they do not fit the result.
    const std::vector<SinexFrameName> names = FindSinexFrameNames(c.line);
    EXPECT_EQ(ReplaceSinexFrameNames(c.line, names, c.frame, c.epoch), c.written);
  }
}

// textColumn is where the text starts; what stands before it is repeated on each continuation
// line. In a line that is too long, runs of blanks shrink first: 83 characters with four inner
// blanks become exactly 80 and need no break. Otherwise it breaks between words. 85 letters
// without a blank have to be cut, 79 behind the leading blank and 6 on the next line.
TEST(SinexTextLine, StaysWithin80ColumnsAndLosesNoWord) {
  const std::string full(80, 'x');
  struct Case {
    std::string line;
    std::size_t textColumn;
    std::string written;  // lines separated by '|'
  };
  const std::string info = " DESCRIPTION        ";
  const Case cases[] = {
      {" " + full.substr(1), 1, " " + full.substr(1)},
      {" word" + std::string(80, ' '), 1, " word"},
      {" a    b" + std::string(76, 'c'), 1, " a b" + std::string(76, 'c')},
      {info + std::string(56, 'x') + "   y z", 20, info + std::string(56, 'x') + " y z"},
      {info + "Example made for KORAVIN: 4 Slovenian stations, GSR1 with 2 SOLNs", 20,
       info + "Example made for KORAVIN: 4 Slovenian stations, GSR1 with 2|" + info +
           "SOLNs"},
      {" " + std::string(85, 'z'), 1, " " + std::string(79, 'z') + "| " + std::string(6, 'z')},
  };
  for (const Case& c : cases) {
    std::string out;
    AppendSinexTextLine(out, c.line, c.textColumn, "|");
    // The last line has an end mark too, which the expected text leaves out.
    out.pop_back();
    EXPECT_EQ(out, c.written);
    std::size_t start = 0;
    for (std::size_t end = out.find('|'); start <= out.size();
         start = end + 1, end = out.find('|', start)) {
      EXPECT_LE((end == std::string::npos ? out.size() : end) - start, 80u) << out;
      if (end == std::string::npos) break;
    }
  }
}

TEST(SinexFile, PackedFilesAreKnownByTheirFirstBytes) {
  EXPECT_TRUE(IsPackedSinex("\x1F\x8B\x08"));
  EXPECT_TRUE(IsPackedSinex("\x1F\x9D"));
  EXPECT_FALSE(IsPackedSinex("%=SNX"));
}

}  // namespace
}  // namespace koravin
