// The transverse Mercator projection on an ellipsoid, by Krüger's series in the third
// flattening n carried to n^6 (L. Krüger, Konforme Abbildung des Erdellipsoids in der Ebene,
// 1912; in the form of C. F. F. Karney, Transverse Mercator with an accuracy of a few
// nanometers, J. Geodesy 85, 2011: Clenshaw sums of the complex series), the conformal
// latitude to and from the geodetic one by its own series to n^6, without iteration.
//
// Accuracy on GRS80: the truncated series differs from the exact projection by less than
// 1 µm within +-3.5 deg of the central meridian (the neglected n^7 terms contribute well
// under a nanometre there), and Reverse(Forward(p)) returns p to better than 1e-11 deg, so
// e, n -> phi, lambda -> e, n comes back within 1 µm. Checked against PROJ's tmerc in
// tests/engine.
#pragma once

#include <array>

#include "engine/domain.h"

namespace koravin {

class TransverseMercator {
 public:
  // semiMajorAxis: a in m; flattening: f (unitless); scale: k0 on the central meridian.
  // The series coefficients are computed here once; the object never changes after.
  TransverseMercator(double semiMajorAxis, double flattening, double scale);

  // Geodetic latitude and longitude (degrees) to x (m, east of the central meridian) and
  // y (m, north of the equator), without false easting or northing. Meant for
  // |lat| < 90 deg and |lon - centralMeridian| < 90 deg; NaN in gives NaN out.
  void Forward(double centralMeridian, double latitude, double longitude, double& x,
               double& y) const;
  // The same from tan(latitude) and the sine and cosine of the longitude's difference from
  // the central meridian, where the caller has them without taking them from degrees.
  void ForwardFromTangents(double tanLatitude, double sinLongitude, double cosLongitude,
                           double& x, double& y) const;
  // The inverse of Forward: x, y (m) to latitude and longitude (degrees). A y beyond the
  // quarter meridian (|y| > k0 A pi/2, where the series would repeat themselves) gives NaN;
  // an x far beyond the hemisphere around the central meridian gives NaN or a longitude
  // near +-90 deg from it; never a hang.
  // `angles`, when given, receives tan(latitude) and the sine and cosine of the longitude's
  // difference from the central meridian, found on the way without further functions.
  struct Angles {
    double tanLatitude = 0.0;
    double sinLongitude = 0.0;
    double cosLongitude = 1.0;
  };
  void Reverse(double centralMeridian, double x, double y, double& latitude,
               double& longitude, Angles* angles = nullptr) const;

 private:
  static constexpr int kOrder = 6;  // the series end with n^6

  double scaledRectifyingRadius_;                  // k0 A, m
  std::array<double, kOrder + 1> alpha_{};         // [1..6]: conformal -> projected
  std::array<double, kOrder + 1> beta_{};          // [1..6]: projected -> conformal
  std::array<double, kOrder + 1> toConformal_{};   // [1..6]: geodetic -> conformal latitude
  std::array<double, kOrder + 1> toGeodetic_{};    // [1..6]: conformal -> geodetic latitude
};

// D96/TM (EPSG:3794), the plane coordinates of Slovenia: GRS80, central meridian 15 deg E,
// scale 0.9999, false easting 500 000 m, false northing -5 000 000 m. e, n in m.
struct PlanePoint {
  double easting = 0.0;   // e, m
  double northing = 0.0;  // n, m
};

inline constexpr double kD96TmCentralMeridian = 15.0;       // deg
inline constexpr double kD96TmScale = 0.9999;               // k0
inline constexpr double kD96TmFalseEasting = 500000.0;      // m
inline constexpr double kD96TmFalseNorthing = -5000000.0;   // m

// The projection of D96/TM, made once.
const TransverseMercator& D96TmProjection();
PlanePoint D96TmFromGeographic(double latitude, double longitude);
// The same from the sines and cosines of the latitude and longitude (of one point whose
// latitude is below 90 deg), without further functions of the angles.
PlanePoint D96TmFromGeographic(const GeodeticSines& sines);
// Latitude, longitude (degrees) of e, n; `sines`, when given, receives their sines and
// cosines.
void GeographicFromD96Tm(const PlanePoint& plane, double& latitude, double& longitude,
                         GeodeticSines* sines = nullptr);

}  // namespace koravin
