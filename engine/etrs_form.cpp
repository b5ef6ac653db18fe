/*
 * Takes a position from the numbers of a form to geodetic coordinates and back, and from there to
 * X, Y, Z and back. The two geodetic functions handle the projection and the SVS2010 height; the
 * two geocentric ones wrap them and pass the sines and cosines along, so that these are not
 * computed again. A failure returns a PointFault and leaves the caller's output as it was.
 */
#include "engine/etrs_form.h"

#include <cmath>

#include "engine/quasi_geoid.h"
#include "engine/transverse_mercator.h"

namespace koravin {

namespace {

// Both edges count as inside: with the central meridian at 15 deg the zone is 11.5 to 18.5 deg.
// Longitudes are not wrapped, so 375 deg is outside.
bool InD96TmZone(double longitude) {
  return std::fabs(longitude - kD96TmCentralMeridian) <= kD96TmHalfWidth;  // false for NaN
}

// The fault as the caller asked for it, and no value.
std::nullopt_t Fault(PointFault* fault, PointFault reason) {
  if (fault) *fault = reason;
  return std::nullopt;
}

}  // namespace

std::optional<GeodeticPoint> GeodeticFromForm(EtrsForm form, const FormNumbers& numbers,
                                              GeodeticSines* sines, PointFault* fault) {
  GeodeticPoint point;
  if (form.coordinates == EtrsCoordinates::Tm) {
    GeographicFromD96Tm({numbers[0], numbers[1]}, point.latitude, point.longitude, sines);
    if (!InD96TmZone(point.longitude)) {
      // Numbers that are not finite are no position at all, not one beyond the zone.
      const bool finite = std::isfinite(numbers[0]) && std::isfinite(numbers[1]);
      return Fault(fault, finite ? PointFault::OutsideTmZone : PointFault::OutsideDomain);
    }
  } else {
    point.latitude = numbers[0];
    point.longitude = numbers[1];
    if (sines) *sines = SinesOf(point);
  }
  point.height = numbers[2];
  if (form.height == EtrsHeight::Svs2010) {
    // The grid is read by latitude and longitude, so D96/TM input must have been unprojected by
    // now.
    const std::optional<double> anomaly = QuasiGeoidHeight(point.latitude, point.longitude);
    if (!anomaly) {
      const bool finite = std::isfinite(point.latitude) && std::isfinite(point.longitude);
      return Fault(fault, finite ? PointFault::OutsideGeoidGrid : PointFault::OutsideDomain);
    }
    point.height += *anomaly;  // h = H + N
  }
  // Catches what the branches above let through, such as a height that is not finite, or
  // geographic degrees given with an ellipsoidal height.
  if (!std::isfinite(point.latitude) || !std::isfinite(point.longitude) ||
      !std::isfinite(point.height)) {
    return Fault(fault, PointFault::OutsideDomain);
  }
  return point;
}

std::optional<FormNumbers> FormFromGeodetic(EtrsForm form, const GeodeticPoint& point,
                                            const GeodeticSines* sines, PointFault* fault) {
  FormNumbers numbers{point.latitude, point.longitude, point.height};
  // The zone first: beyond it there are no plane coordinates to give a height beside.
  const bool tm = form.coordinates == EtrsCoordinates::Tm;
  if (tm && !InD96TmZone(point.longitude)) return Fault(fault, PointFault::OutsideTmZone);
  if (form.height == EtrsHeight::Svs2010) {
    const std::optional<double> anomaly = QuasiGeoidHeight(point.latitude, point.longitude);
    if (!anomaly) return Fault(fault, PointFault::OutsideGeoidGrid);
    // For example, h = 350 m where N = 46.5 m gives H = 303.5 m.
    numbers[2] = point.height - *anomaly;  // H = h - N
  }
  if (tm) {
    // Sines passed in must belong to this same point: the zone and the grid are judged by its
    // degrees, the plane coordinates come from the sines alone.
    const PlanePoint plane = sines ? D96TmFromGeographic(*sines)
                                   : D96TmFromGeographic(point.latitude, point.longitude);
    numbers[0] = plane.easting;
    numbers[1] = plane.northing;
  }
  return numbers;
}

PointFault GeocentricFromForm(EtrsForm form, const FormNumbers& numbers, CartesianPoint& xyz) {
  if (form.IsGeocentric()) {
    if (!IsInDomain(PointState{numbers[0], numbers[1], numbers[2]})) {
      return PointFault::OutsideDomain;
    }
    xyz = {numbers[0], numbers[1], numbers[2]};
    return PointFault::None;
  }
  GeodeticSines sines;
  PointFault fault = PointFault::None;
  const std::optional<GeodeticPoint> geodetic = GeodeticFromForm(form, numbers, &sines, &fault);
  if (!geodetic) return fault;
  // The height bounds apply to h, after N has been added: H = 99980 m with N = 46 m gives 100026 m
  // and is outside.
  if (!IsGeodeticInDomain(*geodetic)) return PointFault::OutsideDomain;
  xyz = CartesianFromGeodetic(*geodetic, sines);
  return PointFault::None;
}

PointFault FormFromGeocentric(EtrsForm form, const CartesianPoint& xyz, FormNumbers& numbers) {
  if (form.IsGeocentric()) {
    numbers = {xyz.X, xyz.Y, xyz.Z};
    return PointFault::None;
  }
  GeodeticSines sines;
  // The domain is not tested on this side; a caller that needs the test makes it on the position
  // it starts from, as ConvertEtrsPosition does through GeocentricFromForm.
  const GeodeticPoint geodetic = GeodeticFromCartesianIterated(xyz.X, xyz.Y, xyz.Z, &sines);
  PointFault fault = PointFault::None;
  const std::optional<FormNumbers> result = FormFromGeodetic(form, geodetic, &sines, &fault);
  if (!result) return fault;
  numbers = *result;
  return PointFault::None;
}

}  // namespace koravin
