// The derivatives of the forms. The geodetic form on GRS80 and the quasi-geoid's bilinear
// interpolation are differentiated exactly; D96/TM by central differences of the
// projection itself (see ProjectionDerivative).
#include "engine/form_jacobian.h"

#include <cmath>
#include <numbers>
#include <optional>

#include "engine/grs80.h"
#include "engine/quasi_geoid.h"
#include "engine/transverse_mercator.h"

namespace koravin {

namespace {

constexpr double kRadiansPerDegree = std::numbers::pi / 180.0;

Matrix3 Identity3() { return {Vector3{1.0, 0.0, 0.0}, Vector3{0.0, 1.0, 0.0}, Vector3{0.0, 0.0, 1.0}}; }

Matrix3 Product(const Matrix3& a, const Matrix3& b) {
  Matrix3 m{};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      for (int k = 0; k < 3; ++k) m[i][j] += a[i][k] * b[k][j];
    }
  }
  return m;
}

// The inverse by the adjugate; the matrices here are far from singular.
Matrix3 Inverse(const Matrix3& m) {
  Matrix3 c{};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      const int i1 = (i + 1) % 3, i2 = (i + 2) % 3, j1 = (j + 1) % 3, j2 = (j + 2) % 3;
      c[j][i] = m[i1][j1] * m[i2][j2] - m[i1][j2] * m[i2][j1];  // transposed cofactor
    }
  }
  const double determinant = m[0][0] * c[0][0] + m[0][1] * c[1][0] + m[0][2] * c[2][0];
  for (auto& row : c) {
    for (double& value : row) value /= determinant;
  }
  return c;
}

// d(X, Y, Z) / d(latitude, longitude, h) on GRS80, the angles in degrees: the radii of
// curvature in the meridian (M) and the prime vertical (N) times the angles' steps.
Matrix3 CartesianByGeodetic(double latitude, double longitude, double height) {
  const double e2 = kGrs80Flattening * (2.0 - kGrs80Flattening);
  const double sinPhi = std::sin(latitude * kRadiansPerDegree);
  const double cosPhi = std::cos(latitude * kRadiansPerDegree);
  const double sinLambda = std::sin(longitude * kRadiansPerDegree);
  const double cosLambda = std::cos(longitude * kRadiansPerDegree);
  const double w2 = 1.0 - e2 * sinPhi * sinPhi;
  const double n = kGrs80SemiMajorAxis / std::sqrt(w2);
  const double m = kGrs80SemiMajorAxis * (1.0 - e2) / (w2 * std::sqrt(w2));
  const double byPhi = (m + height) * kRadiansPerDegree;
  const double byLambda = (n + height) * cosPhi * kRadiansPerDegree;
  return {Vector3{-byPhi * sinPhi * cosLambda, -byLambda * sinLambda, cosPhi * cosLambda},
          Vector3{-byPhi * sinPhi * sinLambda, byLambda * cosLambda, cosPhi * sinLambda},
          Vector3{byPhi * cosPhi, 0.0, sinPhi}};
}

// d(e, n) / d(latitude, longitude) of D96/TM (m/deg), by central differences of the
// projection: a step of 1e-4 deg (about 11 m) leaves a truncation error of the order of
// (1e-4 deg / 57 deg)^2 / 6, some 5e-13 of the derivative (the projection's derivatives
// change on the scale of a radian), and a rounding error of about 1e-9 m (the last bit of
// e, n near 5e6 m) over 2e-4 deg, some 5e-11 of it: both far below any covariance's digits.
std::array<std::array<double, 2>, 2> ProjectionDerivative(double latitude, double longitude) {
  constexpr double kStep = 1e-4;  // deg
  const PlanePoint north = D96TmFromGeographic(latitude + kStep, longitude);
  const PlanePoint south = D96TmFromGeographic(latitude - kStep, longitude);
  const PlanePoint east = D96TmFromGeographic(latitude, longitude + kStep);
  const PlanePoint west = D96TmFromGeographic(latitude, longitude - kStep);
  return {std::array<double, 2>{(north.easting - south.easting) / (2.0 * kStep),
                                (east.easting - west.easting) / (2.0 * kStep)},
          std::array<double, 2>{(north.northing - south.northing) / (2.0 * kStep),
                                (east.northing - west.northing) / (2.0 * kStep)}};
}

// d(numbers) / d(latitude, longitude, h) of a form other than geocentric at a point.
std::optional<Matrix3> FormByGeodetic(EtrsForm form, double latitude, double longitude) {
  Matrix3 m = Identity3();
  if (form.coordinates == EtrsCoordinates::Tm) {
    const auto plane = ProjectionDerivative(latitude, longitude);
    m[0] = {plane[0][0], plane[0][1], 0.0};
    m[1] = {plane[1][0], plane[1][1], 0.0};
  }
  if (form.height == EtrsHeight::Svs2010) {  // H = h - N(latitude, longitude)
    const std::optional<std::array<double, 2>> gradient =
        QuasiGeoidGradient(latitude, longitude);
    if (!gradient) return std::nullopt;
    m[2] = {-(*gradient)[0], -(*gradient)[1], 1.0};
  }
  return m;
}

}  // namespace

bool FormByGeocentric(EtrsForm form, const FormNumbers& numbers, Matrix3& derivative) {
  if (form.IsGeocentric()) {
    derivative = Identity3();
    return true;
  }
  const std::optional<GeodeticPoint> point = GeodeticFromForm(form, numbers);
  if (!point) return false;
  const std::optional<Matrix3> byGeodetic =
      FormByGeodetic(form, point->latitude, point->longitude);
  if (!byGeodetic) return false;
  derivative = Product(*byGeodetic, Inverse(CartesianByGeodetic(
                                        point->latitude, point->longitude, point->height)));
  return true;
}

bool GeocentricByForm(EtrsForm form, const FormNumbers& numbers, Matrix3& derivative) {
  Matrix3 inverse;
  if (!FormByGeocentric(form, numbers, inverse)) return false;
  derivative = form.IsGeocentric() ? inverse : Inverse(inverse);
  return true;
}

bool FormJacobian(const Matrix6& chain, EtrsForm inputForm, const FormNumbers& input,
                  EtrsForm outputForm, const FormNumbers& output, Matrix6& jacobian) {
  Matrix3 in, out;
  if (!GeocentricByForm(inputForm, input, in) || !FormByGeocentric(outputForm, output, out)) {
    return false;
  }
  // diag(out, I) chain diag(in, I): the velocities are geocentric on both sides.
  Matrix6 right{};
  for (int i = 0; i < 6; ++i) {
    for (int j = 0; j < 6; ++j) {
      if (j < 3) {
        for (int k = 0; k < 3; ++k) right[i][j] += chain[i][k] * in[k][j];
      } else {
        right[i][j] = chain[i][j];
      }
    }
  }
  for (int i = 0; i < 6; ++i) {
    for (int j = 0; j < 6; ++j) {
      if (i < 3) {
        double sum = 0.0;
        for (int k = 0; k < 3; ++k) sum += out[i][k] * right[k][j];
        jacobian[i][j] = sum;
      } else {
        jacobian[i][j] = right[i][j];
      }
    }
  }
  return true;
}

}  // namespace koravin
