// The SINEX run's epochs (REF_EPOCH as an instant of the calendar, two or four year digits
// written back as read), the FILE/COMMENT block it writes, and a priori values beside the
// estimates.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "calendar/determination_time.h"
#include "engine/transform.h"
#include "files/sinex_format.h"
#include "run/run.h"
#include "tests/run/sinex_fixture.h"

namespace koravin {
namespace {

using testing::Document;
using testing::Layout;
using testing::LinesOf;
using testing::MakeDocument;
using testing::Parse;
using testing::Parsed;
using testing::ReadBytes;
using testing::Replace;
using testing::ReplaceAll;

class SinexBlocks : public testing::SinexRunTest {};

// The REF_EPOCH of every station parameter of `text` set to `epoch`.
std::string WithRefEpoch(const std::string& text, const std::string& epoch) {
  return ReplaceAll(text, " 15:001:00000 m", " " + epoch + " m");
}

TEST_F(SinexBlocks, RefEpochIsTheInstantOfTheCalendarDateAndTime) {
  struct Case {
    const char* refEpoch;
    DeterminationTime time;  // the same instant, UTC
  };
  const Case cases[] = {
      {"24:100:43200", {2024, 4, 9, 12, 0, 0}},  // after 29 February of a leap year
      {"23:100:43200", {2023, 4, 10, 12, 0, 0}},
      {"24:060:00000", {2024, 2, 29, 0, 0, 0}},
      {"20:366:86399", {2020, 12, 31, 23, 59, 59}},
      {"2024:100:43200", {2024, 4, 9, 12, 0, 0}},
  };
  const Layout layout{true, true, SinexMatrixType::Cova, false, Direction::ItrsToEtrs};
  const Document doc = MakeDocument(layout);
  const Parsed in = Parse(doc.text);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.refEpoch);
    host_ = testing::RecordingHost();
    Choose("epoha.snx", WithRefEpoch(doc.text, c.refEpoch), Direction::ItrsToEtrs, true);
    ASSERT_EQ(Run(), RunOutcome::Completed);
    const Parsed out = Parse(ReadBytes(folder_.File("epoha_D96-17.SNX")));
    ASSERT_EQ(out.values.size(), in.values.size());

    DeterminationTime time = c.time;
    ComputeEpoch(time);
    TransformRequest request = Request(layout);
    request.epoch = time.epoch;
    for (std::size_t a = 0; a < in.values.size(); a += 6) {
      request.point = {in.values[a], in.values[a + 1], in.values[a + 2],
                       in.values[a + 3], in.values[a + 4], in.values[a + 5]};
      const PointState result = TransformPoint(request);
      for (int k = 0; k < 6; ++k) {
        std::string expected;
        AppendSinexNumber(expected, (&result.X)[k], kSinexValueDecimals);
        std::string written;
        AppendSinexNumber(written, out.values[a + static_cast<std::size_t>(k)],
                          kSinexValueDecimals);
        EXPECT_EQ(written, expected) << a + static_cast<std::size_t>(k);
      }
    }
  }
}

TEST_F(SinexBlocks, FourDigitEpochsAreWrittenBackWithFourDigitsInTheirColumns) {
  for (const Direction direction : {Direction::ItrsToEtrs, Direction::EtrsToItrs}) {
    SCOPED_TRACE(static_cast<int>(direction));
    const bool fromItrs = direction == Direction::ItrsToEtrs;
    const Document doc = MakeDocument({true, true, SinexMatrixType::Cova, false, direction});
    const std::string twoDigits = fromItrs ? "15:001:00000" : "16:275:36600";
    const std::string fourDigits = "20" + twoDigits;
    const std::string suffix = fromItrs ? "_D96-17.SNX" : "_ITRF2020.SNX";
    host_ = testing::RecordingHost();
    Choose("dve.snx", doc.text, direction, true);
    ASSERT_EQ(Run(), RunOutcome::Completed);
    host_ = testing::RecordingHost();
    Choose("stiri.snx",
           ReplaceAll(doc.text, " " + twoDigits + " m", " " + fourDigits + " m"), direction,
           true);
    ASSERT_EQ(Run(), RunOutcome::Completed);

    // Line by line the same but for the epochs' two more digits, every later column with them.
    const std::vector<std::string> two = LinesOf(ReadBytes(folder_.File("dve" + suffix)));
    const std::vector<std::string> four = LinesOf(ReadBytes(folder_.File("stiri" + suffix)));
    ASSERT_EQ(two.size(), four.size());
    const std::string written = fromItrs ? "16:275:36600" : "21:182:43200";
    int parameters = 0;
    for (std::size_t i = 1; i < two.size(); ++i) {  // the header's creation time aside
      SinexParameterLine parsed;
      if (two[i].size() > 40 && two[i].substr(27, 12) == written) {
        ++parameters;
        EXPECT_EQ(four[i], two[i].substr(0, 27) + "20" + two[i].substr(27)) << i;
        ASSERT_EQ(ParseSinexParameterLine(four[i], parsed), SinexLineFault::None) << four[i];
        EXPECT_TRUE(parsed.refEpoch.fourDigitYear);
      } else {
        EXPECT_EQ(four[i], two[i]) << i;
      }
    }
    EXPECT_EQ(parameters, 24);
  }
}

