// SINEX lines in their columns: epochs, numbers, parameter and matrix lines, the header.
#include "files/sinex_format.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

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
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseSinexEpoch(c.text), c.expected);
    if (c.expected) {
      std::string written;
      AppendSinexEpoch(written, *c.expected);
      EXPECT_EQ(written, c.text);
    }
  }
  EXPECT_TRUE(ParseSinexEpoch("00:000:00000")->IsNone());
  EXPECT_FALSE(ParseSinexEpoch("00:001:00000")->IsNone());
}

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
  EXPECT_EQ(p.point, " A");
  EXPECT_EQ(p.soln, "   1");
  EXPECT_EQ(p.refEpoch, (SinexEpoch{2015, 1, 0, false}));
  EXPECT_EQ(p.unit, "m/y");
  EXPECT_EQ(p.value, -2.71143126048099e-3);
  EXPECT_EQ(p.sigma, 1e-4);

  std::string out;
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
  EXPECT_EQ(ReplaceSinexCreation(line, *header, SinexEpoch{2026, 350, 78612, true}),
            "%=SNX 2.02 EUR 26:350:78612 EUR 15:001:00000 24:050:00000 P 00030 2 S          V");
  EXPECT_FALSE(ParseSinexHeader("%=SNX 1.00 EUR 24:100:00000"));
  EXPECT_FALSE(ParseSinexHeader("%=SNX 2.02 EUR 24:1x0:00000"));
  EXPECT_FALSE(ParseSinexHeader("+FILE/REFERENCE"));
  EXPECT_FALSE(ParseSinexHeader(""));
}

TEST(SinexFrameName, FindsItrfAndIgsNames) {
  struct Case {
    const char* line;
    const char* name;  // nullptr: none
    std::size_t position;
  };
  const Case cases[] = {
      {" REFERENCE FRAME IGb14 AT EPOCH OF 2010.0", "IGb14", 17},
      {" REFERENCE FRAME    ITRF20", "ITRF2020", 20},
      {" REFERENCE FRAME    ITRF97", "ITRF1997", 20},
      {" Solution in ITRF2014.", "ITRF2014", 13},
      {" REFERENCE FRAME IGS20 AT EPOCH OF 2015.0", "IGS20", 17},
      {" OUTPUT             Station positions and velocities", nullptr, 0},
      {" IG123 is no frame", nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const auto found = FindSinexFrameName(c.line);
    if (c.name == nullptr) {
      EXPECT_FALSE(found);
      continue;
    }
    ASSERT_TRUE(found);
    EXPECT_EQ(found->name, c.name);
    EXPECT_EQ(found->position, c.position);
  }
  EXPECT_TRUE(IsPackedSinex("\x1F\x8B\x08"));
  EXPECT_TRUE(IsPackedSinex("\x1F\x9D"));
  EXPECT_FALSE(IsPackedSinex("%=SNX"));
}

}  // namespace
}  // namespace koravin
