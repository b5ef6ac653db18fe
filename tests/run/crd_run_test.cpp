// The Bernese kind end to end through RunTransformation, with a recording host and a
// fixed clock. Golden outputs live in tests/data/crd/expected/; after a deliberate change
// of the engine or the formats, run with KORAVIN_UPDATE_GOLDEN=1 to rewrite them and
// review the difference.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "engine/domain.h"
#include "engine/transform.h"
#include "files/crd_format.h"
#include "run/run.h"
#include "tests/run/run_fixture.h"

namespace koravin {
namespace {

using testing::Cp;
using testing::DataFile;
using testing::LinesOf;
using testing::MakeSession;
using testing::ReadBytes;
using testing::RecordingHost;
using testing::WriteBytes;

void ExpectGolden(const std::string& actualPath, const std::string& goldenName) {
  const std::string golden = DataFile("crd/expected/" + goldenName);
  const std::string actual = ReadBytes(actualPath);
  if (std::getenv("KORAVIN_UPDATE_GOLDEN") != nullptr) {
    std::filesystem::create_directories(std::filesystem::path(golden).parent_path());
    WriteBytes(golden, actual);
    return;
  }
  EXPECT_EQ(actual, ReadBytes(golden)) << goldenName;
}


// A station line in its columns: number, name, designation, X, Y, Z, then `tail` from
// column 66 on.
std::string Station(int number, const char* name, double x, double y, double z,
                    const char* tail = "    A") {
  char text[200];
  std::snprintf(text, sizeof text, "%3d  %-4s %-9s  %15.5f%15.5f%15.5f%s", number, name,
                "14501M001", x, y, z, tail);
  return text;
}

std::string Head(std::string_view datum, bool velocities = false) {
  std::string head = "TITLE\n" + std::string(80, '-') + "\nLOCAL GEODETIC DATUM: " +
                     std::string(datum) + "\n\n";
  head += velocities ? "NUM  STATION NAME           VX (M/Y)       VY (M/Y)       VZ (M/Y)  FLAG   PLATE\n\n"
                     : "NUM  STATION NAME           X (M)          Y (M)          Z (M)     FLAG\n\n";
  return head;
}

// Ljubljana, Koper, Maribor in ETRS89 (m), and a velocity of Eurasia (m/yr).
const std::string kGsr1 = Station(1, "GSR1", 4292620.11922, 1113640.73152, 4569205.25801);
const std::string kKope = Station(2, "KOPE", 4346525.02045, 1061963.89455, 4530264.08373);
const std::string kMari = Station(3, "MARI", 4230903.43534, 1184872.23635, 4608382.66062);
const std::string kVelGsr1 = Station(1, "GSR1", -0.0133, 0.0178, 0.0103, "    A    EURA");
const std::string kVelMari = Station(3, "MARI", -0.0135, 0.0176, 0.0101, "    A    EURA");

class CrdRun : public testing::RunTest {};

// D96-17 to ITRF2014 with velocities from the VEL file: flags of every sort, a line of
// exactly 70 characters, short lines, a station outside the domain, a velocity beyond the
// limit, a VEL station the CRD lacks and a name that occurs twice.
TEST_F(CrdRun, GoldenRunWithVelocitiesFromTheFile) {
  const std::string crd = ReadBytes(DataFile("crd/POSTAJE.CRD"));
  const std::string vel = ReadBytes(DataFile("crd/POSTAJE.VEL"));
  const std::string path = Input("Postaje.crd", crd);
  Put("Postaje.VEL", vel);
  session_.settings.velocitySource = VelocitySource::FromFile;
  session_.time.hour = 14;
  session_.time.minute = 5;
  session_.time.second = 9;

  ASSERT_EQ(Run(), RunOutcome::Completed);

  ExpectGolden(folder_.File("Postaje_ITRF2014.CRD"), "POSTAJE_ITRF2014.CRD");
  ExpectGolden(folder_.File("Postaje_ITRF2014.VEL"), "POSTAJE_ITRF2014.VEL");
  ExpectGolden(folder_.File("Postaje_ITRF2014.rep"), "POSTAJE_ITRF2014.rep");
  EXPECT_EQ(ReadBytes(path), crd);  // the inputs are only read
  EXPECT_EQ(ReadBytes(folder_.File("Postaje.VEL")), vel);

  ASSERT_EQ(host_.messages.size(), 2u);
  EXPECT_EQ(host_.messages[0].text,
            Cp("V vhodni datoteki sta 2 točki zunaj definicijskega območja transformacije. "
               "Glej datoteko POSTAJE_ITRF2014.rep!   "));
  EXPECT_EQ(host_.messages[1].text,
            "Transformirana datoteka POSTAJE_ITRF2014.CRD je v isti mapi kot izvorna datoteka.   ");
  ASSERT_GE(host_.statusHistory.size(), 2u);
  EXPECT_EQ(host_.statusHistory[host_.statusHistory.size() - 2], Cp("8 točk"));
  EXPECT_EQ(host_.status, "");  // the file choice is cleared for the next run
  EXPECT_EQ(session_.settings.inputKind, InputKind::None);
}

// The rules that the golden files show, stated on their own so a regenerated golden
// cannot hide a fault in them.
TEST_F(CrdRun, GoldenRunKeepsColumnsFlagsAndCopiesOutsideStations) {
  Input("Postaje.crd", ReadBytes(DataFile("crd/POSTAJE.CRD")));
  Put("Postaje.VEL", ReadBytes(DataFile("crd/POSTAJE.VEL")));
  session_.settings.velocitySource = VelocitySource::FromFile;
  ASSERT_EQ(Run(), RunOutcome::Completed);

  const std::vector<std::string> in = LinesOf(ReadBytes(DataFile("crd/POSTAJE.CRD")));
  const std::vector<std::string> velIn = LinesOf(ReadBytes(DataFile("crd/POSTAJE.VEL")));
  const std::vector<std::string> crd = LinesOf(ReadBytes(folder_.File("Postaje_ITRF2014.CRD")));
  const std::vector<std::string> vel = LinesOf(ReadBytes(folder_.File("Postaje_ITRF2014.VEL")));
  ASSERT_EQ(crd.size(), 6u + 8u);  // the short lines are gone
  ASSERT_EQ(vel.size(), 6u + 8u);

  struct Row {
    std::size_t out;    // line in the outputs, from 0
    std::string crdTail;  // behind the Z field
    std::string velTail;  // behind the VZ field
  };
  const Row rows[] = {
      {6, "    A", "    A    EURA"},   // GSR1: capital flag
      {7, "    w", "    w    EURA"},   // KOPE: lower-case flag copied
      {8, "", "    1    ADRI"},        // MARI: digit flag not written; the VEL trailer is
      {9, "", "    G    EURA"},        // CRNO: no flag; VEL line of exactly 70 characters
      {10, "", "    G    EURA"},       // PTUJ: a CRD line of exactly 70 characters
      {13, "    IGS14", "    A    EURA"},  // the second GSR1 takes the first GSR1's VEL line
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(crd[r.out]);
    EXPECT_EQ(crd[r.out].substr(66), r.crdTail);
    EXPECT_EQ(vel[r.out].substr(66), r.velTail);
    for (const std::string* line : {&crd[r.out], &vel[r.out]}) {
      EXPECT_EQ((*line)[30], '.');
      EXPECT_EQ((*line)[45], '.');
      EXPECT_EQ((*line)[60], '.');
    }
  }
  EXPECT_EQ(vel[13].substr(21, 45), vel[6].substr(21, 45));
  // TOKY lies outside the domain, VELO moves faster than the limit: both are copied as read.
  EXPECT_EQ(crd[11], in[13]);
  EXPECT_EQ(crd[12], in[14]);
  EXPECT_EQ(vel[11], velIn[13]);
  EXPECT_EQ(vel[12], velIn[6]);

  const std::string report = ReadBytes(folder_.File("Postaje_ITRF2014.rep"));
  EXPECT_NE(report.find("   6  TOKY 21701M001   -3959919.65036   3349947.23469   3699431.97377 (koordinate)\r\n"),
            std::string::npos);
  EXPECT_NE(report.find("   7  VELO 14507M001          1.50000         0.02000         0.01000 (hitrosti)\r\n"),
            std::string::npos);
}

// ITRF2008 to D17 with zero velocities: LF line ends, a lower-case extension, no VEL
// input needed, an outside station gets the zero VEL line.
TEST_F(CrdRun, GoldenRunToD17WithZeroVelocities) {
  const std::string crd = ReadBytes(DataFile("crd/ITRF2008.crd"));
  Input("itrf2008.crd", crd);
  session_.settings.direction = Direction::ItrsToEtrs;
  session_.settings.etrsRealization = EtrsRealization::D17;
  session_.settings.itrsRealization = ItrsRealization::Itrf2008;

  ASSERT_EQ(Run(), RunOutcome::Completed);

  ExpectGolden(folder_.File("itrf2008_D17.CRD"), "ITRF2008_D17.CRD");
  ExpectGolden(folder_.File("itrf2008_D17.VEL"), "ITRF2008_D17.VEL");
  ExpectGolden(folder_.File("itrf2008_D17.rep"), "ITRF2008_D17.rep");
  const std::vector<std::string> vel = LinesOf(ReadBytes(folder_.File("itrf2008_D17.VEL")));
  ASSERT_EQ(vel.size(), 9u);
  EXPECT_EQ(vel[7], "  2  TOKY 21701M001          0.00000        0.00000        0.00000    0    EURA");
  EXPECT_EQ(vel[6].substr(66), "    G    EURA");
  EXPECT_EQ(host_.messages.size(), 2u);  // no frame warning: the file says ITRF2008
}

// From ITRF2014 on another day than the file's EPOCH, with ITRF2008 in its line 3: both
// warnings stand in the report, after the outside-domain list.
TEST_F(CrdRun, GoldenReportWithWarnings) {
  Input("itrf2008.crd", ReadBytes(DataFile("crd/ITRF2008.crd")));
  session_.settings.direction = Direction::ItrsToEtrs;
  session_.settings.etrsRealization = EtrsRealization::D17;
  session_.settings.itrsRealization = ItrsRealization::Itrf2014;
  session_.time.day = 2;

  ASSERT_EQ(Run(), RunOutcome::Completed);

  ExpectGolden(folder_.File("itrf2008_D17.rep"), "ITRF2008_WARNINGS_D17.rep");
  ASSERT_EQ(host_.messages.size(), 4u);
  EXPECT_EQ(host_.messages[0].caption, " Opozorilo");
  EXPECT_EQ(host_.messages[1].caption, " Opozorilo");
}

TEST_F(CrdRun, FrameWarningLetsTheRunGoOn) {
  Input("a.crd", Head("IGb14             EPOCH: 2022-11-23 12:00:00") + kGsr1 + "\n");
  ASSERT_EQ(Run(), RunOutcome::Completed);
  ASSERT_EQ(host_.messages.size(), 2u);
  EXPECT_EQ(host_.messages[0].caption, " Opozorilo");
  EXPECT_EQ(host_.messages[0].icon, MessageIcon::Warning);
  EXPECT_EQ(host_.messages[0].text,
            Cp("Izvorni referenčni sestav v datoteki A.CRD bi moral biti ETRF2000. Preveri "
               "glavo datoteke (oz. nastavitve za transformacijo)!"));
  EXPECT_EQ(LinesOf(ReadBytes(folder_.File("a_ITRF2014.CRD"))).size(), 7u);
}

// Line 3 of a CRD input: an IGS name counts as its ITRF, and from ITRS an EPOCH on another
// day than the date of determination (1 July 2021) is pointed out. Each case ends with the
// notice of the output, so every warning shown stands in `warnings`.
struct DatumCase {
  const char* name;
  const char* datum;  // line 3 after "LOCAL GEODETIC DATUM: "
  Direction direction;
  ItrsRealization itrs;
  bool velocitiesFromFile;
  std::vector<std::string> warnings;  // UTF-8
  friend void PrintTo(const DatumCase& c, std::ostream* os) { *os << c.name; }
};

class CrdDatum : public CrdRun, public ::testing::WithParamInterface<DatumCase> {};

TEST_P(CrdDatum, WarnsOnlyOfAnotherFrameOrAnotherDay) {
  const DatumCase& c = GetParam();
  Input("a.crd", Head(c.datum) + kGsr1 + "\n");
  Put("a.VEL", Head(c.datum, true) + kVelGsr1 + "\n");
  session_.settings.direction = c.direction;
  session_.settings.itrsRealization = c.itrs;
  if (c.velocitiesFromFile) session_.settings.velocitySource = VelocitySource::FromFile;

  ASSERT_EQ(Run(), RunOutcome::Completed);

  ASSERT_EQ(host_.messages.size(), c.warnings.size() + 1);
  for (std::size_t i = 0; i < c.warnings.size(); ++i) {
    EXPECT_EQ(host_.messages[i].caption, " Opozorilo");
    EXPECT_EQ(host_.messages[i].icon, MessageIcon::Warning);
    EXPECT_EQ(host_.messages[i].text, Cp(c.warnings[i]));
  }
  EXPECT_EQ(host_.messages.back().caption, " Obvestilo");
  // The files written name the ITRF, never the IGS name read.
  const std::string target = c.direction == Direction::EtrsToItrs ? "a_ITRF2020" : "a_D96-17";
  const std::vector<std::string> crd = LinesOf(ReadBytes(folder_.File(target + ".CRD")));
  ASSERT_GE(crd.size(), 3u);
  EXPECT_EQ(crd[2].find("IG"), std::string::npos);

  // The report lists the warnings before its summary, each after " - ", the later lines of
  // a text indented, without trailing blanks; a report without warnings has no such list.
  const std::string report = ReadBytes(folder_.File(target + ".rep"));
  if (c.warnings.empty()) {
    EXPECT_EQ(report.find("Opozorila:"), std::string::npos);
    return;
  }
  std::string list = "\r\n\r\nOpozorila:\r\n";
  for (const std::string& warning : c.warnings) {
    std::string text = " - " + warning;
    for (std::size_t at = 0; (at = text.find("   \n", at)) != std::string::npos;) {
      text.replace(at, 4, "\r\n   ");
    }
    while (text.back() == ' ') text.pop_back();
    list += text + "\r\n";
  }
  list += "\r\nTransformirana je bila 1 točka.\r\n";
  ASSERT_GE(report.size(), list.size());
  EXPECT_EQ(report.substr(report.size() - Cp(list).size()), Cp(list));
}

const char* const kItrf2014Expected =
    "Izvorni referenčni sestav v datoteki A.CRD bi moral biti ITRF2014. Preveri glavo "
    "datoteke (oz. nastavitve za transformacijo)!";
const char* const kOtherDay =
    "Epoha koordinat v datoteki A.CRD je 23.11.2022, dan določitve koordinat pa 01.07.2021.   \n"
    "Preveri dan določitve koordinat (oz. glavo datoteke)!   ";
constexpr auto kToEtrs = Direction::ItrsToEtrs;
constexpr auto kI14 = ItrsRealization::Itrf2014;
constexpr auto kI20 = ItrsRealization::Itrf2020;

INSTANTIATE_TEST_SUITE_P(
    Cases, CrdDatum,
    ::testing::Values(
        DatumCase{"Igs20IsItrf2020", "IGS20             EPOCH: 2021-07-01 00:00:00", kToEtrs, kI20,
                  false, {}},
        DatumCase{"Igc20IsItrf2020", "IGc20             EPOCH: 2021-07-01 00:00:00", kToEtrs, kI20,
                  false, {}},
        DatumCase{"Igb14IsItrf2014", "IGb14             EPOCH: 2021-07-01 00:00:00", kToEtrs, kI14,
                  false, {}},
        DatumCase{"Igs20WhereItrf2014IsExpected", "IGS20             EPOCH: 2021-07-01 00:00:00",
                  kToEtrs, kI14, false, {kItrf2014Expected}},
        DatumCase{"SameDayAnotherHour", "ITRF2020          EPOCH: 2021-07-01 23:59:59", kToEtrs, kI20,
                  false, {}},
        DatumCase{"AnotherDay", "IGb20             EPOCH: 2022-11-23 12:00:00", kToEtrs, kI20, false,
                  {kOtherDay}},
        DatumCase{"AnotherDayAndFrameOneWarningEach", "IGS20             EPOCH: 2022-11-23 12:00:00",
                  kToEtrs, kI14, false, {kItrf2014Expected, kOtherDay}},
        // The VEL file's line 3 has the same epoch: still one warning of the day.
        DatumCase{"AnotherDayWithVelocitiesFromTheFile", "IGS20             EPOCH: 2022-11-23 12:00:00",
                  kToEtrs, kI20, true, {kOtherDay}},
        DatumCase{"NoReadableEpoch", "IGS20             EPOCH: 23.11.2022", kToEtrs, kI20, false, {}},
        DatumCase{"NoEpoch", "IGS20", kToEtrs, kI20, false, {}},
        // From ETRS89 line 3 holds the realization's own reference epoch.
        DatumCase{"FromEtrs89", "ETRF2000          EPOCH: 1995-07-22  8:00:30", Direction::EtrsToItrs,
                  kI20, false, {}}),
    [](const auto& info) { return info.param.name; });

struct RefusalCase {
  const char* name;
  std::string crd;
  const char* vel;  // nullptr: no VEL file in the folder
  VelocitySource source;
  std::vector<std::string> messages;  // UTF-8; the last one is the error
  friend void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }
};

class CrdRefusal : public CrdRun, public ::testing::WithParamInterface<RefusalCase> {};

// Refused before the file names are formed: nothing written, status emptied,
// the file choice kept.
TEST_P(CrdRefusal, LeavesFilesAndFileChoice) {
  const RefusalCase& c = GetParam();
  const std::string path = Input("Tocke.crd", c.crd);
  if (c.vel != nullptr) Put("Tocke.VEL", c.vel);
  Put("Tocke_ITRF2014.CRD", "old output");
  session_.settings.velocitySource = c.source;
  const std::vector<std::string> before = FolderContents();

  EXPECT_EQ(Run(), RunOutcome::Refused);

  ASSERT_EQ(host_.messages.size(), c.messages.size());
  for (std::size_t i = 0; i < c.messages.size(); ++i) {
    EXPECT_EQ(host_.messages[i].text, Cp(c.messages[i]));
  }
  EXPECT_EQ(host_.messages.back().caption, " Napaka");
  EXPECT_EQ(host_.messages.back().icon, MessageIcon::Error);
  EXPECT_EQ(FolderContents(), before);
  EXPECT_EQ(ReadBytes(folder_.File("Tocke_ITRF2014.CRD")), "old output");
  EXPECT_EQ(ReadBytes(path), c.crd);
  EXPECT_EQ(host_.status, "");
  EXPECT_EQ(host_.fileName, "");  // the file field was not reset
  EXPECT_EQ(session_.settings.inputKind, InputKind::Crd);
}

const std::string kGood = Head("ETRF2000") + kGsr1 + "\n";
const std::string kBadHeader = "Glava datoteke TOCKE.CRD ni ustrezna!   ";
const std::string kFrameWarning =
    "Izvorni referenčni sestav v datoteki TOCKE.CRD bi moral biti ETRF2000. Preveri glavo "
    "datoteke (oz. nastavitve za transformacijo)!";
const auto kZero = VelocitySource::ZeroInEtrf2000;
const auto kFile = VelocitySource::FromFile;

INSTANTIATE_TEST_SUITE_P(
    Cases, CrdRefusal,
    ::testing::Values(
        RefusalCase{"EmptyFile", "", nullptr, kZero, {kBadHeader}},
        RefusalCase{"NoDashes", "TITLE\n=====\n" + kGood.substr(kGood.find("LOCAL")), nullptr,
                    kZero, {kBadHeader}},
        RefusalCase{"NoNumAfterFrameWarning",
                    "TITLE\n" + std::string(80, '-') + "\nLOCAL GEODETIC DATUM: ITRF2014\n\nNR\n\n" + kGsr1,
                    nullptr, kZero, {kFrameWarning, kBadHeader}},
        RefusalCase{"NoStation", Head("ETRF2000"), nullptr, kZero,
                    {"Oblika vhodne datoteke TOCKE.CRD ni ustrezna!\nNeustrezen zapis že pri . točki."}},
        RefusalCase{"PointsOneColumnOff", Head("ETRF2000") + " 12 " + kGsr1.substr(3) + "\n",
                    nullptr, kZero,
                    {"Oblika vhodne datoteke TOCKE.CRD ni ustrezna!\nNeustrezen zapis že pri 12. točki."}},
        RefusalCase{"VelMissing", kGood, nullptr, kFile,
                    {"Pripadajoča datoteka TOCKE.VEL ni bila najdena!   "}},
        RefusalCase{"VelHeader", kGood, "TITLE\n\n", kFile, {"Glava datoteke TOCKE.VEL ni ustrezna!   "}},
        RefusalCase{"VelFirstStation", kGood, "TITLE\n-\n\n\nNUM\n\n  0  GSR1\n", kFile,
                    {"Izvorni referenčni sestav v datoteki TOCKE.VEL bi moral biti ETRF2000. "
                     "Preveri glavo datoteke (oz. nastavitve za transformacijo)!",
                     "Oblika vhodne datoteke TOCKE.VEL ni ustrezna!\nNeustrezen zapis že pri 0. točki."}}),
    [](const auto& info) { return info.param.name; });

TEST_F(CrdRun, MissingInputClearsTheFileChoice) {
  session_ = MakeSession(folder_.File("Nic.crd"));
  EXPECT_EQ(Run(), RunOutcome::Refused);
  ASSERT_EQ(host_.messages.size(), 1u);
  EXPECT_EQ(host_.messages[0].text, "Datoteka NIC.CRD ni bila najdena!   ");
  EXPECT_EQ(session_.settings.inputKind, InputKind::None);
  EXPECT_EQ(host_.fileName, Cp("< -- izberi datoteko"));
  EXPECT_TRUE(FolderContents().empty());
}

// A CRD station that the VEL file lacks stops the run: what was written stays, every file
// is closed, the report has no summary, the status is emptied and the file choice kept.
TEST_F(CrdRun, MissingVelStationStopsKeepingWhatWasWritten) {
  // MARI sits far outside the domain, so the report holds an outside line before the stop.
  const std::string farMari = Station(3, "MARI", 6378137.0, 0.0, 0.0);
  Input("Tocke.crd", Head("ETRF2000") + kGsr1 + "\n" + farMari + "\n" + kKope + "\n" + kMari + "\n");
  Put("Tocke.vel", Head("ETRF2000", true) + kVelGsr1 + "\n" + kVelMari + "\n");
  session_.settings.velocitySource = VelocitySource::FromFile;

  EXPECT_EQ(Run(), RunOutcome::Failed);

  ASSERT_EQ(host_.messages.size(), 1u);
  EXPECT_EQ(host_.messages[0].caption, " Napaka");
  EXPECT_EQ(host_.messages[0].text, Cp("V datoteki TOCKE.VEL manjka točka KOPE!"));
  EXPECT_EQ(host_.status, "");
  EXPECT_EQ(host_.fileName, "");
  EXPECT_EQ(session_.settings.inputKind, InputKind::Crd);

  const std::vector<std::string> crd = LinesOf(ReadBytes(folder_.File("Tocke_ITRF2014.CRD")));
  const std::vector<std::string> vel = LinesOf(ReadBytes(folder_.File("Tocke_ITRF2014.VEL")));
  ASSERT_EQ(crd.size(), 8u);
  ASSERT_EQ(vel.size(), 8u);
  EXPECT_EQ(crd[6].substr(0, 21), kGsr1.substr(0, 21));
  EXPECT_EQ(crd[7], farMari);
  EXPECT_EQ(vel[7], kVelMari);
  const std::string report = ReadBytes(folder_.File("Tocke_ITRF2014.rep"));
  EXPECT_NE(report.find(Cp("Vhodna datoteka hitrosti:   TOCKE.VEL\r\n")), std::string::npos);
  EXPECT_NE(report.find("   3  MARI 14501M001    6378137.00000         0.00000         0.00000 (koordinate)\r\n"),
            std::string::npos);
  EXPECT_EQ(report.find("Transformiran"), std::string::npos);  // no summary
}

// Of several other spellings of the VEL extension the first in name order is read. The
// test keeps two that the folder lists against name order, so that a choice in the
// folder's own order would read the other one, whose header is refused.
TEST_F(CrdRun, OtherVelSpellingsAreTakenInNameOrder) {
  Input("Postaje.crd", kGood);
  session_.settings.velocitySource = VelocitySource::FromFile;
  // Every spelling but ".VEL" and ".vel", the one of the CRD's own letter case.
  for (const char* extension : {".VEl", ".VeL", ".Vel", ".vEL", ".vEl", ".veL"}) {
    Put(std::string("Postaje") + extension, "");
  }
  std::vector<std::string> listed;
  for (const auto& entry : std::filesystem::directory_iterator(folder_.path())) {
    const std::string name = entry.path().filename().string();
    if (name != "Postaje.crd") listed.push_back(name);
  }
  if (listed.size() < 2) GTEST_SKIP() << "this file system does not tell letter cases apart";
  // The first neighbours listed against name order; a folder listed by name has none.
  std::size_t first = 0;
  while (first + 2 < listed.size() && listed[first] < listed[first + 1]) ++first;
  const std::string& inNameOrder = std::min(listed[first], listed[first + 1]);
  const std::string& other = std::max(listed[first], listed[first + 1]);
  for (const std::string& name : listed) {
    if (name != inNameOrder && name != other) std::filesystem::remove(folder_.File(name));
  }
  Put(inNameOrder, Head("ETRF2000", true) + kVelGsr1 + "\n");
  Put(other, "TITLE\n\n");

  ASSERT_EQ(Run(), RunOutcome::Completed);
  EXPECT_EQ(LinesOf(ReadBytes(folder_.File("Postaje_ITRF2014.VEL"))).size(), 7u);
}

// Real files of processing centres run end to end: every station line is either written
// in the fixed columns with the transformed values or copied unchanged (outside the
// domain); short lines such as the footers are not copied.
// Their datum names (ITRF2014, IGS14, IGb14) all name ITRF2014, so at the date of their
// EPOCH no warning comes before the notices.
TEST_F(CrdRun, RealFilesRunEndToEnd) {
  const struct {
    const char* file;
    std::int32_t year, month, day;  // of the EPOCH in line 3
  } files[] = {
      {"CRD201830.CRD", 2020, 7, 1},
      {"NEWNRT52.CRD", 2010, 1, 1},
      {"dk_bernese52.CRD", 2022, 11, 23},
      {"dk_bernese54.CRD", 2022, 11, 23},
  };
  for (const auto& f : files) {
    const char* file = f.file;
    SCOPED_TRACE(file);
    const std::string bytes = ReadBytes(DataFile(std::string("bernese/") + file));
    host_ = RecordingHost();
    Input(file, bytes);
    session_.settings.direction = Direction::ItrsToEtrs;  // ITRF2014 to D96-17
    session_.time.year = f.year;
    session_.time.month = f.month;
    session_.time.day = f.day;

    ASSERT_EQ(Run(), RunOutcome::Completed);
    for (const auto& message : host_.messages) EXPECT_EQ(message.caption, " Obvestilo");

    const std::string base = std::string(file).substr(0, std::string(file).size() - 4);
    const std::vector<std::string> in = LinesOf(bytes);
    const std::vector<std::string> crd = LinesOf(ReadBytes(folder_.File(base + "_D96-17.CRD")));
    const std::vector<std::string> vel = LinesOf(ReadBytes(folder_.File(base + "_D96-17.VEL")));
    ASSERT_EQ(crd.size(), vel.size());

    TransformRequest request;
    request.etrs = EtrsRealization::D96_17;
    request.itrs = ItrsRealization::Itrf2014;
    request.direction = Direction::ItrsToEtrs;
    request.epoch = session_.time.epoch;
    std::size_t out = kBerneseHeaderLines;
    std::int32_t outside = 0;
    for (std::size_t i = kBerneseHeaderLines; i < in.size(); ++i) {
      const std::string& line = in[i];
      if (!IsBerneseStationLine(line)) continue;
      ASSERT_LT(out, crd.size());
      const BerneseFields fields = ReadBerneseFields(line);
      request.point = PointState{fields.values[0], fields.values[1], fields.values[2], 0, 0, 0};
      if (!IsInDomain(request.point)) {
        ++outside;
        EXPECT_EQ(crd[out], line);
      } else {
        const PointState p = TransformPoint(request);
        char numbers[64];
        std::snprintf(numbers, sizeof numbers, "%15.5f%15.5f%15.5f", p.X, p.Y, p.Z);
        std::string expected = line.substr(0, 21) + numbers;
        if (line.size() > 70 && std::isalpha(static_cast<unsigned char>(line[70]))) {
          expected += "    " + line.substr(70);
        }
        EXPECT_EQ(crd[out], expected);
      }
      ++out;
    }
    EXPECT_EQ(out, crd.size());
    const std::string report = ReadBytes(folder_.File(base + "_D96-17.rep"));
    std::int32_t listed = 0;
    for (std::size_t at = report.find(" (koordinate)\r\n"); at != std::string::npos;
         at = report.find(" (koordinate)\r\n", at + 1)) {
      ++listed;
    }
    EXPECT_EQ(listed, outside);
  }
}

}  // namespace
}  // namespace koravin
