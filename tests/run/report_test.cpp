// The report's own shapes, written directly: the outside-domain list of every kind, the
// summary's word forms and the Bernese lines of the header.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "run/report.h"
#include "run/run_context.h"
#include "tests/run/run_fixture.h"

namespace koravin {
namespace {

using testing::Cp;
using testing::ReadBytes;
using testing::ScratchFolder;

// Checks the bytes of a written report against literal Slovene texts. WriteTail writes the header
// alone, then the header with a given body, and returns what the body added, so a test compares
// just its own section. The header tests build their Report themselves and search the whole text
// instead. Both ways keep one order: header, sections, Commit, and only then reading the file
// back. Session, names and folder are shared by the calls within one test, while gtest builds a
// new fixture for the next test.
class ReportShapes : public ::testing::Test {
 protected:
  ReportShapes() : folder_("report") {}

  // Writes a report for `inputName`; gives what follows the header.
  template <typename Body>
  std::string WriteTail(const char* inputName, Body body) {
    session_ = testing::MakeSession(folder_.File(inputName));
    session_.time.dayOfYear = 182;
    // Agrees with day 182 above: 2021 + 181.5 / 365 = 2021.49726..., noon of that day in a year of
    // 365 days.
    session_.time.epoch = 2021.4972602739726;
    names_.reportPath = folder_.File("report.rep");
    // The header is written alone first to learn its bytes, which depend on the session and the
    // input name. The checks here are EXPECT because a failing ASSERT returns without a value,
    // which does not compile in a function returning a string.
    Report header;
    EXPECT_TRUE(header.WriteReportHeader(session_.settings, session_.time, names_, now_));
    EXPECT_TRUE(header.File().Commit());
    const std::string headerBytes = ReadBytes(names_.reportPath);

    // Goes to the same path, so its Commit has to replace the header-only file; bytes left over
    // from that one would show up in the tail.
    Report report;
    EXPECT_TRUE(report.WriteReportHeader(session_.settings, session_.time, names_, now_));
    body(report);
    EXPECT_TRUE(report.File().Commit());
    const std::string all = ReadBytes(names_.reportPath);
    EXPECT_EQ(all.substr(0, headerBytes.size()), headerBytes);
    // The cut by length is meaningful only if the check above held. A body that writes nothing
    // gives an empty tail; a file shorter than the header makes substr throw std::out_of_range.
    return all.substr(headerBytes.size());
  }

