// The national forms of ETRS89 coordinates: D96/TM, SLO-VRP2016/Koper, and geographic
// coordinates on GRS80, against values of PROJ (tests/data/engine, made by
// make_references.sh) and published values.
#include <cmath>
#include <limits>
#include <optional>

#include <gtest/gtest.h>

#include "engine/domain.h"
#include "engine/etrs_form.h"
#include "engine/grs80.h"
#include "engine/quasi_geoid.h"
#include "engine/transverse_mercator.h"
#include "reference_table.h"

namespace koravin {
namespace {

using testing::ReadReferenceTable;

constexpr double kMicrometre = 1e-6;   // m
constexpr double kTenthMillimetre = 1e-4;  // m

TEST(TransverseMercator, D96TmAgreesWithProj) {
  double worstPlane = 0.0;  // m
  double worstAngle = 0.0;  // deg
  for (const auto& row : ReadReferenceTable("d96tm_proj.txt", 4)) {
    const double latitude = row[0], longitude = row[1];
    SCOPED_TRACE(::testing::Message() << latitude << ", " << longitude);
    const PlanePoint plane = D96TmFromGeographic(latitude, longitude);
    EXPECT_NEAR(plane.easting, row[2], kMicrometre);
    EXPECT_NEAR(plane.northing, row[3], kMicrometre);
    double backLatitude = 0.0, backLongitude = 0.0;
    GeographicFromD96Tm({row[2], row[3]}, backLatitude, backLongitude);
    EXPECT_NEAR(backLatitude, latitude, 1e-11);
    EXPECT_NEAR(backLongitude, longitude, 1e-11);
    worstPlane = std::fmax(worstPlane, std::fmax(std::fabs(plane.easting - row[2]),
                                                 std::fabs(plane.northing - row[3])));
    worstAngle = std::fmax(worstAngle, std::fmax(std::fabs(backLatitude - latitude),
                                                 std::fabs(backLongitude - longitude)));
  }
  // Shown in the test's XML output: what the comparison found.
  RecordProperty("worst_plane_difference_m", (::testing::Message() << worstPlane).GetString());
  RecordProperty("worst_angle_difference_deg", (::testing::Message() << worstAngle).GetString());
}

// The published pair phi 46.0071929697, lambda 13.8669428837 -> e 412 250.000, n 97 000.000
// was computed with WGS84's flattening: the same projection on WGS84 gives it within 1 µm.
// On GRS80, the ellipsoid of D96/TM, the northing is 0.12 mm less (PROJ gives the same,
// 96 999.99988 m), 1.1e-9 deg of latitude.
TEST(TransverseMercator, PublishedPair) {
  constexpr double kLatitude = 46.0071929697, kLongitude = 13.8669428837;
  const TransverseMercator onWgs84(6378137.0, 1.0 / 298.257223563, kD96TmScale);
  double x = 0.0, y = 0.0;
  onWgs84.Forward(kD96TmCentralMeridian, kLatitude, kLongitude, x, y);
  EXPECT_NEAR(kD96TmFalseEasting + x, 412250.000, kMicrometre);
  EXPECT_NEAR(kD96TmFalseNorthing + y, 97000.000, kMicrometre);

  const PlanePoint plane = D96TmFromGeographic(kLatitude, kLongitude);
  EXPECT_NEAR(plane.easting, 412250.000, kTenthMillimetre);
  EXPECT_NEAR(plane.northing, 96999.999880, kMicrometre);
  EXPECT_NEAR(plane.northing, 97000.000, 1.5 * kTenthMillimetre);
}

// e, n -> phi, lambda -> e, n over the whole zone, from 34 to 82 deg N.
TEST(TransverseMercator, RoundTripWithinAMicrometre) {
  for (double latitude = 34.0; latitude <= 82.0; latitude += 0.5) {
    for (double offset = -3.5; offset <= 3.5; offset += 0.25) {
      const PlanePoint plane = D96TmFromGeographic(latitude, 15.0 + offset);
      double lat = 0.0, lon = 0.0;
      GeographicFromD96Tm(plane, lat, lon);
      const PlanePoint again = D96TmFromGeographic(lat, lon);
      ASSERT_NEAR(again.easting, plane.easting, kMicrometre) << latitude << ", " << offset;
      ASSERT_NEAR(again.northing, plane.northing, kMicrometre) << latitude << ", " << offset;
      ASSERT_NEAR(lat, latitude, 1e-11);
      ASSERT_NEAR(lon, 15.0 + offset, 1e-11);
    }
  }
}

TEST(TransverseMercator, CentralMeridianAndEquator) {
  const PlanePoint origin = D96TmFromGeographic(0.0, 15.0);
  EXPECT_EQ(origin.easting, kD96TmFalseEasting);
  EXPECT_EQ(origin.northing, kD96TmFalseNorthing);
  // On the central meridian the northing is k0 times the meridian arc (GRS80, 45 deg:
  // 4 984 944.378 m).
  const PlanePoint meridian = D96TmFromGeographic(45.0, 15.0);
  EXPECT_EQ(meridian.easting, kD96TmFalseEasting);
  EXPECT_NEAR(meridian.northing, 0.9999 * 4984944.3779 + kD96TmFalseNorthing, 1e-3);
  // Symmetric about the central meridian.
  const PlanePoint west = D96TmFromGeographic(46.0, 13.0);
  const PlanePoint east = D96TmFromGeographic(46.0, 17.0);
  EXPECT_NEAR(west.easting + east.easting, 2.0 * kD96TmFalseEasting, 1e-9);
  EXPECT_EQ(west.northing, east.northing);
}

TEST(TransverseMercator, NoPointBeyondTheQuarterMeridian) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const PlanePoint cases[] = {
      {500000.0, 40.0e6}, {500000.0, -16.0e6}, {nan, 97000.0}, {412250.0, nan}, {inf, 0.0},
      {-inf, 0.0},        {1e300, 1e300},     {12.0e6, 5.0e6},  // 11 500 km east: eta ~ 1.8
  };
  for (const PlanePoint& plane : cases) {
    double latitude = 0.0, longitude = 0.0;
    GeographicFromD96Tm(plane, latitude, longitude);
    EXPECT_FALSE(std::fabs(longitude - 15.0) <= kD96TmHalfWidth && std::isfinite(latitude))
        << plane.easting << ", " << plane.northing;
  }
}

// The sines and cosines that the inverse projection and Bowring's method hand on agree with
// those of the degrees they come with, and the projection from them with the one from the
// degrees.
TEST(TransverseMercator, SinesHandedOnAgreeWithTheDegrees) {
  for (double latitude = 34.0; latitude <= 82.0; latitude += 1.5) {
    for (double offset = -3.5; offset <= 3.5; offset += 0.5) {
      SCOPED_TRACE(::testing::Message() << latitude << ", " << offset);
      const PlanePoint plane = D96TmFromGeographic(latitude, 15.0 + offset);
      GeodeticPoint point;
      GeodeticSines sines;
      GeographicFromD96Tm(plane, point.latitude, point.longitude, &sines);
      const GeodeticSines expected = SinesOf(point);
      EXPECT_NEAR(sines.sinLatitude, expected.sinLatitude, 1e-15);
      EXPECT_NEAR(sines.cosLatitude, expected.cosLatitude, 1e-15);
      EXPECT_NEAR(sines.sinLongitude, expected.sinLongitude, 1e-15);
      EXPECT_NEAR(sines.cosLongitude, expected.cosLongitude, 1e-15);

      point.height = 500.0;
      const CartesianPoint cartesian = CartesianFromGeodetic(point);
      GeodeticSines fromCartesian;
      const GeodeticPoint back =
          GeodeticFromCartesianIterated(cartesian.X, cartesian.Y, cartesian.Z, &fromCartesian);
      const PlanePoint again = D96TmFromGeographic(fromCartesian);
      const PlanePoint fromDegrees = D96TmFromGeographic(back.latitude, back.longitude);
      EXPECT_NEAR(again.easting, fromDegrees.easting, 1e-8);
      EXPECT_NEAR(again.northing, fromDegrees.northing, 1e-8);
      EXPECT_NEAR(again.easting, plane.easting, 1e-8);
      EXPECT_NEAR(again.northing, plane.northing, 1e-8);
    }
  }
}

TEST(QuasiGeoid, AgreesWithProjOnTheGeoTiff) {
  // The GeoTIFF holds float32 values: within 3 µm of the published millimetres.
  for (const auto& row : ReadReferenceTable("slo_vrp2016_koper_proj.txt", 3)) {
    const std::optional<double> n = QuasiGeoidHeight(row[0], row[1]);
    ASSERT_TRUE(n.has_value()) << row[0] << ", " << row[1];
    EXPECT_NEAR(*n, row[2], 3.0 * kMicrometre) << row[0] << ", " << row[1];
  }
}

// Every corner and a point on every edge take the grid's own value there. A point on the
// east or south edge lies on the far line of the last cell; read as the near line of a cell
// beyond, it would read past the table (weighted by zero, so only a sanitizer build sees it).
TEST(QuasiGeoid, PublishedValuesAndCrossCheck) {
  const struct {
    double latitude, longitude, n;
  } cases[] = {
      {46.05, 14.5, 46.479},   // the cross-check published with the grid
      {47.0, 13.0, 50.522},    // first value of the grid (north-west corner)
      {47.0, 13.0125, 50.478},  // the next grid point east
      {45.0, 17.0, 45.933},    // last value (south-east corner)
      {45.0, 16.9875, 45.964},
      {47.0, 17.0, 45.034},    // north-east corner
      {45.0, 13.0, 42.157},    // south-west corner
      {47.0, 15.0, 48.308},    // north edge
      {45.0, 15.0, 44.864},    // south edge
      {46.0, 13.0, 44.933},    // west edge
      {46.0, 17.0, 44.966},    // east edge
  };
  for (const auto& c : cases) {
    const std::optional<double> n = QuasiGeoidHeight(c.latitude, c.longitude);
    ASSERT_TRUE(n.has_value());
    EXPECT_NEAR(*n, c.n, 1e-12) << c.latitude << ", " << c.longitude;
  }
  // Half-way between two grid points of a row: the mean of their values.
  EXPECT_NEAR(*QuasiGeoidHeight(47.0, 13.00625), (50.522 + 50.478) / 2.0, 1e-12);
}

TEST(QuasiGeoid, NoValueOutsideTheGrid) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const auto below = [](double v) { return std::nextafter(v, v - 1.0); };
  const auto above = [](double v) { return std::nextafter(v, v + 1.0); };
  const struct {
    double latitude, longitude;
    bool hasValue;
  } cases[] = {
      {46.0, 13.0, true},          {46.0, 17.0, true},         {45.0, 15.0, true},
      {47.0, 15.0, true},          {46.0, below(13.0), false}, {46.0, above(17.0), false},
      {below(45.0), 15.0, false},  {above(47.0), 15.0, false}, {nan, 15.0, false},
      {46.0, nan, false},          {-46.0, 15.0, false},       {46.0, -15.0, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(QuasiGeoidHeight(c.latitude, c.longitude).has_value(), c.hasValue)
        << c.latitude << ", " << c.longitude;
  }
}

// The engine's closed form and Bowring's iteration (X, Y, Z -> phi, lambda, h) and the direct
// formula against PROJ's cart over the domain and over Slovenia.
TEST(GeographicCoordinates, AgreeWithProj) {
  for (const auto& row : ReadReferenceTable("grs80_cartesian_proj.txt", 6)) {
    SCOPED_TRACE(::testing::Message() << row[0] << ", " << row[1] << ", " << row[2]);
    for (const GeodeticPoint& g : {GeodeticFromCartesian(row[3], row[4], row[5]),
                                   GeodeticFromCartesianIterated(row[3], row[4], row[5])}) {
      EXPECT_NEAR(g.latitude, row[0], 1e-11);
      EXPECT_NEAR(g.longitude, row[1], 1e-11);
      EXPECT_NEAR(g.height, row[2], 1e-7);
    }
    const CartesianPoint c = CartesianFromGeodetic({row[1], row[0], row[2]});
    EXPECT_NEAR(c.X, row[3], 1e-7);
    EXPECT_NEAR(c.Y, row[4], 1e-7);
    EXPECT_NEAR(c.Z, row[5], 1e-7);
  }
}

TEST(EtrsForm, GeodeticFromEachForm) {
  const EtrsForm geographic{EtrsCoordinates::Geographic, EtrsHeight::Ellipsoidal};
  const EtrsForm geographicH{EtrsCoordinates::Geographic, EtrsHeight::Svs2010};
  const EtrsForm tm{EtrsCoordinates::Tm, EtrsHeight::Ellipsoidal};
  const EtrsForm tmH{EtrsCoordinates::Tm, EtrsHeight::Svs2010};
  const PlanePoint ljubljana = D96TmFromGeographic(46.05, 14.5);

  const auto g = GeodeticFromForm(geographic, {46.05, 14.5, 300.0});
  ASSERT_TRUE(g);
  EXPECT_EQ(g->latitude, 46.05);
  EXPECT_EQ(g->longitude, 14.5);
  EXPECT_EQ(g->height, 300.0);
  const auto gH = GeodeticFromForm(geographicH, {46.05, 14.5, 300.0});
  ASSERT_TRUE(gH);
  EXPECT_NEAR(gH->height, 346.479, 1e-9);  // h = H + N
  const auto t = GeodeticFromForm(tmH, {ljubljana.easting, ljubljana.northing, 300.0});
  ASSERT_TRUE(t);
  EXPECT_NEAR(t->latitude, 46.05, 1e-11);
  EXPECT_NEAR(t->longitude, 14.5, 1e-11);
  EXPECT_NEAR(t->height, 346.479, 1e-6);

  // And back.
  const auto numbers = FormFromGeodetic(tmH, {14.5, 46.05, 346.479});
  ASSERT_TRUE(numbers);
  EXPECT_NEAR((*numbers)[0], ljubljana.easting, 1e-9);
  EXPECT_NEAR((*numbers)[1], ljubljana.northing, 1e-9);
  EXPECT_NEAR((*numbers)[2], 300.0, 1e-9);
  const auto plain = FormFromGeodetic(tm, {14.5, 46.05, 346.479});
  ASSERT_TRUE(plain);
  EXPECT_EQ((*plain)[2], 346.479);
}

TEST(EtrsForm, NoPointWhereTheFormHasNone) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const EtrsForm geographic{EtrsCoordinates::Geographic, EtrsHeight::Ellipsoidal};
  const EtrsForm geographicH{EtrsCoordinates::Geographic, EtrsHeight::Svs2010};
  const EtrsForm tm{EtrsCoordinates::Tm, EtrsHeight::Ellipsoidal};
  const EtrsForm tmH{EtrsCoordinates::Tm, EtrsHeight::Svs2010};
  const PlanePoint vienna = D96TmFromGeographic(48.2, 16.37);  // north of the grid
  const PlanePoint farWest = D96TmFromGeographic(46.0, 11.4);   // beyond 3.5 deg
  const struct {
    const char* name;
    EtrsForm form;
    FormNumbers numbers;
    bool hasPoint;
  } cases[] = {
      {"geographic anywhere", geographic, {-60.0, 200.0, 1e9}, true},
      {"geographic NaN", geographic, {nan, 14.5, 300.0}, false},
      {"geographic infinite height", geographic, {46.0, 14.5, inf}, false},
      {"SVS2010 in the grid", geographicH, {46.0, 14.5, 300.0}, true},
      {"SVS2010 north of the grid", geographicH, {47.01, 14.5, 300.0}, false},
      {"SVS2010 east of the grid", geographicH, {46.0, 17.01, 300.0}, false},
      {"TM in Vienna", tm, {vienna.easting, vienna.northing, 300.0}, true},
      {"TM SVS2010 in Vienna", tmH, {vienna.easting, vienna.northing, 300.0}, false},
      {"TM beyond the zone", tm, {farWest.easting, farWest.northing, 0.0}, false},
      {"TM header read as zeros", tm, {0.0, 0.0, 0.0}, false},
      {"TM beyond the quarter meridian", tm, {500000.0, 40e6, 0.0}, false},
      {"TM infinite", tm, {inf, 97000.0, 0.0}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GeodeticFromForm(c.form, c.numbers).has_value(), c.hasPoint) << c.name;
  }
  // And the other way.
  EXPECT_FALSE(FormFromGeodetic(tm, {11.4, 46.0, 0.0}));
  EXPECT_TRUE(FormFromGeodetic(tm, {11.5, 46.0, 0.0}));
  EXPECT_FALSE(FormFromGeodetic(tmH, {16.37, 48.2, 0.0}));
  EXPECT_FALSE(FormFromGeodetic(geographicH, {12.9, 46.0, 0.0}));
  EXPECT_TRUE(FormFromGeodetic(geographic, {12.9, 46.0, 0.0}));
}

}  // namespace
}  // namespace koravin
