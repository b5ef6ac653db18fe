// Conversions on the ETRS89 side: every pair of forms of D96-17 and D17 against PROJ's
// values of the same points (data/engine/etrs_conversions_proj.txt), the round trip of
// every pair, the steps a conversion makes, and why a point has no value.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/etrs_conversion.h"
#include "engine/transverse_mercator.h"
#include "tests/engine/reference_table.h"

namespace koravin {
namespace {

constexpr EtrsForm kXyz{};
constexpr EtrsForm kGeo{EtrsCoordinates::Geographic, EtrsHeight::Ellipsoidal};
constexpr EtrsForm kGeoSvs{EtrsCoordinates::Geographic, EtrsHeight::Svs2010};
constexpr EtrsForm kTm{EtrsCoordinates::Tm, EtrsHeight::Ellipsoidal};
constexpr EtrsForm kTmSvs{EtrsCoordinates::Tm, EtrsHeight::Svs2010};

// One side of the reference table: its frame, its name, and the columns of its three numbers.
struct Side {
  const char* name;
  EtrsFrame frame;
  int columns[3];
};

// The columns of etrs_conversions_proj.txt: D96-17 lat lon h X Y Z e n H, D17 X Y Z lat lon h.
const Side kSides[] = {
    {"D96-17/XYZ", {EtrsRealization::D96_17, kXyz}, {3, 4, 5}},
    {"D96-17/GEO h", {EtrsRealization::D96_17, kGeo}, {0, 1, 2}},
    {"D96-17/GEO H", {EtrsRealization::D96_17, kGeoSvs}, {0, 1, 8}},
    {"D96-17/TM h", {EtrsRealization::D96_17, kTm}, {6, 7, 2}},
    {"D96-17/TM H", {EtrsRealization::D96_17, kTmSvs}, {6, 7, 8}},
    {"D17/XYZ", {EtrsRealization::D17, kXyz}, {9, 10, 11}},
    {"D17/GEO h", {EtrsRealization::D17, kGeo}, {12, 13, 14}},
};

FormNumbers NumbersOf(const Side& side, const std::vector<double>& row) {
  return {row[side.columns[0]], row[side.columns[1]], row[side.columns[2]]};
}

// 0.1 mm, and in degrees about as much on the ground.
void ExpectClose(const Side& side, const FormNumbers& actual, const FormNumbers& expected,
                 const std::string& what) {
  const bool geographic = side.frame.form.coordinates == EtrsCoordinates::Geographic;
  for (int i = 0; i < 3; ++i) {
    const double tolerance = geographic && i < 2 ? 1e-9 : 1e-4;
    EXPECT_NEAR(actual[i], expected[i], tolerance) << what << ", number " << i;
  }
}

TEST(EtrsConversion, EveryPairOfFormsAgreesWithProj) {
  const auto rows = testing::ReadReferenceTable("etrs_conversions_proj.txt", 15);
  for (const std::vector<double>& row : rows) {
    for (const Side& from : kSides) {
      for (const Side& to : kSides) {
        if (&from == &to) continue;
        const std::string what = std::string(from.name) + " -> " + to.name + " at " +
                                 std::to_string(row[0]) + ", " + std::to_string(row[1]);
        FormNumbers numbers = NumbersOf(from, row);
        ASSERT_EQ(ConvertEtrsPosition(from.frame, to.frame, numbers), PointFault::None) << what;
        ExpectClose(to, numbers, NumbersOf(to, row), what);
        // And back to the numbers given.
        ASSERT_EQ(ConvertEtrsPosition(to.frame, from.frame, numbers), PointFault::None) << what;
        ExpectClose(from, numbers, NumbersOf(from, row), what + " and back");
      }
    }
  }
}

// What two geodetic forms of one realization share is kept as given, bit for bit; a D17
// point converted to D96-17 and back is the point given within 1e-9 m.
TEST(EtrsConversion, SharedNumbersKeptAndTheSimilarityUndone) {
  const EtrsFrame tm{EtrsRealization::D96_17, kTm};
  const EtrsFrame tmSvs{EtrsRealization::D96_17, kTmSvs};
  const EtrsFrame geoSvs{EtrsRealization::D96_17, kGeoSvs};
  FormNumbers numbers{461307.139404, 101254.901892, 345.0};
  ASSERT_EQ(ConvertEtrsPosition(tm, tmSvs, numbers), PointFault::None);
  EXPECT_EQ(numbers[0], 461307.139404);
  EXPECT_EQ(numbers[1], 101254.901892);
  numbers = {461307.139404, 101254.901892, 298.521};
  ASSERT_EQ(ConvertEtrsPosition(tmSvs, geoSvs, numbers), PointFault::None);
  EXPECT_EQ(numbers[2], 298.521);

  const EtrsFrame d17{EtrsRealization::D17, kXyz};
  const EtrsFrame d96{EtrsRealization::D96_17, kXyz};
  const FormNumbers given{4293308.840194, 1110325.152768, 4569354.832840};
  numbers = given;
  ASSERT_EQ(ConvertEtrsPosition(d17, d96, numbers), PointFault::None);
  ASSERT_EQ(ConvertEtrsPosition(d96, d17, numbers), PointFault::None);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(numbers[i], given[i], 1e-9);
}

TEST(EtrsConversion, StepsOfEachKindOfPair) {
  const auto steps = [](EtrsRealization fromEtrs, EtrsForm from, EtrsRealization toEtrs,
                        EtrsForm to) {
    const ConversionSteps s = StepsOf({fromEtrs, from}, {toEtrs, to});
    std::string text;
    for (const auto& [made, name] :
         {std::pair{s.inverseProjection, "inverse-projection "},
          std::pair{s.toEllipsoidal, "H->h "}, std::pair{s.toCartesian, "->XYZ "},
          std::pair{s.d96ToD17, "D96->D17 "}, std::pair{s.d17ToD96, "D17->D96 "},
          std::pair{s.toGeodetic, "XYZ-> "}, std::pair{s.toNormal, "h->H "},
          std::pair{s.projection, "projection "}}) {
      if (made) text += name;
    }
    return text;
  };
  const auto D96 = EtrsRealization::D96_17;
  const auto D17 = EtrsRealization::D17;
  EXPECT_EQ(steps(D96, kXyz, D96, kTmSvs), "XYZ-> h->H projection ");
  EXPECT_EQ(steps(D96, kTmSvs, D96, kXyz), "inverse-projection H->h ->XYZ ");
  EXPECT_EQ(steps(D17, kXyz, D96, kXyz), "D17->D96 ");
  EXPECT_EQ(steps(D96, kGeo, D17, kGeo), "->XYZ D96->D17 XYZ-> ");
  // One realization, geodetic forms: not through X, Y, Z, and nothing the two share.
  EXPECT_EQ(steps(D96, kTm, D96, kGeo), "inverse-projection ");
  EXPECT_EQ(steps(D96, kTm, D96, kTmSvs), "inverse-projection h->H ");
  EXPECT_EQ(steps(D96, kGeoSvs, D96, kTmSvs), "projection ");
  EXPECT_EQ(steps(D96, kGeoSvs, D96, kGeo), "H->h ");
}

TEST(EtrsConversion, WhyAPointHasNoValue) {
  const PlanePoint vienna = D96TmFromGeographic(48.2, 16.37);   // north of the grid
  const PlanePoint farWest = D96TmFromGeographic(46.0, 11.4);   // beyond 3.5 deg
  const EtrsRealization D96 = EtrsRealization::D96_17;
  const EtrsRealization D17 = EtrsRealization::D17;
  const struct {
    const char* name;
    EtrsFrame from;
    EtrsFrame to;
    FormNumbers numbers;
    PointFault fault;
  } cases[] = {
      {"the geocentre", {D96, kXyz}, {D96, kTm}, {0.0, 0.0, 0.0}, PointFault::OutsideDomain},
      {"a height beyond 100 km", {D96, kGeo}, {D17, kXyz}, {46.0, 14.5, 2e5},
       PointFault::OutsideDomain},
      {"south of the domain", {D96, kGeo}, {D96, kXyz}, {30.0, 14.5, 0.0},
       PointFault::OutsideDomain},
      {"not a number", {D96, kGeo}, {D96, kTm}, {NAN, 14.5, 0.0}, PointFault::OutsideDomain},
      // With SVS2010 heights too: a latitude or longitude that is not finite is no position
      // at all, not one beyond the quasi-geoid's grid.
      {"latitude not a number, H", {D96, kGeoSvs}, {D96, kXyz}, {NAN, 14.5, 300.0},
       PointFault::OutsideDomain},
      {"longitude infinite, H", {D96, kGeoSvs}, {D96, kTm}, {46.0, INFINITY, 300.0},
       PointFault::OutsideDomain},
      {"e, n beyond the zone", {D96, kTm}, {D96, kGeo},
       {farWest.easting, farWest.northing, 0.0}, PointFault::OutsideTmZone},
      {"to D96/TM beyond the zone", {D96, kGeo}, {D96, kTm}, {40.4, -3.7, 0.0},
       PointFault::OutsideTmZone},
      {"H north of the grid", {D96, kTmSvs}, {D96, kXyz},
       {vienna.easting, vienna.northing, 200.0}, PointFault::OutsideGeoidGrid},
      {"to H north of the grid", {D17, kGeo}, {D96, kTmSvs}, {48.2, 16.37, 200.0},
       PointFault::OutsideGeoidGrid},
  };
  for (const auto& c : cases) {
    FormNumbers numbers = c.numbers;
    EXPECT_EQ(ConvertEtrsPosition(c.from, c.to, numbers), c.fault) << c.name;
    for (int i = 0; i < 3; ++i) {
      if (!std::isnan(c.numbers[i])) {
        EXPECT_EQ(numbers[i], c.numbers[i]) << c.name;  // untouched
      }
    }
  }
}

}  // namespace
}  // namespace koravin
