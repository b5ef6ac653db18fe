// Runs with the ETRS89 side in the geographic or the D96/TM form, with ellipsoidal or SVS2010
// heights, and conversions with ETRS89 on both sides: golden outputs and reports of every
// form in both directions (tests/data/forms; KORAVIN_UPDATE_GOLDEN=1 rewrites them after a
// deliberate change), agreement with PROJ, the points where a form has no value (left out,
// named by line and reason), the names, and the refusals.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "files/number_text.h"
#include "run/run.h"
#include "run/run_context.h"
#include "tests/run/run_fixture.h"
#include "tests/support/case_names.h"

namespace koravin {
namespace {

using testing::Cp;
using testing::DataFile;
using testing::LinesOf;
using testing::ReadBytes;
using testing::RecordingHost;
using testing::WriteBytes;

using Message = testing::ExpectedMessage;

constexpr EtrsForm kGeocentric{};
constexpr EtrsForm kGeographic{EtrsCoordinates::Geographic, EtrsHeight::Ellipsoidal};
constexpr EtrsForm kGeographicSvs{EtrsCoordinates::Geographic, EtrsHeight::Svs2010};
constexpr EtrsForm kTm{EtrsCoordinates::Tm, EtrsHeight::Ellipsoidal};
constexpr EtrsForm kTmSvs{EtrsCoordinates::Tm, EtrsHeight::Svs2010};

void ExpectGolden(const std::string& actualPath, const std::string& goldenName) {
  const std::string golden = DataFile("forms/" + goldenName);
  const std::string actual = ReadBytes(actualPath);
  if (std::getenv("KORAVIN_UPDATE_GOLDEN") != nullptr) {
    WriteBytes(golden, actual);
    return;
  }
  EXPECT_EQ(actual, ReadBytes(golden)) << goldenName;
}

// The numbers of the words of a line (the decimal comma read as a point).
std::vector<double> NumbersOf(const std::string& line) {
  std::vector<double> numbers;
  std::istringstream words(line);
  std::string word;
  while (words >> word) numbers.push_back(ParseNumber(word));
  return numbers;
}

// A table of data/forms: rows of words, '#' lines left out.
std::vector<std::vector<std::string>> ReferenceRows(const std::string& name) {
  std::vector<std::vector<std::string>> rows;
  for (const std::string& line : LinesOf(ReadBytes(DataFile("forms/" + name)))) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::vector<std::string> row;
    std::string word;
    while (words >> word) row.push_back(word);
    rows.push_back(row);
  }
  return rows;
}

class FormsRun : public testing::RunTest {
 protected:
  // Chooses `name` (a copy of data/forms/`name`) and sets the run: `etrs`, the direction,
  // the form; ITRF2014, 1 July 2021 12:00:00.
  void Choose(const std::string& name, EtrsRealization etrs, Direction direction,
              EtrsForm form, bool velocitiesFromFile = false) {
    input_ = ReadBytes(DataFile("forms/" + name));
    inputPath_ = Input(name, input_, velocitiesFromFile);
    session_.settings.etrsRealization = etrs;
    session_.settings.direction = direction;
    session_.settings.etrsForm = form;
  }
  // The same for a conversion on the ETRS89 side, from `etrs` in `form` to `toEtrs` in
  // `toForm`; the date is left invalid, as a conversion does not use it.
  void ChooseConversion(const std::string& name, EtrsRealization etrs, EtrsForm form,
                        EtrsRealization toEtrs, EtrsForm toForm) {
    Choose(name, etrs, Direction::EtrsToEtrs, form);
    session_.settings.targetEtrsRealization = toEtrs;
    session_.settings.targetEtrsForm = toForm;
    session_.time.day = 31;
    session_.time.month = 2;
  }

