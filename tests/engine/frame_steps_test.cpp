/*
 * Tests the steps that carry a point with its velocity between the D17, D96-17, ETRF2000 and ITRF
 * frames, working from the stored numbers up to the finished steps. The parameter table is checked
 * first, because the later tests read their sets from it or rely on it through the steps. The
 * steps are then held to worked values, to epochs where their time terms vanish, to results
 * computed apart, and to round trips through their inverses. The closing tests demand exact
 * equality with the plain formulas of matrix_reference.h and a NaN result for a NaN epoch. The
 * step tables share the StepFunction signature.
 */
#include "engine/frame_steps.h"

#include <cmath>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "engine/frame_parameters.h"
#include "matrix_reference.h"

namespace koravin {
namespace {

using StepFunction = PointState (*)(PointState, double);

// The D17 and D96-17 steps depend on no epoch. These two wrappers take one and drop it, so that
// the steps fit StepFunction and can stand in the same tables as the time-dependent ones.
PointState D17ToD96(PointState p, double) { return StepD17ToD96_17(p); }
PointState D96ToD17(PointState p, double) { return StepD96_17ToD17(p); }

// Uses EXPECT and not ASSERT, so one failure still reports the other components. A tolerance of
// 0.0 is allowed and then demands equal values; a NaN component fails at any tolerance.
void ExpectPointNear(const PointState& actual, const PointState& expected, double positionTolerance,
                     double velocityTolerance) {
  EXPECT_NEAR(actual.X, expected.X, positionTolerance);
  EXPECT_NEAR(actual.Y, expected.Y, positionTolerance);
  EXPECT_NEAR(actual.Z, expected.Z, positionTolerance);
  EXPECT_NEAR(actual.VX, expected.VX, velocityTolerance);
  EXPECT_NEAR(actual.VY, expected.VY, velocityTolerance);
  EXPECT_NEAR(actual.VZ, expected.VZ, velocityTolerance);
}

// Compares with ==, with no tolerance in the last place. Under == a zero equals a negative zero,
// and a NaN equals nothing, so a NaN result cannot be checked with this helper.
void ExpectPointEq(const PointState& actual, const PointState& expected) {
  EXPECT_EQ(actual.X, expected.X);
  EXPECT_EQ(actual.Y, expected.Y);
  EXPECT_EQ(actual.Z, expected.Z);
  EXPECT_EQ(actual.VX, expected.VX);
  EXPECT_EQ(actual.VY, expected.VY);
  EXPECT_EQ(actual.VZ, expected.VZ);
}

// The table in the units of computation, as the published sets convert.
TEST(FrameParameters, ConvertToTheUnitsOfComputation) {
  // Angles are held in radians, converted from milliarcseconds with the factor pi / 648000000. The
  // ETRF R1 rate, for example, is 0.081 mas per year, and 0.081 * 4.8481368e-9 gives
  // 3.9269908e-10. The scale rows compare 1 + D because that is the form in which the scale
  // multiplies a position.
  const HelmertParameters& d96 = ParametersOf(FramePair::D17ToD96_17);
  const HelmertParameters& etrf = ParametersOf(FramePair::Itrf2000ToEtrf2000);
  const HelmertParameters& i05 = ParametersOf(FramePair::Itrf2005ToItrf2000);
  const HelmertParameters& i08 = ParametersOf(FramePair::Itrf2008ToItrf2000);
  const HelmertParameters& i14 = ParametersOf(FramePair::Itrf2014ToItrf2000);
  const HelmertParameters& i20 = ParametersOf(FramePair::Itrf2020ToItrf2000);
  const struct {
    const char* name;
    double actual;
    double expected;
  } cases[] = {
      {"D96 T1", d96.translation[0], 0.236635},
      {"D96 T2", d96.translation[1], -0.098535},
      {"D96 T3", d96.translation[2], -0.201265},
      {"D96 R1", d96.rotation[0], 8.624835386938644e-08},
      {"D96 R2", d96.rotation[1], -1.7807206507153256e-08},
      {"D96 R3", d96.rotation[2], 1.1814667001798836e-07},
      {"ETRF T1", etrf.translation[0], 0.054},
      {"ETRF T2", etrf.translation[1], 0.051},
      {"ETRF T3", etrf.translation[2], -0.048},
      {"ETRF R1 rate", etrf.rotationRate[0], 3.9269908169872415e-10},
      {"ETRF R2 rate", etrf.rotationRate[1], 2.3755870374367262e-09},
      {"ETRF R3 rate", etrf.rotationRate[2], -3.839724354387525e-09},
      {"ETRF position epoch", etrf.positionEpoch, 1989.0},
      {"ETRF velocity epoch", etrf.velocityFactorEpoch, 2010.0},
      {"ITRF2005 1 + D", 1.0 + i05.scale, 1.0000000004},
      {"ITRF2008 1 + D", 1.0 + i08.scale, 1.00000000134},
      {"ITRF2014 1 + D", 1.0 + i14.scale, 1.00000000212},
      {"ITRF2020 1 + D", 1.0 + i20.scale, 1.00000000225},
      {"ITRF2005 D rate", i05.scaleRate, 8e-11},
      {"ITRF2008 D rate", i08.scaleRate, 8e-11},
      {"ITRF2014 D rate", i14.scaleRate, 1.1e-10},
      {"ITRF2020 D rate", i20.scaleRate, 1.1e-10},
      {"ITRF2005 T3", i05.translation[2], -0.0058},
      {"ITRF2008 T1", i08.translation[0], -0.0019},
      {"ITRF2014 T3", i14.translation[2], -0.0261},
      {"ITRF2020 T1", i20.translation[0], -0.0002},
      {"ITRF2020 T2", i20.translation[1], 0.0008},
      {"ITRF2020 T3", i20.translation[2], -0.0342},
      {"ITRF2005 T1 rate", i05.translationRate[0], -0.0002},
      {"ITRF2014 T3 rate", i14.translationRate[2], -0.0019},
      {"ITRF2020 T1 rate", i20.translationRate[0], 0.0001},
      {"ITRF2020 T2 rate", i20.translationRate[1], 0.0},
      {"ITRF2020 T3 rate", i20.translationRate[2], -0.0017},
      {"ITRF2005 epoch", i05.positionEpoch, 2000.0},
      {"ITRF2008 epoch", i08.positionEpoch, 2000.0},
      {"ITRF2014 epoch", i14.positionEpoch, 2010.0},
      {"ITRF2020 epoch", i20.positionEpoch, 2015.0},
      {"ITRF2020 velocity epoch", i20.velocityFactorEpoch, 2015.0},
  };
  // Translations and scales are exact decimal literals; the angles are converted from mas.
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(c.actual, c.expected) << c.name;
  // EXPECT_DOUBLE_EQ accepts a difference of up to four units in the last place. These three
  // values are asked for bit for bit, so a conversion that rounds, such as multiplying millimetres
  // by 0.001, could fail here while passing above.
  EXPECT_EQ(d96.translation[0], 0.236635);
  EXPECT_EQ(i05.scaleRate, 8e-11);
  EXPECT_EQ(i14.scaleRate, 1.1e-10);
  // The ETRF2000 pair has rotation rates only; the ITRF pairs have no rotation at all.
  EXPECT_EQ(etrf.scale, 0.0);
  EXPECT_EQ(etrf.scaleRate, 0.0);
  // The pointers refer to the table entries themselves, so no set is copied. The rotation must be
  // exactly zero because the ITRF formulas have a scale and a translation but no rotation term,
  // and a nonzero value would go unused.
  for (const HelmertParameters* itrf : {&i05, &i08, &i14, &i20}) {
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(itrf->rotation[i], 0.0);
      EXPECT_EQ(itrf->rotationRate[i], 0.0);
    }
  }
}

// Metres and metres per year. The distance from the origin is about 6410 km, so the point lies
// near the Earth's surface, where a scale of 1 ppb amounts to about 6 mm.
const PointState kWorkedPoint{4300000.0, 1200000.0, 4600000.0, -0.0155, 0.0183, 0.0097};

TEST(FrameSteps, WorkedValues) {
  // The tolerances are half a unit of the last decimal written: 0.5e-5 for positions with five
  // decimals, 0.5e-7 for velocities with seven. The X of the first case follows from -R3 * Y + R2
  // * Z + T1 = -0.141776 - 0.081913 + 0.236635 = 0.012946, which gives 4300000.01295. Its velocity
  // tolerance is 0.0 because that step must pass velocities through unchanged.
  const struct {
    const char* name;
    PointState actual;
    PointState expected;
    double positionTolerance;
    double velocityTolerance;
  } cases[] = {
      {"D17 -> D96-17", StepD17ToD96_17(kWorkedPoint),
       {4300000.01295, 1200000.01275, 4599999.97880, -0.0155, 0.0183, 0.0097}, 0.5e-5, 0.0},
      {"ITRF2000 -> ETRF2000 at t0", StepItrf2000ToEtrf2000(kWorkedPoint, D17Epoch),
       {4300000.48510, 1199999.54270, 4599999.68161, 0.0000354, -0.0000172, -0.0000438}, 0.5e-5,
       0.5e-7},
      {"ITRF2014 -> ITRF2000 at t0", StepItrf2014ToItrf2000(kWorkedPoint, D17Epoch),
       {4300000.01368, 1200000.00531, 4599999.97424, -0.0149270, 0.0185320, 0.0083060}, 0.5e-5,
       0.5e-7},
  };
  for (const auto& c : cases) {
    // The checks sit in a helper, so a failure would point at the helper's lines; the trace adds
    // which case was running.
    SCOPED_TRACE(c.name);
    ExpectPointNear(c.actual, c.expected, c.positionTolerance, c.velocityTolerance);
  }
}

// Where t equals the reference year of a set, its time-dependent part vanishes exactly.
TEST(FrameSteps, ReduceToTheirConstantPartAtTheReferenceYears) {
  const HelmertParameters& etrf = ParametersOf(FramePair::Itrf2000ToEtrf2000);
  const PointState p = kWorkedPoint;

  const PointState at1989 = StepItrf2000ToEtrf2000(p, 1989.0);
  EXPECT_EQ(at1989.X, p.X + etrf.translation[0]);
  EXPECT_EQ(at1989.Y, p.Y + etrf.translation[1]);
  EXPECT_EQ(at1989.Z, p.Z + etrf.translation[2]);

  // At 2010.0 the velocity factor is I: V' = V + R-dot*X.
  const PointState at2010 = StepItrf2000ToEtrf2000(p, 2010.0);
  // The expected values are the rows of the rate matrix times the position, with the zero diagonal
  // left out. The brackets matter: the product is summed first and then added to the velocity, and
  // another grouping could change the last bit. For VX this is -0.0155 + 0.0046077 + 0.0109277 =
  // 0.0000354.
  const Vector3& r = etrf.rotationRate;
  EXPECT_EQ(at2010.VX, p.VX + (-r[2] * p.Y + r[1] * p.Z));
  EXPECT_EQ(at2010.VY, p.VY + (r[2] * p.X - r[0] * p.Z));
  EXPECT_EQ(at2010.VZ, p.VZ + (-r[1] * p.X + r[0] * p.Y));

  // The years are written out and not read from the set. If the reference year in the table were
  // changed, the time terms would no longer vanish and the equalities below would fail.
  const struct {
    const char* name;
    StepFunction step;
    FramePair pair;
    double year;
  } itrfCases[] = {
      {"ITRF2005", StepItrf2005ToItrf2000, FramePair::Itrf2005ToItrf2000, 2000.0},
      {"ITRF2008", StepItrf2008ToItrf2000, FramePair::Itrf2008ToItrf2000, 2000.0},
      {"ITRF2014", StepItrf2014ToItrf2000, FramePair::Itrf2014ToItrf2000, 2010.0},
      {"ITRF2020", StepItrf2020ToItrf2000, FramePair::Itrf2020ToItrf2000, 2015.0},
  };
  for (const auto& c : itrfCases) {
    SCOPED_TRACE(c.name);
    const HelmertParameters& set = ParametersOf(c.pair);
    const PointState q = c.step(p, c.year);
    // With a time difference of zero the position factor is 1 + D and the velocity factor is 1.
    // The rates still act on the velocity, since the scale rate times the position and the
    // translation rate do not depend on the epoch.
    EXPECT_EQ(q.X, (1.0 + set.scale) * p.X + set.translation[0]);
    EXPECT_EQ(q.Z, (1.0 + set.scale) * p.Z + set.translation[2]);
    EXPECT_EQ(q.VX, p.VX + set.scaleRate * p.X + set.translationRate[0]);
    EXPECT_EQ(q.VZ, p.VZ + set.scaleRate * p.Z + set.translationRate[2]);
  }
}

// The ITRF2020 pair against values computed apart from the program, in exact rational
// arithmetic from the published IERS set (T = (-0.2, 0.8, -34.2) mm, T-dot = (0.1, 0.0,
// -1.7) mm/yr, D = 2.25 ppb, D-dot = 0.11 ppb/yr, t_ref 2015.0), both members of the pair,
// at t_ref, at t0 and on either side.
TEST(FrameSteps, Itrf2020PairMatchesTheFormulasEvaluatedApart) {
  // The cases take each of the two points in both directions at four epochs, sixteen in all. The
  // first can be followed by hand: 4300000 * 2.25e-9 - 0.0002 = 0.009475 for X, and -0.0155 +
  // 1.1e-10 * 4300000 + 0.0001 = -0.014927 for VX.
  const PointState points[] = {
      kWorkedPoint,
      {4194423.2, 1162702.5, 4647245.1, 0.012, -0.031, 0.008},
  };
  const struct {
    StepFunction step;
    int point;
    double t;
    PointState expected;
  } cases[] = {
      {StepItrf2020ToItrf2000, 0, 2015.0,
       {4300000.0094750002, 1200000.0035000001, 4599999.9761499995,
        -0.0149270000000000, 0.0184320000000000, 0.0085060000000000}},
      {StepItrf2000ToItrf2020, 0, 2015.0,
       {4299999.9905249998, 1199999.9964999999, 4600000.0238499995,
        -0.0160729999989578, 0.0181680000003850, 0.0108939999973765}},
      {StepItrf2020ToItrf2000, 0, D17Epoch,
       {4300000.0104776304, 1200000.0037309725, 4599999.9740607496,
        -0.0149269999970166, 0.0184319999964777, 0.0085059999981330}},
      {StepItrf2000ToItrf2020, 0, D17Epoch,
       {4299999.9895223696, 1199999.9962690275, 4600000.0259392504,
        -0.0160730000019411, 0.0181680000039073, 0.0108939999992435}},
      {StepItrf2020ToItrf2000, 0, 2021.5,
       {4300000.0131994998, 1200000.0043579999, 4599999.9683889998,
        -0.0149269999889175, 0.0184319999869155, 0.0085059999930645}},
      {StepItrf2000ToItrf2020, 0, 2021.5,
       {4299999.9868005002, 1199999.9956420001, 4600000.0316110002,
        -0.0160730000100403, 0.0181680000134695, 0.0108940000043120}},
      {StepItrf2020ToItrf2000, 0, 1994.25,
       {4299999.9975852501, 1200000.0007610000, 4600000.0009254999,
        -0.0149270000353787, 0.0184320000417698, 0.0085060000221402}},
      {StepItrf2000ToItrf2020, 0, 1994.25,
       {4300000.0024147499, 1199999.9992390000, 4599999.9990745001,
        -0.0160729999635790, 0.0181679999586153, 0.0108939999752363}},
      {StepItrf2020ToItrf2000, 1, 2015.0,
       {4194423.2092374526, 1162702.5034160807, 4647245.0762563013,
        0.0125613865520000, -0.0308721027250000, 0.0068111969610000}},
      {StepItrf2000ToItrf2020, 1, 2015.0,
       {4194423.1907625478, 1162702.4965839193, 4647245.1237436989,
        0.0114386134490161, -0.0311278972746242, 0.0091888030363882}},
      {StepItrf2020ToItrf2000, 1, D17Epoch,
       {4194423.2102197614, 1162702.5036398740, 4647245.0741761439,
        0.0125613865496903, -0.0308721027190332, 0.0068111969594602}},
      {StepItrf2000ToItrf2020, 1, D17Epoch,
       {4194423.1897802381, 1162702.4963601260, 4647245.1258238554,
        0.0114386134513258, -0.0311278972805910, 0.0091888030379280}},
      {StepItrf2020ToItrf2000, 1, 2021.5,
       {4194423.2128864648, 1162702.5042474130, 4647245.0685290815,
        0.0125613865434200, -0.0308721027028350, 0.0068111969552800}},
      {StepItrf2000ToItrf2020, 1, 2021.5,
       {4194423.1871135356, 1162702.4957525872, 4647245.1314709177,
        0.0114386134575961, -0.0311278972967892, 0.0091888030421082}},
      {StepItrf2020ToItrf2000, 1, 1994.25,
       {4194423.1975886812, 1162702.5007622121, 4647245.1009239648,
        0.0125613865793900, -0.0308721027957575, 0.0068111969792600}},
      {StepItrf2000ToItrf2020, 1, 1994.25,
       {4194423.2024113191, 1162702.4992377879, 4647245.0990760354,
        0.0114386134216261, -0.0311278972038667, 0.0091888030181282}},
  };
  for (const auto& c : cases) {
    // The label is chosen by comparing function pointers, so a third step added to this table
    // would be reported as ITRF2000 -> ITRF2020 unless the choice is extended.
    SCOPED_TRACE(std::string(c.step == StepItrf2020ToItrf2000 ? "ITRF2020 -> ITRF2000"
                                                               : "ITRF2000 -> ITRF2020") +
                 ", point " + std::to_string(c.point) + " at " + std::to_string(c.t));
    // Doubles near 4.3e6 lie about 9.3e-10 apart, so 5e-9 leaves room for roughly five such
    // spacings of rounding. The velocities are near 0.01, where 1e-15 is still far above the
    // rounding of a double.
    ExpectPointNear(c.step(points[c.point], c.t), c.expected, 5e-9, 1e-15);
  }
}

// IERS publishes ITRF2020 -> ITRF2014 directly: T = (-1.4, -0.9, 1.4) mm, T-dot = (0.0,
// -0.1, 0.2) mm/yr, D = -0.42 ppb, D-dot = 0, t_ref 2015.0. The way through ITRF2000, the
// ITRF2020 step and then the ITRF2014 step back, agrees with it to the first order, so a sign
// or a reference year taken the wrong way in the new step would show as millimetres here.
TEST(FrameSteps, Itrf2020ThroughItrf2000AgreesWithThePublishedSetToItrf2014) {
  // These values are the difference of the two sets to ITRF2000 at 2015.0. For T3 the ITRF2014 set
  // gives -26.1 + 5 * (-1.9) = -35.6 mm, and -34.2 + 35.6 = 1.4 mm. For the scale, 2.25 - (2.12 +
  // 5 * 0.11) = -0.42 ppb.
  const Vector3 translation = {-0.0014, -0.0009, 0.0014};
  const Vector3 translationRate = {0.0, -0.0001, 0.0002};
  const double scale = -0.42e-9;
  const PointState points[] = {
      kWorkedPoint,
      {-2000000.0, -4000000.0, 4500000.0, 0.5, 0.7, -0.9},
  };
  for (double t : {2005.0, 2015.0, D17Epoch, 2030.0}) {
    for (const PointState& p : points) {
      SCOPED_TRACE(t);
      // Both steps must get the same t, since each works out its own time difference from its own
      // reference year, 2015.0 and 2010.0.
      const PointState viaItrf2000 = StepItrf2000ToItrf2014(StepItrf2020ToItrf2000(p, t), t);
      const double d = t - 2015.0;
      // No scale rate appears here, because the rates of both sets are 0.11 ppb per year and
      // cancel. The velocities therefore change by the translation rate alone.
      const PointState published{
          (1.0 + scale) * p.X + translation[0] + d * translationRate[0],
          (1.0 + scale) * p.Y + translation[1] + d * translationRate[1],
          (1.0 + scale) * p.Z + translation[2] + d * translationRate[2],
          p.VX + translationRate[0], p.VY + translationRate[1], p.VZ + translationRate[2]};
      // The two ways are not identical, so the tolerances are wider than rounding needs. The
      // velocity factors differ by 5 years * 1.1e-10 = 5.5e-10, which for a velocity of 0.9 makes
      // about 5e-10, still under 1e-9.
      ExpectPointNear(viaItrf2000, published, 1e-6, 1e-9);
    }
  }
}

// The two functions must undo each other at the same epoch. The name serves only to label
// failures.
struct StepPair {
  const char* name;
  StepFunction forward;
  StepFunction inverse;
};

// A row added here is tested in both orders, at all epochs and points of the round trip test
// below, without further code.
const StepPair kStepPairs[] = {
    {"D17 / D96-17", D17ToD96, D96ToD17},
    {"ITRF2000 / ETRF2000", StepItrf2000ToEtrf2000, StepEtrf2000ToItrf2000},
    {"ITRF2005 / ITRF2000", StepItrf2005ToItrf2000, StepItrf2000ToItrf2005},
    {"ITRF2008 / ITRF2000", StepItrf2008ToItrf2000, StepItrf2000ToItrf2008},
    {"ITRF2014 / ITRF2000", StepItrf2014ToItrf2000, StepItrf2000ToItrf2014},
    {"ITRF2020 / ITRF2000", StepItrf2020ToItrf2000, StepItrf2000ToItrf2020},
};

TEST(FrameSteps, EachPairReturnsAPointToItself) {
  const PointState points[] = {
      kWorkedPoint,
      {4194423.0, 1162702.0, 4647245.0, 0.01, -0.02, 0.005},
      {-2000000.0, -4000000.0, 4500000.0, 0.5, 0.7, -0.9},
  };
  for (const StepPair& pair : kStepPairs) {
    // 1989, 2000, 2010 and 2015 are reference years at which time terms of some sets drop out,
    // while 2031.25 keeps the time terms of all the sets in play. An inverse that was right only
    // at a reference year would fail at the others.
    for (double t : {D17Epoch, 1989.0, 2000.0, 2010.0, 2015.0, 2031.25}) {
      for (const PointState& p : points) {
        SCOPED_TRACE(std::string(pair.name) + " at " + std::to_string(t));
        ExpectPointNear(pair.inverse(pair.forward(p, t), t), p, 1e-8, 1e-12);
        // The opposite order is checked as well, so that each function is tested both as the first
        // step and as the one that undoes it.
        ExpectPointNear(pair.forward(pair.inverse(p, t), t), p, 1e-8, 1e-12);
      }
    }
  }
}

TEST(FrameSteps, D96StepsLeaveVelocitiesBitForBit) {
  // The value -1e-300 shows up any term added to the velocity: a sum with a number of ordinary
  // size would swallow it completely, whereas a plain copy keeps it.
  const PointState p{4300000.0, 1200000.0, 4600000.0, 0.1234567890123, -1e-300, 0.3};
  for (const PointState& q : {StepD17ToD96_17(p), StepD96_17ToD17(p)}) {
    EXPECT_EQ(q.VX, p.VX);
    EXPECT_EQ(q.VY, p.VY);
    EXPECT_EQ(q.VZ, p.VZ);
  }
}

TEST(FrameSteps, PropagationMovesAlongTheVelocityAndBack) {
  const PointState p = kWorkedPoint;
  // With equal epochs the time difference is 0, and the point must come back exactly. The
  // arguments are the epoch the point is at and then the epoch it is wanted at, as the signs in
  // the check on X below confirm.
  ExpectPointEq(PropagateToEpoch(p, 2021.5, 2021.5), p);
  const PointState moved = PropagateToEpoch(p, D17Epoch, 2021.5);
  EXPECT_NEAR(moved.X, p.X + (2021.5 - D17Epoch) * p.VX, 1e-9);
  EXPECT_EQ(moved.VY, p.VY);
  // The position may lose a little to rounding on the way there and back, but the velocity is only
  // carried along, hence its tolerance of 0.0.
  ExpectPointNear(PropagateToEpoch(moved, 2021.5, D17Epoch), p, 1e-9, 0.0);
}

// The steps evaluate constant factors computed once; the results must not differ in a
// single bit from the formulas evaluated with Matrix, at t0 and at any other epoch.
TEST(FrameSteps, BitIdenticalToThePlainMatrixEvaluation) {
  // Both members are plain function pointers. The lambdas below capture nothing, which lets them
  // convert to one, and they bind the frame pair that the general reference functions take as a
  // parameter.
  struct Case {
    const char* name;
    StepFunction step;
    PointState (*plain)(PointState, double);
  };
  // Reverse steps are given the same FramePair as the forward ones, because one parameter set
  // serves both directions and the reference function inverts it.
  const Case cases[] = {
      {"D17 -> D96-17", D17ToD96, [](PointState p, double) { return reference::D17ToD96_17(p); }},
      {"D96-17 -> D17", D96ToD17, [](PointState p, double) { return reference::D96_17ToD17(p); }},
      {"ITRF2000 -> ETRF2000", StepItrf2000ToEtrf2000, reference::Itrf2000ToEtrf2000},
      {"ETRF2000 -> ITRF2000", StepEtrf2000ToItrf2000, reference::Etrf2000ToItrf2000},
      {"ITRF2005 -> ITRF2000", StepItrf2005ToItrf2000,
       [](PointState p, double t) { return reference::ItrfToItrf2000(p, t, FramePair::Itrf2005ToItrf2000); }},
      {"ITRF2008 -> ITRF2000", StepItrf2008ToItrf2000,
       [](PointState p, double t) { return reference::ItrfToItrf2000(p, t, FramePair::Itrf2008ToItrf2000); }},
      {"ITRF2014 -> ITRF2000", StepItrf2014ToItrf2000,
       [](PointState p, double t) { return reference::ItrfToItrf2000(p, t, FramePair::Itrf2014ToItrf2000); }},
      {"ITRF2000 -> ITRF2005", StepItrf2000ToItrf2005,
       [](PointState p, double t) { return reference::Itrf2000ToItrf(p, t, FramePair::Itrf2005ToItrf2000); }},
      {"ITRF2000 -> ITRF2008", StepItrf2000ToItrf2008,
       [](PointState p, double t) { return reference::Itrf2000ToItrf(p, t, FramePair::Itrf2008ToItrf2000); }},
      {"ITRF2000 -> ITRF2014", StepItrf2000ToItrf2014,
       [](PointState p, double t) { return reference::Itrf2000ToItrf(p, t, FramePair::Itrf2014ToItrf2000); }},
      {"ITRF2020 -> ITRF2000", StepItrf2020ToItrf2000,
       [](PointState p, double t) { return reference::ItrfToItrf2000(p, t, FramePair::Itrf2020ToItrf2000); }},
      {"ITRF2000 -> ITRF2020", StepItrf2000ToItrf2020,
       [](PointState p, double t) { return reference::Itrf2000ToItrf(p, t, FramePair::Itrf2020ToItrf2000); }},
  };
  // The fixed seed makes a failure repeatable with the same standard library. The generator's
  // sequence is fixed by the standard, but the way the distributions turn it into doubles is not,
  // so other libraries may test other points.
  std::mt19937_64 random(20240305);
  std::uniform_real_distribution<double> coordinate(-6.4e6, 6.4e6);
  std::uniform_real_distribution<double> velocity(-0.05, 0.05);
  std::uniform_real_distribution<double> year(1985.0, 2040.0);
  for (int n = 0; n < 200; ++n) {
    // Inside braces the draws are evaluated from left to right, so the order of the components is
    // defined. As arguments in round brackets it would not be.
    const PointState p{coordinate(random), coordinate(random), coordinate(random),
                       velocity(random),   velocity(random),   velocity(random)};
    // Even passes use D17Epoch and odd ones a random year, so an evaluation that treats t0 apart
    // from other epochs is tested both ways, a hundred points each.
    const double t = n % 2 == 0 ? D17Epoch : year(random);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(t));
      ExpectPointEq(c.step(p, t), c.plain(p, t));
    }
  }
}

// An epoch that is not a number makes a result that is not a number, not a matrix stop.
TEST(FrameSteps, EpochThatIsNotANumberGivesNotANumber) {
  const double nan = std::nan("");
  // This reverse step is where a matrix inverse could stop the program: the plain formula would
  // invert I + (t - 1989.0) * rate, whose elements are all NaN, and matrix_test.cpp shows a NaN
  // matrix being refused as singular. std::isnan is needed because NaN compares unequal even to
  // itself.
  EXPECT_TRUE(std::isnan(StepEtrf2000ToItrf2000(kWorkedPoint, nan).X));
  EXPECT_TRUE(std::isnan(StepItrf2000ToEtrf2000(kWorkedPoint, nan).VX));
  EXPECT_TRUE(std::isnan(StepItrf2000ToItrf2014(kWorkedPoint, nan).Z));
}

}  // namespace
}  // namespace koravin
