// A disk that takes the writes but cannot make them durable: fsync fails with EIO (a failing
// disk, a network share gone away). A file whose data may not be on the disk must never take
// its name: the run fails with the cannot-write message, the previous outputs stay as they
// were and no temporary file is left. This program of its own is linked with
// -Wl,--wrap=fsync, so every fsync of the safe files comes to __wrap_fsync first.
#include <errno.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/run/run_fixture.h"
#include "tests/support/case_names.h"

extern "C" int __real_fsync(int fd);

namespace {

// 0: every fsync is the system's; n > 0: the n-th call from now fails with EIO.
int fsyncCallsToFailure = 0;

}  // namespace

extern "C" int __wrap_fsync(int fd) {
  if (fsyncCallsToFailure > 0 && --fsyncCallsToFailure == 0) {
    errno = EIO;
    return -1;
  }
  return __real_fsync(fd);
}

namespace koravin::testing {
namespace {

struct FsyncCase {
  const char* name;
  int failingCall;      // the output is synced first, then the report
  const char* message;  // UTF-8
  friend void PrintTo(const FsyncCase& c, std::ostream* os) { *os << c.name; }
};

class FailingFsync : public RunTest, public ::testing::WithParamInterface<FsyncCase> {};

TEST_P(FailingFsync, FailsTheRunAndPutsNothingInPlace) {
  const FsyncCase& c = GetParam();
  Input("tocke.xyz", ReadBytes(DataFile("xyz/tocke.xyz")));
  Put("tocke_ITRF2014.xyz", "old output\r\n");
  Put("tocke_ITRF2014.rep", "old report\r\n");

  fsyncCallsToFailure = c.failingCall;
  const RunOutcome outcome = Run();
  const bool fsyncFailed = fsyncCallsToFailure == 0;
  fsyncCallsToFailure = 0;

  ASSERT_TRUE(fsyncFailed) << "the run called fsync fewer than " << c.failingCall << " times";
  EXPECT_EQ(outcome, RunOutcome::Failed);
  ExpectMessages({{" Napaka", c.message}});
  EXPECT_EQ(ReadBytes(folder_.File("tocke_ITRF2014.xyz")), "old output\r\n");
  EXPECT_EQ(ReadBytes(folder_.File("tocke_ITRF2014.rep")), "old report\r\n");
  EXPECT_EQ(FolderContents(),
            (std::vector<std::string>{"tocke.xyz", "tocke_ITRF2014.rep", "tocke_ITRF2014.xyz"}))
      << "a temporary file is left";
}

INSTANTIATE_TEST_SUITE_P(
    Disk, FailingFsync,
    ::testing::Values(
        FsyncCase{"Output", 1, "Datoteke TOCKE_ITRF2014.XYZ ni bilo mogoče zapisati!   "},
        FsyncCase{"Report", 2, "Datoteke TOCKE_ITRF2014.rep ni bilo mogoče zapisati!   "}),
    ByCaseName());

}  // namespace
}  // namespace koravin::testing