  std::string input_;
  std::string inputPath_;
};

struct GoldenCase {
  const char* input;
  EtrsRealization etrs;
  Direction direction;
  EtrsForm form;
  bool velocitiesFromFile;
  const char* output;  // and its report beside it
  std::vector<Message> messages;
  // A conversion (direction EtrsToEtrs): the target's realization and form.
  EtrsRealization toEtrs = EtrsRealization::None;
  EtrsForm toForm{};
  friend void PrintTo(const GoldenCase& c, std::ostream* os) { *os << c.output; }
};

class FormsGolden : public FormsRun, public ::testing::WithParamInterface<GoldenCase> {};

TEST_P(FormsGolden, OutputAndReport) {
  const GoldenCase& c = GetParam();
  if (c.direction == Direction::EtrsToEtrs) {
    ChooseConversion(c.input, c.etrs, c.form, c.toEtrs, c.toForm);
  } else {
    Choose(c.input, c.etrs, c.direction, c.form, c.velocitiesFromFile);
  }

  ASSERT_EQ(Run(), RunOutcome::Completed);

  const std::string output = c.output;
  ExpectGolden(folder_.File(output), output);
  ExpectGolden(folder_.File(output.substr(0, output.size() - 4) + ".rep"),
               output.substr(0, output.size() - 4) + ".rep");
  EXPECT_EQ(ReadBytes(inputPath_), input_);  // the input is only read
  ExpectMessages(c.messages);
}

std::string Notice(const std::string& output) {
  return "Transformirana datoteka " + output + " je v isti mapi kot izvorna datoteka.   ";
}

// The notice of points left out: how many, and the report that names them.
std::string OmittedNotice(int count, const std::string& report) {
  return "Število točk, ki jih ni bilo mogoče transformirati (niso zapisane v izhodno "
         "datoteko): " + std::to_string(count) + ". Glej datoteko " + report + "!   ";
}

// The notice of a conversion's output, which says what was done.
std::string ConversionNotice(const std::string& output, const std::string& what) {
  return "Transformirana datoteka " + output + " (" + what +
         ") je v isti mapi kot izvorna datoteka.   ";
}

std::string OutsideNotice(int count, const std::string& report) {
  const std::string counted = count == 1   ? "je točka"
                              : count == 2 ? "sta 2 točki"
                              : count <= 4 ? "so " + std::to_string(count) + " točke"
                                           : "je " + std::to_string(count) + " točk";
  return "V vhodni datoteki " + counted +
         " zunaj definicijskega območja transformacije. Glej datoteko " + report + "!   ";
}

INSTANTIATE_TEST_SUITE_P(
    EveryFormBothDirections, FormsGolden,
    ::testing::Values(
        // ITRS -> ETRS89. The geocentric run of the same points is the reference the forms
        // are checked against (PROJ, below); the header line holds no numbers and is written
        // back as it stands.
        GoldenCase{"itrs.xyz", EtrsRealization::D96_17, Direction::ItrsToEtrs, kGeocentric,
                   false, "itrs_D96-17.xyz",
                   {{" Obvestilo", OutsideNotice(1, "ITRS_D96-17.rep")},
                    {" Obvestilo", Notice("ITRS_D96-17.XYZ")}}},
        // Vienna (outside the grid) and Madrid (beyond D96/TM's zone) are left out, and so is
        // the header line, read as the geocentre.
        GoldenCase{"itrs.xyz", EtrsRealization::D96_17, Direction::ItrsToEtrs, kTmSvs, false,
                   "itrs_D96-17_TM_SVS2010.xyz",
                   {{" Obvestilo", OmittedNotice(3, "ITRS_D96-17_TM_SVS2010.rep")},
                    {" Obvestilo", Notice("ITRS_D96-17_TM_SVS2010.XYZ")}}},
        GoldenCase{"itrs.xyz", EtrsRealization::D96_17, Direction::ItrsToEtrs, kGeographic,
                   false, "itrs_D96-17_GEO.xyz",
                   {{" Obvestilo", OmittedNotice(1, "ITRS_D96-17_GEO.rep")},
                    {" Obvestilo", Notice("ITRS_D96-17_GEO.XYZ")}}},
        GoldenCase{"itrs.xyz", EtrsRealization::D96_17, Direction::ItrsToEtrs, kGeographicSvs,
                   false, "itrs_D96-17_GEO_SVS2010.xyz",
                   {{" Obvestilo", OmittedNotice(3, "ITRS_D96-17_GEO_SVS2010.rep")},
                    {" Obvestilo", Notice("ITRS_D96-17_GEO_SVS2010.XYZ")}}},
        // Header titles of the form, geocentric velocities, a velocity beyond 1 m/yr, Madrid.
        GoldenCase{"itrs.csv", EtrsRealization::D96_17, Direction::ItrsToEtrs, kTm, true,
                   "itrs_D96-17_TM.csv",
                   {{" Obvestilo", OmittedNotice(2, "ITRS_D96-17_TM.rep")},
                    {" Obvestilo", Notice("ITRS_D96-17_TM.CSV")}}},
        // ETRS89 -> ITRS. Decimal commas, a header whose words are no numbers (left out and
        // listed), Vienna outside the grid, a short line.
        GoldenCase{"tm.txt", EtrsRealization::D96_17, Direction::EtrsToItrs, kTmSvs, false,
                   "tm_ITRF2014.txt",
                   {{" Opozorilo", "V vhodni datoteki je vrstica z neustreznim številom "
                                   "elementov!   "},
                    {" Opozorilo", "V vhodni datoteki je vrstica s koordinato, ki ni število!   "},
                    {" Obvestilo", OmittedNotice(1, "TM_ITRF2014.rep")},
                    {" Obvestilo", Notice("TM_ITRF2014.TXT")}}},
        GoldenCase{"tm_h.asc", EtrsRealization::D96_17, Direction::EtrsToItrs, kTm, false,
                   "tm_h_ITRF2014.asc",
                   {{" Obvestilo", OmittedNotice(1, "TM_H_ITRF2014.rep")},
                    {" Obvestilo", Notice("TM_H_ITRF2014.ASC")}}},
        // D17 in the geographic form; a header, a point beyond 82 deg N.
        GoldenCase{"geo.csv", EtrsRealization::D17, Direction::EtrsToItrs, kGeographic, false,
                   "geo_ITRF2014.csv",
                   {{" Obvestilo", OmittedNotice(1, "GEO_ITRF2014.rep")},
                    {" Obvestilo", Notice("GEO_ITRF2014.CSV")}}},
        GoldenCase{"geo_h.prn", EtrsRealization::D96_17, Direction::EtrsToItrs, kGeographicSvs,
                   false, "geo_h_ITRF2014.prn",
                   {{" Obvestilo", OmittedNotice(1, "GEO_H_ITRF2014.rep")},
                    {" Obvestilo", Notice("GEO_H_ITRF2014.PRN")}}},
        // ETRS89 -> ETRS89. The D96-17 X, Y, Z of itrs_D96-17.xyz to D96/TM with SVS2010
        // heights: the lines of the run from ITRS to that form, without a date.
        GoldenCase{"etrs.xyz", EtrsRealization::D96_17, Direction::EtrsToEtrs, kGeocentric,
                   false, "etrs_D96-17_TM_SVS2010.xyz",
                   {{" Obvestilo", OmittedNotice(3, "ETRS_D96-17_TM_SVS2010.rep")},
                    {" Obvestilo",
                     ConversionNotice("ETRS_D96-17_TM_SVS2010.XYZ",
                                      "D96-17/XYZ --> D96-17/TM, normalne višine SVS2010")}},
                   EtrsRealization::D96_17, kTmSvs},
        // The same X, Y, Z taken as D17 to D96-17: one form, so the geocentre is copied.
        GoldenCase{"etrs.xyz", EtrsRealization::D17, Direction::EtrsToEtrs, kGeocentric,
                   false, "etrs_D96-17_XYZ.xyz",
                   {{" Obvestilo", OutsideNotice(1, "ETRS_D96-17_XYZ.rep")},
                    {" Obvestilo",
                     ConversionNotice("ETRS_D96-17_XYZ.XYZ", "D17/XYZ --> D96-17/XYZ")}},
                   EtrsRealization::D96_17, kGeocentric},
        // D17 latitude, longitude and h to D96-17 D96/TM with SVS2010 heights: beyond 82 deg
        // N outside the domain, Madrid beyond the zone.
        GoldenCase{"geo.csv", EtrsRealization::D17, Direction::EtrsToEtrs, kGeographic, false,
                   "geo_D96-17_TM_SVS2010.csv",
                   {{" Obvestilo", OmittedNotice(2, "GEO_D96-17_TM_SVS2010.rep")},
                    {" Obvestilo",
                     ConversionNotice("GEO_D96-17_TM_SVS2010.CSV",
                                      "D17/GEO --> D96-17/TM, normalne višine SVS2010")}},
                   EtrsRealization::D96_17, kTmSvs},
        // D96/TM with SVS2010 heights to latitude, longitude and h of the same realization:
        // the header whose words are no numbers, Vienna outside the grid, the short line.
        GoldenCase{"tm.txt", EtrsRealization::D96_17, Direction::EtrsToEtrs, kTmSvs, false,
                   "tm_D96-17_GEO.txt",
                   {{" Opozorilo", "V vhodni datoteki je vrstica z neustreznim številom "
                                   "elementov!   "},
                    {" Opozorilo", "V vhodni datoteki je vrstica s koordinato, ki ni število!   "},
                    {" Obvestilo", OmittedNotice(1, "TM_D96-17_GEO.rep")},
                    {" Obvestilo",
                     ConversionNotice("TM_D96-17_GEO.TXT",
                                      "D96-17/TM --> D96-17/GEO, elipsoidne višine")}},
                   EtrsRealization::D96_17, kGeographic}),
    [](const ::testing::TestParamInfo<GoldenCase>& info) {
      return testing::NameFromText(info.param.output);
    });

// From ITRS: the geographic and D96/TM outputs agree with PROJ applied to the geocentric
// output of the same run (itrs_D96-17_proj.txt): phi, lambda within 1e-9 deg, e, n, h, H
// within 0.1 mm (their 4 decimals round by at most 0.05 mm). The header line, read as the
// geocentre, is left out of them.
TEST_F(FormsRun, FromItrsAgreesWithProj) {
  const auto reference = ReferenceRows("itrs_D96-17_proj.txt");
  ASSERT_EQ(reference.size(), 6u);
  const struct {
    EtrsForm form;
    const char* output;
  } runs[] = {{kGeographic, "itrs_D96-17_GEO.xyz"},
              {kGeographicSvs, "itrs_D96-17_GEO_SVS2010.xyz"},
              {kTm, "itrs_D96-17_TM.xyz"},
              {kTmSvs, "itrs_D96-17_TM_SVS2010.xyz"}};
  for (const auto& run : runs) {
    SCOPED_TRACE(run.output);
    host_ = RecordingHost();
    Choose("itrs.xyz", EtrsRealization::D96_17, Direction::ItrsToEtrs, run.form);
    ASSERT_EQ(Run(), RunOutcome::Completed);
    const std::vector<std::string> lines = LinesOf(ReadBytes(folder_.File(run.output)));
    ASSERT_GE(lines.size(), 6u);
    for (std::size_t i = 0; i < reference.size(); ++i) {
      const std::vector<double> got = NumbersOf(lines[i]);
      ASSERT_EQ(got.size(), 3u);
      const auto& r = reference[i];
      const bool tm = run.form.coordinates == EtrsCoordinates::Tm;
      const bool svs = run.form.height == EtrsHeight::Svs2010;
      if (tm) {
        EXPECT_NEAR(got[0], ParseNumber(r[3]), 1e-4) << "e of point " << i;
        EXPECT_NEAR(got[1], ParseNumber(r[4]), 1e-4) << "n of point " << i;
      } else {
        EXPECT_NEAR(got[0], ParseNumber(r[0]), 1e-9) << "latitude of point " << i;
        EXPECT_NEAR(got[1], ParseNumber(r[1]), 1e-9) << "longitude of point " << i;
      }
      EXPECT_NEAR(got[2], ParseNumber(svs ? r[5] : r[2]), 1e-4) << "height of point " << i;
    }
  }
}

// To ITRS: the run of D96/TM points with SVS2010 heights agrees with the geocentric run of
// the same points turned into X, Y, Z by PROJ (tm_proj.txt), within 0.1 mm.
TEST_F(FormsRun, ToItrsAgreesWithProj) {
  Choose("tm.txt", EtrsRealization::D96_17, Direction::EtrsToItrs, kTmSvs);
  ASSERT_EQ(Run(), RunOutcome::Completed);
  std::vector<std::vector<double>> fromForm;
  for (const std::string& line : LinesOf(ReadBytes(folder_.File("tm_ITRF2014.txt")))) {
    std::istringstream words(line);
    std::string name, x, y, z;
    words >> name >> x >> y >> z;
    if (name == "GSR1" || name == "KOPE" || name == "MARI" || name == "MURS" || name == "TRIG") {
      fromForm.push_back({ParseNumber(x), ParseNumber(y), ParseNumber(z)});
    }
  }

  std::string geocentric;
  for (const auto& row : ReferenceRows("tm_proj.txt")) {
    geocentric += row[0] + " " + row[1] + " " + row[2] + " " + row[3] + "\r\n";
  }
  host_ = RecordingHost();
  Input("xyz.txt", geocentric);
  ASSERT_EQ(Run(), RunOutcome::Completed);
  const std::vector<std::string> lines = LinesOf(ReadBytes(folder_.File("xyz_ITRF2014.txt")));
  ASSERT_EQ(lines.size(), fromForm.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::vector<double> got = NumbersOf(lines[i].substr(lines[i].find(' ')));
    for (std::size_t k = 0; k < 3; ++k) {
      EXPECT_NEAR(fromForm[i][k], got[k], 1e-4) << "point " << i << ", coordinate " << k;
    }
  }
}

// A conversion of the D96-17 X, Y, Z that a run from ITRS wrote gives the lines that run
// writes in the form itself (to the last of their 4 decimals), and a round trip through
// any form returns the X, Y, Z given within 0.1 mm.
TEST_F(FormsRun, ConversionsAgreeWithTheRunFromItrsAndReturn) {
  ChooseConversion("etrs.xyz", EtrsRealization::D96_17, kGeocentric, EtrsRealization::D96_17,
                   kTmSvs);
  ASSERT_EQ(Run(), RunOutcome::Completed);
  EXPECT_EQ(ReadBytes(folder_.File("etrs_D96-17_TM_SVS2010.xyz")),
            ReadBytes(DataFile("forms/itrs_D96-17_TM_SVS2010.xyz")));

  const std::vector<std::string> given = LinesOf(input_);
  const struct {
    EtrsRealization etrs;
    EtrsForm form;
    const char* output;
  } ways[] = {{EtrsRealization::D96_17, kTmSvs, "etrs_D96-17_TM_SVS2010.xyz"},
              {EtrsRealization::D96_17, kGeographic, "etrs_D96-17_GEO.xyz"},
              {EtrsRealization::D17, kGeocentric, "etrs_D17_XYZ.xyz"},
              {EtrsRealization::D17, kGeographic, "etrs_D17_GEO.xyz"}};
  for (const auto& way : ways) {
    SCOPED_TRACE(way.output);
    host_ = RecordingHost();
    ChooseConversion("etrs.xyz", EtrsRealization::D96_17, kGeocentric, way.etrs, way.form);
    ASSERT_EQ(Run(), RunOutcome::Completed);
    // And back: the points inside everything, lines 2 to 7 of the input.
    const std::string there = ReadBytes(folder_.File(way.output));
    host_ = RecordingHost();
    Input("back.xyz", there);
    session_.settings.direction = Direction::EtrsToEtrs;
    session_.settings.etrsRealization = way.etrs;
    session_.settings.etrsForm = way.form;
    session_.settings.targetEtrsRealization = EtrsRealization::D96_17;
    session_.settings.targetEtrsForm = kGeocentric;
    ASSERT_EQ(Run(), RunOutcome::Completed);
    const std::vector<std::string> returned = LinesOf(ReadBytes(folder_.File("back_D96-17_XYZ.xyz")));
    // A form leaves out the geocentre, Vienna and Madrid; X, Y, Z copies them.
    const std::size_t first = way.form.IsGeocentric() ? 1 : 0;
    ASSERT_GE(returned.size(), first + 6);
    for (std::size_t i = 0; i < 6; ++i) {
      const std::vector<double> expected = NumbersOf(given[i + 1]);
      const std::vector<double> got = NumbersOf(returned[first + i]);
      ASSERT_EQ(got.size(), 3u);
      for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_NEAR(got[k], expected[k], 1e-4) << "point " << i << ", coordinate " << k;
      }
    }
  }
}

