// The report's local standard deviations and error ellipse of a station: a covariance given
// in the local frame (east, north, up) and turned into X, Y, Z comes back as it was given.
#include "run/sinex_report.h"

#include <gtest/gtest.h>

#include <cmath>

namespace koravin {
namespace {

TEST(SinexReport, LocalSigmasAndEllipseOfACovarianceGivenInTheLocalFrame) {
  struct Case {
    double east, north, up;  // standard deviations, m
    double azimuth;          // of the major axis, degrees from north through east
    double major, minor;
  };
  const Case cases[] = {
      {0.002, 0.001, 0.003, 90.0, 0.002, 0.001},   // east the larger
      {0.001, 0.002, 0.003, 0.0, 0.002, 0.001},    // north the larger
      {0.0, 0.0, 0.001, 30.0, 0.003, 0.001},       // an ellipse turned by 30 degrees
      {0.0, 0.0, 0.001, 150.0, 0.004, 0.0005},     // and by 150 degrees
  };
  const GeodeticPoint at{14.5, 46.05, 300.0};
  constexpr double kDegree = 3.14159265358979323846 / 180.0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.azimuth);
    // The horizontal block from its axes: a along the azimuth, b across it.
    const double t = c.azimuth * kDegree;
    const double a2 = c.major * c.major;
    const double b2 = c.minor * c.minor;
    const double ae = std::sin(t), an = std::cos(t);  // the major axis in east, north
    double local[3][3] = {};
    local[0][0] = a2 * ae * ae + b2 * an * an;
    local[1][1] = a2 * an * an + b2 * ae * ae;
    local[0][1] = local[1][0] = (a2 - b2) * ae * an;
    local[2][2] = c.up * c.up;
    // C = R^T C_l R, R's rows east, north, up.
    const double sf = std::sin(at.latitude * kDegree), cf = std::cos(at.latitude * kDegree);
    const double sl = std::sin(at.longitude * kDegree), cl = std::cos(at.longitude * kDegree);
    const double r[3][3] = {{-sl, cl, 0.0}, {-sf * cl, -sf * sl, cf}, {cf * cl, cf * sl, sf}};
    Matrix6 xyz{};
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) {
        for (int k = 0; k < 3; ++k) {
          for (int l = 0; l < 3; ++l) xyz[i][j] += r[k][i] * local[k][l] * r[l][j];
        }
      }
    }
    const sinex::LocalSigmas s = sinex::LocalOf(xyz, at);
    EXPECT_NEAR(s.east, std::sqrt(local[0][0]), 1e-12);
    EXPECT_NEAR(s.north, std::sqrt(local[1][1]), 1e-12);
    EXPECT_NEAR(s.up, c.up, 1e-12);
    EXPECT_NEAR(s.major, c.major, 1e-12);
    EXPECT_NEAR(s.minor, c.minor, 1e-12);
    EXPECT_NEAR(s.azimuth, c.azimuth, 1e-6);
  }
}

}  // namespace
}  // namespace koravin
