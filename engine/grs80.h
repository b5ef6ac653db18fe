// GRS80, the ellipsoid of ETRS89 (H. Moritz, Geodetic Reference System 1980, Bulletin
// Géodésique 54, 1980): the defining semi-major axis and the derived flattening.
#pragma once

namespace koravin {

inline constexpr double kGrs80SemiMajorAxis = 6378137.0;          // a, m
inline constexpr double kGrs80Flattening = 1.0 / 298.257222101;   // f, unitless

}  // namespace koravin
