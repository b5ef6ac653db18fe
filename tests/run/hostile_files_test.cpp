// Input that nobody meant to write, run through the whole transformation: every file kind,
// both directions, both velocity sources. Whatever the bytes, the run ends by itself with
// its own messages, reads the input without changing it, transforms no point whose numbers
// were not finite, and an output that the final notice calls finished is there and whole.
#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "files/line_reader.h"
#include "run/run.h"
#include "run/session.h"
#include "tests/run/run_fixture.h"
#include "tests/support/recording_host.h"

namespace koravin {
// The settings of a case as words in test output.
[[maybe_unused]] static void PrintTo(Direction direction, std::ostream* os) {
  *os << (direction == Direction::EtrsToItrs ? "to ITRS" : "to ETRS89");
}
[[maybe_unused]] static void PrintTo(VelocitySource velocities, std::ostream* os) {
  *os << (velocities == VelocitySource::FromFile ? "velocities from the file" : "zero velocities");
}
}  // namespace koravin

namespace koravin::testing {
namespace {

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------------------
// Well-formed points of each kind (stations in Slovenia), the material that the cases spoil.

constexpr std::string_view kCsvLines =
    "Ime;X;Y;Z;vX;vY;vZ;opis\r\n"
    "GSR1;4292620,119;1113640,731;4569205,258;0,001;0,002;0,003;Ljubljana\r\n"
    "KOPE;4346525,020;1061963,894;4530264,083;0,001;0,002;0,003;Koper\r\n";
constexpr std::string_view kTxtLines =
    "GSR1 4292620.119 1113640.731 4569205.258 0.001 0.002 0.003 \"Ljubljana\"\r\n"
    "KOPE 4346525.020 1061963.894 4530264.083 0.001 0.002 0.003 \"Koper\"\r\n";
constexpr std::string_view kXyzLines =
    "4292620.119 1113640.731 4569205.258\r\n"
    "4346525.020 1061963.894 4530264.083\r\n";

std::string CrdFixture() { return ReadBytes(DataFile("crd/POSTAJE.CRD")); }
std::string VelFixture() { return ReadBytes(DataFile("crd/POSTAJE.VEL")); }

// The first seven lines of the CRD fixture (header and first station), CR LF kept.
std::string CrdHead(std::size_t lines) {
  const std::string all = CrdFixture();
  std::size_t end = 0;
  for (std::size_t i = 0; i < lines; ++i) end = all.find('\n', end) + 1;
  return all.substr(0, end);
}

// ---------------------------------------------------------------------------------------
// Spoilers

std::string Utf16(std::string_view text, bool byteOrderMark) {
  std::string out = byteOrderMark ? std::string("\xFF\xFE") : std::string();
  for (const char c : text) {
    out += c;
    out += '\0';
  }
  return out;
}

std::string Binary() {
  std::string out;
  std::uint32_t state = 12345;
  for (int i = 0; i < 8192; ++i) {
    state = state * 1103515245u + 12345u;  // a fixed sequence: the same bytes every run
    out += static_cast<char>(state >> 24);
  }
  return out;
}

std::string ZeroInFirstPoint(std::string text, std::size_t lineStart) {
  const std::size_t middle = lineStart + 12;
  text.insert(middle, 1, '\0');
  return text;
}

std::string CrOnly(std::string text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      out += '\r';
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string Repeat(std::string_view piece, std::size_t times) {
  std::string out;
  out.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) out.append(piece);
  return out;
}

// Ten megabytes of numbers, blanks, tabs and semicolons, with no line end at all.
std::string TenMegabyteLine() {
  return Repeat("4292620.119;1113640.731 4569205.258\t", 10'000'000 / 36 + 1);
}

// ---------------------------------------------------------------------------------------
// The table

enum class Kind { Csv, Txt, Xyz, Crd };

struct HostileCase {
  std::string label;
  std::string inputName;          // created in a fresh folder
  std::string bytes;              // the input's content
  std::string velName;            // CRD: the companion, when there is one
  std::string velBytes;
  bool inputIsFolder = false;     // the input name is a folder
  std::string linkTarget;         // the input is a symbolic link to this file
  bool outputIsFolder = false;    // the output names of both directions are folders
  RunOutcome withZeroVelocities;  // expected outcomes
  RunOutcome withFileVelocities;
  std::string outputHolds;        // a text the output must hold after a completed run
};

constexpr RunOutcome kDone = RunOutcome::Completed;
constexpr RunOutcome kRefused = RunOutcome::Refused;
constexpr RunOutcome kFailed = RunOutcome::Failed;

struct KindSample {
  Kind kind;
  std::string extension;
  std::string lines;      // well-formed content
  std::size_t firstPoint;  // offset of the first point line in `lines`
};

std::vector<KindSample> Samples() {
  const std::string crd = CrdFixture();
  return {
      {Kind::Csv, ".csv", std::string(kCsvLines), kCsvLines.find("GSR1")},
      {Kind::Txt, ".txt", std::string(kTxtLines), 0},
      {Kind::Xyz, ".xyz", std::string(kXyzLines), 0},
      {Kind::Crd, ".crd", crd, crd.find("  1  GSR1")},
  };
}

// Lines whose numbers are words no reader expects: not numbers, hexadecimal, too large
// for a double, negative zero, commas in a file of decimal points, 450 digits.
std::string OddNumbers(Kind kind) {
  const std::string digits450 = "4" + std::string(449, '1') + ".5";
  const std::vector<std::string> words = {"nan", "inf", "1e400", "-1e400", "-0", "0x10",
                                          "1,2,3", digits450};
  std::string out;
  switch (kind) {
    case Kind::Csv:
      out = "GSR1,4292620.119,1113640.731,4569205.258,0.001,0.002,0.003\r\n";
      for (const std::string& w : words) out += "P," + w + ",1113640.731,4569205.258," + w + ",0,0\r\n";
      break;
    case Kind::Txt:
      out = "GSR1 4292620.119 1113640.731 4569205.258 0.001 0.002 0.003\r\n";
      for (const std::string& w : words) out += "P " + w + " 1113640.731 4569205.258 " + w + " 0 0\r\n";
      break;
    case Kind::Xyz:
      out = "4292620.119 1113640.731 4569205.258\r\n";
      for (const std::string& w : words) out += w + " 1113640.731 4569205.258\r\n";
      break;
    case Kind::Crd: {
      out = CrdHead(7);
      char letter = 'A';
      for (const std::string& w : words) {
        // Stations ODDA, ODDB, ...: the word right-aligned where X stands, the other
        // columns as usual.
        std::string line = " 10  ODD" + std::string(1, letter++) + " 14501M001 ";
        line.resize(21, ' ');
        line += std::string(w.size() < 15 ? 15 - w.size() : 0, ' ') + w;
        line += "  1113640.73152  4569205.25801    A\r\n";
        out += line;
      }
      break;
    }
  }
  return out;
}

std::string ManyFields(Kind kind) {
  switch (kind) {
    case Kind::Csv: return "P;" + Repeat("1,5;", 100'000) + "\r\n";
    case Kind::Txt: return "P" + Repeat(" 1.5", 100'000) + "\r\n";
    case Kind::Xyz: return Repeat("1.5 ", 100'000) + "\r\n";
    case Kind::Crd: return CrdHead(7) + "  2  KOPE 14502M001 " + Repeat(" 1.5", 100'000) + "\r\n";
  }
  return {};
}

std::vector<HostileCase> Cases() {
  std::vector<HostileCase> cases;
  const std::string vel = VelFixture();
  for (const KindSample& s : Samples()) {
    const bool crd = s.kind == Kind::Crd;
    const bool txt = s.kind == Kind::Txt;
    const bool xyz = s.kind == Kind::Xyz;
    const std::string stem = std::string(s.extension.substr(1));
    auto add = [&](std::string label, std::string bytes, RunOutcome zero, RunOutcome file,
                   std::string outputHolds = "") {
      HostileCase c;
      c.label = stem + "_" + label;
      c.inputName = "tocke" + s.extension;
      c.bytes = std::move(bytes);
      if (crd) {
        c.velName = "tocke.VEL";
        c.velBytes = vel;
      }
      c.withZeroVelocities = zero;
      // XYZ carries no velocities: a run asking for them is refused before reading.
      c.withFileVelocities = xyz ? kRefused : file;
      c.outputHolds = std::move(outputHolds);
      cases.push_back(std::move(c));
    };
    // A CRD file without its header is refused; a run that transformed not one point fails
    // (no point at all, not one usable line, or every point outside the domain).
    const RunOutcome headerless = crd ? kRefused : kFailed;
    // A zero byte ends the text of its line: the spoilt first CRD station fails the check.
    const RunOutcome zeroByte = txt || crd ? kRefused : kDone;
    add("empty", "", headerless, headerless);
    add("blank_lines", "\r\n   \r\n\t\t\r\n\n\n", headerless, headerless);
    add("binary", Binary(), txt ? kRefused : headerless, txt ? kRefused : headerless);
    add("zero_byte_in_a_line", ZeroInFirstPoint(s.lines, s.firstPoint), zeroByte, zeroByte);
    const RunOutcome utf16 = txt ? kRefused : headerless;
    add("utf16_with_bom", Utf16(s.lines, true), utf16, utf16);
    add("utf16_without_bom", Utf16(s.lines, false), utf16, utf16);
    add("utf8_bom", "\xEF\xBB\xBF" + s.lines, kDone, kDone);
    add("cr_line_ends", CrOnly(s.lines), kDone, kDone);
    add("ten_megabyte_line", TenMegabyteLine(), headerless, headerless);
    // 1.5, 1.5, 1.5 lies outside the domain; the CRD file has its first station before.
    add("hundred_thousand_fields", ManyFields(s.kind), crd ? kDone : kFailed,
        crd ? kDone : kFailed);
    add("odd_numbers", OddNumbers(s.kind), kDone, crd ? kFailed : kDone, "1e400");
  }

  // Found by fuzzing: after an empty field the last needed field is the remainder of the
  // line; a number there too large for a double is written back as that remainder.
  HostileCase remainder;
  remainder.label = "csv_empty_field_then_overflow";
  remainder.inputName = "ostanek.csv";
  remainder.bytes =
      "GRAZ;;4292620,119;1113640,731;1e400;opis\r\n"
      "KOPE;;4346525,020;1061963,894;4530264,083;0,001;0,002;1e400;opis\r\n";
  remainder.withZeroVelocities = kDone;
  // With velocities from the file the first line is too short and the second's velocity
  // is no finite number: not one point transformed.
  remainder.withFileVelocities = kFailed;
  remainder.outputHolds = ";1e400;opis\r\n";
  cases.push_back(remainder);

  const auto crdCase = [&](std::string label, std::string crdBytes, std::string velBytes,
                           RunOutcome zero, RunOutcome file) {
    HostileCase c;
    c.label = "crd_" + label;
    c.inputName = "POSTAJE.CRD";
    c.bytes = std::move(crdBytes);
    c.velName = "POSTAJE.VEL";
    c.velBytes = std::move(velBytes);
    c.withZeroVelocities = zero;
    c.withFileVelocities = file;
    cases.push_back(std::move(c));
  };
  const std::string crd = CrdFixture();
  const std::string stationLine = crd.substr(crd.find("  2  KOPE"), 70);
  crdCase("cut_in_header", CrdHead(3).substr(0, CrdHead(3).size() - 20), vel, kRefused,
          kRefused);
  crdCase("cut_in_station_line", CrdHead(7) + stationLine.substr(0, 40), vel, kDone, kDone);
  crdCase("cut_in_first_station_line", CrdHead(6) + stationLine.substr(0, 40), vel, kRefused,
          kRefused);
  crdCase("station_line_of_300", CrdHead(7) + stationLine + std::string(230, 'x') + "\r\n", vel,
          kDone, kDone);
  crdCase("no_station_lines", CrdHead(6), vel, kRefused, kRefused);
  crdCase("vel_empty", crd, "", kDone, kRefused);
  crdCase("vel_cut_off", crd, vel.substr(0, vel.find("  1  GSR1") + 30), kDone, kFailed);
  crdCase("vel_one_station_10000_times", crd,
          CrdHead(6) + Repeat(vel.substr(vel.find("  1  GSR1"), vel.find('\n', vel.find("  1  GSR1")) + 1 -
                                                                    vel.find("  1  GSR1")),
                              10'000),
          kDone, kFailed);  // only GSR1 has velocities: KOPE is missing

  const auto nameCase = [&](std::string label, std::string name, std::string bytes,
                            RunOutcome outcome, std::string velName = "",
                            std::string velBytes = "") {
    HostileCase c;
    c.label = "name_" + label;
    c.inputName = std::move(name);
    c.bytes = std::move(bytes);
    c.velName = std::move(velName);
    c.velBytes = std::move(velBytes);
    c.withZeroVelocities = outcome;
    c.withFileVelocities = outcome;
    cases.push_back(std::move(c));
  };
  nameCase("with_blanks", "moje tocke 1.csv", std::string(kCsvLines), kDone);
  nameCase("utf8_letters", "to\xC4\x8D" "ke \xC5\xA1\xC5\xBE.txt", std::string(kTxtLines), kDone);
  nameCase("no_extension", "tocke", std::string(kTxtLines), kRefused);
  nameCase("mixed_case_extension", "Tocke.PrN", std::string(kTxtLines), kDone);
  nameCase("mixed_case_crd_and_vel", "Postaje.cRd", crd, kDone, "Postaje.vEl", vel);

  HostileCase folder;
  folder.label = "folder_as_input";
  folder.inputName = "mapa.txt";
  folder.inputIsFolder = true;
  folder.withZeroVelocities = folder.withFileVelocities = kRefused;
  cases.push_back(folder);
  // A folder is no regular file: every kind refuses it before anything is written.
  for (const std::string extension : {".csv", ".xyz", ".crd"}) {
    HostileCase c = folder;
    c.label = "folder_as_input_" + extension.substr(1);
    c.inputName = "mapa" + extension;
    cases.push_back(c);
  }
#ifndef _WIN32
  // A link to an endless device of zero bytes: no regular file either, refused before it
  // is read. Windows has no such device.
  for (const std::string extension : {".csv", ".txt", ".xyz", ".crd"}) {
    HostileCase c;
    c.label = "endless_zero_bytes_" + extension.substr(1);
    c.inputName = "nicle" + extension;
    c.linkTarget = "/dev/zero";
    c.withZeroVelocities = c.withFileVelocities = kRefused;
    cases.push_back(c);
  }
#endif
  HostileCase blocked;
  blocked.label = "output_is_a_folder";
  blocked.inputName = "tocke.txt";
  blocked.bytes = std::string(kTxtLines);
  blocked.outputIsFolder = true;
  blocked.withZeroVelocities = blocked.withFileVelocities = kFailed;
  cases.push_back(blocked);
  return cases;
}

const std::vector<HostileCase>& AllCases() {
  static const std::vector<HostileCase> cases = Cases();
  return cases;
}

// ---------------------------------------------------------------------------------------
// Checks

struct Variant {
  Direction direction;
  VelocitySource velocities;
};

std::string SuffixOf(Direction direction) {
  return direction == Direction::EtrsToItrs ? "_ITRF2014" : "_D96-17";
}

std::map<std::string, std::string> FolderContents(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = Utf8FromPath(entry.path().filename());
    files[name] = entry.is_regular_file() ? ReadBytes(Utf8FromPath(entry.path())) : "<not a file>";
  }
  return files;
}

// How often "nan" and "inf" stand in a text: a file that the run wrote may hold them only
// as often as the input does (copied words), never as the result of a computation.
std::size_t NotFiniteWords(std::string_view text) {
  std::size_t count = 0;
  for (const std::string_view word : {"nan", "inf"}) {
    for (std::size_t at = text.find(word); at != std::string_view::npos;
         at = text.find(word, at + 1))
      ++count;
  }
  return count;
}

// The count of the final status, "12 točk": the last status that begins with a digit.
std::uint64_t FinalCount(const RecordingHost& host) {
  for (auto it = host.statusHistory.rbegin(); it != host.statusHistory.rend(); ++it) {
    if (!it->empty() && (*it)[0] >= '0' && (*it)[0] <= '9') return std::stoull(*it);
  }
  return 0;
}

std::size_t CountLines(std::string_view text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// Puts the case's input (a file, a folder or a link) and its VEL file into the folder;
// returns the input's path.
std::string LayOut(const HostileCase& c, const ScratchFolder& folder) {
  const std::string input = folder.File(c.inputName);
  if (c.inputIsFolder) {
    fs::create_directory(input);
  } else if (!c.linkTarget.empty()) {
    fs::create_symlink(c.linkTarget, input);
  } else {
    WriteBytes(input, c.bytes);
  }
  if (!c.velName.empty()) WriteBytes(folder.File(c.velName), c.velBytes);
  return input;
}

class HostileFileTest
    : public ::testing::TestWithParam<std::tuple<std::size_t, Direction, VelocitySource>> {};

TEST_P(HostileFileTest, EndsWithItsMessagesAndLeavesTheInputAsItWas) {
  const auto [index, direction, velocities] = GetParam();
  const HostileCase& c = AllCases()[index];
  ScratchFolder folder("hostile-" + c.label + "-" + std::to_string(static_cast<int>(direction)) +
                       std::to_string(static_cast<int>(velocities)));
  const std::string input = LayOut(c, folder);
  if (c.outputIsFolder) {
    const std::string stem = c.inputName.substr(0, c.inputName.size() - 4);
    const std::string extension = c.inputName.substr(c.inputName.size() - 4);
    for (const Direction d : {Direction::EtrsToItrs, Direction::ItrsToEtrs}) {
      fs::create_directories(folder.File(stem + SuffixOf(d) + extension));
    }
  }
  const std::map<std::string, std::string> before = FolderContents(folder.path());

  Session session = MakeSession(input);
  session.settings.direction = direction;
  session.settings.velocitySource = velocities;
  RecordingHost host;
  const RunOutcome outcome = RunTransformation(session, host);

  const RunOutcome expected = velocities == VelocitySource::FromFile ? c.withFileVelocities
                                                                     : c.withZeroVelocities;
  EXPECT_EQ(outcome, expected);
  ASSERT_FALSE(host.messages.empty()) << "a run always ends with a message";
  for (const RecordedMessage& m : host.messages) {
    EXPECT_TRUE(m.caption == " Napaka" || m.caption == " Opozorilo" || m.caption == " Obvestilo")
        << m.caption;
    EXPECT_FALSE(m.text.empty());
  }
  const RecordedMessage& last = host.messages.back();
  if (outcome == RunOutcome::Completed) {
    EXPECT_EQ(last.caption, " Obvestilo");
    EXPECT_EQ(last.text.rfind("Transformirana datoteka ", 0), 0u) << last.text;
  } else {
    EXPECT_EQ(last.caption, " Napaka") << last.text;
  }

  // The input files are as they were, and every file the run left is new or an output.
  const std::map<std::string, std::string> after = FolderContents(folder.path());
  for (const auto& [name, bytes] : before) {
    ASSERT_TRUE(after.count(name)) << name << " was removed";
    EXPECT_TRUE(after.at(name) == bytes) << name << " was changed";
  }

  const std::string stem = c.inputName.size() > 4 ? c.inputName.substr(0, c.inputName.size() - 4)
                                                  : c.inputName;
  std::string inputBytes;
  for (const auto& [name, bytes] : before) inputBytes += bytes;
  for (const auto& [name, bytes] : after) {
    if (before.count(name)) continue;
    EXPECT_EQ(name.rfind(stem + SuffixOf(direction), 0), 0u) << "unexpected file " << name;
    EXPECT_FALSE(name.ends_with(".tmp")) << "a temporary file is left: " << name;
    // A number that was not finite on reading is copied as its word, never computed with.
    EXPECT_LE(NotFiniteWords(bytes), NotFiniteWords(inputBytes)) << name;
  }

  if (outcome != RunOutcome::Completed) return;
  // The final notice calls the output finished. Every output (for CRD the coordinates and the velocities) ends with its line end and
  // holds a line for each point counted, after its header lines.
  const std::uint64_t points = FinalCount(host);
  const bool crd = c.inputName.back() == 'D' || c.inputName.back() == 'd';
  std::size_t outputs = 0;
  for (const auto& [name, written] : after) {
    if (before.count(name) || name.ends_with(".rep")) continue;
    ++outputs;
    EXPECT_TRUE(written.empty() || written.ends_with("\r\n")) << name << " is cut off";
    const std::size_t lines = CountLines(written);
    const bool csvHeader = name.ends_with(".csv") && lines == points + 1;
    EXPECT_TRUE(lines == points + (crd ? 6 : 0) || csvHeader)
        << name << ": " << lines << " lines for " << points << " points";
    if (!c.outputHolds.empty() && !name.ends_with(".VEL")) {
      EXPECT_NE(written.find(c.outputHolds), std::string::npos) << name;
    }
  }
  EXPECT_EQ(outputs, crd ? 2u : 1u) << "outputs beside the input";
  EXPECT_NE(after.at(stem + SuffixOf(direction) + ".rep").find("Transformiran"), std::string::npos);
}

std::string CaseName(
    const ::testing::TestParamInfo<std::tuple<std::size_t, Direction, VelocitySource>>& info) {
  const auto [index, direction, velocities] = info.param;
  return AllCases()[index].label +
         (direction == Direction::EtrsToItrs ? "_to_itrs" : "_to_etrs") +
         (velocities == VelocitySource::FromFile ? "_file_velocities" : "_zero_velocities");
}

std::vector<std::size_t> CaseIndices() {
  std::vector<std::size_t> indices(AllCases().size());
  for (std::size_t i = 0; i < indices.size(); ++i) indices[i] = i;
  return indices;
}

INSTANTIATE_TEST_SUITE_P(
    Hostile, HostileFileTest,
    ::testing::Combine(::testing::ValuesIn(CaseIndices()),
                       ::testing::Values(Direction::EtrsToItrs, Direction::ItrsToEtrs),
                       ::testing::Values(VelocitySource::ZeroInEtrf2000,
                                         VelocitySource::FromFile)),
    CaseName);

// A file whose lines end with a lone CR (old Mac editors, some loggers) is read line by line
// in every kind: the same output, report and messages as with CR LF, every point counted.
TEST(HostileLineEnds, CrOnlyLineEndsReadAsCrLf) {
  for (const KindSample& s : Samples()) {
    SCOPED_TRACE(s.extension);
    std::map<std::string, std::string> outputs[2];
    std::vector<RecordedMessage> messages[2];
    for (int crOnly = 0; crOnly < 2; ++crOnly) {
      ScratchFolder folder("hostile-cr-" + s.extension.substr(1) + std::to_string(crOnly));
      const std::string input = folder.File("tocke" + s.extension);
      WriteBytes(input, crOnly != 0 ? CrOnly(s.lines) : s.lines);
      if (s.kind == Kind::Crd) {
        const std::string vel = VelFixture();
        WriteBytes(folder.File("tocke.VEL"), crOnly != 0 ? CrOnly(vel) : vel);
      }
      Session session = MakeSession(input);
      RecordingHost host;
      ASSERT_EQ(RunTransformation(session, host), RunOutcome::Completed);
      messages[crOnly] = host.messages;
      for (const auto& [name, bytes] : FolderContents(folder.path())) {
        if (name.find("_ITRF2014") != std::string::npos) outputs[crOnly][name] = bytes;
      }
    }
    EXPECT_EQ(outputs[1], outputs[0]);
    ASSERT_EQ(messages[1].size(), messages[0].size());
    for (std::size_t i = 0; i < messages[0].size(); ++i) {
      EXPECT_EQ(messages[1][i].text, messages[0][i].text);
    }
  }
}

// A line without end beyond the reader's limit is a failed read, after the lines before
// it; the limit is lowered here so that the file stays small.
TEST(HostileLineTest, AnEndlessLineIsAFailedReadNotAnExhaustedMemory) {
  ScratchFolder folder("hostile-endless-line");
  const std::string path = folder.File("endless.txt");
  WriteBytes(path, "first\n" + std::string(3u << 20, '7'));
  LineReader reader;
  ASSERT_TRUE(reader.Open(path));
  EXPECT_EQ(reader.LongestLine(), LineReader::kDefaultLongestLine);
  reader.SetLongestLine(1u << 20);
  std::string_view line;
  ASSERT_TRUE(reader.ReadLine(line));
  EXPECT_EQ(line, "first");
  EXPECT_FALSE(reader.ReadLine(line));
  EXPECT_TRUE(reader.Failed());
  EXPECT_FALSE(reader.ReadLine(line));

  // The default takes the ten-megabyte line of the table whole.
  reader.SetLongestLine(LineReader::kDefaultLongestLine);
  ASSERT_TRUE(reader.Rewind());
  ASSERT_TRUE(reader.ReadLine(line));
  ASSERT_TRUE(reader.ReadLine(line));
  EXPECT_EQ(line.size(), 3u << 20);
  EXPECT_FALSE(reader.Failed());
}

#ifndef _WIN32
// ---------------------------------------------------------------------------------------
// The same files through koravin-cli (a POSIX shell and its exit statuses; the Windows
// build's command line is checked by scripts/check-windows-cli.sh): the exit status says how the run ended (0 finished,
// 1 refused or failed), and a crash or a sanitizer report is never one of them.

class HostileCliTest : public ::testing::TestWithParam<std::string> {};

TEST_P(HostileCliTest, ExitsWithTheRunsOutcome) {
  const fs::path cli = CliProgram();
  if (!fs::exists(cli)) GTEST_SKIP() << "koravin-cli is not built at " << cli;
  const auto found = std::find_if(AllCases().begin(), AllCases().end(),
                                  [](const HostileCase& c) { return c.label == GetParam(); });
  ASSERT_NE(found, AllCases().end());
  const HostileCase& c = *found;
  ScratchFolder folder("hostile-cli-" + c.label);
  const std::string input = LayOut(c, folder);
  if (c.outputIsFolder) {
    fs::create_directory(folder.File(c.inputName.substr(0, c.inputName.size() - 4) + "_ITRF2014" +
                                     c.inputName.substr(c.inputName.size() - 4)));
  }
  const std::map<std::string, std::string> before = FolderContents(folder.path());

  // A sanitizer's finding exits with 86, apart from the run's own statuses.
  const std::string command = "cd " + Quoted(folder.path().string()) +
                              " && ASAN_OPTIONS=exitcode=86 UBSAN_OPTIONS=exitcode=86 " +
                              Quoted(cli.string()) + " --date 2021-07-01 " + Quoted(c.inputName) +
                              " >out.log 2>err.log";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status)) << "koravin-cli ended by a signal";
  const std::string err = ReadBytes(folder.File("err.log"));
  const std::string out = ReadBytes(folder.File("out.log"));
  EXPECT_EQ(WEXITSTATUS(status), c.withZeroVelocities == RunOutcome::Completed ? 0 : 1)
      << out << err;
  EXPECT_FALSE(out.empty() && err.empty()) << "no message";
  EXPECT_EQ(err.find("Sanitizer"), std::string::npos) << err;
  EXPECT_EQ(err.find("runtime error"), std::string::npos) << err;

  const std::map<std::string, std::string> after = FolderContents(folder.path());
  for (const auto& [name, bytes] : before) {
    ASSERT_TRUE(after.count(name)) << name << " was removed";
    EXPECT_TRUE(after.at(name) == bytes) << name << " was changed";
  }
}

INSTANTIATE_TEST_SUITE_P(Hostile, HostileCliTest,
                         ::testing::Values("csv_empty", "txt_binary", "xyz_utf16_with_bom",
                                           "csv_ten_megabyte_line", "txt_odd_numbers",
                                           "crd_cut_in_header", "crd_vel_one_station_10000_times",
                                           "folder_as_input_csv", "output_is_a_folder",
                                           "name_utf8_letters"),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           return info.param;
                         });
#endif  // !_WIN32

}  // namespace
}  // namespace koravin::testing
