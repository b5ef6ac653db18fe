// The engine's vocabulary: one point, the frame codes, the reference epoch of D17
// and the request that the run hands to the transformation chain.
#pragma once

#include <cstdint>

namespace koravin {

// One point as the engine carries it; copied whole wherever it goes.
struct PointState {
  double X = 0.0;   // m, geocentric, axis through Greenwich in the equator plane
  double Y = 0.0;   // m, geocentric, axis 90 deg east in the equator plane
  double Z = 0.0;   // m, geocentric, axis of rotation
  double VX = 0.0;  // m/yr
  double VY = 0.0;  // m/yr
  double VZ = 0.0;  // m/yr
};

// Codes of the dialog's choices. 0 means "nothing chosen" in the first three;
// the run refuses to start with a 0 there, so a request never carries one.
enum class EtrsRealization : std::int32_t { None = 0, D96_17 = 1, D17 = 2 };
enum class ItrsRealization : std::int32_t {
  None = 0,
  Itrf2000 = 1,
  Itrf2005 = 2,
  Itrf2008 = 3,
  Itrf2014 = 4,
  Itrf2020 = 5,  // a disabled dialog choice only; never reaches the engine
};
enum class Direction : std::int32_t { None = 0, EtrsToItrs = 1, ItrsToEtrs = 2 };
enum class VelocitySource : std::int32_t {
  ZeroInEtrf2000 = 0,
  FromFile = 1,
  FromModel = 2,  // a disabled dialog choice only; never reaches the engine
};

// Reference epoch of D17 (decimal year): 1 October 2016, 10:10:00 UTC, day 275
// of a 366-day year. Texts call it "2016.75"; computations use this value.
inline constexpr double D17Epoch = 2016.7497912871888;

struct TransformRequest {
  PointState point;  // in the source frame
  EtrsRealization etrs = EtrsRealization::D17;
  ItrsRealization itrs = ItrsRealization::Itrf2000;
  Direction direction = Direction::EtrsToItrs;
  double referenceEpoch = D17Epoch;  // t0, decimal year
  double epoch = D17Epoch;           // t, time of determination, decimal year
  VelocitySource velocitySource = VelocitySource::ZeroInEtrf2000;
};

}  // namespace koravin