// A pipe without a report names the points it left out on standard error: line and
// reason of the first 1000, then how many more; the output holds none of them.
TEST_F(FormsRun, StreamRunNamesThePointsLeftOut) {
  std::string input = "461307.139 101254.902 298.5\r\n";  // Ljubljana
  input += "0 0 0\r\n";                                  // beyond the zone
  input += "602095.8392 341956.3414 200\r\n";            // Vienna: outside the grid
  input += "461307.139 101254.902 300000\r\n";           // 300 km up: outside the domain
  for (int i = 0; i < 1000; ++i) input += "1 2 3\r\n";   // beyond the zone
  Session session = testing::MakeSession("");
  ChooseInputStream(session.settings, ".xyz");
  session.settings.direction = Direction::EtrsToEtrs;
  session.settings.etrsForm = kTmSvs;
  session.settings.targetEtrsRealization = EtrsRealization::D96_17;
  session.settings.targetEtrsForm = kGeographic;
  const testing::StreamRun run = testing::RunOnStream(session, host_, input);
  EXPECT_EQ(run.outcome, RunOutcome::Completed);
  const std::vector<std::string> output = LinesOf(run.output);
  ASSERT_EQ(output.size(), 1u);
  EXPECT_EQ(output[0].substr(0, 10), "46.0500000");

  std::string expected = "Število točk, ki jih ni bilo mogoče transformirati (niso zapisane "
                         "v izhodno datoteko): 1003.\n"
                         "  2. vrstica: zunaj cone D96/TM (11,5°–18,5° E)\n"
                         "  3. vrstica: zunaj mreže kvazigeoida SLO-VRP2016/Koper (13°–17° E, "
                         "45°–47° N)\n"
                         "  4. vrstica: zunaj definicijskega območja transformacije";
  for (int line = 5; line <= 1001; ++line) {
    expected += "\n  " + std::to_string(line) + ". vrstica: zunaj cone D96/TM (11,5°–18,5° E)";
  }
  expected += "\n  in še 3 vrstice";
  ExpectMessages({{" Obvestilo", expected}});
}

