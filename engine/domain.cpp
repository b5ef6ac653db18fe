// Geodetic coordinates on GRS80 and the domain of the transformation.
#include "engine/domain.h"

#include <algorithm>
#include <cmath>

#include "engine/grs80.h"

namespace koravin {

namespace {

// GRS80 and the constants of the closed-form solution, as used.
constexpr double kSemiMajorAxis = 6378137.0;                   // a, m
constexpr double kSemiMajorAxisSquared = 40680631590769.0;     // a^2, m^2
constexpr double kEccentricitySquared = 0.0066943800229;       // e^2
constexpr double kOneMinusEccentricitySquared = 0.9933056199771;  // 1 - e^2
constexpr double kEccentricityFourth = 4.481472389100261e-05;  // e^4
constexpr double kHalfPi = 1.5707963267948966;
constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr double kOneThird = 0.3333333333333333;

// Domain box: degrees, degrees, m; every bound included.
constexpr double kMinLongitude = -32.0;
constexpr double kMaxLongitude = 70.0;
constexpr double kMinLatitude = 34.0;
constexpr double kMaxLatitude = 82.0;
constexpr double kMinHeight = -100000.0;
constexpr double kMaxHeight = 100000.0;
constexpr double kMaxVelocity = 1.0;  // m/yr, each component
// Distance from the bounds within which the closed form alone decides.
constexpr double kMargin = 1.0;  // m

double Sign(double value) { return value > 0.0 ? 1.0 : (value < 0.0 ? -1.0 : 0.0); }

}  // namespace

// Closed-form geodetic coordinates from Cartesian ones on GRS80, without iteration
// (a closed-form root of the quartic in k). Within +-100 km of the ellipsoid it agrees with an
// iterative solution to 1e-8 m in height and 1e-13 deg in latitude and longitude. On the
// polar axis the longitude, and at the geocentre everything, is not a number.
GeodeticPoint GeodeticFromCartesian(double X, double Y, double Z) {
  const double S = X * X + Y * Y;
  const double p = S / kSemiMajorAxisSquared;
  const double zOverA = Z / kSemiMajorAxis;
  const double q = kOneMinusEccentricitySquared * (zOverA * zOverA);
  const double r = (p + q - kEccentricityFourth) / 6.0;
  const double s = kEccentricityFourth * p * q / std::pow(r, 3) * 0.25;
  const double t = std::pow(std::sqrt(s * (s + 2.0)) + s + 1.0, kOneThird);
  const double u = r * (1.0 + t + 1.0 / t);
  const double v = std::sqrt(u * u + kEccentricityFourth * p);
  const double w = kEccentricitySquared * (u + v - p) / v * 0.5;
  const double k = std::sqrt(u + v + w * w) + w;
  const double d = k * k - kEccentricitySquared * p;
  const double f = k * std::sqrt(kOneMinusEccentricitySquared / d);

  double latitude = q > p ? std::acos(std::sqrt(p) * f / k)
                          : std::asin(k / (k - kEccentricitySquared) * std::sqrt(q / d));
  latitude = std::fabs(latitude) * Sign(Z);

  const double horizontal = std::sqrt(S);
  const double longitude = Y < 0.0 ? 2.0 * std::atan(X / (horizontal - Y)) - kHalfPi
                                   : kHalfPi - 2.0 * std::atan(X / (horizontal + Y));

  GeodeticPoint result;
  result.longitude = longitude * kDegreesPerRadian;
  result.latitude = latitude * kDegreesPerRadian;
  result.height = kSemiMajorAxis * (k - 1.0) / f;
  return result;
}

GeodeticPoint GeodeticFromCartesianIterated(double X, double Y, double Z,
                                            GeodeticSines* sines) {
  constexpr double a = kGrs80SemiMajorAxis;
  constexpr double f = kGrs80Flattening;
  constexpr double b = a * (1.0 - f);                      // semi-minor axis, m
  constexpr double e2 = f * (2.0 - f);                     // e^2
  constexpr double secondE2 = e2 / ((1.0 - f) * (1.0 - f));  // e'^2
  const double p = std::sqrt(X * X + Y * Y);
  if (!(p > 0.0)) {  // the axis, or not a number
    const GeodeticPoint result = GeodeticFromCartesian(X, Y, Z);
    if (sines) *sines = SinesOf(result);
    return result;
  }
  // tan(beta) of the parametric latitude, from tan(beta0) = a Z / (b p); then
  // tan(phi) = (Z + e'^2 b sin^3 beta) / (p - e^2 a cos^3 beta), tan(beta) = (b / a) tan(phi).
  double tanBeta = (a * Z) / (b * p);
  double tanPhi = 0.0;
  for (int iteration = 0; iteration < 2; ++iteration) {
    const double cosBeta = 1.0 / std::sqrt(1.0 + tanBeta * tanBeta);
    const double sinBeta = tanBeta * cosBeta;
    tanPhi = (Z + secondE2 * b * sinBeta * sinBeta * sinBeta) /
             (p - e2 * a * cosBeta * cosBeta * cosBeta);
    tanBeta = (1.0 - f) * tanPhi;
  }
  const double cosPhi = 1.0 / std::sqrt(1.0 + tanPhi * tanPhi);
  const double sinPhi = tanPhi * cosPhi;
  GeodeticPoint result;
  result.latitude = std::atan(tanPhi) * kDegreesPerRadian;
  result.longitude = std::atan2(Y, X) * kDegreesPerRadian;
  result.height = p * cosPhi + Z * sinPhi - a * std::sqrt(1.0 - e2 * sinPhi * sinPhi);
  if (sines) *sines = {sinPhi, cosPhi, Y / p, X / p};
  return result;
}

GeodeticSines SinesOf(const GeodeticPoint& point) {
  const double phi = point.latitude / kDegreesPerRadian;
  const double lambda = point.longitude / kDegreesPerRadian;
  return {std::sin(phi), std::cos(phi), std::sin(lambda), std::cos(lambda)};
}

CartesianPoint CartesianFromGeodetic(const GeodeticPoint& point, const GeodeticSines& sines) {
  constexpr double e2 = kGrs80Flattening * (2.0 - kGrs80Flattening);
  const double sinPhi = sines.sinLatitude;
  const double normalRadius = kGrs80SemiMajorAxis / std::sqrt(1.0 - e2 * sinPhi * sinPhi);
  const double horizontal = (normalRadius + point.height) * sines.cosLatitude;
  return {horizontal * sines.cosLongitude, horizontal * sines.sinLongitude,
          (normalRadius * (1.0 - e2) + point.height) * sinPhi};
}

CartesianPoint CartesianFromGeodetic(const GeodeticPoint& point) {
  return CartesianFromGeodetic(point, SinesOf(point));
}

// Written so that a coordinate that is not a number fails every comparison and lies outside.
bool IsGeodeticInDomain(const GeodeticPoint& point) {
  return point.longitude >= kMinLongitude && point.longitude <= kMaxLongitude &&
         point.latitude >= kMinLatitude && point.latitude <= kMaxLatitude &&
         point.height >= kMinHeight && point.height <= kMaxHeight;
}

namespace {

// The bounds of the box as Cartesian tests, each 1 m inside its bound (see
// IsCertainlyInside).
struct CartesianBounds {
  double innerRadiusSquared;  // (a - 100 km + 1 m)^2, m^2
  double outerRadiusSquared;  // (b + 100 km - 1 m)^2, m^2
  double cosWest, sinWest, cosEast, sinEast;
  double tanSouth, apexSouth;  // tan(phi), N(phi) e^2 sin(phi) in m, at 34 deg
  double tanNorth, apexNorth;  // the same at 82 deg
};

CartesianBounds MakeCartesianBounds() {
  const double semiMinorAxis = kSemiMajorAxis * std::sqrt(kOneMinusEccentricitySquared);  // b, m
  const auto radians = [](double degrees) { return degrees / kDegreesPerRadian; };
  const auto apex = [&](double latitude) {
    const double s = std::sin(radians(latitude));
    return kSemiMajorAxis / std::sqrt(1.0 - kEccentricitySquared * s * s) *
           kEccentricitySquared * s;
  };
  const double inner = kSemiMajorAxis + kMinHeight + kMargin;
  const double outer = semiMinorAxis + kMaxHeight - kMargin;
  return {inner * inner,
          outer * outer,
          std::cos(radians(kMinLongitude)),
          std::sin(radians(kMinLongitude)),
          std::cos(radians(kMaxLongitude)),
          std::sin(radians(kMaxLongitude)),
          std::tan(radians(kMinLatitude)),
          apex(kMinLatitude),
          std::tan(radians(kMaxLatitude)),
          apex(kMaxLatitude)};
}

const CartesianBounds kCartesianBounds = MakeCartesianBounds();

// True for a point certainly inside the box, decided without its geodetic coordinates;
// false means only that the closed form must decide. Every test keeps 1 m (at least
// 0.1 m across the latitude cones) from its bound, far beyond the 1e-8 m by which the
// closed form may differ from the exact coordinates, so the two never disagree.
//   height:    the ellipsoid lies between the spheres of radius b and a, so a point at
//              distance r from the centre has r - a <= h <= r - b;
//   longitude: (X, Y) between the two bound meridians, whose sector is under 180 deg;
//   latitude:  the normals of the ellipsoid at latitude phi form a cone with its apex on
//              the axis at z = -N e^2 sin(phi); a point lies north of it when
//              Z > p tan(phi) - N e^2 sin(phi), p = sqrt(X^2 + Y^2) (normals of different
//              latitudes meet only within 43 km of the centre).
// A coordinate that is not a number fails the first test.
bool IsCertainlyInside(double X, double Y, double Z) {
  const CartesianBounds& b = kCartesianBounds;
  const double horizontalSquared = X * X + Y * Y;
  const double radiusSquared = horizontalSquared + Z * Z;
  if (!(radiusSquared >= b.innerRadiusSquared && radiusSquared <= b.outerRadiusSquared))
    return false;
  if (!(b.cosWest * Y - b.sinWest * X >= kMargin && b.sinEast * X - b.cosEast * Y >= kMargin))
    return false;
  const double p = std::sqrt(horizontalSquared);
  return Z - (p * b.tanSouth - b.apexSouth) >= kMargin &&
         (p * b.tanNorth - b.apexNorth) - Z >= kMargin;
}

}  // namespace

bool IsInDomain(const PointState& point) {
  if (IsCertainlyInside(point.X, point.Y, point.Z)) return true;
  return IsGeodeticInDomain(GeodeticFromCartesian(point.X, point.Y, point.Z));
}

void MarkInDomain(std::size_t n, const double* x, const double* y, const double* z,
                  std::uint8_t* outside) {
  // IsCertainlyInside without branches and without the square root, so that the compiler
  // may test several points at once: the latitude cones' tests squared (p tan(phi) against
  // Z + N e^2 sin(phi) -+ 1 m, both sides known in sign). The squares round differently
  // by far less than the 0.1 m kept from every bound, so a point passing is as certainly
  // inside; the closed form decides the rest, as in IsInDomain.
  const CartesianBounds& b = kCartesianBounds;
  const double tanSouthSquared = b.tanSouth * b.tanSouth;
  const double tanNorthSquared = b.tanNorth * b.tanNorth;
  constexpr std::size_t kChunk = 256;
  double certain[kChunk];  // 1 certainly inside, 0 to be decided (a double, as the tests)
  for (std::size_t first = 0; first < n; first += kChunk) {
    const std::size_t count = std::min(kChunk, n - first);
    const double* xs = x + first;
    const double* ys = y + first;
    const double* zs = z + first;
    for (std::size_t j = 0; j < count; ++j) {
      const double X = xs[j], Y = ys[j], Z = zs[j];
      const double horizontalSquared = X * X + Y * Y;
      const double radiusSquared = horizontalSquared + Z * Z;
      const double south = Z + b.apexSouth - kMargin;  // p tan(south) must not exceed it
      const double north = Z + b.apexNorth + kMargin;  // p tan(north) must not fall below it
      double inside = 1.0;
      inside = radiusSquared >= b.innerRadiusSquared ? inside : 0.0;
      inside = radiusSquared <= b.outerRadiusSquared ? inside : 0.0;
      inside = b.cosWest * Y - b.sinWest * X >= kMargin ? inside : 0.0;
      inside = b.sinEast * X - b.cosEast * Y >= kMargin ? inside : 0.0;
      inside = south >= 0.0 ? inside : 0.0;
      inside = horizontalSquared * tanSouthSquared <= south * south ? inside : 0.0;
      // north exceeds south (N e^2 sin(phi) grows with phi), so it is positive wherever
      // south >= 0 and its square keeps the order.
      inside = horizontalSquared * tanNorthSquared >= north * north ? inside : 0.0;
      certain[j] = inside;
    }
    for (std::size_t j = 0; j < count; ++j) {
      outside[first + j] =
          certain[j] != 0.0 || IsGeodeticInDomain(GeodeticFromCartesian(xs[j], ys[j], zs[j]))
              ? 0
              : 1;
    }
  }
}

void MarkVelocitiesImplausible(std::size_t n, const double* vx, const double* vy,
                               const double* vz, std::uint8_t* flags) {
  constexpr std::size_t kChunk = 256;
  double implausible[kChunk];  // 2 or 0, a double as the tests
  for (std::size_t first = 0; first < n; first += kChunk) {
    const std::size_t count = std::min(kChunk, n - first);
    for (std::size_t j = 0; j < count; ++j) {
      const double VX = vx[first + j], VY = vy[first + j], VZ = vz[first + j];
      double flag = 0.0;
      flag = VX >= -kMaxVelocity ? flag : 2.0;  // a velocity that is not a number fails
      flag = VX <= kMaxVelocity ? flag : 2.0;
      flag = VY >= -kMaxVelocity ? flag : 2.0;
      flag = VY <= kMaxVelocity ? flag : 2.0;
      flag = VZ >= -kMaxVelocity ? flag : 2.0;
      flag = VZ <= kMaxVelocity ? flag : 2.0;
      implausible[j] = flag;
    }
    for (std::size_t j = 0; j < count; ++j) {
      flags[first + j] |= implausible[j] != 0.0 ? 2 : 0;
    }
  }
}

bool IsVelocityPlausible(const PointState& point) {
  const auto plausible = [](double v) { return v >= -kMaxVelocity && v <= kMaxVelocity; };
  return plausible(point.VX) && plausible(point.VY) && plausible(point.VZ);
}

}  // namespace koravin
