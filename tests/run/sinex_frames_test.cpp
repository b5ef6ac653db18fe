// What a SINEX output and its report say of frames and epochs: the frame names of
// FILE/REFERENCE and FILE/COMMENT checked and replaced (ITRS and ETRS89 names, every name
// of a line, the epoch stated with them), KORAVIN's own lines of an earlier run left as
// they stand, every line within 80 columns; the report's epochs of determination, those
// of the solutions from ITRS.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/sinex_format.h"
#include "run/run.h"
#include "tests/run/sinex_fixture.h"

namespace koravin {
namespace {

using testing::Cp;
using testing::Document;
using testing::LinesOf;
using testing::MakeDocument;
using testing::ReadBytes;
using testing::Replace;
using testing::ReplaceAll;

class SinexFrames : public testing::SinexRunTest {
 protected:
  // The warnings the run showed.
  std::vector<std::string> Warnings() const {
    std::vector<std::string> texts;
    for (const auto& message : host_.messages) {
      if (message.caption == " Opozorilo") texts.push_back(message.text);
    }
    return texts;
  }
};

constexpr const char* kFrameWarning = "Izvorni referenčni sestav v datoteki ";

// Every line of `bytes` at most 80 characters long.
void ExpectLinesWithin80Columns(const std::string& bytes) {
  for (const std::string& line : LinesOf(bytes)) EXPECT_LE(line.size(), 80u) << line;
}

TEST_F(SinexFrames, EveryFrameNameOfAFileLineIsCheckedAndReplacedWithItsEpoch) {
  struct Case {
    const char* what;
    Direction direction;
    std::string line;      // in FILE/COMMENT
    std::string written;   // the line in the output
    const char* named;     // the names the warning gives; nullptr: no warning
  };
  const std::string longLine =
      " Solution aligned to IGS14 by minimum constraints on a core of stations,   IGS14";
  const Case cases[] = {
      {"an IGS name, the epoch stated with it", Direction::ItrsToEtrs,
       " REFERENCE FRAME IGS20 AT EPOCH OF 2015.0",
       " REFERENCE FRAME D96-17 AT EPOCH OF 2016.75", nullptr},
      {"two names of one line", Direction::ItrsToEtrs, " Aligned to IGb14 (ITRF2014)",
       " Aligned to D96-17 (D96-17)", "IGb14, ITRF2014"},
      {"an ETRS89 realization toward ITRS", Direction::EtrsToItrs,
       " REFERENCE FRAME D96-17 AT EPOCH OF 2016.75",
       " REFERENCE FRAME ITRF2020 AT EPOCH OF 2021.4973", nullptr},
      {"ETRS89 stands for D96-17, ETRF2000 does not", Direction::EtrsToItrs,
       " ETRS89 (ETRF2000), at epoch of 2016.75",
       " ITRF2020 (ITRF2020), at epoch of 2021.4973", "ETRF2000"},
      {"the other realization", Direction::EtrsToItrs, " Coordinates in D17",
       " Coordinates in ITRF2020", "D17"},
      {"an ETRS89 name in a file from ITRS", Direction::ItrsToEtrs, " ETRF2014 coordinates",
       " D96-17 coordinates", "ETRF2014"},
      {"a longer name in a full line", Direction::ItrsToEtrs, longLine,
       " Solution aligned to D96-17 by minimum constraints on a core of stations, D96-17",
       "IGS14"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    host_ = testing::RecordingHost();
    const Document doc = MakeDocument({false, true, SinexMatrixType::Cova, false, c.direction});
    const std::string text = Replace(doc.text, "-FILE/REFERENCE\n",
                                     "-FILE/REFERENCE\n+FILE/COMMENT\n" + c.line +
                                         "\n-FILE/COMMENT\n");
    Choose("sestav.snx", text, c.direction, false);
    ASSERT_EQ(Run(), RunOutcome::Completed);
    const std::string out = ReadBytes(folder_.File(
        c.direction == Direction::ItrsToEtrs ? "sestav_D96-17.SNX" : "sestav_ITRF2020.SNX"));
    const std::vector<std::string> lines = LinesOf(out);
    EXPECT_NE(std::find(lines.begin(), lines.end(), c.written), lines.end()) << out;
    ExpectLinesWithin80Columns(out);
    const std::vector<std::string> warnings = Warnings();
    if (c.named == nullptr) {
      EXPECT_TRUE(warnings.empty()) << warnings.front();
      continue;
    }
    ASSERT_EQ(warnings.size(), 1u);
    const std::string expected = c.direction == Direction::ItrsToEtrs ? "ITRF2020" : "D96-17";
    EXPECT_EQ(warnings[0], Cp(std::string(kFrameWarning) + "SESTAV.SNX bi moral biti " +
                              expected + ", datoteka pa navaja " + c.named +
                              ". Preveri datoteko (oz. nastavitve za transformacijo)!"));
  }
}

// KORAVIN's output read again: its history line stays as it was written and is no frame of
// the data; its REFERENCE FRAME names the frame it holds.
TEST_F(SinexFrames, KoravinsOwnOutputRunsBackWithoutWarningAndKeepsItsHistoryLine) {
  const Document doc = MakeDocument({true, true, SinexMatrixType::Cova, false,
                                     Direction::ItrsToEtrs});
  const std::string text = Replace(doc.text, "-FILE/REFERENCE\n",
                                   "-FILE/REFERENCE\n+FILE/COMMENT\n REFERENCE FRAME IGS20 AT "
                                   "EPOCH OF 2015.0\n-FILE/COMMENT\n");
  Choose("tja.snx", text, Direction::ItrsToEtrs, true);
  ASSERT_EQ(Run(), RunOutcome::Completed);
  EXPECT_TRUE(Warnings().empty());
  const std::string there = ReadBytes(folder_.File("tja_D96-17.SNX"));
  const std::vector<std::string> thereLines = LinesOf(there);
  std::string history;
  for (const std::string& line : thereLines) {
    if (line.rfind(" KORAVIN ", 0) == 0) history = line;
  }
  ASSERT_NE(history.find("ITRF2020 -> D96-17"), std::string::npos) << history;

  host_ = testing::RecordingHost();
  Choose("tja_D96-17.SNX", there, Direction::EtrsToItrs, true);
  ASSERT_EQ(Run(), RunOutcome::Completed);
  EXPECT_TRUE(Warnings().empty()) << Warnings().front();
  const std::string back = ReadBytes(folder_.File("tja_D96-17_ITRF2020.SNX"));
  const std::vector<std::string> lines = LinesOf(back);
  const std::vector<std::string> expected = {
      "+FILE/COMMENT", " REFERENCE FRAME ITRF2020 AT EPOCH OF 2021.4973", history};
  const auto at = std::search(lines.begin(), lines.end(), expected.begin(), expected.end());
  ASSERT_NE(at, lines.end()) << back;
  EXPECT_EQ(at[3].rfind(" KORAVIN ", 0), 0u);
  EXPECT_NE(at[3].find("D96-17 -> ITRF2020"), std::string::npos) << at[3];
  EXPECT_EQ(at[4], "-FILE/COMMENT");
  ExpectLinesWithin80Columns(back);
}

// From ITRS each solution holds at its REF_EPOCH: the report names these epochs (one, or
// the range and the count), the run's date only where a solution without an epoch took it;
// from ETRS89 the run's date and epoch as for every other kind.
TEST_F(SinexFrames, ReportNamesTheEpochsOfDeterminationThatTheSolutionsTook) {
  const std::string dateLines =
      "Dan določitve koordinat:   01.07.2021 (182. dan leta 2021)\r\n"
      "Ura določitve koordinat:   12:00:00\r\n";
  struct Case {
    const char* what;
    Direction direction;
    const char* gsr1Epoch;  // GSR1 1's REF_EPOCH instead of the file's
    std::string header;     // from the target frame's line to the first procedure line
  };
  const std::string toEtrs = "Ciljni referenčni koordinatni sistem:  ETRS89 D96-17/XYZ\r\n\r\n";
  const std::string procedure = "\r\nPostopek izračuna koordinat:\r\n - transformacija koordinat: ";
  const Case cases[] = {
      {"one epoch", Direction::ItrsToEtrs, nullptr,
       toEtrs + "Epoha določitve koordinat: 2015.000000 (število rešitev: 4)\r\n" + procedure +
           "ITRF2020@2015.000 --> ITRF2020@2016.75\r\n"},
      {"a range", Direction::ItrsToEtrs, "10:001:00000",
       toEtrs + "Epohe določitve koordinat: 2010.000000 do 2015.000000 (število rešitev: 4)\r\n" +
           procedure + "ITRF2020@(2010.000 do 2015.000) --> ITRF2020@2016.75\r\n"},
      {"a solution without an epoch", Direction::ItrsToEtrs, "00:000:00000",
       toEtrs + dateLines +
           "Epohe določitve koordinat: 2015.000000 do 2021.497260 (število rešitev: 4)\r\n" +
           procedure + "ITRF2020@(2015.000 do 2021.497) --> ITRF2020@2016.75\r\n"},
      {"from ETRS89", Direction::EtrsToItrs, nullptr,
       "Ciljni referenčni koordinatni sistem:  ITRF2020/XYZ\r\n\r\n" + dateLines +
           "Epoha določitve koordinat: 2021.497260\r\n" + procedure +
           "ETRS89 D96-17 --> ETRS89 D17 (ETRF2000@2016.75)\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    host_ = testing::RecordingHost();
    std::string text =
        MakeDocument({false, true, SinexMatrixType::Cova, false, c.direction}).text;
    if (c.gsr1Epoch != nullptr) {
      text = ReplaceAll(text, "GSR1  A    1 15:001:00000",
                        std::string("GSR1  A    1 ") + c.gsr1Epoch);
    }
    Choose("epohe.snx", text, c.direction, false);
    ASSERT_EQ(Run(), RunOutcome::Completed);
    const std::string report = ReadBytes(folder_.File(
        c.direction == Direction::ItrsToEtrs ? "epohe_D96-17.rep" : "epohe_ITRF2020.rep"));
    EXPECT_NE(report.find(Cp(c.header)), std::string::npos) << report;
  }
}

}  // namespace
}  // namespace koravin
