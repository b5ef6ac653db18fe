#include "files/output_file.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/recording_host.h"

namespace koravin {
namespace {

using testing::ReadBytes;
using testing::ScratchFolder;

TEST(OutputFile, WritesBytesAndCrLfLineEnds) {
  ScratchFolder folder("output-file-basic");
  const std::string path = folder.File("out.txt");
  testing::WriteBytes(path, "old content that must go");
  OutputFile out;
  ASSERT_TRUE(out.Create(path));
  out.Write("GRAZ \x8a\x9e");
  out.WriteLineEnd();
  out.Write("");
  out.Write("x");
  ASSERT_TRUE(out.Close());
  EXPECT_EQ(ReadBytes(path), "GRAZ \x8a\x9e\r\nx");
}

TEST(OutputFile, FlushMakesTheTextVisibleBeforeClose) {
  ScratchFolder folder("output-file-flush");
  const std::string path = folder.File("report.rep");
  OutputFile out;
  ASSERT_TRUE(out.Create(path));
  out.Write("line");
  out.WriteLineEnd();
  out.Flush();
  EXPECT_EQ(ReadBytes(path), "line\r\n");
  EXPECT_TRUE(out.Close());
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
  ASSERT_TRUE(out.Close());
  EXPECT_EQ(ReadBytes(path), expected);
}

TEST(OutputFile, FailuresAreNeverReportedAsSuccess) {
  ScratchFolder folder("output-file-failures");
  OutputFile missingFolder;
  EXPECT_FALSE(missingFolder.Create(folder.File("no/such/folder/out.txt")));
  missingFolder.Write("lost");
  EXPECT_TRUE(missingFolder.Failed());
  EXPECT_FALSE(missingFolder.Close());

  // /dev/full accepts the open and refuses every write.
  OutputFile full;
  if (!full.Create("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  full.Write("text");
  full.WriteLineEnd();
  EXPECT_FALSE(full.Close());
  EXPECT_TRUE(full.Failed());
}

TEST(OutputFile, CreateAfterCloseStartsClean) {
  ScratchFolder folder("output-file-reuse");
  OutputFile out;
  ASSERT_FALSE(out.Create(folder.File("missing/out.txt")));
  ASSERT_TRUE(out.Create(folder.File("second.txt")));
  out.Write("ok");
  EXPECT_TRUE(out.Close());
  EXPECT_EQ(ReadBytes(folder.File("second.txt")), "ok");
}

}  // namespace
}  // namespace koravin
