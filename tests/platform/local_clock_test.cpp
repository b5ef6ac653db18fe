#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/host.h"
#include "tests/support/recording_host.h"

namespace koravin {
namespace {

TEST(LocalClock, GivesAPlausibleDateAndTime) {
  const LocalDateTime now = LocalClockNow();
  EXPECT_GE(now.year, 2024);
  EXPECT_LE(now.year, 9999);
  EXPECT_GE(now.month, 1);
  EXPECT_LE(now.month, 12);
  EXPECT_GE(now.day, 1);
  EXPECT_LE(now.day, 31);
  EXPECT_GE(now.hour, 0);
  EXPECT_LE(now.hour, 23);
  EXPECT_GE(now.minute, 0);
  EXPECT_LE(now.minute, 59);
  EXPECT_GE(now.second, 0);
  EXPECT_LE(now.second, 59);
}

TEST(DeleteFileSilently, RemovesFilesAndPassesOverTheRest) {
  testing::ScratchFolder folder("platform-delete");
  const std::string file = folder.File("old.rep");
  testing::WriteBytes(file, "old");
  DeleteFileSilently(file);
  EXPECT_FALSE(std::filesystem::exists(file));

  DeleteFileSilently(file);  // already gone: nothing happens
  DeleteFileSilently(folder.File("no/such/folder/x.csv"));

  const std::string subfolder = folder.File("sub.csv");
  std::filesystem::create_directory(subfolder);
  DeleteFileSilently(subfolder);
  EXPECT_TRUE(std::filesystem::is_directory(subfolder)) << "folders are never removed";
}

}  // namespace
}  // namespace koravin