// Every form gets a name of its own beside the geocentric output and one another.
TEST(FormsRunNames, TheTargetSuffixTellsTheForm) {
  const struct {
    EtrsRealization etrs;
    Direction direction;
    EtrsForm form;
    const char* suffix;
  } cases[] = {
      {EtrsRealization::D96_17, Direction::ItrsToEtrs, kGeocentric, "_D96-17"},
      {EtrsRealization::D96_17, Direction::ItrsToEtrs,
       {EtrsCoordinates::Geocentric, EtrsHeight::Svs2010}, "_D96-17"},
      {EtrsRealization::D96_17, Direction::ItrsToEtrs, kGeographic, "_D96-17_GEO"},
      {EtrsRealization::D96_17, Direction::ItrsToEtrs, kGeographicSvs, "_D96-17_GEO_SVS2010"},
      {EtrsRealization::D96_17, Direction::ItrsToEtrs, kTm, "_D96-17_TM"},
      {EtrsRealization::D96_17, Direction::ItrsToEtrs, kTmSvs, "_D96-17_TM_SVS2010"},
      {EtrsRealization::D17, Direction::ItrsToEtrs, kGeographic, "_D17_GEO"},
      // To ITRS the output is geocentric whatever the input's form.
      {EtrsRealization::D96_17, Direction::EtrsToItrs, kTmSvs, "_ITRF2014"},
      // A conversion is named after its target; a geocentric one never takes the name of
      // an output from ITRS.
      {EtrsRealization::D96_17, Direction::EtrsToEtrs, kTmSvs, "_D96-17_TM_SVS2010"},
      {EtrsRealization::D96_17, Direction::EtrsToEtrs, kGeocentric, "_D96-17_XYZ"},
      {EtrsRealization::D17, Direction::EtrsToEtrs, kGeocentric, "_D17_XYZ"},
      {EtrsRealization::D17, Direction::EtrsToEtrs, kGeographic, "_D17_GEO"},
  };
  for (const auto& c : cases) {
    RunSettings settings;
    settings.etrsRealization = EtrsRealization::D96_17;
    settings.itrsRealization = ItrsRealization::Itrf2014;
    settings.direction = c.direction;
    settings.etrsForm = c.form;
    if (c.direction == Direction::EtrsToEtrs) {
      settings.etrsForm = kGeographicSvs;  // the source's form plays no part
      settings.targetEtrsRealization = c.etrs;
      settings.targetEtrsForm = c.form;
    } else {
      settings.etrsRealization = c.etrs;
    }
    EXPECT_EQ(MakeTargetSuffix(settings), c.suffix);
  }
}

