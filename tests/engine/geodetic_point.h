// Test points given by their geodetic coordinates.
#pragma once

#include <cmath>
#include <numbers>

#include "engine/point_state.h"

namespace koravin {

// Geodetic to Cartesian on GRS80, the direct formula; velocities zero.
inline PointState FromGeodetic(double latitudeDegrees, double longitudeDegrees, double height) {
  constexpr double a = 6378137.0;
  constexpr double e2 = 0.0066943800229;
  const double phi = latitudeDegrees * std::numbers::pi / 180.0;
  const double lambda = longitudeDegrees * std::numbers::pi / 180.0;
  const double n = a / std::sqrt(1.0 - e2 * std::sin(phi) * std::sin(phi));
  return {(n + height) * std::cos(phi) * std::cos(lambda),
          (n + height) * std::cos(phi) * std::sin(lambda),
          (n * (1.0 - e2) + height) * std::sin(phi), 0.0, 0.0, 0.0};
}

}  // namespace koravin
