// koravin-cli's progress line on a terminal (a pseudo-terminal as its standard error): the
// count with the share of the file read, and with several inputs the input's name.
#ifndef _WIN32
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/run/run_fixture.h"

namespace koravin::testing {
namespace {

namespace fs = std::filesystem;

// Runs koravin-cli in `folder` with standard error on a pseudo-terminal and standard output
// on /dev/null; gives what the terminal got.
std::string RunOnTerminal(const fs::path& folder, const std::vector<std::string>& arguments) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return "no terminal";
  const std::string slaveName = ptsname(master);
  const fs::path cli = CliProgram();
  const pid_t child = fork();
  if (child == 0) {
    const int slave = open(slaveName.c_str(), O_RDWR | O_NOCTTY);
    const int null = open("/dev/null", O_WRONLY);
    if (slave < 0 || null < 0 || chdir(folder.c_str()) != 0) _exit(127);
    dup2(slave, 2);
    dup2(null, 1);
    std::vector<char*> argv{const_cast<char*>("koravin-cli")};
    for (const std::string& argument : arguments) {
      argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    execv(cli.c_str(), argv.data());
    _exit(127);
  }
  std::string got;
  char buffer[4096];
  // The terminal ends (EIO) when the child's last descriptor of it closes.
  for (ssize_t n; (n = read(master, buffer, sizeof buffer)) > 0;) got.append(buffer, n);
  int status = 0;
  waitpid(child, &status, 0);
  close(master);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  return got;
}

TEST(TerminalProgress, CountWithTheShareReadAndTheInputsName) {
  const fs::path cli = CliProgram();
  if (!fs::exists(cli)) GTEST_SKIP() << "koravin-cli is not built at " << cli;
  ScratchFolder folder("terminal-progress");
  std::string points;
  for (int i = 0; i < 3000; ++i) points += "4292620.119 1113640.731 4569205.258\r\n";
  WriteBytes(folder.File("a.xyz"), points);
  WriteBytes(folder.File("b.xyz"), points.substr(0, points.size() / 3));

  const std::string one = RunOnTerminal(folder.path(), {"--date", "2021-07-01", "a.xyz"});
  for (const char* line : {"\r1000 točk (33 %)\x1b[K", "\r2000 točk (66 %)\x1b[K",
                           "\r3000 točk (100 %)\x1b[K", "\r3000 točk\x1b[K"}) {
    EXPECT_NE(one.find(line), std::string::npos) << line << "\n" << one;
  }

  const std::string two =
      RunOnTerminal(folder.path(), {"--date", "2021-07-01", "a.xyz", "b.xyz"});
  for (const char* line : {"\ra.xyz: 2000 točk (66 %)\x1b[K", "\rb.xyz: 1000 točk (100 %)\x1b[K",
                           "\rb.xyz: ... preverjanje ...\x1b[K"}) {
    EXPECT_NE(two.find(line), std::string::npos) << line << "\n" << two;
  }

  // --quiet: no progress line at all.
  const std::string quiet =
      RunOnTerminal(folder.path(), {"-q", "--date", "2021-07-01", "a.xyz"});
  EXPECT_EQ(quiet.find("točk"), std::string::npos) << quiet;
}

}  // namespace
}  // namespace koravin::testing
#endif  // !_WIN32
