#pragma once

#include <cstdint>
#include <string>

#include "engine/point_state.h"

namespace koravin {

enum class InputKind : std::int32_t { None = 0, Csv = 1, Txt = 2, Xyz = 3, Crd = 4, Sinex = 5 };

// The user's choices, written by the option buttons and the file choice, read by the run.
struct RunSettings {
  InputKind inputKind = InputKind::None;
  InputKind lastInputKind = InputKind::None;
  EtrsRealization etrsRealization = EtrsRealization::None;
  ItrsRealization itrsRealization = ItrsRealization::None;
  Direction direction = Direction::None;
  VelocitySource velocitySource = VelocitySource::ZeroInEtrf2000;
  EtrsForm etrsForm;  // the form of the ETRS89 coordinates; geocentric unless chosen
  // A conversion on the ETRS89 side (direction EtrsToEtrs) goes from etrsRealization in
  // etrsForm to this realization in this form; itrsRealization and the time play no part.
  EtrsRealization targetEtrsRealization = EtrsRealization::None;
  EtrsForm targetEtrsForm;
  std::string inputPath;  // as the system gives it; used to open files, never converted
  std::string inputName;  // file-name part, Windows-1250, upper case; used in texts

  bool IsEtrsConversion() const { return direction == Direction::EtrsToEtrs; }
};

}  // namespace koravin