// D96/TM and SVS2010 heights belong to D96-17; a Bernese CRD file holds X, Y, Z only.
TEST_F(FormsRun, RefusedCombinations) {
  const std::string formWithD17 =
      "Koordinate D96/TM in normalne višine SVS2010 so določene le v realizaciji D96-17.   \n"
      "Izberi realizacijo D96-17 ali drugo obliko koordinat oziroma višin ETRS89!   ";
  const std::string formWithCrd =
      "Bernese CRD-datoteka vsebuje le geocentrične koordinate X, Y, Z.   \n"
      "Izberi geocentrične koordinate ETRS89 ali drug format vhodne datoteke!   ";
  const struct {
    const char* input;
    EtrsRealization etrs;
    Direction direction;
    EtrsForm form;
    std::string message;
  } cases[] = {
      {"tm.txt", EtrsRealization::D17, Direction::EtrsToItrs, kTm, formWithD17},
      {"tm.txt", EtrsRealization::D17, Direction::ItrsToEtrs, kTmSvs, formWithD17},
      {"tm.txt", EtrsRealization::D17, Direction::EtrsToItrs, kGeographicSvs, formWithD17},
      {"POSTAJE.CRD", EtrsRealization::D96_17, Direction::EtrsToItrs, kGeographic, formWithCrd},
      {"POSTAJE.CRD", EtrsRealization::D96_17, Direction::ItrsToEtrs, kTmSvs, formWithCrd},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    host_ = RecordingHost();
    const std::string path = Put(c.input, "1 2 3\r\n");
    session_ = testing::MakeSession(path);
    session_.settings.etrsRealization = c.etrs;
    session_.settings.direction = c.direction;
    session_.settings.etrsForm = c.form;
    EXPECT_EQ(Run(), RunOutcome::Refused);
    ExpectMessages({{" Napaka", c.message}});
  }
  // A conversion: the forms of both sides, and no Bernese CRD file.
  const struct {
    const char* input;
    EtrsRealization etrs;
    EtrsForm form;
    EtrsRealization toEtrs;
    EtrsForm toForm;
    std::string message;
  } conversions[] = {
      {"tm.txt", EtrsRealization::D96_17, kGeocentric, EtrsRealization::D17, kTm, formWithD17},
      {"tm.txt", EtrsRealization::D17, kGeographicSvs, EtrsRealization::D96_17, kGeographic,
       formWithD17},
      {"POSTAJE.CRD", EtrsRealization::D17, kGeocentric, EtrsRealization::D96_17, kGeocentric,
       "Pretvorba med realizacijami in oblikami koordinat ETRS89 za Bernese CRD-datoteke ni "
       "predvidena.   \nIzberi drug format vhodne datoteke!   "},
  };
  for (const auto& c : conversions) {
    SCOPED_TRACE(c.input);
    host_ = RecordingHost();
    session_ = testing::MakeSession(Put(c.input, "1 2 3\r\n"));
    session_.settings.direction = Direction::EtrsToEtrs;
    session_.settings.etrsRealization = c.etrs;
    session_.settings.etrsForm = c.form;
    session_.settings.targetEtrsRealization = c.toEtrs;
    session_.settings.targetEtrsForm = c.toForm;
    EXPECT_EQ(Run(), RunOutcome::Refused);
    ExpectMessages({{" Napaka", c.message}});
  }
  // Geographic coordinates with ellipsoidal heights work with D17; heights do not count
  // with X, Y, Z (the run is not refused; the latitudes and longitudes read as X, Y, Z lie
  // outside the domain, so it transforms not one point).
  const struct {
    EtrsForm form;
    RunOutcome outcome;
  } accepted[] = {{kGeographic, RunOutcome::Completed},
                  {{EtrsCoordinates::Geocentric, EtrsHeight::Svs2010}, RunOutcome::Failed}};
  for (const auto& c : accepted) {
    host_ = RecordingHost();
    Choose("geo.csv", EtrsRealization::D17, Direction::EtrsToItrs, c.form);
    EXPECT_EQ(Run(), c.outcome);
  }
  std::vector<std::string> expected = {"POSTAJE.CRD", "geo.csv", "geo_ITRF2014.csv",
                                       "geo_ITRF2014.rep", "tm.txt"};
  EXPECT_EQ(FolderContents(), expected) << "a refused run writes nothing";
}

