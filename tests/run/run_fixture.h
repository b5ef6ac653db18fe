// Shared pieces of the run tests: a session with fixed settings and a scratch input.
#pragma once

#include <string>
#include <string_view>

#include "platform/text_encoding.h"
#include "run/file_choice.h"
#include "run/session.h"
#include "tests/support/recording_host.h"

namespace koravin::testing {

inline std::string DataFile(std::string_view relative) {
  return std::string(KORAVIN_TEST_DATA_DIR) + "/" + std::string(relative);
}

// D96-17 to ITRF2014, zero velocities, 1 July 2021 12:00:00, the input chosen.
inline Session MakeSession(const std::string& inputPath) {
  Session session;
  ApplyStartDefaults(session, {2024, 3, 5, 9, 7, 3});
  session.time.year = 2021;
  session.time.month = 7;
  session.time.day = 1;
  ChooseInputFile(session.settings, inputPath);
  return session;
}

// A program text as the run gives it: Windows-1250.
inline std::string Cp(std::string_view utf8) { return Utf8ToWindows1250(utf8); }

}  // namespace koravin::testing
