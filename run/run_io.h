// Where a run reads its points and puts its outputs when that is not the dialog's way
// (the chosen input file, its output and report beside it): the command line's output
// folder and its pipe; and how long it waits for another run on the same folder.
#pragma once

#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>

#include "calendar/run_settings.h"

namespace koravin {

inline constexpr std::chrono::milliseconds kDefaultLockWait{60'000};

struct RunIo {
  // Not empty: the output and the report go to this existing folder, under the names they
  // would have beside the input.
  std::string outputFolder;

  // Not null: a stream run. The points are read once from `input` (the first lines, as far
  // as a check pass needs them, are kept in memory and read again), the transformed lines
  // go to `output` byte for byte as a file run writes them, and the report to `reportPath`
  // only when it is not empty; nothing else is written. The settings' inputPath then only
  // carries the extension that gives the kind (see ChooseInputStream) and is never opened.
  // Bernese CRD needs its VEL file and is not run from a stream.
  std::FILE* input = nullptr;
  std::FILE* output = nullptr;
  std::string reportPath;

  // The longest a run waits while another run puts its set into the same folder (the
  // folder's lock) before it gives up with an error and drops its outputs.
  std::chrono::milliseconds lockWait = kDefaultLockWait;

  bool IsStream() const { return input != nullptr; }
};

// The display names of a stream run's input and output.
inline constexpr std::string_view kStreamInputName = "STDIN";
inline constexpr std::string_view kStreamOutputName = "STDOUT";

// Chooses a stream of the kind that a file with `extension` (".xyz", ".asc", ".csv",
// ".txt", ".prn", any case) has; false, with inputKind None, for any other extension and
// for ".crd".
bool ChooseInputStream(RunSettings& settings, std::string_view extension);

}  // namespace koravin
