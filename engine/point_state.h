// The engine's vocabulary: one point, the frame codes, the reference epoch of D17
// and the request that the run hands to the transformation chain.
#pragma once

#include <cstdint>
#include <string_view>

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
  Itrf2020 = 5,
};
// EtrsToEtrs: a conversion between realizations and forms of ETRS89, without ITRS (never a
// choice of the dialog, whose option buttons give 1 and 2).
enum class Direction : std::int32_t { None = 0, EtrsToItrs = 1, ItrsToEtrs = 2, EtrsToEtrs = 3 };
enum class VelocitySource : std::int32_t {
  ZeroInEtrf2000 = 0,
  FromFile = 1,
  FromModel = 2,  // a disabled dialog choice only; never reaches the engine
};

// The form of the coordinates on the ETRS89 side: the input's from ETRS89 to ITRS, the
// output's from ITRS to ETRS89. Geocentric X, Y, Z (m); geographic latitude, longitude
// (degrees) and a height; or D96/TM easting, northing and a height (m). The height is the
// ellipsoidal h on GRS80, or the SVS2010 normal height H = h - N (N of SLO-VRP2016/Koper).
// The plane coordinates and the normal heights belong to D96-17.
enum class EtrsCoordinates : std::int32_t { Geocentric = 0, Geographic = 1, Tm = 2 };
enum class EtrsHeight : std::int32_t { Ellipsoidal = 0, Svs2010 = 1 };

struct EtrsForm {
  EtrsCoordinates coordinates = EtrsCoordinates::Geocentric;
  EtrsHeight height = EtrsHeight::Ellipsoidal;  // not used with Geocentric

  constexpr bool IsGeocentric() const { return coordinates == EtrsCoordinates::Geocentric; }
  friend constexpr bool operator==(const EtrsForm&, const EtrsForm&) = default;
};

// The realization's name as every text writes it (labels, file names, headers). Any code
// other than 2..5 is ITRF2000, the hub of the ITRS side, as in the chain.
constexpr std::string_view ItrsName(ItrsRealization itrs) {
  switch (itrs) {
    case ItrsRealization::Itrf2005: return "ITRF2005";
    case ItrsRealization::Itrf2008: return "ITRF2008";
    case ItrsRealization::Itrf2014: return "ITRF2014";
    case ItrsRealization::Itrf2020: return "ITRF2020";
    default: return "ITRF2000";
  }
}

// Whether the chain links the realization with ITRF2000 by a step of its own: every code
// of 2..5; ITRF2000 (and any other code) is the hub itself.
constexpr bool HasItrfStep(ItrsRealization itrs) {
  return itrs == ItrsRealization::Itrf2005 || itrs == ItrsRealization::Itrf2008 ||
         itrs == ItrsRealization::Itrf2014 || itrs == ItrsRealization::Itrf2020;
}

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
