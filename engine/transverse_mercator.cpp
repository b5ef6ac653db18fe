// Krüger's series for the transverse Mercator projection (see the header for the source and
// the accuracy). The projection maps the conformal latitude and the longitude first to the
// Gauss-Schreiber sphere (zeta' = xi' + i eta') and then, by the series
//   zeta = zeta' + sum_j alpha_j sin(2 j zeta'),   zeta' = zeta - sum_j beta_j sin(2 j zeta),
// to the plane: x = k0 A eta, y = k0 A xi, with A the rectifying radius.
#include "engine/transverse_mercator.h"

#include <cmath>
#include <limits>
#include <numbers>

#include "engine/grs80.h"

namespace koravin {

namespace {

constexpr double kRadiansPerDegree = std::numbers::pi / 180.0;
constexpr double kDegreesPerRadian = 180.0 / std::numbers::pi;

// sum_{j=1..6} c[j] sin(2 j x), given sin 2x and cos 2x, by Clenshaw's recurrence.
double RealSineSeries(const std::array<double, 7>& c, double sin2x, double cos2x) {
  const double twoCos = 2.0 * cos2x;
  double next = 0.0;   // b_{j+1}
  double after = 0.0;  // b_{j+2}
  for (int j = 6; j >= 1; --j) {
    const double current = c[j] + twoCos * next - after;
    after = next;
    next = current;
  }
  return next * sin2x;
}

// tan(s) for |s| < 0.004 (the difference of the conformal and the geodetic latitude): the
// first term left out, 62 s^9 / 2835, is below 1e-23.
double SmallTan(double s) {
  const double s2 = s * s;
  return s * (1.0 + s2 * (1.0 / 3.0 + s2 * (2.0 / 15.0 + s2 * (17.0 / 315.0))));
}

// atan2(y, x) in the right half-plane (x >= 0, every angle the inverse projection takes):
// the ratio of the smaller to the larger of |y| and x reduced by the nearest of the angles
// atan(k / 8), k = 0..8, to |t| <= 1/16, where the odd series of atan t to t^13 leaves out
// less than 4e-18 of t. Within 3 ulp of the library's atan2 (20 million random pairs) and
// about a quarter faster than it (12-14 ns against 17-18 ns a call here).
double RightArcTangent(double y, double x) {
  static const std::array<double, 9> kAngles = [] {
    std::array<double, 9> angles{};
    for (int k = 0; k <= 8; ++k) angles[k] = std::atan(k / 8.0);
    return angles;
  }();
  const double size = std::fabs(y);
  if (size == 0.0) return y;  // +-0, as atan2 gives for x >= 0
  const bool steep = size > x;
  const double ratio = steep ? x / size : size / x;  // [0, 1], or not a number
  if (!(ratio >= 0.0 && ratio <= 1.0)) return std::atan2(y, x);
  const int k = static_cast<int>(ratio * 8.0 + 0.5);
  const double c = k / 8.0;
  const double t = (ratio - c) / (1.0 + ratio * c);
  const double t2 = t * t;
  const double series =
      t - t * t2 * (1.0 / 3.0 - t2 * (1.0 / 5.0 - t2 * (1.0 / 7.0 - t2 * (1.0 / 9.0 - t2 *
                    (1.0 / 11.0 - t2 * (1.0 / 13.0))))));
  double angle = kAngles[k] + series;
  if (steep) angle = std::numbers::pi / 2.0 - angle;
  return y < 0.0 ? -angle : angle;
}

// sum_{j=1..6} c[j] sin(2 j zeta) for complex zeta = xi + i eta, by Clenshaw's recurrence
// b_j = c_j + 2 cos(2 zeta) b_{j+1} - b_{j+2}, sum = b_1 sin(2 zeta); real part first. The
// complex products are written out (no library call per product), and sinh, cosh of 2 eta
// come from one exponential: their cancellation for small eta costs at most 1e-16 in
// absolute terms, which the coefficients (below 1e-3) shrink to nothing.
struct SeriesSum {
  double real, imaginary;
};

// The sum from sin 2xi, cos 2xi and exp(2 eta).
SeriesSum SineSeries(const std::array<double, 7>& c, double sin2Xi, double cos2Xi,
                     double exp2Eta) {
  const double sinh2Eta = 0.5 * (exp2Eta - 1.0 / exp2Eta);
  const double cosh2Eta = 0.5 * (exp2Eta + 1.0 / exp2Eta);
  const double twoCosRe = 2.0 * cos2Xi * cosh2Eta;   // 2 cos(2 zeta)
  const double twoCosIm = -2.0 * sin2Xi * sinh2Eta;
  double nextRe = 0.0, nextIm = 0.0;    // b_{j+1}
  double afterRe = 0.0, afterIm = 0.0;  // b_{j+2}
  for (int j = 6; j >= 1; --j) {
    const double currentRe = c[j] + twoCosRe * nextRe - twoCosIm * nextIm - afterRe;
    const double currentIm = twoCosRe * nextIm + twoCosIm * nextRe - afterIm;
    afterRe = nextRe;
    afterIm = nextIm;
    nextRe = currentRe;
    nextIm = currentIm;
  }
  const double sineRe = sin2Xi * cosh2Eta;  // sin(2 zeta)
  const double sineIm = cos2Xi * sinh2Eta;
  return {nextRe * sineRe - nextIm * sineIm, nextRe * sineIm + nextIm * sineRe};
}
SeriesSum SineSeries(const std::array<double, 7>& c, double xi, double eta) {
  return SineSeries(c, std::sin(2.0 * xi), std::cos(2.0 * xi), std::exp(2.0 * eta));
}

// sin(d), cos(d) and exp(d) for |d| <= kSmallAngle by their Taylor series: the first terms
// left out (d^9 / 9!, d^8 / 8! and d^7 / 7!) are below 3e-24, 3e-21 and 2e-18, a fraction of
// an ulp of the results.
constexpr double kSmallAngle = 0.01;
double SmallSin(double d) {
  const double d2 = d * d;
  return d * (1.0 - d2 / 6.0 * (1.0 - d2 / 20.0 * (1.0 - d2 / 42.0)));
}
double SmallCos(double d) {
  const double d2 = d * d;
  return 1.0 - d2 / 2.0 * (1.0 - d2 / 12.0 * (1.0 - d2 / 30.0));
}
double SmallExp(double d) {
  return 1.0 + d * (1.0 + d / 2.0 * (1.0 + d / 3.0 * (1.0 + d / 4.0 * (1.0 + d / 5.0 *
                                                                  (1.0 + d / 6.0)))));
}

}  // namespace

TransverseMercator::TransverseMercator(double semiMajorAxis, double flattening, double scale) {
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

  // The conformal latitude chi and the geodetic latitude phi, each as a series of the other
  // to n^6 (Krüger 1912 gives them in the third flattening):
  // chi = phi + sum_j c_j sin(2 j phi), phi = chi + sum_j d_j sin(2 j chi). Within 2e-16 rad
  // of the exact relation chi = atan(sinh(asinh(tan phi) - e atanh(e sin phi))) everywhere.
  toConformal_[1] = -2.0 * n + 2.0 / 3.0 * n2 + 4.0 / 3.0 * n3 - 82.0 / 45.0 * n4 +
                    32.0 / 45.0 * n5 + 4642.0 / 4725.0 * n6;
  toConformal_[2] = 5.0 / 3.0 * n2 - 16.0 / 15.0 * n3 - 13.0 / 9.0 * n4 + 904.0 / 315.0 * n5 -
                    1522.0 / 945.0 * n6;
  toConformal_[3] = -26.0 / 15.0 * n3 + 34.0 / 21.0 * n4 + 8.0 / 5.0 * n5 - 12686.0 / 2835.0 * n6;
  toConformal_[4] = 1237.0 / 630.0 * n4 - 12.0 / 5.0 * n5 - 24832.0 / 14175.0 * n6;
  toConformal_[5] = -734.0 / 315.0 * n5 + 109598.0 / 31185.0 * n6;
  toConformal_[6] = 444337.0 / 155925.0 * n6;

  toGeodetic_[1] = 2.0 * n - 2.0 / 3.0 * n2 - 2.0 * n3 + 116.0 / 45.0 * n4 + 26.0 / 45.0 * n5 -
                   2854.0 / 675.0 * n6;
  toGeodetic_[2] = 7.0 / 3.0 * n2 - 8.0 / 5.0 * n3 - 227.0 / 45.0 * n4 + 2704.0 / 315.0 * n5 +
                   2323.0 / 945.0 * n6;
  toGeodetic_[3] = 56.0 / 15.0 * n3 - 136.0 / 35.0 * n4 - 1262.0 / 105.0 * n5 +
                   73814.0 / 2835.0 * n6;
  toGeodetic_[4] = 4279.0 / 630.0 * n4 - 332.0 / 35.0 * n5 - 399572.0 / 14175.0 * n6;
  toGeodetic_[5] = 4174.0 / 315.0 * n5 - 144838.0 / 6237.0 * n6;
  toGeodetic_[6] = 601676.0 / 22275.0 * n6;
}

void TransverseMercator::Forward(double centralMeridian, double latitude, double longitude,
                                 double& x, double& y) const {
  const double lambda = (longitude - centralMeridian) * kRadiansPerDegree;
  ForwardFromTangents(std::tan(latitude * kRadiansPerDegree), std::sin(lambda),
                      std::cos(lambda), x, y);
}

void TransverseMercator::ForwardFromTangents(double tau, double sinLambda, double cosLambda,
                                             double& x, double& y) const {
  // tau' = tan(chi) = tan(phi + s), s = chi - phi from the series, with sin 2phi and cos 2phi
  // from tau = tan(phi).
  const double secantSquared = 1.0 + tau * tau;
  const double s = RealSineSeries(toConformal_, 2.0 * tau / secantSquared,
                                  (1.0 - tau * tau) / secantSquared);
  const double tanS = SmallTan(s);
  const double tauPrime = (tau + tanS) / (1.0 - tau * tanS);
  const double xiPrime = std::atan2(tauPrime, cosLambda);
  const double etaPrime =
      std::asinh(sinLambda / std::sqrt(tauPrime * tauPrime + cosLambda * cosLambda));
  const SeriesSum series = SineSeries(alpha_, xiPrime, etaPrime);
  x = scaledRectifyingRadius_ * (etaPrime + series.imaginary);
  y = scaledRectifyingRadius_ * (xiPrime + series.real);
}

void TransverseMercator::Reverse(double centralMeridian, double x, double y, double& latitude,
                                 double& longitude, Angles* angles) const {
  const double xi = y / scaledRectifyingRadius_;
  const double eta = x / scaledRectifyingRadius_;
  // Beyond the quarter meridian the series repeat themselves (they are periodic in xi): such
  // a y, and a y that is not a number, is no point.
  if (!(std::fabs(xi) <= std::numbers::pi / 2.0)) {
    latitude = longitude = std::numeric_limits<double>::quiet_NaN();
    if (angles) *angles = {latitude, latitude, latitude};
    return;
  }
  // One sine and cosine of xi and one exponential of eta serve both the series (by the
  // double angle) and, through the small differences xi - xi' and eta - eta' (below 1e-3
  // within D96/TM's zone), xi' and eta'; farther out the functions are taken anew.
  const double sinXi = std::sin(xi);
  const double cosXi = std::cos(xi);
  const double expEta = std::exp(eta);
  const SeriesSum series =
      SineSeries(beta_, 2.0 * sinXi * cosXi, (cosXi - sinXi) * (cosXi + sinXi), expEta * expEta);
  double sinXiPrime, cosXiPrime, expEtaPrime;
  if (std::fabs(series.real) <= kSmallAngle && std::fabs(series.imaginary) <= kSmallAngle) {
    const double sinD = SmallSin(series.real);
    const double cosD = SmallCos(series.real);
    sinXiPrime = sinXi * cosD - cosXi * sinD;  // sin(xi - d)
    cosXiPrime = cosXi * cosD + sinXi * sinD;
    expEtaPrime = expEta * SmallExp(-series.imaginary);
  } else {
    sinXiPrime = std::sin(xi - series.real);
    cosXiPrime = std::cos(xi - series.real);
    expEtaPrime = std::exp(eta - series.imaginary);
  }
  // sinh from the exponential: within the zone (|eta'| < 0.07) the cancellation costs at
  // most 1e-16 in absolute terms, 1e-9 m on the ground.
  const double sinhEta = 0.5 * (expEtaPrime - 1.0 / expEtaPrime);
  const double radius = std::sqrt(sinhEta * sinhEta + cosXiPrime * cosXiPrime);
  const double tauPrime = sinXiPrime / radius;
  // phi = chi + s, s = sum_j d_j sin(2 j chi), with sin 2chi and cos 2chi from tau' = tan(chi).
  const double secantSquared = 1.0 + tauPrime * tauPrime;
  const double chi = RightArcTangent(tauPrime, 1.0);
  const double s = RealSineSeries(toGeodetic_, 2.0 * tauPrime / secantSquared,
                                  (1.0 - tauPrime * tauPrime) / secantSquared);
  latitude = (chi + s) * kDegreesPerRadian;
  longitude = centralMeridian + RightArcTangent(sinhEta, cosXiPrime) * kDegreesPerRadian;
  if (angles) {
    const double tanS = SmallTan(s);
    *angles = {(tauPrime + tanS) / (1.0 - tauPrime * tanS), sinhEta / radius,
               cosXiPrime / radius};
  }
}

const TransverseMercator& D96TmProjection() {
  static const TransverseMercator projection(kGrs80SemiMajorAxis, kGrs80Flattening, kD96TmScale);
  return projection;
}

namespace {

// The sine and cosine of D96/TM's central meridian.
struct CentralMeridian {
  double sine, cosine;
};
const CentralMeridian& D96TmMeridian() {
  static const CentralMeridian meridian{std::sin(kD96TmCentralMeridian * kRadiansPerDegree),
                                        std::cos(kD96TmCentralMeridian * kRadiansPerDegree)};
  return meridian;
}

}  // namespace

PlanePoint D96TmFromGeographic(double latitude, double longitude) {
  double x = 0.0;
  double y = 0.0;
  D96TmProjection().Forward(kD96TmCentralMeridian, latitude, longitude, x, y);
  return {kD96TmFalseEasting + x, kD96TmFalseNorthing + y};
}

PlanePoint D96TmFromGeographic(const GeodeticSines& sines) {
  // The longitude's difference from the central meridian by the difference of the angles.
  const CentralMeridian& meridian = D96TmMeridian();
  const double sinLambda =
      sines.sinLongitude * meridian.cosine - sines.cosLongitude * meridian.sine;
  const double cosLambda =
      sines.cosLongitude * meridian.cosine + sines.sinLongitude * meridian.sine;
  double x = 0.0;
  double y = 0.0;
  D96TmProjection().ForwardFromTangents(sines.sinLatitude / sines.cosLatitude, sinLambda,
                                        cosLambda, x, y);
  return {kD96TmFalseEasting + x, kD96TmFalseNorthing + y};
}

void GeographicFromD96Tm(const PlanePoint& plane, double& latitude, double& longitude,
                         GeodeticSines* sines) {
  TransverseMercator::Angles angles;
  D96TmProjection().Reverse(kD96TmCentralMeridian, plane.easting - kD96TmFalseEasting,
                            plane.northing - kD96TmFalseNorthing, latitude, longitude,
                            sines ? &angles : nullptr);
  if (!sines) return;
  // cos(phi) and sin(phi) from tan(phi); the longitude by the sum of the angles.
  const CentralMeridian& meridian = D96TmMeridian();
  const double cosPhi = 1.0 / std::sqrt(1.0 + angles.tanLatitude * angles.tanLatitude);
  *sines = {angles.tanLatitude * cosPhi, cosPhi,
            meridian.sine * angles.cosLongitude + meridian.cosine * angles.sinLongitude,
            meridian.cosine * angles.cosLongitude - meridian.sine * angles.sinLongitude};
}

}  // namespace koravin
