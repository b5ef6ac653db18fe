// The CSV kind end to end through RunTransformation, with a recording host and golden files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run/run.h"
#include "tests/run/run_fixture.h"

namespace koravin {
namespace {

using testing::Cp;
using testing::DataFile;
using testing::ReadBytes;
using testing::RecordingHost;

using Message = testing::ExpectedMessage;

// Adds nothing to RunTest but a suite name of its own; host_, session_ and folder_ below come from
// that fixture.
class CsvRun : public testing::RunTest {};

// One run of the golden test. output and report each name two files: the one the run leaves in the
// test folder and the golden one of the same name under csv/.
struct GoldenCase {
  const char* input;
  bool velocitiesFromFile;
  const char* output;
  const char* report;  // golden report (one that lists points outside the domain), or none
  std::vector<Message> messages;
  // Last and defaulted, so that a row may leave it out; of the rows below, just the fourth names
  // another realization.
  ItrsRealization itrs = ItrsRealization::Itrf2014;
};

TEST_F(CsvRun, GoldenOutputsForBothSeparatorsBothMarksAndVelocities) {
  const GoldenCase cases[] = {
      {"help.csv", false, "help_ITRF2014.csv", nullptr,
       {{" Obvestilo",
         "Transformirana datoteka HELP_ITRF2014.CSV je v isti mapi kot izvorna datoteka.   "}}},
      {"semicolon.csv", false, "semicolon_ITRF2014.csv", "semicolon_ITRF2014.rep",
       {{" Opozorilo", "V vhodni datoteki sta 2 vrstici z neustreznim številom elementov!   "},
        {" Obvestilo",
         "V vhodni datoteki sta 2 točki zunaj definicijskega območja transformacije. "
         "Glej datoteko SEMICOLON_ITRF2014.rep!   "},
        {" Obvestilo",
         "Transformirana datoteka SEMICOLON_ITRF2014.CSV je v isti mapi kot izvorna datoteka.   "}}},
      {"velocities.csv", true, "velocities_ITRF2014.csv", "velocities_ITRF2014.rep",
       {{" Opozorilo", "V vhodni datoteki je vrstica z neustreznim številom elementov!   "},
        {" Obvestilo",
         "V vhodni datoteki sta 2 točki zunaj definicijskega območja transformacije. "
         "Glej datoteko VELOCITIES_ITRF2014.rep!   "},
        {" Obvestilo",
         "Transformirana datoteka VELOCITIES_ITRF2014.CSV je v isti mapi kot izvorna datoteka.   "}}},
      {"velocities.csv", true, "velocities_ITRF2020.csv", "velocities_ITRF2020.rep",
       {{" Opozorilo", "V vhodni datoteki je vrstica z neustreznim številom elementov!   "},
        {" Obvestilo",
         "V vhodni datoteki sta 2 točki zunaj definicijskega območja transformacije. "
         "Glej datoteko VELOCITIES_ITRF2020.rep!   "},
        {" Obvestilo",
         "Transformirana datoteka VELOCITIES_ITRF2020.CSV je v isti mapi kot izvorna datoteka.   "}},
       ItrsRealization::Itrf2020},
  };
  for (const GoldenCase& c : cases) {
    SCOPED_TRACE(c.input);
    // A fresh recorder for each row, so the messages compared below are those of this run alone.
    host_ = RecordingHost();
    const std::string input = ReadBytes(DataFile(std::string("csv/") + c.input));
    const std::string path = Input(c.input, input, c.velocitiesFromFile);
    // Set in every pass, so no row depends on the realization of the row before it.
    session_.settings.itrsRealization = c.itrs;

    ASSERT_EQ(Run(), RunOutcome::Completed);

    EXPECT_EQ(ReadBytes(folder_.File(c.output)), ReadBytes(DataFile(std::string("csv/") + c.output)));
    if (c.report != nullptr) {
      EXPECT_EQ(ReadBytes(folder_.File(c.report)), ReadBytes(DataFile(std::string("csv/") + c.report)));
    }
    EXPECT_EQ(ReadBytes(path), input);  // the input is only read
    ExpectMessages(c.messages);
    // The separator is whichever mark comes first. find gives npos, the largest value, for a
    // missing mark: with ';' at 3 and no comma, npos < 3 is false and ';' is expected.
    EXPECT_EQ(session_.separator, input.find(',') < input.find(';') ? ',' : ';');
  }
}

// An earlier XYZ run leaves a blank as the session's separator; a CSV file without ',' or
// ';' must not be split by it: its lines are bad, and a run without a point fails.
TEST_F(CsvRun, FileWithoutSeparatorHasNoDataLinesWhateverAnEarlierRunLeft) {
  // Three lines, but the message counts 2: the empty one in the middle is not a bad line. Split at
  // blanks, the first would give a name and three coordinates, so a leftover blank separator would
  // turn it into a point.
  const std::string input = "GRAZ 4194424.113 1162702.460 4647245.200\r\n\r\nGSR1\r\n";
  Input("brez.csv", input, false);
  session_.separator = ' ';

  ASSERT_EQ(Run(), RunOutcome::Failed);

  ExpectMessages(
      {{" Opozorilo", "V vhodni datoteki sta 2 vrstici z neustreznim številom elementov!   "},
       {" Napaka", "Nobene točke ni bilo mogoče transformirati; izhodne datoteke niso bile "
                   "spremenjene!   "}});
  // The input must be the sole file left: a run that fails creates neither an output nor a report.
  EXPECT_EQ(FolderContents(), std::vector<std::string>{"brez.csv"});
}

TEST_F(CsvRun, ShowsTheCountEveryThousandPoints) {
  std::string input = "Ime;X;Y;Z\r\n";
  // 2500 is no multiple of 1000, so the last count expected is the total and not another full
  // thousand; the header is not counted.
  for (int i = 0; i < 2500; ++i) input += "P;4292609.797;1113638.982;4569215.417\r\n";
  Input("tisoc.csv", input, false);

  ASSERT_EQ(Run(), RunOutcome::Completed);

  std::vector<std::string> counts;
  for (const std::string& status : host_.statusHistory) {
    // Keeps the statuses that hold a count and drops the other texts. The list must then match
    // exactly, so an extra count fails the test as a missing one does.
    if (status.find(Cp(" točk")) != std::string::npos) counts.push_back(status);
  }
  EXPECT_EQ(counts, (std::vector<std::string>{Cp("1000 točk"), Cp("2000 točk"), Cp("2500 točk")}));
}

}  // namespace
}  // namespace koravin
