// The quasi-geoid SLO-VRP2016/Koper ((c) GURS, CC BY 4.0): the height anomaly N that turns
// ellipsoidal heights h on ETRS89 D96-17 into normal heights of SVS2010, H = h - N. The grid
// is compiled in (engine/data/SLO-VRP2016-Koper.grid): longitude 13.0 to 17.0 deg E by
// 0.0125 deg, latitude 45.0 to 47.0 deg N by 1/120 deg, N in whole millimetres.
#pragma once

#include <array>
#include <optional>

namespace koravin {

// N in metres at a latitude and longitude in degrees (D96-17), bilinear between the four grid
// points around it, on the grid's own values. Edges: every point from 13 to 17 deg E and 45 to
// 47 deg N, the bounds included, has a value (a point on a grid line or at a grid point takes
// the values on that line or that point alone); a point outside, or not a number, has none.
std::optional<double> QuasiGeoidHeight(double latitude, double longitude);

// The gradient of QuasiGeoidHeight: dN/dlatitude and dN/dlongitude in m/deg, the exact
// derivative of the bilinear interpolation in the cell QuasiGeoidHeight uses (on a grid
// line, the cell east or south of it, on the far edges the last one). None where
// QuasiGeoidHeight has no value.
std::optional<std::array<double, 2>> QuasiGeoidGradient(double latitude, double longitude);

}  // namespace koravin
