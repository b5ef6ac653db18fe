#include "engine/transform.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/domain.h"
#include "engine/etrs_form.h"
#include "engine/frame_steps.h"
#include "geodetic_point.h"
#include "matrix_reference.h"

namespace koravin {
namespace {

constexpr EtrsRealization kD96 = EtrsRealization::D96_17;
constexpr EtrsRealization kD17 = EtrsRealization::D17;
constexpr Direction kToItrs = Direction::EtrsToItrs;
constexpr Direction kToEtrs = Direction::ItrsToEtrs;
constexpr VelocitySource kZero = VelocitySource::ZeroInEtrf2000;
constexpr VelocitySource kFile = VelocitySource::FromFile;

constexpr EtrsRealization kEtrsCodes[] = {kD96, kD17};
constexpr ItrsRealization kItrsCodes[] = {ItrsRealization::Itrf2000, ItrsRealization::Itrf2005,
                                         ItrsRealization::Itrf2008, ItrsRealization::Itrf2014,
                                         ItrsRealization::Itrf2020};

std::string Describe(const TransformRequest& r) {
  return "etrs " + std::to_string(static_cast<int>(r.etrs)) + ", itrs " +
         std::to_string(static_cast<int>(r.itrs)) + ", direction " +
         std::to_string(static_cast<int>(r.direction)) + ", source " +
         std::to_string(static_cast<int>(r.velocitySource)) + ", t0 " +
         std::to_string(r.referenceEpoch) + ", t " + std::to_string(r.epoch);
}

TransformRequest Request(PointState p, EtrsRealization etrs, ItrsRealization itrs,
                         Direction direction, double t, VelocitySource source) {
  return {p, etrs, itrs, direction, D17Epoch, t, source};
}

void ExpectPointEq(const PointState& actual, const PointState& expected) {
  EXPECT_EQ(actual.X, expected.X);
  EXPECT_EQ(actual.Y, expected.Y);
  EXPECT_EQ(actual.Z, expected.Z);
  EXPECT_EQ(actual.VX, expected.VX);
  EXPECT_EQ(actual.VY, expected.VY);
  EXPECT_EQ(actual.VZ, expected.VZ);
}

const PointState kWorkedPoint{4300000.0, 1200000.0, 4600000.0, 0.0, 0.0, 0.0};

// Direction 1 with zero velocities at t = 2021.5; positions to 1e-5 m, velocities to 1e-6 m/yr
// as printed.
TEST(TransformPoint, WorkedChainResults) {
  const struct {
    const char* name;
    EtrsRealization etrs;
    ItrsRealization itrs;
    PointState expected;
    bool checkVelocity;
  } cases[] = {
      {"D17 -> ITRF2000", kD17, ItrsRealization::Itrf2000,
       {4299999.44110, 1200000.54431, 4600000.36467, -0.015535, 0.018317, 0.009744}, true},
      {"D17 -> ITRF2014", kD17, ItrsRealization::Itrf2014,
       {4299999.42469, 1200000.53790, 4600000.39705, -0.016108, 0.018085, 0.011138}, true},
      {"D96-17 -> ITRF2000", kD96, ItrsRealization::Itrf2000,
       {4299999.42815, 1200000.53156, 4600000.38587, 0.0, 0.0, 0.0}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const PointState r = TransformPoint(Request(kWorkedPoint, c.etrs, c.itrs, kToItrs, 2021.5, kZero));
    EXPECT_NEAR(r.X, c.expected.X, 0.5e-5);
    EXPECT_NEAR(r.Y, c.expected.Y, 0.5e-5);
    EXPECT_NEAR(r.Z, c.expected.Z, 0.5e-5);
    if (c.checkVelocity) {
      EXPECT_NEAR(r.VX, c.expected.VX, 0.5e-6);
      EXPECT_NEAR(r.VY, c.expected.VY, 0.5e-6);
      EXPECT_NEAR(r.VZ, c.expected.VZ, 0.5e-6);
    }
  }
}

// Every chain, there and back, for both velocity sources and several epochs of
// determination: the position returns within 1e-8 m; the velocity returns (source 1) or
// is zero within rounding (source 0, a point at rest in ETRF2000).
TEST(TransformPoint, EveryChainRoundTrips) {
  const PointState points[] = {
      {4300000.0, 1200000.0, 4600000.0, 0.0, 0.0, 0.0},
      {4194423.2, 1162702.5, 4647245.1, 0.012, -0.031, 0.008},
      {3100000.0, -1500000.0, 5300000.0, -0.4, 0.9, 0.25},
  };
  for (EtrsRealization etrs : kEtrsCodes) {
    for (ItrsRealization itrs : kItrsCodes) {
      for (VelocitySource source : {kZero, kFile}) {
        for (double t : {D17Epoch, 2021.5, 1994.25, 2035.0}) {
          for (const PointState& p : points) {
            const TransformRequest there = Request(p, etrs, itrs, kToItrs, t, source);
            SCOPED_TRACE(Describe(there));
            const PointState itrsPoint = TransformPoint(there);
            const PointState back = TransformPoint(Request(itrsPoint, etrs, itrs, kToEtrs, t, source));
            EXPECT_NEAR(back.X, p.X, 1e-8);
            EXPECT_NEAR(back.Y, p.Y, 1e-8);
            EXPECT_NEAR(back.Z, p.Z, 1e-8);
            const PointState expectedVelocity = source == kFile ? p : PointState{};
            EXPECT_NEAR(back.VX, expectedVelocity.VX, 1e-12);
            EXPECT_NEAR(back.VY, expectedVelocity.VY, 1e-12);
            EXPECT_NEAR(back.VZ, expectedVelocity.VZ, 1e-12);
          }
        }
      }
    }
  }
}

// The ITRF2020 chains evaluated apart from the engine: long double, the published sets typed
// in again in their own units (mm, ppb, mas), every 3x3 system solved by Cramer's rule, and
// the point at rest in ETRF2000 found by iterating until it stops moving.
namespace apart {

using Real = long double;
using Vec = std::array<Real, 3>;
using Mat = std::array<Vec, 3>;

constexpr Real kMm = 1e-3L;
constexpr Real kPpb = 1e-9L;
constexpr Real kMas = 3.141592653589793238462643383279502884L / 648000000.0L;

// D17 -> D96-17: T in mm, R in mas.
constexpr Vec kD96T = {236.635L * kMm, -98.535L * kMm, -201.265L * kMm};
constexpr Vec kD96R = {17.79L * kMas, -3.673L * kMas, 24.3695L * kMas};
// ITRF2000 -> ETRF2000, EUREF: T in mm, R-dot in mas/yr; 1989.0 and 2010.0.
constexpr Vec kEtrfT = {54.0L * kMm, 51.0L * kMm, -48.0L * kMm};
constexpr Vec kEtrfRdot = {0.081L * kMas, 0.490L * kMas, -0.792L * kMas};
// ITRF2020 -> ITRF2000, IERS; t_ref 2015.0.
constexpr Vec kT = {-0.2L * kMm, 0.8L * kMm, -34.2L * kMm};
constexpr Vec kTdot = {0.1L * kMm, 0.0L, -1.7L * kMm};
constexpr Real kD = 2.25L * kPpb;
constexpr Real kDdot = 0.11L * kPpb;

struct State {
  Vec x{};
  Vec v{};
};

Vec Cross(const Vec& r, const Vec& x) {
  return {r[1] * x[2] - r[2] * x[1], r[2] * x[0] - r[0] * x[2], r[0] * x[1] - r[1] * x[0]};
}
Vec Add(const Vec& a, const Vec& b, Real s = 1.0L) {
  return {a[0] + s * b[0], a[1] + s * b[1], a[2] + s * b[2]};
}
// I + s*[r]x, whose product with x is x + s*(r cross x).
Mat IdentityPlusSkew(Real s, const Vec& r) {
  return {{{1.0L, -s * r[2], s * r[1]}, {s * r[2], 1.0L, -s * r[0]}, {-s * r[1], s * r[0], 1.0L}}};
}
Real Det(const Mat& m) {
  return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
         m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
         m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}
Vec Solve(const Mat& m, const Vec& b) {
  const Real det = Det(m);
  Vec x;
  for (int column = 0; column < 3; ++column) {
    Mat replaced = m;
    for (int row = 0; row < 3; ++row) replaced[row][column] = b[row];
    x[column] = Det(replaced) / det;
  }
  return x;
}

// ITRF2020 -> ITRF2000 -> ETRF2000, both at t0.
State Itrf2020ToEtrf2000(const State& s, Real t0) {
  const Real d = t0 - 2015.0L;
  State i2000;
  for (int i = 0; i < 3; ++i) {
    i2000.x[i] = (1.0L + kD + d * kDdot) * s.x[i] + kT[i] + d * kTdot[i];
    i2000.v[i] = (1.0L - d * kDdot) * s.v[i] + kDdot * s.x[i] + kTdot[i];
  }
  State etrf;
  etrf.x = Add(Add(i2000.x, Cross(kEtrfRdot, i2000.x), t0 - 1989.0L), kEtrfT);
  etrf.v = Add(Add(i2000.v, Cross(kEtrfRdot, i2000.v), -(t0 - 2010.0L)), Cross(kEtrfRdot, i2000.x));
  return etrf;
}

// ETRF2000 -> ITRF2000 -> ITRF2020, both at t0: the relations above solved for their input.
State Etrf2000ToItrf2020(const State& e, Real t0) {
  State i2000;
  i2000.x = Solve(IdentityPlusSkew(t0 - 1989.0L, kEtrfRdot), Add(e.x, kEtrfT, -1.0L));
  i2000.v = Solve(IdentityPlusSkew(-(t0 - 2010.0L), kEtrfRdot),
                  Add(e.v, Cross(kEtrfRdot, i2000.x), -1.0L));
  const Real d = t0 - 2015.0L;
  State s;
  for (int i = 0; i < 3; ++i) {
    s.x[i] = (i2000.x[i] - kT[i] - d * kTdot[i]) / (1.0L + kD + d * kDdot);
    s.v[i] = (i2000.v[i] - kDdot * s.x[i] - kTdot[i]) / (1.0L - d * kDdot);
  }
  return s;
}

PointState Evaluate(const TransformRequest& r) {
  const Real t0 = r.referenceEpoch;
  const Real t = r.epoch;
  const bool fromFile = r.velocitySource == VelocitySource::FromFile;
  const bool d96 = r.etrs == EtrsRealization::D96_17;
  State in{{r.point.X, r.point.Y, r.point.Z}, {r.point.VX, r.point.VY, r.point.VZ}};
  if (!fromFile) in.v = {};
  State out;
  if (r.direction == Direction::EtrsToItrs) {
    if (d96) in.x = Solve(IdentityPlusSkew(1.0L, kD96R), Add(in.x, kD96T, -1.0L));
    out = Etrf2000ToItrf2020(in, t0);
    out.x = Add(out.x, out.v, t - t0);
  } else {
    if (fromFile) {
      out = Itrf2020ToEtrf2000({Add(in.x, in.v, t0 - t), in.v}, t0);
    } else {
      // At rest in ETRF2000 at E: its ITRF2020 velocity is that of (E, 0); E is the point
      // whose ITRF2020 position, moved to t along that velocity, is the input.
      Vec estimate = in.x;
      for (int n = 0; n < 100; ++n) {
        const Vec v = Etrf2000ToItrf2020({estimate, {}}, t0).v;
        out = Itrf2020ToEtrf2000({Add(in.x, v, t0 - t), v}, t0);
        const Vec step = Add(out.x, estimate, -1.0L);
        estimate = out.x;
        if (std::fabs(step[0]) + std::fabs(step[1]) + std::fabs(step[2]) < 1e-12L) break;
      }
    }
    if (d96) out.x = Add(Add(out.x, Cross(kD96R, out.x)), kD96T);
  }
  return {static_cast<double>(out.x[0]), static_cast<double>(out.x[1]),
          static_cast<double>(out.x[2]), static_cast<double>(out.v[0]),
          static_cast<double>(out.v[1]), static_cast<double>(out.v[2])};
}

}  // namespace apart

// The eight ITRF2020 chains agree with the evaluation apart to 1e-6 m and 1e-7 m/yr.
TEST(TransformPoint, Itrf2020ChainsAgreeWithAnEvaluationApart) {
  const PointState points[] = {
      {4292620.11922, 1113640.73152, 4569205.25801, -0.0133, 0.0178, 0.0103},
      {4194423.2, 1162702.5, 4647245.1, 0.012, -0.031, 0.008},
      {3100000.0, -1500000.0, 5300000.0, -0.4, 0.9, 0.25},
  };
  for (EtrsRealization etrs : kEtrsCodes) {
    for (Direction direction : {kToItrs, kToEtrs}) {
      for (VelocitySource source : {kZero, kFile}) {
        for (double t : {D17Epoch, 2015.0, 2021.5, 1996.0, 2035.0}) {
          for (const PointState& p : points) {
            const TransformRequest request =
                Request(p, etrs, ItrsRealization::Itrf2020, direction, t, source);
            SCOPED_TRACE(Describe(request));
            const PointState expected = apart::Evaluate(request);
            const PointState actual = TransformPoint(request);
            EXPECT_NEAR(actual.X, expected.X, 1e-6);
            EXPECT_NEAR(actual.Y, expected.Y, 1e-6);
            EXPECT_NEAR(actual.Z, expected.Z, 1e-6);
            EXPECT_NEAR(actual.VX, expected.VX, 1e-7);
            EXPECT_NEAR(actual.VY, expected.VY, 1e-7);
            EXPECT_NEAR(actual.VZ, expected.VZ, 1e-7);
          }
        }
      }
    }
  }
}

// With velocity source 0 the velocities the request carries play no part.
TEST(TransformPoint, ZeroVelocitySourceIgnoresCarriedVelocities) {
  const PointState still{4194423.2, 1162702.5, 4647245.1, 0.0, 0.0, 0.0};
  PointState moving = still;
  moving.VX = 0.7;
  moving.VY = -0.3;
  moving.VZ = 0.05;
  for (EtrsRealization etrs : kEtrsCodes) {
    for (ItrsRealization itrs : kItrsCodes) {
      for (Direction direction : {kToItrs, kToEtrs}) {
        SCOPED_TRACE(Describe(Request(still, etrs, itrs, direction, 2021.5, kZero)));
        ExpectPointEq(TransformPoint(Request(moving, etrs, itrs, direction, 2021.5, kZero)),
                      TransformPoint(Request(still, etrs, itrs, direction, 2021.5, kZero)));
      }
    }
  }
}

// At t = t0 the propagation changes nothing: the chain is the frame steps alone. The
// velocities of a D96-17 point pass the D96-17 step as they stand.
TEST(TransformPoint, AtTheReferenceEpochTheChainIsTheFrameStepsAlone) {
  const PointState p{4194423.2, 1162702.5, 4647245.1, 0.012, -0.031, 0.008};
  const PointState d17 = StepD96_17ToD17(p);
  EXPECT_EQ(d17.VX, p.VX);
  const PointState itrf2000 = StepEtrf2000ToItrf2000(d17, D17Epoch);
  ExpectPointEq(TransformPoint(Request(p, kD96, ItrsRealization::Itrf2000, kToItrs, D17Epoch, kFile)),
                itrf2000);
  ExpectPointEq(TransformPoint(Request(p, kD96, ItrsRealization::Itrf2008, kToItrs, D17Epoch, kFile)),
                StepItrf2000ToItrf2008(itrf2000, D17Epoch));
  ExpectPointEq(TransformPoint(Request(p, kD17, ItrsRealization::Itrf2005, kToEtrs, D17Epoch, kFile)),
                StepItrf2000ToEtrf2000(StepItrf2005ToItrf2000(p, D17Epoch), D17Epoch));
}

// Codes outside the choices fall to the defaults of the dispatch: direction other than 1
// is ITRS to ETRS89, etrs other than 1 is D17, itrs other than 2..5 is ITRF2000, velocity
// source other than 1 is zero vectors.
TEST(TransformPoint, DispatchOfOtherCodes) {
  const PointState p{4194423.2, 1162702.5, 4647245.1, 0.012, -0.031, 0.008};
  const auto withCodes = [&](int etrs, int itrs, int direction, int source) {
    return TransformPoint({p, static_cast<EtrsRealization>(etrs), static_cast<ItrsRealization>(itrs),
                           static_cast<Direction>(direction), D17Epoch, 2021.5,
                           static_cast<VelocitySource>(source)});
  };
  const struct {
    const char* name;
    int etrs, itrs, direction, source;
    int canonicalEtrs, canonicalItrs, canonicalDirection, canonicalSource;
  } cases[] = {
      {"direction 0", 2, 4, 0, 1, 2, 4, 2, 1},
      {"etrs 0", 0, 3, 1, 1, 2, 3, 1, 1},
      {"itrs 6", 1, 6, 1, 1, 1, 1, 1, 1},
      {"itrs 0", 1, 0, 2, 1, 1, 1, 2, 1},
      {"velocity source 2", 1, 2, 2, 2, 1, 2, 2, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectPointEq(withCodes(c.etrs, c.itrs, c.direction, c.source),
                  withCodes(c.canonicalEtrs, c.canonicalItrs, c.canonicalDirection, c.canonicalSource));
  }
}

// The chain uses step factors computed once for the reference epoch of D17; it must agree
// bit for bit with every formula evaluated with Matrix in its written order, the ten
// iterations calling the chain again. Another t0 takes the path that builds its factors.
TEST(TransformPoint, BitIdenticalToThePlainMatrixEvaluation) {
  std::mt19937_64 random(1017);
  std::uniform_real_distribution<double> longitude(-0.55, 1.2);  // rad
  std::uniform_real_distribution<double> latitude(0.6, 1.4);     // rad
  std::uniform_real_distribution<double> velocity(-0.05, 0.05);  // m/yr
  std::uniform_real_distribution<double> year(1990.0, 2040.0);
  constexpr double kRadius = 6.37e6;  // m; near the surface is all that matters here
  for (int n = 0; n < 40; ++n) {
    const double lambda = longitude(random);
    const double phi = latitude(random);
    const PointState p{kRadius * std::cos(phi) * std::cos(lambda),
                       kRadius * std::cos(phi) * std::sin(lambda), kRadius * std::sin(phi),
                       velocity(random), velocity(random), velocity(random)};
    const double t = year(random);
    const double t0 = n % 4 == 3 ? 2010.0 : D17Epoch;
    for (EtrsRealization etrs : kEtrsCodes) {
      for (ItrsRealization itrs : kItrsCodes) {
        for (Direction direction : {kToItrs, kToEtrs}) {
          for (VelocitySource source : {kZero, kFile}) {
            const TransformRequest request{p, etrs, itrs, direction, t0, t, source};
            SCOPED_TRACE(Describe(request));
            ExpectPointEq(TransformPoint(request), reference::TransformPoint(request));
          }
        }
      }
    }
  }
}

// The inverse with zero velocities stops once an iteration returns its estimate; the
// result must be the ten iterations' bit for bit. Points over the whole domain (its
// corners and edges, both height limits), every ITRS realization, both ETRS89
// realizations, another t0, and epochs of determination from t0 itself (settled after one
// iteration) to centuries away (four iterations; a fixed count of three fails there),
// against the plain evaluation that always runs ten iterations.
TEST(TransformPoint, IteratedInverseStopsWithTheResultOfTenIterations) {
  const double longitudes[] = {-32.0, -7.3, 14.8, 41.1, 70.0};  // deg
  const double latitudes[] = {34.0, 46.05, 61.7, 82.0};         // deg
  const double heights[] = {-100000.0, 0.0, 387.4, 100000.0};   // m
  for (const double longitude : longitudes) {
    for (const double latitude : latitudes) {
      for (const double height : heights) {
        const PointState p = FromGeodetic(latitude, longitude, height);
        for (ItrsRealization itrs : kItrsCodes) {
          for (EtrsRealization etrs : kEtrsCodes) {
            for (double t0 : {D17Epoch, 2010.0}) {
              for (double t : {t0, 1990.0, 2021.5, 2040.0, 1800.0, 2300.0}) {
                const TransformRequest request{p, etrs, itrs, kToEtrs, t0, t, kZero};
                SCOPED_TRACE(Describe(request));
                ExpectPointEq(TransformPoint(request), reference::TransformPoint(request));
              }
            }
          }
        }
      }
    }
  }
}

// The whole arrays' path must give every point the bits of the point-by-point rule, its
// result code too: every chain, with and without velocities, one epoch or one per point, at
// D17's reference epoch and another, into other arrays and in place, across blocks (the
// arrays are longer than two blocks), with points outside the domain (beyond a bound by a
// hair, far away, not numbers) and implausible velocities mixed in.
TEST(TransformGeocentricPoints, BitForBitThePointByPointRule) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  std::vector<PointState> points;
  std::vector<double> epochs;
  std::mt19937_64 random(30);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (int i = 0; i < 600; ++i) {
    PointState p = FromGeodetic(45.4 + 1.5 * unit(random), 13.4 + 3.2 * unit(random),
                                2500.0 * unit(random));
    p.VX = -0.015 + 0.002 * unit(random);
    p.VY = 0.0175 + 0.002 * unit(random);
    p.VZ = 0.0105 + 0.002 * unit(random);
    points.push_back(p);
    epochs.push_back(1990.0 + 40.0 * unit(random));
  }
  const PointState outside[] = {
      FromGeodetic(50.0, 70.0 + 1e-9, 0.0), FromGeodetic(34.0 - 1e-9, 15.0, 0.0),
      FromGeodetic(50.0, 15.0, 100000.0001), FromGeodetic(-46.0, 15.0, 0.0),
      {nan, 1e6, 4.6e6, 0.0, 0.0, 0.0},     {0.0, 0.0, 0.0, 0.0, 0.0, 0.0}};
  for (std::size_t k = 0; k < std::size(outside); ++k) points[37 + 97 * k] = outside[k];
  points[255].VX = 1.0001;                      // implausible, the last of the first block
  points[256].VZ = -nan;                        // implausible, the first of the second
  points[37].VY = 2.0;                          // both
  points[300] = FromGeodetic(50.0, 70.0, 0.0);  // on the bound: inside

  for (const EtrsRealization etrs : kEtrsCodes) {
    for (const ItrsRealization itrs : kItrsCodes) {
      for (const Direction direction : {kToItrs, kToEtrs}) {
        for (const VelocitySource source : {kZero, kFile}) {
          for (const double t0 : {D17Epoch, 2010.0}) {
            for (const bool perPoint : {false, true}) {
              TransformRequest request = Request({}, etrs, itrs, direction, 2024.25, source);
              request.referenceEpoch = t0;
              const bool velocities = source == kFile;
              SCOPED_TRACE(Describe(request) + (perPoint ? ", epochs per point" : ""));
              std::vector<double> columns[6];
              for (const PointState& p : points) {
                const double values[6] = {p.X, p.Y, p.Z, p.VX, p.VY, p.VZ};
                for (int c = 0; c < 6; ++c) columns[c].push_back(velocities || c < 3 ? values[c] : 0.0);
              }
              const PointColumns in{columns[0].data(), columns[1].data(), columns[2].data(),
                                    velocities ? columns[3].data() : nullptr,
                                    velocities ? columns[4].data() : nullptr,
                                    velocities ? columns[5].data() : nullptr};
              std::vector<double> out[6];
              for (auto& column : out) column.assign(points.size(), -1.0);
              const MutablePointColumns to{out[0].data(), out[1].data(), out[2].data(),
                                           velocities ? out[3].data() : nullptr,
                                           velocities ? out[4].data() : nullptr,
                                           velocities ? out[5].data() : nullptr};
              std::vector<std::uint8_t> codes(points.size(), 9);
              const double* t = perPoint ? epochs.data() : nullptr;
              const std::size_t transformed =
                  TransformGeocentricPoints(request, points.size(), in, to, t, codes.data());

              std::size_t expectedCount = 0;
              for (std::size_t i = 0; i < points.size(); ++i) {
                PointState expected{columns[0][i], columns[1][i], columns[2][i],
                                    columns[3][i], columns[4][i], columns[5][i]};
                if (perPoint) request.epoch = epochs[i];
                const PointChecks checks =
                    TransformPointInForms(request, {}, {}, velocities, expected);
                expectedCount += checks.Passed() ? 1 : 0;
                ASSERT_EQ(codes[i], (checks.positionInside ? 0 : 1) |
                                        (checks.velocityPlausible ? 0 : 2)) << "point " << i;
                const double got[6] = {out[0][i], out[1][i], out[2][i],
                                       out[3][i], out[4][i], out[5][i]};
                const double want[6] = {expected.X, expected.Y, expected.Z,
                                        expected.VX, expected.VY, expected.VZ};
                for (int c = 0; c < (velocities ? 6 : 3); ++c) {
                  ASSERT_EQ(std::bit_cast<std::uint64_t>(got[c]),
                            std::bit_cast<std::uint64_t>(want[c]))
                      << "point " << i << ", column " << c;
                }
              }
              EXPECT_EQ(transformed, expectedCount);

              // In place: the same bits.
              const MutablePointColumns same{columns[0].data(), columns[1].data(),
                                             columns[2].data(),
                                             velocities ? columns[3].data() : nullptr,
                                             velocities ? columns[4].data() : nullptr,
                                             velocities ? columns[5].data() : nullptr};
              EXPECT_EQ(TransformGeocentricPoints(request, points.size(), in, same, t, nullptr),
                        expectedCount);
              for (int c = 0; c < (velocities ? 6 : 3); ++c) {
                for (std::size_t i = 0; i < points.size(); ++i) {
                  ASSERT_EQ(std::bit_cast<std::uint64_t>(columns[c][i]),
                            std::bit_cast<std::uint64_t>(out[c][i]))
                      << "in place, point " << i << ", column " << c;
                }
              }
            }
          }
        }
      }
    }
  }
}

// ITRS -> ETRS89 at rest in ETRF2000 iterates a block of points at once; every point must
// keep the bits of its own iteration, which stops when it returns its estimate. Random
// points over the whole domain and a hair inside and outside its bounds, each with its own
// epoch, from the reference epoch itself (settled at once) to millennia away (up to six
// iterations), so that the points of one block settle after different counts; every ITRS
// realization to both ETRS89 realizations, at D17's t0 and another, with velocity columns
// (the chain's velocities written there) and without, into other arrays and in place; with
// the widest vectors of this processor and with those of every one.
TEST(TransformGeocentricPoints, AtRestIterationOfABlockKeepsEachPointsBits) {
  std::mt19937_64 random(2024);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const auto between = [&](double low, double high) { return low + (high - low) * unit(random); };
  constexpr double kHair = 1e-9;  // deg
  std::vector<PointState> points;
  std::vector<double> epochs;
  for (int i = 0; i < 3000; ++i) {
    double latitude = between(34.0, 82.0);
    double longitude = between(-32.0, 70.0);
    double height = between(-100000.0, 100000.0);
    switch (i % 10) {  // the points of every tenth kind near a bound, on either side of it
      case 7: latitude = (i % 20 < 10 ? 34.0 : 82.0) + between(-kHair, kHair); break;
      case 8: longitude = (i % 20 < 10 ? -32.0 : 70.0) + between(-kHair, kHair); break;
      case 9: height = (i % 20 < 10 ? -100000.0 : 100000.0) + between(-1e-4, 1e-4); break;
      default: break;
    }
    PointState p = FromGeodetic(latitude, longitude, height);
    p.VX = between(-0.05, 0.05);  // given, not used: the points are at rest in ETRF2000
    p.VY = between(-0.05, 0.05);
    p.VZ = between(-0.05, 0.05);
    points.push_back(p);
    switch (i % 4) {
      case 0: epochs.push_back(between(1990.0, 2040.0)); break;
      case 1: epochs.push_back(between(kFirstEpoch, 9999.99)); break;
      case 2: epochs.push_back(i % 8 == 2 ? D17Epoch : 2010.0); break;  // both t0 of the loop
      default: epochs.push_back(between(2016.0, 2017.0)); break;
    }
  }
  epochs[1001] = 1582.0;  // outside the calendar
  epochs[1002] = std::numeric_limits<double>::quiet_NaN();

  for (const BlockInstructions instructions :
       {BlockInstructions::Widest, BlockInstructions::Baseline}) {
    for (const EtrsRealization etrs : kEtrsCodes) {
      for (const ItrsRealization itrs : kItrsCodes) {
        for (const double t0 : {D17Epoch, 2010.0}) {
          for (const bool velocities : {false, true}) {
            TransformRequest request = Request({}, etrs, itrs, kToEtrs, 2024.25, kZero);
            request.referenceEpoch = t0;
            SCOPED_TRACE(Describe(request) + (velocities ? ", velocity columns" : "") +
                         (instructions == BlockInstructions::Baseline ? ", baseline" : ""));
            std::vector<double> columns[6];
            for (const PointState& p : points) {
              const double values[6] = {p.X, p.Y, p.Z, p.VX, p.VY, p.VZ};
              for (int c = 0; c < 6; ++c) columns[c].push_back(values[c]);
            }
            std::vector<double> out[6];
            for (auto& column : out) column.assign(points.size(), -1.0);
            const auto given = [velocities](std::vector<double>* arrays, int c) {
              return velocities || c < 3 ? arrays[c].data() : nullptr;
            };
            const PointColumns in{given(columns, 0), given(columns, 1), given(columns, 2),
                                  given(columns, 3), given(columns, 4), given(columns, 5)};
            std::vector<std::uint8_t> codes(points.size(), 9);
            const std::size_t transformed = TransformGeocentricPoints(
                request, points.size(), in,
                {given(out, 0), given(out, 1), given(out, 2), given(out, 3), given(out, 4),
                 given(out, 5)},
                epochs.data(), codes.data(), instructions);
            std::size_t expectedCount = 0;
            for (std::size_t i = 0; i < points.size(); ++i) {
              PointState expected = points[i];
              std::uint8_t code = 4;
              if (IsEpochInCalendar(epochs[i])) {
                request.epoch = epochs[i];
                const PointChecks checks =
                    TransformPointInForms(request, {}, {}, velocities, expected);
                code = (checks.positionInside ? 0 : 1) | (checks.velocityPlausible ? 0 : 2);
              }
              expectedCount += code == 0 ? 1 : 0;
              ASSERT_EQ(codes[i], code) << "point " << i;
              const double want[6] = {expected.X,  expected.Y,  expected.Z,
                                      expected.VX, expected.VY, expected.VZ};
              for (int c = 0; c < (velocities ? 6 : 3); ++c) {
                ASSERT_EQ(std::bit_cast<std::uint64_t>(out[c][i]),
                          std::bit_cast<std::uint64_t>(want[c]))
                    << "point " << i << ", column " << c;
              }
            }
            EXPECT_EQ(transformed, expectedCount);
            EXPECT_GT(expectedCount, points.size() * 3 / 4);

            // In place: the same bits.
            const MutablePointColumns same{given(columns, 0), given(columns, 1),
                                           given(columns, 2), given(columns, 3),
                                           given(columns, 4), given(columns, 5)};
            TransformGeocentricPoints(request, points.size(), in, same, epochs.data(), nullptr,
                                      instructions);
            for (int c = 0; c < (velocities ? 6 : 3); ++c) {
              for (std::size_t i = 0; i < points.size(); ++i) {
                ASSERT_EQ(std::bit_cast<std::uint64_t>(columns[c][i]),
                          std::bit_cast<std::uint64_t>(out[c][i]))
                    << "in place, point " << i << ", column " << c;
              }
            }
          }
        }
      }
    }
  }
}

// A file run hands the chain a batch of points; each must get the checks and the bits of
// the point-by-point rule: every chain (both directions, at rest and with velocities, both
// ETRS89 realizations, every ITRS realization, D17's t0 and another) with the ETRS89 side
// geocentric, geographic and D96/TM with SVS2010 heights, over more than one block, with
// points outside the domain, beyond the D96/TM zone, outside the quasi-geoid's grid and
// with implausible velocities mixed in.
TEST(TransformPointsInForms, BitForBitThePointByPointRule) {
  std::mt19937_64 random(96);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::vector<PointState> geocentric;
  for (int i = 0; i < 300; ++i) {
    PointState p = FromGeodetic(45.2 + 2.0 * unit(random), 13.0 + 4.2 * unit(random),
                                3000.0 * unit(random));
    p.VX = -0.015 + 0.002 * unit(random);
    p.VY = 0.0175 + 0.002 * unit(random);
    p.VZ = 0.0105 + 0.002 * unit(random);
    geocentric.push_back(p);
  }
  geocentric[3] = FromGeodetic(46.0, 19.0, 100.0);   // beyond the zone and the grid
  geocentric[4] = FromGeodetic(46.0, 75.0, 100.0);   // outside the domain
  geocentric[5].VY = 1.5;                            // implausible
  geocentric[260] = FromGeodetic(47.5, 14.0, 100.0); // outside the grid only
  const EtrsForm forms[] = {{}, {EtrsCoordinates::Geographic, EtrsHeight::Ellipsoidal},
                            {EtrsCoordinates::Tm, EtrsHeight::Svs2010}};
  for (const EtrsForm form : forms) {
    for (const EtrsRealization etrs : kEtrsCodes) {
      for (const ItrsRealization itrs : kItrsCodes) {
        for (const Direction direction : {kToItrs, kToEtrs}) {
          for (const VelocitySource source : {kZero, kFile}) {
            for (const double t0 : {D17Epoch, 2010.0}) {
              TransformRequest request = Request({}, etrs, itrs, direction, 2024.25, source);
              request.referenceEpoch = t0;
              SCOPED_TRACE(Describe(request) + ", form " +
                           std::to_string(static_cast<int>(form.coordinates)));
              const EtrsForm inputForm = direction == kToItrs ? form : EtrsForm{};
              const EtrsForm outputForm = direction == kToEtrs ? form : EtrsForm{};
              std::vector<PointState> points;
              for (const PointState& p : geocentric) {
                PointState given = p;
                FormNumbers numbers{};
                if (FormFromGeocentric(inputForm, {p.X, p.Y, p.Z}, numbers) == PointFault::None) {
                  given.X = numbers[0];
                  given.Y = numbers[1];
                  given.Z = numbers[2];
                }
                points.push_back(given);
              }
              const bool testVelocities = source == kFile;
              std::vector<PointState> batch = points;
              std::vector<PointChecks> checks(points.size());
              TransformPointsInForms(request, inputForm, outputForm, testVelocities, batch,
                                     checks);
              std::size_t passed = 0;
              for (std::size_t i = 0; i < points.size(); ++i) {
                PointState expected = points[i];
                const PointChecks want = TransformPointInForms(request, inputForm, outputForm,
                                                               testVelocities, expected);
                passed += want.Passed() ? 1 : 0;
                ASSERT_EQ(checks[i].positionInside, want.positionInside) << "point " << i;
                ASSERT_EQ(checks[i].velocityPlausible, want.velocityPlausible) << "point " << i;
                ASSERT_EQ(checks[i].positionFault, want.positionFault) << "point " << i;
                const double got[6] = {batch[i].X, batch[i].Y, batch[i].Z,
                                       batch[i].VX, batch[i].VY, batch[i].VZ};
                const double wanted[6] = {expected.X, expected.Y, expected.Z,
                                          expected.VX, expected.VY, expected.VZ};
                for (int c = 0; c < 6; ++c) {
                  ASSERT_EQ(std::bit_cast<std::uint64_t>(got[c]),
                            std::bit_cast<std::uint64_t>(wanted[c]))
                      << "point " << i << ", component " << c;
                }
              }
              EXPECT_GT(passed, points.size() / 2);
              EXPECT_LT(passed, points.size());
            }
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace koravin
