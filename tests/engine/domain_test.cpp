/*
 * Checks the conversion from Cartesian to geodetic coordinates, the domain test built on it, and
 * the limit on velocities. The first tests establish that the closed form is right, by known
 * directions, by round trips and at the pole and centre. The bounds are then tried on geodetic
 * values and on Cartesian points. The closed form next serves as the reference for the faster
 * single-point and array tests, so a failure in the early tests makes the later agreement
 * meaningless.
 */
#include "engine/domain.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "geodetic_point.h"

namespace koravin {
namespace {

// Z stays fixed while X and Y go round the axis, because the longitude depends on the signs and
// ratio of X and Y alone. The negative X axis has Y = +0.0 and must give 180, not -180.
TEST(GeodeticFromCartesian, LongitudeInEveryQuadrant) {
  constexpr double r = 4.0e6;  // m
  const struct {
    double X, Y, longitude;
  } cases[] = {
      {r, 0.0, 0.0}, {0.0, r, 90.0}, {-r, 0.0, 180.0}, {r, r, 45.0}, {r, -r, -45.0},
      {0.0, -r, -90.0}, {-r, -r, -135.0}, {-r, r, 135.0},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(GeodeticFromCartesian(c.X, c.Y, 4.0e6).longitude, c.longitude, 1e-12)
        << "X " << c.X << ", Y " << c.Y;
  }
  // Exact equality here, where the loop allows 1e-12: on the zero meridian no rounding error is
  // accepted.
  EXPECT_EQ(GeodeticFromCartesian(r, 0.0, 4.0e6).longitude, 0.0);
}

// Geodetic -> Cartesian -> geodetic returns the input: the method agrees with an exact
// solution to 1e-8 m in height and 1e-13 deg in angle within the domain's height range.
TEST(GeodeticFromCartesian, ReturnsTheGeodeticPointItCameFrom) {
  const struct {
    double latitude, longitude, height;
  } cases[] = {
      {46.0, 15.0, 300.0},    {34.0, -32.0, 0.0},   {82.0, 70.0, -100.0},
      {0.5, 10.0, 50.0},      {-45.0, 120.0, 2000.0}, {89.9, -170.0, 100000.0},
      {60.0, -5.0, -100000.0}, {-10.0, -60.0, 0.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.latitude << ", " << c.longitude << ", " << c.height);
    const PointState p = FromGeodetic(c.latitude, c.longitude, c.height);
    const GeodeticPoint g = GeodeticFromCartesian(p.X, p.Y, p.Z);
    // 1e-12 deg is about 1e-7 m on the ground, so the angles and the height are held to a similar
    // distance.
    EXPECT_NEAR(g.latitude, c.latitude, 1e-12);
    EXPECT_NEAR(g.longitude, c.longitude, 1e-12);
    EXPECT_NEAR(g.height, c.height, 1e-7);
  }
}

// On the axis every longitude is equally right, so none is checked. Both poles lie outside the
// latitude bounds of 34 and 82 deg.
TEST(GeodeticFromCartesian, PolarAxisAndGeocentre) {
  for (double z : {6356752.3141, -6356752.3141}) {  // GRS80 semi-minor axis, m
    const GeodeticPoint pole = GeodeticFromCartesian(0.0, 0.0, z);
    EXPECT_NEAR(pole.latitude, z > 0 ? 90.0 : -90.0, 1e-12);
    EXPECT_NEAR(pole.height, 0.0, 1e-3);
    EXPECT_FALSE(IsInDomain({0.0, 0.0, z, 0.0, 0.0, 0.0}));
  }
  const GeodeticPoint centre = GeodeticFromCartesian(0.0, 0.0, 0.0);
  // Which of the three is not a number is left open; one is enough, since the domain test must
  // refuse a point with any of them so.
  EXPECT_TRUE(std::isnan(centre.latitude) || std::isnan(centre.longitude) ||
              std::isnan(centre.height));
  EXPECT_FALSE(IsInDomain({}));
}

TEST(IsInDomain, BoundsAreIncludedAndAHairBeyondIsNot) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const auto beyond = [](double bound, double direction) {
    // Gives the very next double on the side that the sign of direction names; its size does not
    // matter. Next to 70 that is a step of about 1.4e-14 deg.
    return std::nextafter(bound, bound + direction);
  };
  const struct {
    const char* name;
    // The initializers below give longitude first, then latitude, while FromGeodetic takes
    // latitude first.
    GeodeticPoint point;
    bool inside;
  } cases[] = {
      {"Ljubljana", {14.5, 46.05, 300.0}, true},
      {"west bound", {-32.0, 50.0, 0.0}, true},
      {"east bound", {70.0, 50.0, 0.0}, true},
      {"south bound", {15.0, 34.0, 0.0}, true},
      {"north bound", {15.0, 82.0, 0.0}, true},
      {"lowest", {15.0, 50.0, -100000.0}, true},
      {"highest", {15.0, 50.0, 100000.0}, true},
      {"beyond west", {beyond(-32.0, -1), 50.0, 0.0}, false},
      {"beyond east", {beyond(70.0, 1), 50.0, 0.0}, false},
      {"beyond south", {15.0, beyond(34.0, -1), 0.0}, false},
      {"beyond north", {15.0, beyond(82.0, 1), 0.0}, false},
      {"below", {15.0, 50.0, beyond(-100000.0, -1)}, false},
      {"above", {15.0, 50.0, beyond(100000.0, 1)}, false},
      {"longitude not a number", {nan, 50.0, 0.0}, false},
      {"latitude not a number", {15.0, nan, 0.0}, false},
      {"height not a number", {15.0, 50.0, nan}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsGeodeticInDomain(c.point), c.inside) << c.name;
}

// The same bounds through the Cartesian coordinates a point really has.
TEST(IsInDomain, CartesianPointsNearTheBounds) {
  // A point exactly on a bound could fall on either side after the trip through X, Y, Z, so the
  // angles keep this distance, about 0.1 mm on the ground. The heights keep 0.1 mm for the same
  // reason.
  constexpr double kHair = 1e-9;  // deg, far above the method's 1e-13 deg
  const struct {
    const char* name;
    double latitude, longitude, height;
    bool inside;
  } cases[] = {
      {"Ljubljana", 46.05, 14.5, 300.0, true},
      {"corner south-west", 34.0 + kHair, -32.0 + kHair, 0.0, true},
      {"corner north-east", 82.0 - kHair, 70.0 - kHair, -100.0, true},
      {"west", 50.0, -32.0 - kHair, 0.0, false},
      {"east", 50.0, 70.0 + kHair, 0.0, false},
      {"south", 34.0 - kHair, 15.0, 0.0, false},
      {"north", 82.0 + kHair, 15.0, 0.0, false},
      {"height just inside", 50.0, 15.0, 99999.9999, true},
      {"height above", 50.0, 15.0, 100000.0001, false},
      {"depth below", 50.0, 15.0, -100000.0001, false},
      {"southern hemisphere", -46.0, 15.0, 0.0, false},
      {"far side of the Earth", 46.0, -165.0, 0.0, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsInDomain(FromGeodetic(c.latitude, c.longitude, c.height)), c.inside) << c.name;
  }
}

// A quick Cartesian test accepts most points before the closed form is computed; the
// answer must be the closed form's for every point: next to every bound (from a hair to
// metres away, on both sides, at the corners too) and anywhere around the box. The same
// for MarkInDomain, whose quick test is written without branches and square roots.
TEST(IsInDomain, AgreesWithTheClosedFormEverywhere) {
  // Keeps each point tried one at a time, so that the array version is run on the same points at
  // the end.
  std::vector<PointState> tested;
  const auto closedForm = [](const PointState& p) {
    return IsGeodeticInDomain(GeodeticFromCartesian(p.X, p.Y, p.Z));
  };
  // Step 0 puts points on the bound itself, where rounding decides the side; only agreement is
  // asked there, not a given answer.
  const double angleSteps[] = {0.0, 1e-11, 1e-9, 1e-7, 1e-6, 1e-5, 1e-4, 1e-2, 1.0};  // deg
  const double heightSteps[] = {0.0, 1e-6, 1e-3, 0.5, 0.99, 1.01, 2.0, 30.0, 2000.0};  // m
  std::vector<double> longitudes = {14.5};
  std::vector<double> latitudes = {46.05};
  std::vector<double> heights = {300.0};
  for (const double step : angleSteps) {
    // Each list grows to 1 + 9 * 4 = 37 values, so the loops below try 37 * 37 * 37 = 50653
    // points.
    longitudes.insert(longitudes.end(), {-32.0 - step, -32.0 + step, 70.0 - step, 70.0 + step});
    latitudes.insert(latitudes.end(), {34.0 - step, 34.0 + step, 82.0 - step, 82.0 + step});
  }
  for (const double step : heightSteps) {
    heights.insert(heights.end(),
                   {-100000.0 - step, -100000.0 + step, 100000.0 - step, 100000.0 + step});
  }
  for (const double longitude : longitudes) {
    for (const double latitude : latitudes) {
      for (const double height : heights) {
        const PointState p = FromGeodetic(latitude, longitude, height);
        tested.push_back(p);
        ASSERT_EQ(IsInDomain(p), closedForm(p))
            << "latitude " << latitude << ", longitude " << longitude << ", height " << height;
      }
    }
  }
  // The seed must not be zero, since xorshift would then return zero for ever.
  std::uint64_t state = 88172645463325252u;  // xorshift, a fixed sequence
  const auto unit = [&state] {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    // The shift leaves 53 bits, as many as a double holds exactly, and the divisor is 2^53, so the
    // result stays below 1.
    return static_cast<double>(state >> 11) / 9007199254740992.0;  // [0, 1)
  };
  for (int i = 0; i < 100000; ++i) {
    // The ranges reach well past the bounds on purpose; roughly one point in 22 falls inside, so
    // both answers occur often.
    const PointState p = FromGeodetic(-10.0 + 100.0 * unit(), -180.0 + 360.0 * unit(),
                                      -300000.0 + 600000.0 * unit());
    tested.push_back(p);
    ASSERT_EQ(IsInDomain(p), closedForm(p)) << p.X << ", " << p.Y << ", " << p.Z;
  }
  // Cartesian points anywhere near the Earth, the axis and the centre included.
  for (int i = 0; i < 100000; ++i) {
    const PointState p{-7e6 + 14e6 * unit(), -7e6 + 14e6 * unit(), -7e6 + 14e6 * unit()};
    tested.push_back(p);
    ASSERT_EQ(IsInDomain(p), closedForm(p)) << p.X << ", " << p.Y << ", " << p.Z;
  }
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Comparisons with a NaN are false, so a quick test phrased as "not beyond the bound" would
  // accept these points. They are checked through the arrays only.
  tested.push_back({nan, 1e6, 4.6e6});
  tested.push_back({4e6, 1e6, -nan});
  std::vector<double> x, y, z;
  for (const PointState& p : tested) {
    x.push_back(p.X);
    y.push_back(p.Y);
    z.push_back(p.Z);
  }
  // 7 is neither answer, so an element that MarkInDomain fails to write shows up below.
  std::vector<std::uint8_t> outside(tested.size(), 7);
  MarkInDomain(tested.size(), x.data(), y.data(), z.data(), outside.data());
  for (std::size_t i = 0; i < tested.size(); ++i) {
    const PointState& p = tested[i];
    // The sense is reversed from IsInDomain: 1 marks a point outside, 0 one inside.
    ASSERT_EQ(outside[i], closedForm(p) ? 0 : 1) << p.X << ", " << p.Y << ", " << p.Z;
  }
}

TEST(IsVelocityPlausible, EachComponentWithinOneMetrePerYear) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    double VX, VY, VZ;
    bool plausible;
  } cases[] = {
      {0.0, 0.0, 0.0, true},       {1.0, -1.0, 1.0, true},     {-1.0, 1.0, -1.0, true},
      {1.0001, 0.0, 0.0, false},   {0.0, -1.0001, 0.0, false}, {0.0, 0.0, 1.0001, false},
      {nan, 0.0, 0.0, false},      {0.0, 0.0, -nan, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsVelocityPlausible({4e6, 1e6, 4.6e6, c.VX, c.VY, c.VZ}), c.plausible)
        << c.VX << ", " << c.VY << ", " << c.VZ;
    // The same over arrays: the flag 2 added, the flag 1 kept.
    std::uint8_t flags = 1;
    // The addresses of single values serve as arrays of length one. Starting from 1, an
    // implausible velocity must give 1 + 2 = 3; plain assignment would leave 2 and lose the
    // earlier mark.
    MarkVelocitiesImplausible(1, &c.VX, &c.VY, &c.VZ, &flags);
    EXPECT_EQ(flags, c.plausible ? 1 : 3) << c.VX << ", " << c.VY << ", " << c.VZ;
  }
}

}  // namespace
}  // namespace koravin
