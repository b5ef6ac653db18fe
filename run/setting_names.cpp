/*
 * Turns typed names into the settings' enum values by comparing lower-cased text exactly, so
 * unknown, abbreviated or padded names give nullopt. Two results of FrameByName can then go to
 * SetFrames, which takes the direction from which of them is the ETRS89 one.
 */
#include "run/setting_names.h"

#include <string>

namespace koravin {

namespace {

// Only ASCII A to Z change, whatever the locale; the bytes of other UTF-8 letters pass through.
std::string Lower(std::string_view name) {
  std::string text(name);
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
  }
  return text;
}

}  // namespace

std::optional<FrameChoice> FrameByName(std::string_view name) {
  const std::string lower = Lower(name);
  if (lower == "d96-17") return FrameChoice{EtrsRealization::D96_17, ItrsRealization::None};
  if (lower == "d17") return FrameChoice{EtrsRealization::D17, ItrsRealization::None};
  for (const ItrsRealization itrs :
       {ItrsRealization::Itrf2000, ItrsRealization::Itrf2005, ItrsRealization::Itrf2008,
        ItrsRealization::Itrf2014, ItrsRealization::Itrf2020}) {
    if (lower == Lower(ItrsName(itrs))) return FrameChoice{EtrsRealization::None, itrs};
  }
  return std::nullopt;
}

bool SetFrames(RunSettings& settings, FrameChoice source, FrameChoice target) {
  // Refuses two frames of one kind, such as D17 to D96-17, before anything is written.
  if (source.IsEtrs() == target.IsEtrs()) return false;
  const bool forward = source.IsEtrs();
  settings.direction = forward ? Direction::EtrsToItrs : Direction::ItrsToEtrs;
  // ITRF2014 to D17, for example, gives ItrsToEtrs with etrs from target and itrs from source.
  settings.etrsRealization = forward ? source.etrs : target.etrs;
  settings.itrsRealization = forward ? target.itrs : source.itrs;
  return true;
}

std::optional<EtrsCoordinates> EtrsCoordinatesByName(std::string_view name) {
  const std::string lower = Lower(name);
  if (lower == "xyz") return EtrsCoordinates::Geocentric;
  if (lower == "geographic") return EtrsCoordinates::Geographic;
  if (lower == "tm") return EtrsCoordinates::Tm;
  return std::nullopt;
}

std::optional<EtrsHeight> EtrsHeightByName(std::string_view name) {
  const std::string lower = Lower(name);
  if (lower == "ellipsoidal") return EtrsHeight::Ellipsoidal;
  if (lower == "svs2010") return EtrsHeight::Svs2010;
  return std::nullopt;
}

std::optional<VelocitySource> VelocitySourceByName(std::string_view name) {
  const std::string lower = Lower(name);
  if (lower == "zero") return VelocitySource::ZeroInEtrf2000;
  if (lower == "file") return VelocitySource::FromFile;
  return std::nullopt;
}

}  // namespace koravin