  ScratchFolder folder_;
  Session session_;
  RunFileNames names_;
  // Fixed, since both headers in WriteTail must be equal byte for byte; a clock read for each
  // could move on a second between them.
  LocalDateTime now_{2021, 3, 5, 9, 7, 3};
};

TEST_F(ReportShapes, OutsideListHasTheLineShapeOfEachKind) {
  OutsideTexts texts;
  texts.name = "T17";
  // The comma here and the bare "9" below come back unchanged in the expected lines: the report
  // copies these texts and does not format them as numbers.
  texts.x = "456123,45";
  texts.y = "1.0";
  texts.z = "2.0";
  texts.vx = "0.5";
  texts.vy = "9";
  texts.vz = "-0.1";
  texts.lineNumber = 12;
  // Cp gives the bytes the report holds for letters such as č. Pieces that are plain ASCII are
  // joined to its result without it.
  const std::string listHeading =
      Cp("\r\nKoordinate/hitrosti točk zunaj definicijskega območja transformacije:\r\n");
  const std::string summary =
      Cp("\r\nTransformirana je bila 1 točka, pri čemer je bila 1 točka,\r\n"
         "ki je zunaj definicijskega območja transformacije, zgolj prepisana.\r\n");
  // Makes the body for one kind. The inner lambda copies kind, a parameter gone once the outer one
  // returns, but refers to texts, so the values assigned later for Bernese are the ones written
  // there.
  auto both = [&](InputKind kind) {
    return [&, kind](Report& report) {
      report.WriteOutsideHeading(kind);
      report.WriteOutsidePosition(kind, texts);
      report.WriteOutsideVelocity(kind, texts);
      EXPECT_TRUE(report.WriteSummary(RunCounters{1, 1, 0}));
    };
  };

  EXPECT_EQ(WriteTail("a.csv", both(InputKind::Csv)),
            listHeading + " T17 456123,45 1.0 2.0 (koordinate)\r\n T17 0.5 9 -0.1 (hitrosti)\r\n" +
                summary);
  EXPECT_EQ(WriteTail("a.txt", both(InputKind::Txt)),
            listHeading + " T17 456123,45 1.0 2.0 (koordinate)\r\n T17 0.5 9 -0.1 (hitrosti)\r\n" +
                summary);
  // The velocity is passed for this kind too, yet no line of it is expected, and the heading
  // speaks of coordinates only. The point goes by its line number; "T17" does not appear.
  EXPECT_EQ(WriteTail("a.xyz", both(InputKind::Xyz)),
            Cp("\r\nKoordinate točk zunaj definicijskega območja transformacije:\r\n") +
                "  12. vrstica: 456123,45 1.0 2.0\r\n" + summary);

  // Bernese: the 21 characters of number and name run into the 15-character fields.
  texts.name = "  1  GRAZ 11001M002  ";
  // Each text has 14 characters, and a blank before y and z makes 15. No blank is put before x:
  // the two ending the name and the two opening x give the four before 4194424.1130.
  texts.x = "  4194424.1130";
  texts.y = "  1162702.4600";
  texts.z = "  4647245.2000";
  texts.vx = "       -0.0150";
  texts.vy = "        0.0170";
  texts.vz = "        0.0100";
  EXPECT_EQ(WriteTail("a.crd", both(InputKind::Crd)),
            listHeading +
                "   1  GRAZ 11001M002    4194424.1130   1162702.4600   4647245.2000 (koordinate)\r\n"
                "   1  GRAZ 11001M002         -0.0150         0.0170         0.0100 (hitrosti)\r\n" +
                summary);
}

// The form follows the last two digits: 1, 2, 3 or 4, and the rest. So 101 goes with 1 and 104
// with 4, but 111 ends in 11 and takes the form of 100. The outside count picks its own verb,
// pronoun and participle, whatever the number of points.
TEST_F(ReportShapes, SummaryTakesTheFormsOfBothCounts) {
  struct Case {
    std::uint32_t points;
    // The types of both counts must fit the fields of RunCounters, as its braces below refuse a
    // narrowing conversion.
    std::int32_t outside;
    const char* text;
  };
  const Case cases[] = {
      {1, 0, "Transformirana je bila 1 točka.\r\n"},
      {2, 0, "Transformirani sta bili 2 točki.\r\n"},
      {104, 0, "Transformirane so bile 104 točke.\r\n"},
      {100, 0, "Transformiranih je bilo 100 točk.\r\n"},
      {111, 0, "Transformiranih je bilo 111 točk.\r\n"},
      {101, 0, "Transformirana je bila 101 točka.\r\n"},
      {7, 1,
       "Transformiranih je bilo 7 točk, pri čemer je bila 1 točka,\r\n"
       "ki je zunaj definicijskega območja transformacije, zgolj prepisana.\r\n"},
      {102, 3,
       "Transformirani sta bili 102 točki, pri čemer so bile 3 točke,\r\n"
       "ki so zunaj definicijskega območja transformacije, zgolj prepisane.\r\n"},
      {25, 11,
       "Transformiranih je bilo 25 točk, pri čemer je bilo 11 točk,\r\n"
       "ki so zunaj definicijskega območja transformacije, zgolj prepisanih.\r\n"},
      {5, 2,
       "Transformiranih je bilo 5 točk, pri čemer sta bili 2 točki,\r\n"
       "ki sta zunaj definicijskega območja transformacije, zgolj prepisani.\r\n"},
      // No point at all: no line end after the full stop.
      {0, 0, "Transformirana ni bila nobena točka."},
  };
  for (const Case& c : cases) {
    const std::string tail = WriteTail("a.xyz", [&](Report& report) {
      EXPECT_TRUE(report.WriteSummary(RunCounters{c.points, c.outside, 0}));
    });
    // The line break that opens the summary is added here for all the cases, the one without
    // points included.
    EXPECT_EQ(tail, Cp(std::string("\r\n") + c.text)) << c.points << " " << c.outside;
  }
}

TEST_F(ReportShapes, AReportWithoutSummaryKeepsWhatWasWritten) {
  OutsideTexts texts;
  texts.x = texts.y = texts.z = "0";
  texts.lineNumber = 3;
  // The body ends without WriteSummary, and the file must still be committed, ending right after
  // the last point's line.
  const std::string tail = WriteTail("a.xyz", [&](Report& report) {
    report.WriteOutsideHeading(InputKind::Xyz);
    report.WriteOutsidePosition(InputKind::Xyz, texts);
  });
  EXPECT_EQ(tail, Cp("\r\nKoordinate točk zunaj definicijskega območja transformacije:\r\n"
                     "  3. vrstica: 0 0 0\r\n"));
}

// The lines left out by their numbers, under a heading of their own; beyond the listed ones
// their count in its word form. Nothing at all without such lines.
TEST_F(ReportShapes, BadLinesAreListedByNumberAndTheRestCounted) {
  const struct {
    // Needs 64 bits: 40000000000 in the cases is beyond the 4294967295 a 32-bit number can hold.
    std::vector<std::uint64_t> listed;
    // Counts all the bad lines, the listed ones included, so the closing line gives the
    // difference: 113 with one listed leaves 112, which ends in 12 and takes "vrstic".
    std::uint64_t count;
    const char* text;  // UTF-8
  } cases[] = {
      {{}, 0, ""},
      {{7}, 1, "\r\nVrstice z neustreznim številom elementov:\r\n  7. vrstica\r\n"},
      {{2, 40000000000}, 2,
       "\r\nVrstice z neustreznim številom elementov:\r\n  2. vrstica\r\n"
       "  40000000000. vrstica\r\n"},
      {{5}, 2, "\r\nVrstice z neustreznim številom elementov:\r\n  5. vrstica\r\n  in še 1 vrstica\r\n"},
      {{5}, 3, "\r\nVrstice z neustreznim številom elementov:\r\n  5. vrstica\r\n  in še 2 vrstici\r\n"},
      {{5}, 5, "\r\nVrstice z neustreznim številom elementov:\r\n  5. vrstica\r\n  in še 4 vrstice\r\n"},
      {{5}, 113, "\r\nVrstice z neustreznim številom elementov:\r\n  5. vrstica\r\n  in še 112 vrstic\r\n"},
  };
  for (const auto& c : cases) {
    const std::string tail =
        WriteTail("a.csv", [&](Report& report) { report.WriteBadLines(c.listed, c.count); });
    EXPECT_EQ(tail, Cp(c.text)) << c.count;
  }
}

// Each warning after " - ", the later lines of a text indented to it, trailing blanks gone;
// nothing without warnings.
TEST_F(ReportShapes, WarningsAreListedAsText) {
  const std::string none = WriteTail("a.crd", [](Report& report) { report.WriteWarnings({}); });
  EXPECT_EQ(none, "");
  const std::string tail = WriteTail("a.crd", [](Report& report) {
    // Blanks stand both before the line break and at the very end, so trimming is checked for each
    // line of a text, not just for its last. The lone \n must come out as \r\n.
    report.WriteWarnings({Cp("Izvorni referenčni sestav bi moral biti ITRF2014!"),
                          Cp("Epoha je 23.11.2022.   \nPreveri dan določitve koordinat!   ")});
  });
  EXPECT_EQ(tail, Cp("\r\nOpozorila:\r\n"
                     " - Izvorni referenčni sestav bi moral biti ITRF2014!\r\n"
                     " - Epoha je 23.11.2022.\r\n"
                     "   Preveri dan določitve koordinat!\r\n"));
}

// Days, months, hours, minutes and seconds in two digits: a leading zero below 10 only.
TEST_F(ReportShapes, HeaderWritesDatesAndTimesInTwoDigits) {
  struct Case {
    int value;  // day, month, hour, minute and second of the determination and of the clock
    const char* run;
    // Stops at the opening parenthesis, so what the header writes inside it is not compared.
    const char* day;
    const char* time;
  };
  const Case cases[] = {
      {9, "Izvedba: 09.09.2024 ob 09:09\r\n", "Dan določitve koordinat:   09.09.2021 (",
       "Ura določitve koordinat:   09:09:09\r\n"},
      {10, "Izvedba: 10.10.2024 ob 10:10\r\n", "Dan določitve koordinat:   10.10.2021 (",
       "Ura določitve koordinat:   10:10:10\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    session_ = testing::MakeSession(folder_.File("a.xyz"));
    // One value fills all the fields, with 9 and 10 on either side of the change to two digits.
    // The year stays as MakeSession set it, 2021, and so tells this date from the run's, 2024.
    session_.time.day = session_.time.month = c.value;
    session_.time.hour = session_.time.minute = session_.time.second = c.value;
    names_.reportPath = folder_.File("report.rep");
    const LocalDateTime now{2024, c.value, c.value, c.value, c.value, c.value};
    Report report;
    ASSERT_TRUE(report.WriteReportHeader(session_.settings, session_.time, names_, now));
    ASSERT_TRUE(report.File().Commit());
    const std::string text = ReadBytes(names_.reportPath);
    for (const char* line : {c.run, c.day, c.time}) {
      EXPECT_NE(text.find(Cp(line)), std::string::npos) << line << "\n" << text;
    }
  }
}

TEST_F(ReportShapes, BerneseHeaderNamesTheVelocityFiles) {
  struct Case {
    VelocitySource velocities;
    bool inputLine;
  };
  for (const Case c : {Case{VelocitySource::FromFile, true},
                       Case{VelocitySource::ZeroInEtrf2000, false}}) {
    session_ = testing::MakeSession(folder_.File("postaje.crd"));
    session_.settings.velocitySource = c.velocities;
    // Takes the settings as they stand, so the velocity source is set before it. It also supplies
    // the report path used below.
    names_ = MakeRunFileNames(session_.settings, "_ITRF2014");
    Report report;
    ASSERT_TRUE(report.WriteReportHeader(session_.settings, session_.time, names_, now_));
    ASSERT_TRUE(report.File().Commit());
    const std::string text = ReadBytes(names_.reportPath);
    // Searched as one block up to its blank line, so a velocity input line present in the second
    // case would part the neighbouring lines and fail the search.
    const std::string expected =
        std::string("Vhodna datoteka koordinat:  POSTAJE.CRD\r\n") +
        (c.inputLine ? "Vhodna datoteka hitrosti:   POSTAJE.VEL\r\n" : "") +
        "Izhodna datoteka koordinat: POSTAJE_ITRF2014.CRD\r\n"
        "Izhodna datoteka hitrosti:  POSTAJE_ITRF2014.VEL\r\n\r\n";
    EXPECT_NE(text.find(expected), std::string::npos) << text;
    EXPECT_NE(text.find(c.inputLine ? "\r\n - iz vhodne datoteke\r\n"
                                    : Cp("\r\n - ničelni vektorji (v ETRF2000)\r\n")),
              std::string::npos);
  }
}

}  // namespace
}  // namespace koravin