// In the geographic and D96/TM forms a position word must be wholly a number: degrees with
// minutes and seconds, a letter before the number, a height "n/a" make their lines bad
// (left out, warned of, listed by number), in every kind; the point beside them is
// transformed.
TEST_F(FormsRun, PositionWordsThatAreNotNumbersMakeTheLineBad) {
  const struct {
    const char* input;
    std::string content;
    std::size_t outputLines;  // the point, and a CSV header
  } cases[] = {
      {"a.txt",
       "GSR1 46.0480945146 14.5436915681 352.3956\r\n"
       "G 46°02'53.14\" 14°32'37.29\" 352.3956\r\n"
       "N N46.0480945146 14.5436915681 352.3956\r\n"
       "H 46.0480945146 14.5436915681 n/a\r\n",
       1},
      {"a.csv",
       "Ime;fi;lambda;h\r\n"
       "G;46°02'53,14\";14°32'37,29\";352,3956\r\n"
       "N;N46,0480945146;14,5436915681;352,3956\r\n"
       "H;46,0480945146;14,5436915681;n/a\r\n"
       "GSR1;46,0480945146;14,5436915681;352,3956\r\n",
       2},
      {"a.xyz",
       "46.0480945146 14.5436915681 352.3956.1\r\n"
       "46°02'53.14\" 14°32'37.29\" 352.3956\r\n"
       "N46.0480945146 14.5436915681 352.3956\r\n"
       "46.0480945146 14.5436915681 352.3956\r\n",
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    host_ = RecordingHost();
    Input(c.input, c.content);
    session_.settings.etrsForm = kGeographic;
    ASSERT_EQ(Run(), RunOutcome::Completed);
    const std::string name = c.input;
    const std::string output = "a_ITRF2014" + name.substr(1);
    EXPECT_EQ(LinesOf(ReadBytes(folder_.File(output))).size(), c.outputLines);
    std::string upper = "A_ITRF2014" + name.substr(1);
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    ExpectMessages({{" Opozorilo", "V vhodni datoteki so 3 vrstice s koordinato, ki ni število!   "},
                    {" Obvestilo", Notice(upper)}});
    const std::string report = ReadBytes(folder_.File("a_ITRF2014.rep"));
    const std::string lines = name == "a.xyz" ? "  1. vrstica\r\n  2. vrstica\r\n  3. vrstica\r\n"
                                              : "  2. vrstica\r\n  3. vrstica\r\n  4. vrstica\r\n";
    EXPECT_NE(report.find(Cp("\r\n\r\nVrstice s koordinato, ki ni število:\r\n" + lines)),
              std::string::npos)
        << report;
    EXPECT_NE(report.find(Cp("Transformirana je bila 1 točka")), std::string::npos) << report;
  }
}

// The geocentric kinds keep their tolerant rule (a number read from the start of its word),
// but a word without a digit is no number, never 0: its point lies outside the domain and
// the word is written back as it stands.
TEST_F(FormsRun, AGeocentricWordWithoutADigitIsNoNumber) {
  Input("a.txt",
        "GSR1 4292620.119 1113640.731 4569205.258\r\n"
        "N N4292620.119 1113640.731 4569205.258\r\n"
        "H 4292620.119 1113640.731 n/a\r\n");
  ASSERT_EQ(Run(), RunOutcome::Completed);
  const std::vector<std::string> lines = LinesOf(ReadBytes(folder_.File("a_ITRF2014.txt")));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1], "N" + lines[0].substr(4));  // the number after the letter
  EXPECT_EQ(lines[2], "H 4292620.119000000 1113640.731000000 n/a");
  const std::string report = ReadBytes(folder_.File("a_ITRF2014.rep"));
  EXPECT_NE(report.find(" H 4292620.119 1113640.731 n/a (koordinate)"), std::string::npos)
      << report;
  ExpectMessages({{" Obvestilo", OutsideNotice(1, "A_ITRF2014.rep")},
                  {" Obvestilo", Notice("A_ITRF2014.TXT")}});
}

// A pipe takes the forms too: the same lines as the file run.
TEST_F(FormsRun, StreamRunWritesTheFileRunsLines) {
  Choose("tm.txt", EtrsRealization::D96_17, Direction::EtrsToItrs, kTmSvs);
  ASSERT_EQ(Run(), RunOutcome::Completed);
  const std::string fileOutput = ReadBytes(folder_.File("tm_ITRF2014.txt"));

  Session session = testing::MakeSession("");
  ChooseInputStream(session.settings, ".txt");
  session.settings.etrsForm = kTmSvs;
  RecordingHost host;
  const testing::StreamRun run = testing::RunOnStream(session, host, input_);
  EXPECT_EQ(run.outcome, RunOutcome::Completed);
  EXPECT_EQ(run.output, fileOutput);
}

}  // namespace
}  // namespace koravin
