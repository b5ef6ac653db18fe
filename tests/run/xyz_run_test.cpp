// The XYZ/ASC kind end to end through RunTransformation, with a recording host.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "run/run.h"
#include "tests/run/run_fixture.h"

namespace koravin {
namespace {

using testing::Cp;
using testing::DataFile;
using testing::MakeSession;
using testing::ReadBytes;
using testing::RecordingHost;
using testing::WriteBytes;

// Both constants are whole lines with their own CR LF, so inputs are built by plain joining. They
// are char pointers, so a test that joins two of them must first turn one into a std::string.
constexpr const char* kInside = "4292609.797 1113638.982 4569215.417\r\n";   // Ljubljana
constexpr const char* kOutside = "6378137.000 0.000 0.000\r\n";              // on the equator

// Gives an empty string for n = 0, which the cases without outside points rely on.
std::string Repeat(std::string_view line, int n) {
  std::string text;
  for (int i = 0; i < n; ++i) text += line;
  return text;
}

// The caller passes the name as the notice shows it, in capitals with the extension too
// (TOCKE_ITRF2014.XYZ), although the file on disk is tocke_ITRF2014.xyz. The text is plain ASCII,
// so unlike the messages with č or š it is compared without Cp.
std::string FinalNotice(std::string_view outputName) {
  return "Transformirana datoteka " + std::string(outputName) +
         " je v isti mapi kot izvorna datoteka.   ";
}

class XyzRun : public testing::RunTest {};

// Two of the points lie outside the domain and two lines are bad, so all three messages appear, in
// a fixed order: the warning about bad lines, the notice about the domain, the final notice.
TEST_F(XyzRun, GoldenOutputAndReportWithOutsidePointsAndBadLines) {
  const std::string input = ReadBytes(DataFile("xyz/tocke.xyz"));
  const std::string path = Input("tocke.xyz", input);

  ASSERT_EQ(Run(), RunOutcome::Completed);

  EXPECT_EQ(ReadBytes(folder_.File("tocke_ITRF2014.xyz")),
            ReadBytes(DataFile("xyz/tocke_ITRF2014.xyz")));
  EXPECT_EQ(ReadBytes(folder_.File("tocke_ITRF2014.rep")),
            ReadBytes(DataFile("report/tocke_ITRF2014.rep")));
  EXPECT_EQ(ReadBytes(path), input);  // the input is only read

  ASSERT_EQ(host_.messages.size(), 3u);
  EXPECT_EQ(host_.messages[0].caption, " Opozorilo");
  EXPECT_EQ(host_.messages[0].icon, MessageIcon::Warning);
  EXPECT_EQ(host_.messages[0].text,
            Cp("V vhodni datoteki sta 2 vrstici z neustreznim številom elementov!   "));
  EXPECT_EQ(host_.messages[1].caption, " Obvestilo");
  EXPECT_EQ(host_.messages[1].icon, MessageIcon::Information);
  EXPECT_EQ(host_.messages[1].text,
            Cp("V vhodni datoteki sta 2 točki zunaj definicijskega območja transformacije. "
               "Glej datoteko TOCKE_ITRF2014.rep!   "));
  EXPECT_EQ(host_.messages[2].text, FinalNotice("TOCKE_ITRF2014.XYZ"));
  EXPECT_EQ(host_.statusHistory.front(), "... preverjanje ...");
  // The last status of a completed run is the empty one that clears the display, so the final
  // count is the last but one. The five points include the two outside the domain; the bad lines
  // are not among them.
  EXPECT_EQ(host_.statusHistory[host_.statusHistory.size() - 2], Cp("5 točk"));
  EXPECT_EQ(session_.separator, ' ');
}

// No point of this input is outside the domain, so the notice about it is missing and the final
// notice moves up to index 1.
TEST_F(XyzRun, AscFileKeepsSemicolonsAndTheDecimalComma) {
  Input("tocke.asc", ReadBytes(DataFile("xyz/tocke.asc")));
  ASSERT_EQ(Run(), RunOutcome::Completed);
  EXPECT_EQ(ReadBytes(folder_.File("tocke_ITRF2014.asc")),
            ReadBytes(DataFile("xyz/tocke_ITRF2014.asc")));
  EXPECT_EQ(session_.separator, ';');
  ASSERT_EQ(host_.messages.size(), 2u);
  EXPECT_EQ(host_.messages[0].text,
            Cp("V vhodni datoteki je vrstica z neustreznim številom elementov!   "));
  EXPECT_EQ(host_.messages[1].text, FinalNotice("TOCKE_ITRF2014.ASC"));
}

// The wording follows Slovene number agreement: singular, dual, a form for three and four, and one
// for five and more. The last two digits decide, so 101 takes the singular again (je 101 vrstica).
// Only a count of exactly one is written without its number.
TEST_F(XyzRun, BadLineWarningNamesTheCountFromTwoOn) {
  struct Case {
    int badLines;
    const char* text;
  };
  const Case cases[] = {
      {1, "V vhodni datoteki je vrstica z neustreznim številom elementov!   "},
      {2, "V vhodni datoteki sta 2 vrstici z neustreznim številom elementov!   "},
      {3, "V vhodni datoteki so 3 vrstice z neustreznim številom elementov!   "},
      {5, "V vhodni datoteki je 5 vrstic z neustreznim številom elementov!   "},
      {101, "V vhodni datoteki je 101 vrstica z neustreznim številom elementov!   "},
  };
  for (const Case& c : cases) {
    // A fresh host drops the messages of the previous pass, so the indexes below count this run
    // alone. Input must be called again as well, because a completed run clears the file choice.
    host_ = RecordingHost();
    // The repeated line has two elements where a point needs three. The one good point lies inside
    // the domain, so only the warning and the final notice are expected.
    Input("a.xyz", std::string(kInside) + Repeat("1 2\r\n", c.badLines));
    ASSERT_EQ(Run(), RunOutcome::Completed);
    ASSERT_EQ(host_.messages.size(), 2u);
    EXPECT_EQ(host_.messages[0].caption, " Opozorilo");
    EXPECT_EQ(host_.messages[0].text, Cp(c.text));
  }
}

// Two counts are worded independently in one run: all points in the status, and the points outside
// in the notice. With 99 inside and 2 outside, the status says "101 točka" (singular) while the
// notice uses the dual "sta 2 točki". The 12 points of the last case show that the last digit
// alone does not choose the form: 12 takes "točk", not the dual.
TEST_F(XyzRun, CountsOfPointsAndPointsOutsideTakeTheirForms) {
  struct Case {
    int inside, outside;
    const char* status;
    const char* notice;  // empty: no notice about the domain
  };
  const Case cases[] = {
      {1, 0, "1 točka", ""},
      {1, 1, "2 točki",
       "V vhodni datoteki je točka zunaj definicijskega območja transformacije. "
       "Glej datoteko A_ITRF2014.rep!   "},
      {99, 2, "101 točka",
       "V vhodni datoteki sta 2 točki zunaj definicijskega območja transformacije. "
       "Glej datoteko A_ITRF2014.rep!   "},
      {1, 3, "4 točke",
       "V vhodni datoteki so 3 točke zunaj definicijskega območja transformacije. "
       "Glej datoteko A_ITRF2014.rep!   "},
      {7, 5, "12 točk",
       "V vhodni datoteki je 5 točk zunaj definicijskega območja transformacije. "
       "Glej datoteko A_ITRF2014.rep!   "},
  };
  for (const Case& c : cases) {
    host_ = RecordingHost();
    // Points outside the domain are counted in the status too: one of each gives "2 točki".
    Input("a.xyz", Repeat(kOutside, c.outside) + Repeat(kInside, c.inside));
    ASSERT_EQ(Run(), RunOutcome::Completed);
    EXPECT_EQ(host_.statusHistory[host_.statusHistory.size() - 2], Cp(c.status));
    std::vector<std::string> expected;
    if (*c.notice != '\0') expected.push_back(Cp(c.notice));
    expected.push_back(FinalNotice("A_ITRF2014.XYZ"));
    std::vector<std::string> texts;
    for (const auto& m : host_.messages) texts.push_back(m.text);
    // Comparing the whole list also proves that no other message came and that the domain notice
    // precedes the final one.
    EXPECT_EQ(texts, expected) << c.status;
  }
}

TEST_F(XyzRun, EveryThousandthPointShowsTheCount) {
  // The bad line adds no point, so the count still stands at 1000 when that line and the empty one
  // after it have been handled.
  Input("a.xyz", Repeat(kInside, 1000) + "1 2\r\n");
  ASSERT_EQ(Run(), RunOutcome::Completed);
  const std::vector<std::string> expected = {
      "... preverjanje ...", "... preverjanje ...", "... preverjanje ...",
      Cp("1000 točk"),       Cp("1000 točk"),       Cp("1000 točk"),
      Cp("1000 točk"),       ""};
  // Checking at the start, before and after the pre-pass; the count after point 1000, after
  // the bad line and after the empty line that the final line feed gives; the final count;
  // the reset.
  EXPECT_EQ(host_.statusHistory, expected);
}

// A line that begins with a zero byte has no text, yet it is no empty line: it is left out,
// counted, warned of and listed like every bad line, in .xyz and .asc alike.
TEST_F(XyzRun, ALineBeginningWithAZeroByteIsABadLine) {
  // Here a zero byte costs one line, whereas in the TXT kind it refuses the whole file.
  for (const char* name : {"a.xyz", "a.asc"}) {
    SCOPED_TRACE(name);
    host_ = RecordingHost();
    // The length argument is needed: without it the string would end at the zero byte and be
    // empty. The byte lands at the start of the second line, which leaves two points for the
    // output and gives "2. vrstica" in the report.
    Input(name, std::string(kInside) + std::string("\0", 1) + kInside + kInside);
    ASSERT_EQ(Run(), RunOutcome::Completed);
    // Puts the suffix between the one-letter stem and the extension: a.asc gives a_ITRF2014.asc.
    const std::string output = std::string(name).substr(0, 1) + "_ITRF2014" +
                               std::string(name).substr(1);
    EXPECT_EQ(testing::LinesOf(ReadBytes(folder_.File(output))).size(), 2u);
    ASSERT_EQ(host_.messages.size(), 2u);
    EXPECT_EQ(host_.messages[0].text,
              Cp("V vhodni datoteki je vrstica z neustreznim številom elementov!   "));
    // The report lists the bad line even though no point is outside the domain and no message
    // points to the report.
    const std::string report = ReadBytes(folder_.File("a_ITRF2014.rep"));
    EXPECT_NE(report.find(Cp("Vrstice z neustreznim številom elementov:\r\n  2. vrstica\r\n")),
              std::string::npos)
        << report;
  }
}

TEST_F(XyzRun, NormalEndResetsTheFileChoiceAndTheNextRunIsRefused) {
  Input("a.xyz", kInside);
  ASSERT_EQ(Run(), RunOutcome::Completed);
  EXPECT_EQ(session_.settings.inputKind, InputKind::None);
  EXPECT_EQ(session_.settings.lastInputKind, InputKind::Xyz);
  EXPECT_EQ(host_.fileName, "< -- izberi datoteko");
  EXPECT_EQ(host_.status, "");

  // Only the messages are cleared; the session stays as the first run left it, with no input kind,
  // and that is what refuses the second run.
  host_.messages.clear();
  EXPECT_EQ(Run(), RunOutcome::Refused);
  ASSERT_EQ(host_.messages.size(), 1u);
  EXPECT_EQ(host_.messages[0].caption, " Napaka");
  EXPECT_EQ(host_.messages[0].text, "Izberi datoteko za transformacijo!   ");
}

TEST_F(XyzRun, RunningTwiceReplacesTheOutputAndTheReport) {
  // The outside point gives the report a point to list, so a second run that appended instead of
  // replacing would change its bytes.
  const std::string path = Input("a.xyz", std::string(kInside) + kOutside);
  ASSERT_EQ(Run(), RunOutcome::Completed);
  const std::string output = ReadBytes(folder_.File("a_ITRF2014.xyz"));
  const std::string report = ReadBytes(folder_.File("a_ITRF2014.rep"));
  // The first run cleared the choice; without choosing the file again the second run would be
  // refused.
  ASSERT_TRUE(ChooseInputFile(session_.settings, path));
  ASSERT_EQ(Run(), RunOutcome::Completed);
  EXPECT_EQ(ReadBytes(folder_.File("a_ITRF2014.xyz")), output);
  EXPECT_EQ(ReadBytes(folder_.File("a_ITRF2014.rep")), report);
}

TEST_F(XyzRun, RefusedSettingsTouchNothing) {
  struct Case {
    int year;
    VelocitySource velocities;
    const char* message;
  };
  // Each case breaks one setting and keeps the other valid: 1581 is just below the lowest year
  // allowed, and 2021 is a good year combined with velocities from the file, which this kind does
  // not accept.
  const Case cases[] = {
      {1581, VelocitySource::ZeroInEtrf2000,
       "Neustrezen izbor leta določitve koordinat, to je lahko med 1582 in 9999.   \n"
       "Popravi leto določitve koordinat!"},
      {2021, VelocitySource::FromFile,
       "Uporaba danih vektorjev hitrosti pri transformaciji XYZ-datoteke ni predvidena.   \n"
       "Izberi drug format vhodne datoteke ali drugačen tip vektorjev hitrosti!   "},
  };
  for (const Case& c : cases) {
    host_ = RecordingHost();
    Input("a.xyz", kInside);
    session_.time.year = c.year;
    session_.settings.velocitySource = c.velocities;
    EXPECT_EQ(Run(), RunOutcome::Refused);
    ASSERT_EQ(host_.messages.size(), 1u);
    EXPECT_EQ(host_.messages[0].caption, " Napaka");
    EXPECT_EQ(host_.messages[0].icon, MessageIcon::Error);
    EXPECT_EQ(host_.messages[0].text, Cp(c.message));
    // The refusal comes before the first "... preverjanje ..." status and before any output or
    // report is created. The file choice also stays, unlike after a missing file, so the same
    // input can be run again once the setting is corrected.
    EXPECT_TRUE(host_.statusHistory.empty());
    EXPECT_EQ(host_.fileName, "");
    EXPECT_EQ(session_.settings.inputKind, InputKind::Xyz);
    EXPECT_EQ(FolderContents(), std::vector<std::string>{"a.xyz"});
  }
}

TEST_F(XyzRun, MissingInputIsReportedAndTheChoiceReset) {
  // The session is made directly for a path at which no file was written.
  session_ = MakeSession(folder_.File("manjka.xyz"));
  WriteBytes(folder_.File("manjka_ITRF2014.xyz"), "old output");
  EXPECT_EQ(Run(), RunOutcome::Refused);
  ASSERT_EQ(host_.messages.size(), 1u);
  EXPECT_EQ(host_.messages[0].caption, " Napaka");
  EXPECT_EQ(host_.messages[0].text, "Datoteka MANJKA.XYZ ni bila najdena!   ");
  EXPECT_EQ(session_.settings.inputKind, InputKind::None);
  EXPECT_EQ(host_.fileName, "< -- izberi datoteko");
  // An output from an earlier run survives, so the input has to be found before the output is
  // replaced.
  EXPECT_EQ(ReadBytes(folder_.File("manjka_ITRF2014.xyz")), "old output");
}

// Failed differs from Refused in that the run had started: the status is cleared at the end, but
// the file choice is kept. The single message shows that the final notice is not given when either
// file is missing.
TEST_F(XyzRun, OutputOrReportThatCannotBeWrittenFailsWithoutTheSuccessNotice) {
  // A folder (with content, so that it cannot be removed) stands where a file must go.
  struct Case {
    const char* blocked;
    const char* message;
  };
  const Case cases[] = {
      {"a_ITRF2014.xyz", "Datoteke A_ITRF2014.XYZ ni bilo mogoče zapisati!   "},
      {"a_ITRF2014.rep", "Datoteke A_ITRF2014.rep ni bilo mogoče zapisati!   "},
  };
  for (const Case& c : cases) {
    host_ = RecordingHost();
    const std::string path = Input("a.xyz", kInside);
    // Clears what the previous pass may have left, so that only the blocked name is in the way;
    // remove_all accepts a path that does not exist.
    std::filesystem::remove_all(folder_.File("a_ITRF2014.xyz"));
    std::filesystem::remove_all(folder_.File("a_ITRF2014.rep"));
    std::filesystem::create_directory(folder_.File(c.blocked));
    WriteBytes(folder_.File(c.blocked) + "/keep", "x");

    EXPECT_EQ(Run(), RunOutcome::Failed) << c.blocked;
    ASSERT_EQ(host_.messages.size(), 1u) << c.blocked;
    EXPECT_EQ(host_.messages[0].caption, " Napaka");
    EXPECT_EQ(host_.messages[0].text, Cp(c.message));
    EXPECT_EQ(ReadBytes(path), kInside);
    EXPECT_EQ(host_.status, "");
    EXPECT_EQ(session_.settings.inputKind, InputKind::Xyz);  // the choice is kept
    std::filesystem::remove_all(folder_.File(c.blocked));
  }
}

}  // namespace
}  // namespace koravin
