/*
 * Checks that text written through an OutputFile reaches its name on Commit and not before, using
 * a real scratch folder for each test. Create, Write and Commit run in that order, and ReadBytes
 * then compares the file byte for byte. FilesIn counts what the folder holds, which reveals a
 * second file while output is pending and shows that none stays after Commit, Discard or
 * destruction. The failure tests expect a refusal to last until the next Create.
 */
#include "files/output_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/recording_host.h"

namespace koravin {
namespace {

using testing::ReadBytes;
using testing::ScratchFolder;

// Counts the folder's direct entries, subfolders included but not what they hold, so a directory
// made by a test counts as one.
std::size_t FilesIn(const ScratchFolder& folder) {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.path())) ++n;
  return n;
}

TEST(OutputFile, WritesBytesAndCrLfLineEnds) {
  ScratchFolder folder("output-file-basic");
  const std::string path = folder.File("out.txt");
  // The old content is longer than the new text, so its tail would show if the file were
  // overwritten in place without being cut.
  testing::WriteBytes(path, "old content that must go");
  OutputFile out;
  ASSERT_TRUE(out.Create(path));
  out.Write("GRAZ \x8a\x9e");
  out.WriteLineEnd();
  out.Write("");
  out.Write("x");
  ASSERT_TRUE(out.Commit());
  EXPECT_EQ(ReadBytes(path), "GRAZ \x8a\x9e\r\nx");
  EXPECT_EQ(FilesIn(folder), 1u) << "no temporary file is left";
}

// Until Commit the name keeps what it had, however much was written and flushed.
TEST(OutputFile, TheNameKeepsItsOldContentUntilCommitOrDiscard) {
  ScratchFolder folder("output-file-flush");
  const std::string path = folder.File("report.rep");
  testing::WriteBytes(path, "previous run");
  OutputFile out;
  ASSERT_TRUE(out.Create(path));
  out.Write("line");
  out.WriteLineEnd();
  out.Flush();
  EXPECT_EQ(ReadBytes(path), "previous run");
  // Two entries: the old report and the pending output beside it.
  EXPECT_EQ(FilesIn(folder), 2u);
  out.Discard();
  EXPECT_EQ(ReadBytes(path), "previous run");
  EXPECT_EQ(FilesIn(folder), 1u);

  {
    OutputFile dropped;  // destroyed without Commit
    ASSERT_TRUE(dropped.Create(path));
    dropped.Write("lost");
  }
  EXPECT_EQ(ReadBytes(path), "previous run");
  EXPECT_EQ(FilesIn(folder), 1u);
}

TEST(OutputFile, LargeOutputArrivesWhole) {
  ScratchFolder folder("output-file-large");
  const std::string path = folder.File("large.txt");
  std::string expected;
  OutputFile out;
  ASSERT_TRUE(out.Create(path));
  const std::string line(97, 'z');
  for (int i = 0; i < 30000; ++i) {  // about 3 MB, several buffer fills
    out.Write(line);
    out.WriteLineEnd();
    expected += line + "\r\n";
  }
  const std::string block(3 * 1024 * 1024, 'b');  // larger than the buffer at once
  out.Write(block);
  expected += block;
  ASSERT_TRUE(out.Finish());
  EXPECT_FALSE(std::filesystem::exists(path)) << "finished is not yet in place";
  ASSERT_TRUE(out.Commit());
  EXPECT_EQ(ReadBytes(path), expected);
}

TEST(OutputFile, FailuresAreNeverReportedAsSuccess) {
  ScratchFolder folder("output-file-failures");
  OutputFile missingFolder;
  EXPECT_FALSE(missingFolder.Create(folder.File("no/such/folder/out.txt")));
  missingFolder.Write("lost");
  EXPECT_TRUE(missingFolder.Failed());
  // The refusal of Create carries through Write to Commit, so a caller may check just the last
  // result.
  EXPECT_FALSE(missingFolder.Commit());

  // A folder under the name: the rename fails, nothing is left behind.
  const std::string blocked = folder.File("blocked.txt");
  std::filesystem::create_directory(blocked);
  OutputFile out;
  ASSERT_TRUE(out.Create(blocked));
  out.Write("text");
  EXPECT_FALSE(out.Commit());
  EXPECT_TRUE(out.Failed());
  EXPECT_TRUE(std::filesystem::is_directory(blocked));
  EXPECT_EQ(FilesIn(folder), 1u);
}

TEST(OutputFile, CreateAfterAFailureStartsClean) {
  ScratchFolder folder("output-file-reuse");
  OutputFile out;
  ASSERT_FALSE(out.Create(folder.File("missing/out.txt")));
  // Same object, second Create: the earlier failure must not reach this Commit.
  ASSERT_TRUE(out.Create(folder.File("second.txt")));
  out.Write("ok");
  EXPECT_TRUE(out.Commit());
  EXPECT_EQ(ReadBytes(folder.File("second.txt")), "ok");
}

}  // namespace
}  // namespace koravin
