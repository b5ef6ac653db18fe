// Runs of more points than one batch of the chain holds against runs of each line alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "run/file_choice.h"
#include "run/run.h"
#include "tests/run/run_fixture.h"
#include "tests/support/case_names.h"

namespace koravin {
namespace {

using testing::MakeSession;
using testing::ReadBytes;
using testing::ReadStream;
using testing::RecordingHost;
using testing::StreamOf;

struct Case {
  const char* name;
  const char* extension;
  Direction direction;
  EtrsForm form;            // of the ETRS89 side
  bool velocitiesFromFile;
  friend void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }
};

constexpr int kBadLine = 300;

// Line i of the input: a point near Ljubljana in the kind's shape, far outside the domain
// at the last and the first place of a batch of 256 and at the second batch's last, and a
// bad line between.
std::string LineOf(const Case& c, int i) {
  const std::string extension = c.extension;
  char numbers[96];
  if (i == 255 || i == 256 || i == 511) {
    std::snprintf(numbers, sizeof numbers, "6378137.000 0.000 %d.000", i);
  } else {
    std::snprintf(numbers, sizeof numbers, "%.3f %.3f %.3f", 4292609.797 + 37.1 * i,
                  1113638.982 - 11.3 * i, 4569215.417 - 23.9 * i);
  }
  std::string line = numbers;
  const std::string velocities = c.velocitiesFromFile ? " -0.0151 0.0179 0.0107" : "";
  if (extension == ".csv") {
    line = "T" + std::to_string(i) + " " + line + velocities + " opomba " + std::to_string(i);
    if (i == kBadLine) line = "T300 1.0";
    for (char& ch : line) ch = ch == ' ' ? ';' : ch;
  } else if (extension == ".txt") {
    line = "T" + std::to_string(i) + " " + line + velocities + " a\tb";
    if (i == kBadLine) line = "T300 1.0";
  } else if (i == kBadLine) {
    line = "1.0 2.0";
  }
  return line + "\r\n";
}

struct Stream {
  RunOutcome outcome;
  std::string output;
};

Stream RunStream(const Case& c, const std::string& input, const std::string& reportPath) {
  Session session = MakeSession("");
  ChooseInputStream(session.settings, c.extension);
  session.settings.direction = c.direction;
  session.settings.etrsForm = c.form;
  if (c.velocitiesFromFile) session.settings.velocitySource = VelocitySource::FromFile;
  RecordingHost host;
  RunIo io;
  io.input = StreamOf(input);
  io.output = std::tmpfile();
  io.reportPath = reportPath;
  Stream run{RunTransformation(session, host, io), ReadStream(io.output)};
  std::fclose(io.input);
  std::fclose(io.output);
  return run;
}

class PointBatchRun : public testing::RunTest, public ::testing::WithParamInterface<Case> {};

// Fault: a point lost, written twice or out of its place where one batch ends and the next
// begins, or its line in the report out of order or under another line's number.
TEST_P(PointBatchRun, GivesEachLineWhatItsRunAloneGives) {
  const Case& c = GetParam();
  constexpr int kLines = 530;  // two whole batches and a part
  // Each line is run with this one after it, so that every run transforms a point.
  const std::string anchor = LineOf(c, 0);
  const std::string anchorOutput = RunStream(c, anchor, "").output;
  ASSERT_FALSE(anchorOutput.empty());
  std::string input;
  std::string expected;
  for (int i = 0; i < kLines; ++i) {
    const std::string line = LineOf(c, i);
    input += line;
    const Stream alone = RunStream(c, line + anchor, "");
    ASSERT_EQ(alone.outcome, RunOutcome::Completed) << "line " << i + 1;
    ASSERT_TRUE(alone.output.ends_with(anchorOutput)) << "line " << i + 1;
    expected += alone.output.substr(0, alone.output.size() - anchorOutput.size());
  }
  const std::string reportPath = folder_.File("batch.rep");
  const Stream whole = RunStream(c, input, reportPath);
  ASSERT_EQ(whole.outcome, RunOutcome::Completed);
  const std::vector<std::string> got = testing::LinesOf(whole.output);
  const std::vector<std::string> want = testing::LinesOf(expected);
  EXPECT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < std::min(got.size(), want.size()); ++i) {
    ASSERT_EQ(got[i], want[i]) << "output line " << i + 1;
  }
  EXPECT_EQ(whole.output, expected);  // line ends too

  // The report names the three points in their order (by line number, or by name), then
  // the bad line.
  const std::string report = ReadBytes(reportPath);
  const bool named = std::string_view(c.extension) != ".xyz";
  const std::vector<std::string> entries = {
      named ? " T255 " : "  256. vrstica:", named ? " T256 " : "  257. vrstica:",
      named ? " T511 " : "  512. vrstica:", "  301. vrstica\r\n"};
  std::size_t from = 0;
  for (const std::string& entry : entries) {
    const std::size_t at = report.find(entry, from);
    ASSERT_NE(at, std::string::npos) << "'" << entry << "' in its place in\n" << report;
    from = at + entry.size();
  }
}

constexpr Direction kToItrs = Direction::EtrsToItrs;
constexpr Direction kToEtrs = Direction::ItrsToEtrs;
constexpr EtrsForm kTmSvs{EtrsCoordinates::Tm, EtrsHeight::Svs2010};

INSTANTIATE_TEST_SUITE_P(
    XyzCsvTxt, PointBatchRun,
    ::testing::Values(Case{"XyzFromItrsAtRest", ".xyz", kToEtrs, {}, false},
                      Case{"XyzToItrs", ".xyz", kToItrs, {}, false},
                      Case{"XyzFromItrsToTmSvs2010", ".xyz", kToEtrs, kTmSvs, false},
                      Case{"CsvFromItrsAtRest", ".csv", kToEtrs, {}, false},
                      Case{"CsvFromItrsWithVelocities", ".csv", kToEtrs, {}, true},
                      Case{"TxtFromItrsAtRest", ".txt", kToEtrs, {}, false},
                      Case{"TxtToItrsWithVelocities", ".txt", kToItrs, {}, true}),
    testing::ByCaseName());

}  // namespace
}  // namespace koravin
