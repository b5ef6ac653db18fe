// The geographic and D96/TM forms of ETRS89 coordinates, to and from geodetic latitude,
// longitude and ellipsoidal height on GRS80 (the engine's way to X, Y, Z, see domain.h).
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "engine/domain.h"
#include "engine/point_state.h"

namespace koravin {

// D96/TM is the plane of Slovenia: a point farther than this from its central meridian
// (15 deg E) has no D96/TM coordinates here, where the projection's stated accuracy ends.
inline constexpr double kD96TmHalfWidth = 3.5;  // deg

// The three numbers of a position in a form other than geocentric, in the order of a line:
// latitude, longitude (deg), height (m); or easting, northing, height (m). The height is h or
// H as the form says.
using FormNumbers = std::array<double, 3>;

// Why a point has no value on the other side of a run: it lies outside the transformation's
// domain (IsInDomain, IsGeodeticInDomain; a number that is not finite), outside the grid of
// SLO-VRP2016/Koper (SVS2010 heights), or beyond the zone of D96/TM (kD96TmHalfWidth).
enum class PointFault : std::int32_t {
  None = 0,
  OutsideDomain = 1,
  OutsideGeoidGrid = 2,
  OutsideTmZone = 3,
};

// The geodetic coordinates (ellipsoidal height) of a position given in `form`. None when the
// form has no point there: a number that is not finite, D96/TM coordinates beyond
// kD96TmHalfWidth of the central meridian or beyond the quarter meridian, an SVS2010 height
// where SLO-VRP2016/Koper has no value. The domain of the transformation is the caller's.
// `sines`, when given, receives the sines and cosines of the point's latitude and longitude
// (for CartesianFromGeodetic); `fault`, when given, why there is no point.
std::optional<GeodeticPoint> GeodeticFromForm(EtrsForm form, const FormNumbers& numbers,
                                              GeodeticSines* sines = nullptr,
                                              PointFault* fault = nullptr);

// The numbers of the position `point` in `form`; none where the form has no value (D96/TM
// beyond kD96TmHalfWidth, SVS2010 outside the grid). `sines`, when given, are the sines and
// cosines of the point's latitude and longitude (from GeodeticFromCartesianIterated);
// `fault`, when given, why there is no value.
std::optional<FormNumbers> FormFromGeodetic(EtrsForm form, const GeodeticPoint& point,
                                            const GeodeticSines* sines = nullptr,
                                            PointFault* fault = nullptr);

// The position `numbers` in `form` (any form, geocentric too) as geocentric X, Y, Z on
// GRS80 in `xyz`; the domain of the transformation is tested on the point's geodetic
// coordinates. PointFault::None when the point has them and lies inside, `xyz` untouched
// otherwise.
PointFault GeocentricFromForm(EtrsForm form, const FormNumbers& numbers, CartesianPoint& xyz);

// The geocentric position `xyz` as the numbers of `form` (any form) in `numbers`;
// PointFault::None when the form has a value there, `numbers` untouched otherwise.
PointFault FormFromGeocentric(EtrsForm form, const CartesianPoint& xyz, FormNumbers& numbers);

}  // namespace koravin
