// Krüger's series for the transverse Mercator projection (see the header for the source and
// the accuracy). The projection maps the conformal latitude and the longitude first to the
// Gauss-Schreiber sphere (zeta' = xi' + i eta') and then, by the series
//   zeta = zeta' + sum_j alpha_j sin(2 j zeta'),   zeta' = zeta - sum_j beta_j sin(2 j zeta),
// to the plane: x = k0 A eta, y = k0 A xi, with A the rectifying radius.
#include "engine/transverse_mercator.h"

#include <cmath>
#include <complex>
#include <limits>
#include <numbers>

#include "engine/grs80.h"

namespace koravin {

namespace {

constexpr double kRadiansPerDegree = std::numbers::pi / 180.0;
constexpr double kDegreesPerRadian = 180.0 / std::numbers::pi;

// Newton's method for the geodetic tan(latitude) stops once a step is below this fraction of
// max(1, |tau|); convergence is quadratic, so the step just taken has already brought tau to
// the last bit. Five steps at most (two suffice anywhere on the ellipsoid).
constexpr double kNewtonTolerance = 1.5e-9;
constexpr int kMaxNewtonSteps = 5;

// sum_{j=1..6} c[j] sin(2 j zeta) for complex zeta = xi + i eta, by Clenshaw's recurrence
// b_j = c_j + 2 cos(2 zeta) b_{j+1} - b_{j+2}, sum = b_1 sin(2 zeta).
std::complex<double> SineSeries(const std::array<double, 7>& c, double xi, double eta) {
  const double sin2Xi = std::sin(2.0 * xi);
  const double cos2Xi = std::cos(2.0 * xi);
  const double sinh2Eta = std::sinh(2.0 * eta);
  const double cosh2Eta = std::cosh(2.0 * eta);
  const std::complex<double> twoCos(2.0 * cos2Xi * cosh2Eta, -2.0 * sin2Xi * sinh2Eta);
  const std::complex<double> sine(sin2Xi * cosh2Eta, cos2Xi * sinh2Eta);
  std::complex<double> next(0.0, 0.0);   // b_{j+1}
  std::complex<double> after(0.0, 0.0);  // b_{j+2}
  for (int j = 6; j >= 1; --j) {
    const std::complex<double> current = c[j] + twoCos * next - after;
    after = next;
    next = current;
  }
  return next * sine;
}

}  // namespace

TransverseMercator::TransverseMercator(double semiMajorAxis, double flattening, double scale) {
  const double e2 = flattening * (2.0 - flattening);
  eccentricity_ = std::sqrt(e2);
  oneMinusEccentricitySquared_ = 1.0 - e2;

  const double n = flattening / (2.0 - flattening);  // third flattening
  const double n2 = n * n;
  const double n3 = n2 * n;
  const double n4 = n3 * n;
  const double n5 = n4 * n;
  const double n6 = n5 * n;
  // Rectifying radius: A = a / (1 + n) (1 + n^2/4 + n^4/64 + n^6/256).
  const double rectifyingRadius =
      semiMajorAxis / (1.0 + n) * (1.0 + n2 / 4.0 + n4 / 64.0 + n6 / 256.0);
  scaledRectifyingRadius_ = scale * rectifyingRadius;

  // Krüger's coefficients to n^6 (Karney 2011, eqs. 35 and 36).
  alpha_[1] = n / 2.0 - 2.0 / 3.0 * n2 + 5.0 / 16.0 * n3 + 41.0 / 180.0 * n4 -
              127.0 / 288.0 * n5 + 7891.0 / 37800.0 * n6;
  alpha_[2] = 13.0 / 48.0 * n2 - 3.0 / 5.0 * n3 + 557.0 / 1440.0 * n4 + 281.0 / 630.0 * n5 -
              1983433.0 / 1935360.0 * n6;
  alpha_[3] = 61.0 / 240.0 * n3 - 103.0 / 140.0 * n4 + 15061.0 / 26880.0 * n5 +
              167603.0 / 181440.0 * n6;
  alpha_[4] = 49561.0 / 161280.0 * n4 - 179.0 / 168.0 * n5 + 6601661.0 / 7257600.0 * n6;
  alpha_[5] = 34729.0 / 80640.0 * n5 - 3418889.0 / 1995840.0 * n6;
  alpha_[6] = 212378941.0 / 319334400.0 * n6;

  beta_[1] = n / 2.0 - 2.0 / 3.0 * n2 + 37.0 / 96.0 * n3 - 1.0 / 360.0 * n4 - 81.0 / 512.0 * n5 +
             96199.0 / 604800.0 * n6;
  beta_[2] = 1.0 / 48.0 * n2 + 1.0 / 15.0 * n3 - 437.0 / 1440.0 * n4 + 46.0 / 105.0 * n5 -
             1118711.0 / 3870720.0 * n6;
  beta_[3] = 17.0 / 480.0 * n3 - 37.0 / 840.0 * n4 - 209.0 / 4480.0 * n5 + 5569.0 / 90720.0 * n6;
  beta_[4] = 4397.0 / 161280.0 * n4 - 11.0 / 504.0 * n5 - 830251.0 / 7257600.0 * n6;
  beta_[5] = 4583.0 / 161280.0 * n5 - 108847.0 / 3991680.0 * n6;
  beta_[6] = 20648693.0 / 638668800.0 * n6;
}

// tau' = tau sqrt(1 + sigma^2) - sigma sqrt(1 + tau^2), sigma = sinh(e atanh(e sin(phi))).
double TransverseMercator::ConformalTan(double tau) const {
  const double secant = std::hypot(1.0, tau);
  const double sigma = std::sinh(eccentricity_ * std::atanh(eccentricity_ * tau / secant));
  return tau * std::hypot(1.0, sigma) - sigma * secant;
}

// Newton's method on tau'(tau) = conformalTan, with
// dtau'/dtau = (1 - e^2) sqrt(1 + tau'^2) sqrt(1 + tau^2) / (1 + (1 - e^2) tau^2),
// from tau = tau' / (1 - e^2).
double TransverseMercator::GeodeticTan(double conformalTan) const {
  double tau = conformalTan / oneMinusEccentricitySquared_;
  const double tolerance = kNewtonTolerance * std::fmax(1.0, std::fabs(tau));
  for (int step = 0; step < kMaxNewtonSteps; ++step) {
    const double tauPrime = ConformalTan(tau);
    const double change = (conformalTan - tauPrime) *
                          (1.0 + oneMinusEccentricitySquared_ * tau * tau) /
                          (oneMinusEccentricitySquared_ * std::hypot(1.0, tauPrime) *
                           std::hypot(1.0, tau));
    tau += change;
    if (!(std::fabs(change) >= tolerance)) break;  // converged, or not a number
  }
  return tau;
}

void TransverseMercator::Forward(double centralMeridian, double latitude, double longitude,
                                 double& x, double& y) const {
  const double lambda = (longitude - centralMeridian) * kRadiansPerDegree;
  const double tauPrime = ConformalTan(std::tan(latitude * kRadiansPerDegree));
  const double cosLambda = std::cos(lambda);
  const double xiPrime = std::atan2(tauPrime, cosLambda);
  const double etaPrime = std::asinh(std::sin(lambda) / std::hypot(tauPrime, cosLambda));
  const std::complex<double> series = SineSeries(alpha_, xiPrime, etaPrime);
  x = scaledRectifyingRadius_ * (etaPrime + series.imag());
  y = scaledRectifyingRadius_ * (xiPrime + series.real());
}

void TransverseMercator::Reverse(double centralMeridian, double x, double y, double& latitude,
                                 double& longitude) const {
  const double xi = y / scaledRectifyingRadius_;
  const double eta = x / scaledRectifyingRadius_;
  // Beyond the quarter meridian the series repeat themselves (they are periodic in xi): such
  // a y, and a y that is not a number, is no point.
  if (!(std::fabs(xi) <= std::numbers::pi / 2.0)) {
    latitude = longitude = std::numeric_limits<double>::quiet_NaN();
    return;
  }
  const std::complex<double> series = SineSeries(beta_, xi, eta);
  const double xiPrime = xi - series.real();
  const double etaPrime = eta - series.imag();
  const double sinhEta = std::sinh(etaPrime);
  const double cosXi = std::cos(xiPrime);
  const double tauPrime = std::sin(xiPrime) / std::hypot(sinhEta, cosXi);
  latitude = std::atan(GeodeticTan(tauPrime)) * kDegreesPerRadian;
  longitude = centralMeridian + std::atan2(sinhEta, cosXi) * kDegreesPerRadian;
}

const TransverseMercator& D96TmProjection() {
  static const TransverseMercator projection(kGrs80SemiMajorAxis, kGrs80Flattening, kD96TmScale);
  return projection;
}

PlanePoint D96TmFromGeographic(double latitude, double longitude) {
  double x = 0.0;
  double y = 0.0;
  D96TmProjection().Forward(kD96TmCentralMeridian, latitude, longitude, x, y);
  return {kD96TmFalseEasting + x, kD96TmFalseNorthing + y};
}

void GeographicFromD96Tm(const PlanePoint& plane, double& latitude, double& longitude) {
  D96TmProjection().Reverse(kD96TmCentralMeridian, plane.easting - kD96TmFalseEasting,
                            plane.northing - kD96TmFalseNorthing, latitude, longitude);
}

}  // namespace koravin
