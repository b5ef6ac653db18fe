// Stream runs (standard input to standard output) against file runs of the same input:
// the same output bytes, report and messages, the input read once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "files/line_reader.h"
#include "run/file_choice.h"
#include "run/run.h"
#include "tests/run/run_fixture.h"
#include "tests/support/case_names.h"

namespace koravin {
namespace {

using testing::Cp;
using testing::DataFile;
using testing::MakeSession;
using testing::ReadBytes;
using testing::RecordedMessage;
using testing::ReadStream;
using testing::RecordingHost;
using testing::StreamOf;

struct StreamRun {
  RunOutcome outcome;
  std::string output;
  std::vector<RecordedMessage> messages;
};

StreamRun RunStream(std::string_view input, std::string_view extension, bool velocitiesFromFile,
                    const std::string& reportPath = {}) {
  Session session = MakeSession("");
  ChooseInputStream(session.settings, extension);
  if (velocitiesFromFile) session.settings.velocitySource = VelocitySource::FromFile;
  RecordingHost host;
  RunIo io;
  io.input = StreamOf(input);
  io.output = std::tmpfile();
  io.reportPath = reportPath;
  StreamRun run{RunTransformation(session, host, io), ReadStream(io.output), host.messages};
  std::fclose(io.input);
  std::fclose(io.output);
  return run;
}

// The report of a file run as the stream run writes it: the input and output named
// STDIN and STDOUT.
std::string AsStreamReport(std::string report, std::string_view inputName,
                           std::string_view outputName) {
  report.replace(report.find(inputName), inputName.size(), "STDIN");
  report.replace(report.find(outputName), outputName.size(), "STDOUT");
  return report;
}

struct Case {
  const char* input;   // under tests/data
  const char* name;    // the file's name in the scratch folder
  const char* output;  // its output's name
  bool velocitiesFromFile;
  friend void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }
};

class StreamRunVsFileRun : public testing::RunTest,
                           public ::testing::WithParamInterface<Case> {};

TEST_P(StreamRunVsFileRun, SameOutputBytesReportAndMessages) {
  const Case& c = GetParam();
  const std::string bytes = ReadBytes(DataFile(c.input));
  Input(c.name, bytes, c.velocitiesFromFile);
  const std::string inputName = session_.settings.inputName;
  ASSERT_EQ(Run(), RunOutcome::Completed);
  const std::string output = ReadBytes(folder_.File(c.output));
  const std::string outputBase = std::string(c.output).substr(0, std::string(c.output).size() - 4);
  const std::string report = ReadBytes(folder_.File(outputBase + ".rep"));
  std::vector<RecordedMessage> expected = host_.messages;
  expected.pop_back();  // "Transformirana datoteka ... je v isti mapi ...": no file here
  const std::string extension = std::string(c.name).substr(std::string(c.name).size() - 4);
  const std::string outputName = DisplayName(c.output);

  // With a report: its bytes but the two names, and the notice names it.
  const std::string reportPath = folder_.File("pipe.rep");
  const StreamRun withReport = RunStream(bytes, extension, c.velocitiesFromFile, reportPath);
  ASSERT_EQ(withReport.outcome, RunOutcome::Completed);
  EXPECT_EQ(withReport.output, output);
  EXPECT_EQ(ReadBytes(reportPath), AsStreamReport(report, inputName, outputName));
  std::vector<RecordedMessage> expectedWithReport = expected;
  for (RecordedMessage& message : expectedWithReport) {
    const std::string fileReport = DisplayName(outputBase) + ".rep";
    const std::size_t at = message.text.find(fileReport);
    if (at != std::string::npos) message.text.replace(at, fileReport.size(), "PIPE.REP");
  }
  ASSERT_EQ(withReport.messages.size(), expectedWithReport.size());
  for (std::size_t i = 0; i < expectedWithReport.size(); ++i) {
    EXPECT_EQ(withReport.messages[i].text, expectedWithReport[i].text);
    EXPECT_EQ(withReport.messages[i].icon, expectedWithReport[i].icon);
  }

  // Without: the same output, the notice of outside points without a file to look in.
  const StreamRun bare = RunStream(bytes, extension, c.velocitiesFromFile);
  ASSERT_EQ(bare.outcome, RunOutcome::Completed);
  EXPECT_EQ(bare.output, output);
  ASSERT_EQ(bare.messages.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    std::string text = expected[i].text;
    const std::size_t see = text.find(" Glej datoteko ");
    if (see != std::string::npos) text = text.substr(0, see) + "   ";
    EXPECT_EQ(bare.messages[i].text, text);
  }
  std::vector<std::string> files = {c.name, c.output, outputBase + ".rep", "pipe.rep"};
  std::sort(files.begin(), files.end());
  EXPECT_EQ(FolderContents(), files) << "a stream run writes nothing but its report";
}

INSTANTIATE_TEST_SUITE_P(
    EveryStreamKind, StreamRunVsFileRun,
    ::testing::Values(Case{"xyz/tocke.xyz", "tocke.xyz", "tocke_ITRF2014.xyz", false},
                      Case{"xyz/tocke.asc", "tocke.asc", "tocke_ITRF2014.asc", false},
                      Case{"csv/help.csv", "help.csv", "help_ITRF2014.csv", false},
                      Case{"csv/semicolon.csv", "semicolon.csv", "semicolon_ITRF2014.csv", false},
                      Case{"csv/velocities.csv", "velocities.csv", "velocities_ITRF2014.csv", true},
                      Case{"txt/primer.txt", "primer.txt", "primer_ITRF2014.txt", false},
                      Case{"txt/tabulatorji.prn", "tabulatorji.prn", "tabulatorji_ITRF2014.prn",
                           false},
                      Case{"txt/hitrosti.txt", "hitrosti.txt", "hitrosti_ITRF2014.txt", true}),
    testing::ByCaseName());

// The check pass decides late (past the first megabyte): every line before the deciding
// one is written with the decided mark, as the file run writes it.
class StreamRunLateDecision : public testing::RunTest,
                              public ::testing::WithParamInterface<Case> {};

TEST_P(StreamRunLateDecision, SameOutputAsTheFileRun) {
  const Case& c = GetParam();
  std::string bytes;
  const std::string_view name = c.name;
  const bool csv = name.ends_with(".csv");
  for (int i = 0; i < 50000; ++i) {
    // Whole numbers do not decide the mark; a CSV line without ';' or ',' not the separator.
    bytes += csv ? "T 4292610 1113639 4569215\r\n" : "T 4292610 1113639 4569215 atribut\r\n";
  }
  bytes += csv ? "Z;4292609,797;1113638,982;4569215,417\r\n" : "Z 4292609,797 1113638,982 4569215,417\r\n";
  bytes += csv ? "K;4292609;1113638;4569215\r\n" : "K 4292609 1113638 4569215\r\n";
  if (name.ends_with(".xyz")) {
    bytes.clear();
    for (int i = 0; i < 60000; ++i) bytes += "4292610 1113639 4569215\r\n";
    bytes += "4292609,797 1113638,982 4569215,417\r\n4292609 1113638 4569215";
  }
  Input(c.name, bytes);
  ASSERT_EQ(Run(), RunOutcome::Completed);
  const std::string output = ReadBytes(folder_.File(c.output));
  ASSERT_EQ(output.find('.'), std::string::npos) << "the comma decided";

  const StreamRun stream =
      RunStream(bytes, std::string(name.substr(name.size() - 4)), false);
  ASSERT_EQ(stream.outcome, RunOutcome::Completed);
  EXPECT_EQ(stream.output, output);
}

INSTANTIATE_TEST_SUITE_P(
    DelimitedKinds, StreamRunLateDecision,
    ::testing::Values(Case{"", "late.xyz", "late_ITRF2014.xyz", false},
                      Case{"", "late.csv", "late_ITRF2014.csv", false},
                      Case{"", "late.txt", "late_ITRF2014.txt", false}),
    testing::ByCaseName());

// Past the look-ahead (4 MiB) a stream's check pass decides from what it has read, as a
// file run decides at the end of a file that never settles it: with a decimal point. The
// lines before the late comma come out as the file run of those lines alone writes them.
class StreamRunBeyondTheLookAhead : public testing::RunTest,
                                    public ::testing::WithParamInterface<Case> {};

TEST_P(StreamRunBeyondTheLookAhead, DecidesAsAFileWithoutADecimalMark) {
  const Case& c = GetParam();
  const std::string_view name = c.name;
  const std::string wholeLine = name.ends_with(".csv")   ? "T;4292610;1113639;4569215\r\n"
                                : name.ends_with(".txt") ? "T 4292610 1113639 4569215 atribut\r\n"
                                                         : "4292610 1113639 4569215\r\n";
  std::string whole;
  while (whole.size() < LineReader::kDefaultLookAhead + (1 << 20)) whole += wholeLine;
  const std::string late = name.ends_with(".csv")   ? "Z;4292609,797;1113638,982;4569215,417\r\n"
                           : name.ends_with(".txt") ? "Z 4292609,797 1113638,982 4569215,417\r\n"
                                                    : "4292609,797 1113638,982 4569215,417\r\n";
  Input(c.name, whole);
  ASSERT_EQ(Run(), RunOutcome::Completed);
  const std::string output = ReadBytes(folder_.File(c.output));
  ASSERT_NE(output.find('.'), std::string::npos) << "a file without a mark has points";

  const StreamRun stream =
      RunStream(whole + late, std::string(name.substr(name.size() - 4)), false);
  ASSERT_EQ(stream.outcome, RunOutcome::Completed);
  EXPECT_TRUE(stream.output.starts_with(output));
  EXPECT_GT(stream.output.size(), output.size()) << "the late line is written too";
}

INSTANTIATE_TEST_SUITE_P(
    DelimitedKinds, StreamRunBeyondTheLookAhead,
    ::testing::Values(Case{"", "whole.xyz", "whole_ITRF2014.xyz", false},
                      Case{"", "whole.csv", "whole_ITRF2014.csv", false},
                      Case{"", "whole.txt", "whole_ITRF2014.txt", false}),
    testing::ByCaseName());

// A zero byte (UTF-16 text) ends a TXT stream where it stands, with the message the file
// run refuses such a file with; the lines before it are out already.
TEST(StreamRun, TxtZeroByteStopsTheRunWithTheUnicodeMessage) {
  struct ZeroCase {
    std::string input;
    std::string output;
  };
  const std::string line = "T 4292609.797 1113638.982 4569215.417\r\n";
  const ZeroCase cases[] = {
      {std::string("\xFF\xFET\0 \0", 6) + "\r\n", ""},
      {line + std::string("K 1 2 3 a\0b\r\n", 13) + line, "*"},
  };
  for (const ZeroCase& c : cases) {
    const StreamRun run = RunStream(c.input, ".txt", false);
    EXPECT_EQ(run.outcome, RunOutcome::Failed);
    ASSERT_EQ(run.messages.size(), 1u);
    EXPECT_EQ(run.messages[0].text, Cp("Datoteka STDIN ne ustreza izbranemu formatu!   \n"
                                       "Morda je uporabljen zapis Unicode."));
    if (c.output.empty()) {
      EXPECT_EQ(run.output, "");
    } else {
      EXPECT_EQ(run.output.find("\r\n"), run.output.size() - 2) << "the first line only";
    }
  }
}

#ifndef _WIN32
// An endless device of zero bytes as the pipe (`< /dev/zero`) is no text either: its one line
// grows past the longest line, and the run ends with the same message, not a read error.
TEST(StreamRun, TxtEndlessZeroBytesGetTheUnicodeMessage) {
  Session session = MakeSession("");
  ChooseInputStream(session.settings, ".txt");
  RecordingHost host;
  RunIo io;
  io.input = std::fopen("/dev/zero", "rb");
  io.output = std::tmpfile();
  ASSERT_NE(io.input, nullptr);
  ASSERT_NE(io.output, nullptr);
  EXPECT_EQ(RunTransformation(session, host, io), RunOutcome::Failed);
  EXPECT_EQ(ReadStream(io.output), "");
  std::fclose(io.input);
  std::fclose(io.output);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text, Cp("Datoteka STDIN ne ustreza izbranemu formatu!   \n"
                                      "Morda je uporabljen zapis Unicode."));
}
#endif

#ifdef __linux__
// Standard output on a full disk (/dev/full): the run fails with the cannot-write message,
// whether the lines were still in the stream's buffer (the final flush fails) or a write
// of the full buffer failed on the way.
TEST(StreamRun, FullStandardOutputFailsTheRun) {
  std::string large;
  for (int i = 0; i < 60000; ++i) large += "4292609.797 1113638.982 4569215.417\r\n";
  for (const std::string& input : {ReadBytes(DataFile("xyz/tocke.xyz")), large}) {
    SCOPED_TRACE(input.size());
    Session session = MakeSession("");
    ChooseInputStream(session.settings, ".xyz");
    RecordingHost host;
    RunIo io;
    io.input = StreamOf(input);
    io.output = std::fopen("/dev/full", "wb");
    ASSERT_NE(io.output, nullptr);
    EXPECT_EQ(RunTransformation(session, host, io), RunOutcome::Failed);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].caption, " Napaka");
    EXPECT_EQ(host.messages[0].text, Cp("Datoteke STDOUT ni bilo mogoče zapisati!   "));
    std::fclose(io.input);
    std::fclose(io.output);
  }
}
#endif

}  // namespace
}  // namespace koravin
