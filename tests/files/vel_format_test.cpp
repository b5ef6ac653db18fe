#include "files/vel_format.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "files/line_reader.h"
#include "tests/support/recording_host.h"

namespace koravin {
namespace {

using testing::ScratchFolder;
using testing::WriteBytes;

// A VEL station line in its columns: name block, three 15-character fields, then `tail`
// from column 66 on.
std::string VelLine(int number, const char* name, double vx, double vy, double vz,
                    const char* tail) {
  char text[200];
  std::snprintf(text, sizeof text, "%3d  %-4s %-9s  %15.5f%15.5f%15.5f%s", number, name,
                "14501M001", vx, vy, vz, tail);
  return text;
}

const std::string kGsr1 = VelLine(1, "GSR1", -0.0133, 0.0178, 0.0103, "    A    EURA");
const std::string kGsr1Again = VelLine(9, "GSR1", 0.5, 0.5, 0.5, "    B    EURA");
const std::string kBor1 = VelLine(2, "BOR1", -0.0142, 0.0164, 0.0088, "");

TEST(VelIndex, KeepsTheFirstLineOfEachName) {
  VelIndex index;
  index.Add(kGsr1);
  index.Add("short line");
  index.Add("");
  index.Add(kGsr1Again);
  index.Add(kBor1);
  EXPECT_EQ(index.size(), 2u);

  // Matched by columns 5-8 only: the number and designation of the CRD line do not count.
  // The position is only where the search begins: the station lines of the index are
  // GSR1, GSR1 again, BOR1, so position 1 holds a later GSR1 line, which is not the one
  // found, and positions beyond the file find by name.
  const std::string_view gsr1Crd =
      "123  GSR1 00000X000    4282233.75000  1110627.31000  4571880.92000";
  const std::string_view bor1Crd =
      "  5  BOR1 12205M002    3738358.14998  1148173.99073  5021815.92311";
  for (const std::size_t position : {0u, 1u, 2u, 3u, 1000u}) {
    SCOPED_TRACE(position);
    EXPECT_EQ(index.Find(gsr1Crd, position), kGsr1);
    EXPECT_EQ(index.Find(bor1Crd, position), kBor1);
    EXPECT_TRUE(index.Find("  3  gsr1 14501M001    4282233.75000  1110627.31000  4571880.92000",
                           position).empty());
    EXPECT_TRUE(index.Find("  3  GSR2 14501M001    4282233.75000  1110627.31000  4571880.92000",
                           position).empty());
  }
  EXPECT_TRUE(VelIndex().Find(gsr1Crd, 0).empty()) << "an empty file";
}

// Many stations, as a national network has: every name found at its own position, at
// another one, and the file's lines kept whole in their order.
TEST(VelIndex, FindsEveryStationOfALargeFile) {
  constexpr char kNames[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  const auto nameOf = [&](int i) {
    return std::string{kNames[i / 1296 % 36], kNames[i / 36 % 36], kNames[i % 36], 'X'};
  };
  constexpr int kStations = 5000;
  std::vector<std::string> lines;
  VelIndex index;
  for (int i = 0; i < kStations; ++i) {
    lines.push_back(VelLine(i % 999 + 1, nameOf(i).c_str(), 0.001 * i, -0.002, 0.003,
                            "    A    EURA"));
    index.Add(lines.back());
  }
  EXPECT_EQ(index.size(), static_cast<std::size_t>(kStations));
  for (int i = 0; i < kStations; ++i) {
    ASSERT_EQ(index.Find(lines[i], i), lines[i]);
    ASSERT_EQ(index.Find(lines[i], kStations - 1 - i), lines[i]);
  }
}

TEST(VelIndex, ReadsAFileToItsEnd) {
  ScratchFolder folder("vel-index");
  const std::string path = folder.File("a.VEL");
  WriteBytes(path, kGsr1 + "\r\n\r\n" + kBor1 + "\r\nMeaning of flags:\r\n" + kGsr1Again);
  LineReader reader;
  ASSERT_TRUE(reader.Open(path));
  VelIndex index;
  EXPECT_TRUE(index.ReadFrom(reader));
  EXPECT_EQ(index.size(), 2u);
  EXPECT_EQ(index.Find(kBor1, 1), kBor1);
}

TEST(VelStationLine, TrailersFollowTheCase) {
  const std::string_view nameBlock = "  1  GSR1 14501M001  ";
  PointState p;
  p.VX = -0.0133;
  p.VY = 0.017804;
  p.VZ = 1.0;
  const std::string numbers = "       -0.01330        0.01780        1.00000";

  const BerneseFields longVel = ReadBerneseFields(kGsr1);
  const std::string line70 = kGsr1.substr(0, 70);
  const std::string line71 = kGsr1.substr(0, 71);
  const BerneseFields vel70 = ReadBerneseFields(line70);
  const BerneseFields vel71 = ReadBerneseFields(line71);
  struct Case {
    const char* name;
    const BerneseFields* matched;
    std::string trailer;
  };
  const Case cases[] = {
      {"zero velocities", nullptr, "    G    EURA"},
      {"matched line with flag and plate", &longVel, "    A    EURA"},
      {"matched line of exactly 70 characters", &vel70, "    G    EURA"},
      {"matched line of 71 characters", &vel71, "    A"},
  };
  for (const Case& c : cases) {
    std::string out;
    AppendTransformedVelLine(out, nameBlock, p, c.matched);
    EXPECT_EQ(out, std::string(nameBlock) + numbers + c.trailer) << c.name;
  }

  std::string outside;
  AppendVelStationLine(outside, nameBlock, PointState{}, kVelTrailerOutside);
  EXPECT_EQ(outside,
            "  1  GSR1 14501M001          0.00000        0.00000        0.00000    0    EURA");
  // The trailers put the flag in column 70 and the plate in columns 75-78.
  EXPECT_EQ(outside[70], '0');
  EXPECT_EQ(outside.substr(75), "EURA");
}

// A path as the file system tells names apart: Windows ignores the letter case, so there
// "Postaje.VEL" is the file "Postaje.vel" itself.
std::string FileNameCase(std::string path) {
#ifdef _WIN32
  for (char& c : path) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - ('a' - 'A'));
  }
#endif
  return path;
}

TEST(VelCompanion, IsFoundWhateverTheCaseOfItsExtension) {
  struct Case {
    const char* name;
    std::string crd;
    std::vector<std::string> present;
    std::string found;
  };
  const Case cases[] = {
      {"upper", "Postaje.crd", {"Postaje.VEL"}, "Postaje.VEL"},
      {"lower", "Postaje.CRD", {"Postaje.vel"}, "Postaje.vel"},
      {"mixed", "Postaje.crd", {"Postaje.Vel"}, "Postaje.Vel"},
      {"upper first", "Postaje.crd", {"Postaje.vel", "Postaje.VEL"}, "Postaje.VEL"},
      {"then the CRD's case", "Postaje.crd", {"Postaje.vEL", "Postaje.vel"}, "Postaje.vel"},
      {"base name must match", "Postaje.crd", {"postaje.vel", "Postaje2.vel"}, "Postaje.VEL"},
      {"none", "Postaje.crd", {}, "Postaje.VEL"},
  };
  for (const Case& c : cases) {
    ScratchFolder folder(std::string("vel-companion"));
    for (const std::string& file : c.present) WriteBytes(folder.File(file), "x");
    EXPECT_EQ(FileNameCase(FindCompanionVelPath(folder.File(c.crd))),
              FileNameCase(folder.File(c.found)))
        << c.name;
  }
}

TEST(VelCompanion, DisplayNameKeepsTheUpperCaseExtension) {
  EXPECT_EQ(CompanionVelName("POSTAJE.CRD"), "POSTAJE.VEL");
  EXPECT_EQ(CompanionVelName("A.CRD"), "A.VEL");
}

}  // namespace
}  // namespace koravin