// Where the output's FILE/COMMENT block stands: the input's own, with KORAVIN's line added
// at its end; else a new one right after FILE/REFERENCE; else right after the header line.
TEST_F(SinexBlocks, OneCommentBlockStandsAfterTheReferenceOrTheHeader) {
  const Document doc = MakeDocument({false, true, SinexMatrixType::Cova, false,
                                     Direction::ItrsToEtrs});
  const std::string reference = "+FILE/REFERENCE\n DESCRIPTION        KORAVIN test\n-FILE/REFERENCE\n";
  struct Case {
    const char* what;
    std::string text;
    std::size_t commentLine;  // where "+FILE/COMMENT" stands in the output, from 0
    std::size_t koravinLine;  // where KORAVIN's line stands
  };
  const Case cases[] = {
      {"FILE/REFERENCE alone", doc.text, 5, 6},
      {"neither", Replace(doc.text, reference, ""), 1, 2},
      {"both", Replace(doc.text, "-FILE/REFERENCE\n",
                       "-FILE/REFERENCE\n+FILE/COMMENT\n An analyst's words\n-FILE/COMMENT\n"),
       5, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    host_ = testing::RecordingHost();
    Choose("opomba.snx", c.text, Direction::ItrsToEtrs, false);
    ASSERT_EQ(Run(), RunOutcome::Completed);
    const std::vector<std::string> lines = LinesOf(ReadBytes(folder_.File("opomba_D96-17.SNX")));
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "+FILE/COMMENT"), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "-FILE/COMMENT"), 1);
    ASSERT_GT(lines.size(), c.koravinLine + 1);
    EXPECT_EQ(lines[c.commentLine], "+FILE/COMMENT");
    EXPECT_EQ(lines[c.koravinLine].rfind(" KORAVIN ", 0), 0u) << lines[c.koravinLine];
    EXPECT_EQ(lines[c.koravinLine + 1], "-FILE/COMMENT");
  }
}

TEST_F(SinexBlocks, AprioriStationOutsideTheDomainIsCopiedWhileItsEstimateIsTransformed) {
  const Document doc = MakeDocument({false, true, SinexMatrixType::Cova, false,
                                     Direction::ItrsToEtrs, true});
  // KOPE's a priori STAX far out of the domain; its estimate stays inside.
  const std::string apriori = doc.text.substr(doc.text.find("+SOLUTION/APRIORI"));
  const std::string outside =
      Replace(apriori, " 4.38236583850843E+06", " 1.00000000000000E+00");
  const std::string text = doc.text.substr(0, doc.text.find("+SOLUTION/APRIORI")) + outside;
  Choose("apriori.snx", text, Direction::ItrsToEtrs, false);
  ASSERT_EQ(Run(), RunOutcome::Completed);

  const std::string out = ReadBytes(folder_.File("apriori_D96-17.SNX"));
  const Parsed inEstimates = Parse(text, "ESTIMATE");
  const Parsed inAprioris = Parse(text, "APRIORI");
  const Parsed outEstimates = Parse(out, "ESTIMATE");
  const Parsed outAprioris = Parse(out, "APRIORI");
  ASSERT_EQ(outAprioris.lines.size(), 12u);
  ASSERT_EQ(outEstimates.lines.size(), 12u);
  for (std::size_t a = 0; a < 12; ++a) {
    const bool kope = a >= 6 && a < 9;
    // A priori KOPE as it was, with its rows of the matrix; every other station transformed.
    EXPECT_EQ(outAprioris.lines[a] == inAprioris.lines[a], kope) << outAprioris.lines[a];
    EXPECT_NE(outEstimates.lines[a], inEstimates.lines[a]);
    for (std::size_t b = 6; b < 9 && kope; ++b) {
      EXPECT_EQ(outAprioris.matrix[a][b], inAprioris.matrix[a][b]) << a << "," << b;
    }
  }
  // The count of the report is the estimates': KOPE's estimate is a transformed point.
  const std::string report = ReadBytes(folder_.File("apriori_D96-17.rep"));
  EXPECT_NE(report.find(testing::Cp("Transformirane so bile 4 točke")), std::string::npos)
      << report;
}

TEST_F(SinexBlocks, OutputKeepsTheInputsLineEnds) {
  const Document doc = MakeDocument({true, true, SinexMatrixType::Cova, false,
                                     Direction::ItrsToEtrs, true});
  for (const bool crlf : {false, true}) {
    SCOPED_TRACE(crlf ? "CR LF" : "LF");
    host_ = testing::RecordingHost();
    Choose("konci.snx", crlf ? ReplaceAll(doc.text, "\n", "\r\n") : doc.text,
           Direction::ItrsToEtrs, true);
    ASSERT_EQ(Run(), RunOutcome::Completed);
    const std::string out = ReadBytes(folder_.File("konci_D96-17.SNX"));
    std::size_t lines = 0;
    for (std::size_t at = out.find('\n'); at != std::string::npos; at = out.find('\n', at + 1)) {
      ++lines;
      EXPECT_EQ(at > 0 && out[at - 1] == '\r', crlf) << at;
    }
    EXPECT_GT(lines, 100u);
    EXPECT_EQ(out.find('\r') == std::string::npos, !crlf);
    EXPECT_EQ(out.substr(out.size() - (crlf ? 9 : 8)), crlf ? "%ENDSNX\r\n" : "%ENDSNX\n");
    // The report is the program's own text: CR LF whatever the input.
    const std::string report = ReadBytes(folder_.File("konci_D96-17.rep"));
    EXPECT_EQ(report.find("\r\n") != std::string::npos && report.find("\n\n") == std::string::npos,
              true);
  }
}

}  // namespace
}  // namespace koravin
