#include "engine/etrs_form.h"

#include <cmath>

#include "engine/quasi_geoid.h"
#include "engine/transverse_mercator.h"

namespace koravin {

namespace {

bool InD96TmZone(double longitude) {
  return std::fabs(longitude - kD96TmCentralMeridian) <= kD96TmHalfWidth;  // false for NaN
}

}  // namespace

std::optional<GeodeticPoint> GeodeticFromForm(EtrsForm form, const FormNumbers& numbers,
                                              GeodeticSines* sines) {
  GeodeticPoint point;
  if (form.coordinates == EtrsCoordinates::Tm) {
    GeographicFromD96Tm({numbers[0], numbers[1]}, point.latitude, point.longitude, sines);
    if (!InD96TmZone(point.longitude)) return std::nullopt;
  } else {
    point.latitude = numbers[0];
    point.longitude = numbers[1];
    if (sines) *sines = SinesOf(point);
  }
  point.height = numbers[2];
  if (form.height == EtrsHeight::Svs2010) {
    const std::optional<double> anomaly = QuasiGeoidHeight(point.latitude, point.longitude);
    if (!anomaly) return std::nullopt;
    point.height += *anomaly;  // h = H + N
  }
  if (!std::isfinite(point.latitude) || !std::isfinite(point.longitude) ||
      !std::isfinite(point.height)) {
    return std::nullopt;
  }
  return point;
}

std::optional<FormNumbers> FormFromGeodetic(EtrsForm form, const GeodeticPoint& point,
                                            const GeodeticSines* sines) {
  FormNumbers numbers{point.latitude, point.longitude, point.height};
  if (form.height == EtrsHeight::Svs2010) {
    const std::optional<double> anomaly = QuasiGeoidHeight(point.latitude, point.longitude);
    if (!anomaly) return std::nullopt;
    numbers[2] = point.height - *anomaly;  // H = h - N
  }
  if (form.coordinates == EtrsCoordinates::Tm) {
    if (!InD96TmZone(point.longitude)) return std::nullopt;
    const PlanePoint plane = sines ? D96TmFromGeographic(*sines)
                                   : D96TmFromGeographic(point.latitude, point.longitude);
    numbers[0] = plane.easting;
    numbers[1] = plane.northing;
  }
  return numbers;
}

}  // namespace koravin
