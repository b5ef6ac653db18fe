#pragma once

#include "engine/point_state.h"

namespace koravin {

struct GeodeticPoint {
  double longitude = 0.0;  // degrees
  double latitude = 0.0;   // degrees
  double height = 0.0;     // m above GRS80
};

// Closed-form geodetic coordinates on GRS80 (no iteration).
GeodeticPoint GeodeticFromCartesian(double X, double Y, double Z);
// Longitude -32..70 deg, latitude 34..82 deg, height -100000..100000 m, bounds included;
// a point whose geodetic coordinates are not numbers lies outside.
bool IsInDomain(const PointState& point);
// The same box on geodetic coordinates already computed; false when any is not a number.
bool IsGeodeticInDomain(const GeodeticPoint& point);
// Each of VX, VY, VZ within [-1, 1] m/yr.
bool IsVelocityPlausible(const PointState& point);

}  // namespace koravin
