// How a run ends and what it tells: a run that transformed not one point (no point in the
// input, not one usable line, every point outside) fails and keeps the previous outputs;
// the report lists the lines left out and the warnings shown; the
// notices that report no problem are marked for a quiet host; the read share of the input
// comes with the count.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "run/file_choice.h"
#include "run/run.h"
#include "tests/run/run_fixture.h"
#include "tests/support/case_names.h"

namespace koravin {
namespace {

using testing::Cp;
using testing::ReadBytes;

constexpr const char* kNoPoint =
    "Nobene točke ni bilo mogoče transformirati; izhodne datoteke niso bile spremenjene!   ";
constexpr const char* kEmpty =
    "V vhodni datoteki ni nobene točke; izhodne datoteke niso bile spremenjene!   ";

// Ljubljana in D96-17 (m), as an XYZ line.
constexpr const char* kXyzPoint = "4292620.119 1113640.731 4569205.258\r\n";

struct NoPointCase {
  const char* name;
  const char* input;     // file name
  std::string content;
  bool velocitiesFromFile;
  std::vector<const char*> warnings;  // UTF-8, before the error
  const char* error = kNoPoint;
  EtrsForm form{};
  friend void PrintTo(const NoPointCase& c, std::ostream* os) { *os << c.name; }
};

class NoPointTransformed : public testing::RunTest,
                           public ::testing::WithParamInterface<NoPointCase> {};

// Every line bad, no point at all, or every point outside: the warnings that say why, then
// the error; nothing put in place, no temporary file left, the file choice kept for another
// try.
TEST_P(NoPointTransformed, FailsAndKeepsThePreviousOutputs) {
  const NoPointCase& c = GetParam();
  const std::string path = Input(c.input, c.content, c.velocitiesFromFile);
  session_.settings.etrsForm = c.form;
  const std::string base = std::string(c.input).substr(0, std::string(c.input).size() - 4);
  const std::string extension = std::string(c.input).substr(std::string(c.input).size() - 4);
  Put(base + "_ITRF2014" + extension, "previous output");
  Put(base + "_ITRF2014.rep", "previous report");
  const std::vector<std::string> before = FolderContents();

  EXPECT_EQ(Run(), RunOutcome::Failed);

  std::vector<testing::ExpectedMessage> expected;
  for (const char* warning : c.warnings) expected.push_back({" Opozorilo", warning});
  expected.push_back({" Napaka", c.error});
  ExpectMessages(expected);
  EXPECT_EQ(host_.messages.back().icon, MessageIcon::Error);
  EXPECT_EQ(FolderContents(), before);
  EXPECT_EQ(ReadBytes(folder_.File(base + "_ITRF2014" + extension)), "previous output");
  EXPECT_EQ(ReadBytes(folder_.File(base + "_ITRF2014.rep")), "previous report");
  EXPECT_EQ(ReadBytes(path), c.content);
  EXPECT_EQ(host_.status, "");
  EXPECT_NE(session_.settings.inputKind, InputKind::None);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NoPointTransformed,
    ::testing::Values(
        NoPointCase{"CsvWithoutVelocityColumns", "a.csv",
                    "GSR1;4292620,119;1113640,731;4569205,258\r\n"
                    "KOPE;4346525,020;1061963,894;4530264,083\r\n",
                    true, {"V vhodni datoteki sta 2 vrstici z neustreznim številom elementov!   "}},
        NoPointCase{"XyzFileNamedCsv", "a.csv",
                    std::string(kXyzPoint) + kXyzPoint + "\r\n" + kXyzPoint, false,
                    {"V vhodni datoteki so 3 vrstice z neustreznim številom elementov!   "}},
        NoPointCase{"CsvHeaderAndBadLines", "a.csv",
                    "Ime;X;Y;Z\r\nGSR1;4292620,119\r\n", false,
                    {"V vhodni datoteki je vrstica z neustreznim številom elementov!   "}},
        NoPointCase{"TxtWithoutVelocities", "a.txt",
                    "GSR1 4292620.119 1113640.731 4569205.258\n", true,
                    {"V vhodni datoteki je vrstica z neustreznim številom elementov!   "}},
        NoPointCase{"XyzWithTwoColumns", "a.xyz", "4292620.119 1113640.731\n1 2 3 4\n", false,
                    {"V vhodni datoteki sta 2 vrstici z neustreznim številom elementov!   "}},
        // No point at all: an empty input or blank lines only, in every kind.
        NoPointCase{"EmptyXyz", "a.xyz", "", false, {}, kEmpty},
        NoPointCase{"BlankLinesAsc", "a.asc", "\r\n  \r\n\t\n", false, {}, kEmpty},
        NoPointCase{"EmptyCsv", "a.csv", "", false, {}, kEmpty},
        NoPointCase{"BlankLinesTxt", "a.txt", "\r\n \t \r\n\n", true, {}, kEmpty},
        NoPointCase{"CrOnlyBlankLinesPrn", "a.prn", "\r\r  \r", false, {}, kEmpty},
        // Every point outside the domain: the count outside says why.
        NoPointCase{"EveryPointOutside", "a.xyz", "0 0 0\r\n6378137 0 0\r\n", false,
                    {"V vhodni datoteki sta 2 točki zunaj definicijskega območja "
                     "transformacije.   "}},
        NoPointCase{"OutsideAndBadLines", "a.txt", "A 1 2 3\r\nB 1 2\r\nC X Y Z\r\n", false,
                    {"V vhodni datoteki je vrstica z neustreznim številom elementov!   ",
                     "V vhodni datoteki sta 2 točki zunaj definicijskega območja "
                     "transformacije.   "}},
        // Geocentric X, Y, Z read as latitude, longitude and height by the wrong form: the
        // two sides' forms differ, so the points are left out of the output, and the warning
        // names them by line (the report that would list them is not kept).
        NoPointCase{"GeocentricReadAsGeographic", "a.csv",
                    "GSR1;4292620,119;1113640,731;4569205,258\r\n"
                    "KOPE;4346525,020;1061963,894;4530264,083\r\n",
                    false,
                    {"Število točk, ki jih ni bilo mogoče transformirati (niso zapisane v "
                     "izhodno datoteko): 2.\n"
                     "  1. vrstica: zunaj definicijskega območja transformacije\n"
                     "  2. vrstica: zunaj definicijskega območja transformacije"},
                    kNoPoint,
                    {EtrsCoordinates::Geographic, EtrsHeight::Ellipsoidal}},
        // Every position word of the form not a number: the lines left out.
        NoPointCase{"DegreesMinutesSeconds", "a.txt",
                    "G 46°02'53.14\" 14°32'37.29\" 352.3956\r\n", false,
                    {"V vhodni datoteki je vrstica s koordinato, ki ni število!   "},
                    kNoPoint,
                    {EtrsCoordinates::Geographic, EtrsHeight::Ellipsoidal}}),
    [](const auto& info) { return info.param.name; });

class RunEnd : public testing::RunTest {};

// One point transformed makes a normal run, beside points outside and bad lines.
TEST_F(RunEnd, OnePointTransformedIsANormalRun) {
  const struct {
    std::string content;
    std::size_t messages;
  } cases[] = {{kXyzPoint, 1},
               {std::string("\r\n \r\n") + kXyzPoint, 1},
               {std::string("0 0 0\r\n1 2\r\n") + kXyzPoint, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.content);
    Input("a.xyz", c.content);
    host_.messages.clear();
    EXPECT_EQ(Run(), RunOutcome::Completed);
    EXPECT_EQ(host_.messages.size(), c.messages);
    EXPECT_TRUE(std::filesystem::exists(folder_.path() / "a_ITRF2014.xyz"));
  }
}

// A stream run ends alike; the report it was given is not written, and the copies of the
// points outside, still held, are not passed on.
TEST_F(RunEnd, AStreamRunWithoutAPointTransformedFails) {
  const struct {
    const char* input;
    std::vector<testing::ExpectedMessage> messages;
  } cases[] = {
      {"1 2\n3 4\n",
       {{" Opozorilo", "V vhodni datoteki sta 2 vrstici z neustreznim številom elementov!   "},
        {" Napaka", kNoPoint}}},
      {"", {{" Napaka", kEmpty}}},
      {"\n \n", {{" Napaka", kEmpty}}},
      {"0 0 0\n",
       {{" Opozorilo", "V vhodni datoteki je točka zunaj definicijskega območja "
                       "transformacije.   "},
        {" Napaka", kNoPoint}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    host_ = testing::RecordingHost();
    Session session = testing::MakeSession("");
    ChooseInputStream(session.settings, ".xyz");
    RunIo io;
    io.input = testing::StreamOf(c.input);
    io.output = std::tmpfile();
    ASSERT_NE(io.input, nullptr);
    ASSERT_NE(io.output, nullptr);
    io.reportPath = folder_.File("pipe.rep");

    EXPECT_EQ(RunTransformation(session, host_, io), RunOutcome::Failed);
    EXPECT_EQ(testing::ReadStream(io.output), "");
    std::fclose(io.input);
    std::fclose(io.output);

    ExpectMessages(c.messages);
    EXPECT_TRUE(FolderContents().empty());
  }
}

// The report names the lines left out, the first 1000 of them and the count of the rest,
// after the points outside the domain.
TEST_F(RunEnd, ReportListsTheFirstThousandBadLines) {
  std::string input = "0 0 0\r\n";  // outside the domain: line 1
  for (int i = 0; i < 1003; ++i) input += "1 2\r\n";
  input += kXyzPoint;
  Input("a.xyz", input);

  ASSERT_EQ(Run(), RunOutcome::Completed);

  const std::string report = ReadBytes(folder_.File("a_ITRF2014.rep"));
  std::string list = "\r\n\r\nKoordinate točk zunaj definicijskega območja transformacije:\r\n"
                     "  1. vrstica: 0 0 0\r\n\r\nVrstice z neustreznim številom elementov:\r\n";
  for (int line = 2; line <= 1001; ++line) list += "  " + std::to_string(line) + ". vrstica\r\n";
  list += "  in še 3 vrstice\r\n\r\nTransformirani sta bili 2 točki, pri čemer je bila 1 točka,";
  EXPECT_NE(report.find(Cp(list)), std::string::npos) << report.substr(report.size() - 300);
  EXPECT_EQ(host_.messages[0].text,
            Cp("V vhodni datoteki so 1003 vrstice z neustreznim številom elementov!   "));
}

// Which notices report no problem: only the one about where the output is.
TEST_F(RunEnd, OnlyTheOutputNoticeIsPlain) {
  Input("a.xyz", std::string("0 0 0\r\n1 2\r\n") + kXyzPoint);
  ASSERT_EQ(Run(), RunOutcome::Completed);
  ASSERT_EQ(host_.messages.size(), 3u);
  EXPECT_EQ(host_.messages[0].caption, " Opozorilo");
  EXPECT_FALSE(host_.messages[0].plain);
  EXPECT_NE(host_.messages[1].text.find("zunaj"), std::string::npos);  // copied untransformed
  EXPECT_FALSE(host_.messages[1].plain);
  EXPECT_TRUE(host_.messages[2].plain);
  EXPECT_EQ(host_.messages[2].caption, " Obvestilo");
}

// With every count of 1000 points comes how much of the file is read: lines of one length
// give a third, two thirds and all of it (once more with the count after the empty last
// line). The status texts stay the dialog's.
TEST_F(RunEnd, TheCountComesWithTheShareOfTheFileRead) {
  std::string input;
  for (int i = 0; i < 3000; ++i) input += kXyzPoint;
  Input("a.xyz", input);
  ASSERT_EQ(Run(), RunOutcome::Completed);
  EXPECT_EQ(host_.progress, (std::vector<int>{33, 66, 100, 100}));
  for (const std::string& status : host_.statusHistory) {
    EXPECT_EQ(status.find('%'), std::string::npos) << status;
  }
}

// A pipe has no size: no share is given.
TEST_F(RunEnd, AStreamGivesNoShare) {
  std::string input;
  for (int i = 0; i < 2000; ++i) input += kXyzPoint;
  Session session = testing::MakeSession("");
  ChooseInputStream(session.settings, ".xyz");
  RunIo io;
  io.input = testing::StreamOf(input);
  io.output = std::tmpfile();
  ASSERT_NE(io.input, nullptr);
  ASSERT_NE(io.output, nullptr);
  EXPECT_EQ(RunTransformation(session, host_, io), RunOutcome::Completed);
  std::fclose(io.input);
  std::fclose(io.output);
  EXPECT_TRUE(host_.progress.empty());
  EXPECT_EQ(host_.statusHistory[host_.statusHistory.size() - 2], Cp("2000 točk"));
}

}  // namespace
}  // namespace koravin
