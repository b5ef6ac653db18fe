#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/point_state.h"

namespace koravin {

struct GeodeticPoint {
  double longitude = 0.0;  // degrees
  double latitude = 0.0;   // degrees
  double height = 0.0;     // m above GRS80
};

// The sine and cosine of a point's latitude and longitude. A step that has them without
// further functions (Bowring's method from X and Y, the inverse projection from its tangents)
// hands them on beside the degrees, so that the next step need not take them again.
struct GeodeticSines {
  double sinLatitude = 0.0;
  double cosLatitude = 1.0;
  double sinLongitude = 0.0;
  double cosLongitude = 1.0;
};

struct CartesianPoint {
  double X = 0.0;  // m
  double Y = 0.0;  // m
  double Z = 0.0;  // m
};

// Closed-form geodetic coordinates on GRS80 (no iteration); within +-100 km of the ellipsoid
// latitude and longitude agree with PROJ's cart to 1e-11 deg and the height to 1e-8 m.
GeodeticPoint GeodeticFromCartesian(double X, double Y, double Z);
// Geodetic coordinates on GRS80 by Bowring's method (B. R. Bowring, Survey Review 23, 1976)
// with two iterations from his starting value, the latitude's sine and cosine taken from its
// tangent without further functions. Within +-100 km of the ellipsoid it agrees with the
// closed form to 1e-13 deg and 1e-8 m in a third of its time; the positions written in the
// geographic and D96/TM forms come from it. On the polar axis it gives the closed form's
// result. `sines`, when given, receives the sines and cosines of the result's latitude and
// longitude.
GeodeticPoint GeodeticFromCartesianIterated(double X, double Y, double Z,
                                            GeodeticSines* sines = nullptr);
// The direct formula on GRS80: X = (N + h) cos(phi) cos(lambda), Y = (N + h) cos(phi)
// sin(lambda), Z = (N (1 - e^2) + h) sin(phi), N = a / sqrt(1 - e^2 sin^2(phi)).
CartesianPoint CartesianFromGeodetic(const GeodeticPoint& point);
// The same with the sines and cosines of the point's latitude and longitude already known.
CartesianPoint CartesianFromGeodetic(const GeodeticPoint& point, const GeodeticSines& sines);
// The sines and cosines of a point's latitude and longitude, taken from its degrees.
GeodeticSines SinesOf(const GeodeticPoint& point);
// Longitude -32..70 deg, latitude 34..82 deg, height -100000..100000 m, bounds included;
// a point whose geodetic coordinates are not numbers lies outside.
bool IsInDomain(const PointState& point);
// The same box on geodetic coordinates already computed; false when any is not a number.
bool IsGeodeticInDomain(const GeodeticPoint& point);
// IsInDomain for n points given as arrays of X, Y and Z: outside[i] is 1 for a point
// outside, 0 for a point inside.
void MarkInDomain(std::size_t n, const double* x, const double* y, const double* z,
                  std::uint8_t* outside);
// Each of VX, VY, VZ within [-1, 1] m/yr.
bool IsVelocityPlausible(const PointState& point);

// The epochs of determination (decimal years) a chain is given: those of the times the
// calendar accepts, from 15 October 1582 00:00:00 UTC, the first day of the Gregorian
// calendar (day 288 of a common year, so 1582 + 287/365 as the epoch is computed), to the
// end of the year 9999. Beyond them a number is no time of determination (a Unix time, an
// MJD), and the chain's propagation gives positions far off or not finite.
inline constexpr double kFirstEpoch = 1582.0 + 287.0 / 365.0;
inline constexpr double kEpochEnd = 10000.0;  // the first epoch after them
// kFirstEpoch <= epoch < kEpochEnd; false for NaN.
constexpr bool IsEpochInCalendar(double epoch) {
  return epoch >= kFirstEpoch && epoch < kEpochEnd;
}
// IsVelocityPlausible for n points given as arrays of VX, VY and VZ: adds 2 to flags[i]
// (a bit set) for a point whose velocity is implausible.
void MarkVelocitiesImplausible(std::size_t n, const double* vx, const double* vy,
                               const double* vz, std::uint8_t* flags);

}  // namespace koravin
