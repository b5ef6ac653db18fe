// Inside the platform layer only: what its portable files (platform/*.cpp) and each
// system's own files (platform/posix/*.cpp, platform/windows/*.cpp) give each other. The
// portable files hold what both systems do alike, written once; a system's file holds its
// calls and nothing of the other system's.
#pragma once

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>

#include "platform/safe_file.h"

namespace koravin::detail {

// Safe files, each system's part.

// A file's name as its folder tells names apart: the name itself on POSIX, in upper case
// on Windows (whose file systems ignore the letter case).
std::string NameAsCompared(const std::string& name);
// Opens `path` for binary reading when a regular file stands there; `state` says what
// stands there either way.
std::FILE* OpenRegular(const std::string& path, InputFileState& state);

// Safe files, the portable part.

// Names tried for a temporary file before its creation counts as failed.
constexpr int kCreateAttempts = 100;
// ".<tag>.tmp", to follow the target's name: beside the target, so that the rename stays in
// one file system; the tag differs from call to call and from process to process.
std::string TemporarySuffix();
// The last part of a path: a file's name in its folder.
std::string BaseName(const std::string& path);

// Interruption: the handler of every caught signal (portable), which the system's part
// installs.
extern "C" void OnInterruption(int signal);

// The local clock: the calendar fields of `moment` in the local time zone (each system's
// part).
std::tm LocalTime(std::time_t moment);

}  // namespace koravin::detail
