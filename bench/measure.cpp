// Wall time and peak memory of a command, for the run benchmark script: the command runs
// RUNS times, its standard output goes to /dev/null, its standard error passes through.
//
//   measure RUNS COMMAND [ARGUMENTS...]
//
// Prints "BEST_SECONDS PEAK_KIB CPU_SECONDS": the shortest wall time of the runs (s, to the
// microsecond, where /usr/bin/time gives hundredths only), the largest peak resident set of
// any run (KiB, from the kernel's accounting of the child) and the processor time (user and
// system, all threads) of the run with the shortest wall time; on a machine shared with
// other work the last is the steadier measure. Exits 1 when a run fails, without a line on
// standard output.
#include <cstdio>
#include <cstdlib>

#ifdef _WIN32

int main() {
  std::fputs("measure: only on POSIX systems\n", stderr);
  return 2;
}

#else

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace {

double Seconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

}  // namespace

int main(int argc, char** argv) {
  char* end = nullptr;
  const long runs = argc >= 3 ? std::strtol(argv[1], &end, 10) : 0;
  if (argc < 3 || end == argv[1] || *end != '\0' || runs < 1) {
    std::fputs("usage: measure RUNS COMMAND [ARGUMENTS...]\n", stderr);
    return 2;
  }
  double best = 0.0;
  double bestCpu = 0.0;
  long peakKib = 0;
  for (long run = 0; run < runs; ++run) {
    const double start = Seconds();
    const pid_t child = fork();
    if (child < 0) {
      std::perror("measure: fork");
      return 1;
    }
    if (child == 0) {
      const int null = open("/dev/null", O_WRONLY);
      if (null >= 0) dup2(null, STDOUT_FILENO);
      execvp(argv[2], argv + 2);
      std::perror("measure: exec");
      _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child) {
      std::perror("measure: wait");
      return 1;
    }
    const double seconds = Seconds() - start;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      std::fprintf(stderr, "measure: %s failed (status %d)\n", argv[2], status);
      return 1;
    }
    if (run == 0 || seconds < best) {
      best = seconds;
      bestCpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                1e-6 * static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
    }
    if (usage.ru_maxrss > peakKib) peakKib = usage.ru_maxrss;  // KiB on Linux
  }
  std::printf("%.6f %ld %.3f\n", best, peakKib, bestCpu);
  return 0;
}

#endif
