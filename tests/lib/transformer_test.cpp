// The public API as a program that links libkoravin sees it: only <koravin/koravin.h>.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <span>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "koravin/koravin.h"

namespace koravin {
namespace {

const std::string kData = KORAVIN_TEST_DATA_DIR;

std::vector<std::string> Lines(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// A value written with as many decimals as `written` has, as printf rounds it (exactly).
std::string Like(double value, const std::string& written) {
  const std::size_t point = written.find('.');
  const int decimals =
      point == std::string::npos ? 0 : static_cast<int>(written.size() - point - 1);
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// An XYZ file's run: the lines of three numbers are compared with their output lines.
struct XyzCase {
  const char* name;
  const char* input;
  const char* output;  // the command line's output, made with the same choices
  Frame source;
  Frame target;
  CoordinateForm coordinates;
  HeightForm height;
  // ETRS89 on both sides: `coordinates` and `height` are the target's form, the source's
  // is X, Y, Z, and no epoch is given.
  bool conversion = false;
};

class GoldenRuns : public testing::TestWithParam<XyzCase> {};

// Fault: the library's chain or its forms differ from the run's in any bit that shows in
// the last written digit (another order of the engine's calls, another epoch).
TEST_P(GoldenRuns, EqualTheCommandLinesOutputToTheLastDigit) {
  const XyzCase& c = GetParam();
  std::vector<std::string> input = Lines(kData + "/" + c.input);
  std::erase(input, std::string());  // an empty line has no output line
  const std::vector<std::string> output = Lines(kData + "/" + c.output);
  std::vector<double> x, y, z;
  std::vector<std::size_t> lineOf;
  for (std::size_t i = 0; i < input.size(); ++i) {
    const std::vector<std::string> words = Words(input[i]);
    char* end = nullptr;
    if (words.size() != 3 || (std::strtod(words[0].c_str(), &end), *end != '\0')) continue;
    x.push_back(std::stod(words[0]));
    y.push_back(std::stod(words[1]));
    z.push_back(std::stod(words[2]));
    lineOf.push_back(i);
  }
  ASSERT_FALSE(x.empty());
  TransformerOptions options;
  options.source = c.source;
  options.target = c.target;
  if (c.conversion) {
    options.to = {c.coordinates, c.height};
  } else {
    options.epoch = EpochOf({2021, 7, 1, 12, 0, 0});
    options.etrsCoordinates = c.coordinates;
    options.etrsHeight = c.height;
  }
  std::vector<PointResult> results(x.size());
  Transformer(options).Transform({x, y, z}, {}, results);
  // A line that is not transformed is copied where the two sides have one form and left out
  // of the output where they differ.
  const bool oneForm = c.coordinates == CoordinateForm::Xyz;
  int compared = 0;
  std::size_t next = 0;  // the output line of the next input line that has one
  std::size_t k = 0;
  for (std::size_t i = 0; i < input.size(); ++i) {
    const bool point = k < lineOf.size() && lineOf[k] == i;
    if (!point || results[k] != PointResult::Transformed) {
      if (point) ++k;
      if (oneForm) ++next;
      continue;
    }
    ASSERT_LT(next, output.size()) << "line " << i + 1;
    const std::vector<std::string> written = Words(output[next++]);
    ASSERT_EQ(written.size(), 3u);
    EXPECT_EQ(Like(x[k], written[0]), written[0]) << "line " << i + 1;
    EXPECT_EQ(Like(y[k], written[1]), written[1]) << "line " << i + 1;
    EXPECT_EQ(Like(z[k], written[2]), written[2]) << "line " << i + 1;
    ++k;
    ++compared;
  }
  EXPECT_EQ(next, output.size());
  EXPECT_GT(compared, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Library, GoldenRuns,
    testing::Values(
        XyzCase{"ToD96Xyz", "forms/itrs.xyz", "forms/itrs_D96-17.xyz", Frame::Itrf2014,
                Frame::D96_17, CoordinateForm::Xyz, HeightForm::Ellipsoidal},
        XyzCase{"ToD96Geographic", "forms/itrs.xyz", "forms/itrs_D96-17_GEO.xyz",
                Frame::Itrf2014, Frame::D96_17, CoordinateForm::Geographic,
                HeightForm::Ellipsoidal},
        XyzCase{"ToD96GeographicSvs2010", "forms/itrs.xyz", "forms/itrs_D96-17_GEO_SVS2010.xyz",
                Frame::Itrf2014, Frame::D96_17, CoordinateForm::Geographic, HeightForm::Svs2010},
        XyzCase{"ToD96TmSvs2010", "forms/itrs.xyz", "forms/itrs_D96-17_TM_SVS2010.xyz",
                Frame::Itrf2014, Frame::D96_17, CoordinateForm::Tm, HeightForm::Svs2010},
        XyzCase{"D96XyzToTmSvs2010", "forms/etrs.xyz", "forms/etrs_D96-17_TM_SVS2010.xyz",
                Frame::D96_17, Frame::D96_17, CoordinateForm::Tm, HeightForm::Svs2010, true},
        XyzCase{"D17ToD96Xyz", "forms/etrs.xyz", "forms/etrs_D96-17_XYZ.xyz", Frame::D17,
                Frame::D96_17, CoordinateForm::Xyz, HeightForm::Ellipsoidal, true}),
    [](const testing::TestParamInfo<XyzCase>& info) { return std::string(info.param.name); });

// Fault: a per-point epoch not reaching its point, or the default epoch (D17's) used
// instead: on the geocentric path and on the path of the geographic and D96/TM forms, on
// either side, with and without velocities.
TEST(Transformer, PerPointEpochsEqualOneEpochTransformations) {
  const struct {
    const char* name;
    Frame source;
    Frame target;
    CoordinateForm coordinates;
    HeightForm height;
    bool velocities;
    std::vector<double> point;  // Ljubljana in the source's form
  } cases[] = {
      {"ITRS to X, Y, Z", Frame::Itrf2020, Frame::D96_17, CoordinateForm::Xyz,
       HeightForm::Ellipsoidal, true, {4292612.9106, 1113638.8614, 4569213.5490}},
      {"ITRS to geographic", Frame::Itrf2020, Frame::D96_17, CoordinateForm::Geographic,
       HeightForm::Ellipsoidal, false, {4292612.9106, 1113638.8614, 4569213.5490}},
      {"ITRS to D96/TM, SVS2010", Frame::Itrf2020, Frame::D96_17, CoordinateForm::Tm,
       HeightForm::Svs2010, true, {4292612.9106, 1113638.8614, 4569213.5490}},
      {"D96/TM to ITRS", Frame::D96_17, Frame::Itrf2014, CoordinateForm::Tm,
       HeightForm::Ellipsoidal, false, {461307.139, 101254.902, 346.5}},
  };
  const std::vector<double> epochs{2000.5, 2016.75, 2024.25};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TransformerOptions options;
    options.source = c.source;
    options.target = c.target;
    options.etrsCoordinates = c.coordinates;
    options.etrsHeight = c.height;
    std::vector<double> x(3, c.point[0]), y(3, c.point[1]), z(3, c.point[2]);
    std::vector<double> vx(3, -0.0151), vy(3, 0.0179), vz(3, 0.0107);
    const Points together = c.velocities ? Points{x, y, z, vx, vy, vz} : Points{x, y, z};
    ASSERT_EQ(Transformer(options).Transform(together, epochs), 3u);
    for (std::size_t i = 0; i < epochs.size(); ++i) {
      options.epoch = epochs[i];
      double px = c.point[0], py = c.point[1], pz = c.point[2];
      double pvx = -0.0151, pvy = 0.0179, pvz = 0.0107;
      const Points alone = c.velocities ? Points{{&px, 1}, {&py, 1}, {&pz, 1}, {&pvx, 1},
                                                 {&pvy, 1}, {&pvz, 1}}
                                        : Points{{&px, 1}, {&py, 1}, {&pz, 1}};
      ASSERT_EQ(Transformer(options).Transform(alone), 1u);
      EXPECT_EQ(x[i], px);
      EXPECT_EQ(y[i], py);
      EXPECT_EQ(z[i], pz);
      EXPECT_EQ(vx[i], pvx);
    }
    EXPECT_NE(z[0], z[2]);  // the epochs matter
  }
}

// Fault: a number that is no epoch of determination (a Unix time, an MJD, a year before the
// Gregorian calendar) taken as one, giving positions kilometres off, or NaN reported as a
// transformed point.
TEST(Transformer, EpochsOutsideTheCalendarAreRefused) {
  const double first = EpochOf({1582, 10, 15, 0, 0, 0});
  const double last = EpochOf({9999, 12, 31, 23, 59, 59});
  EXPECT_EQ(CheckEpoch(first), first);
  EXPECT_EQ(CheckEpoch(last), last);
  TransformerOptions options;
  for (const double epoch : {std::nextafter(first, 0.0), 10000.0, 1000.0, 60000.5, 1.7e9, 1e20,
                             1e300, -2021.5, double(NAN), double(INFINITY)}) {
    options.epoch = epoch;
    EXPECT_THROW(Transformer{options}, Error) << epoch;
    EXPECT_THROW(CheckEpoch(epoch), Error) << epoch;
  }

  // Per point: such a point is not transformed and keeps its values (one outside the domain
  // too: the epoch is the reason given), on the geocentric path and on the forms' path.
  for (const CoordinateForm form : {CoordinateForm::Xyz, CoordinateForm::Geographic}) {
    SCOPED_TRACE(static_cast<int>(form));
    TransformerOptions perPoint;
    perPoint.source = Frame::Itrf2020;
    perPoint.target = Frame::D96_17;
    perPoint.etrsCoordinates = form;
    const std::vector<double> epochs{first, 1.7e9, 60000.5, 1e300, 1000.0, last};
    const std::vector<double> x{4292612.9106, 4292612.9106, 4292612.9106, 4292612.9106, 0.0,
                                4292612.9106};
    const std::vector<double> y(6, 1113638.8614), z(6, 4569213.5490);
    std::vector<double> ox(6), oy(6), oz(6);
    std::vector<PointResult> results(6);
    EXPECT_EQ(Transformer(perPoint).Transform({x, y, z}, {ox, oy, oz}, epochs, results), 2u);
    const std::vector<PointResult> expected{
        PointResult::Transformed,  PointResult::EpochOutside, PointResult::EpochOutside,
        PointResult::EpochOutside, PointResult::EpochOutside, PointResult::Transformed};
    EXPECT_EQ(results, expected);
    for (std::size_t i = 1; i < 5; ++i) {
      EXPECT_EQ(ox[i], x[i]) << i;
      EXPECT_EQ(oy[i], y[i]) << i;
      EXPECT_EQ(oz[i], z[i]) << i;
    }
    EXPECT_TRUE(std::isfinite(ox[0]) && std::isfinite(ox[5]));
    EXPECT_NE(oz[0], z[0]);
    // An epoch that is not a number at all is a missing value, as a coordinate's.
    const std::vector<double> notANumber{2021.5, NAN, 2021.5, 2021.5, 2021.5, 2021.5};
    EXPECT_EQ(Transformer(perPoint).Transform({x, y, z}, {ox, oy, oz}, notANumber, results), 4u);
    EXPECT_EQ(results[1], PointResult::NotANumber);
    EXPECT_EQ(results[4], PointResult::PositionOutside);
  }
}

// Fault: outside points transformed anyway, or their values changed; the input of an
// out-of-place call written to.
TEST(Transformer, OutsidePointsKeepTheirValuesAndSayWhy) {
  TransformerOptions options;
  options.source = Frame::D96_17;
  options.target = Frame::Itrf2014;
  options.epoch = 2021.5;
  const std::vector<double> x{4292609.797, 0.0, 4292609.797}, y{1113638.982, 0.0, 1113638.982},
      z{4569215.417, 0.0, 4569215.417}, vx{0.0, 0.0, 2.0}, vy(3, 0.0), vz(3, 0.0);
  std::vector<double> ox(3), oy(3), oz(3), ovx(3), ovy(3), ovz(3);
  std::vector<PointResult> results(3);
  const std::size_t transformed =
      Transformer(options).Transform({x, y, z, vx, vy, vz}, {ox, oy, oz, ovx, ovy, ovz}, {},
                                     results);
  EXPECT_EQ(transformed, 1u);
  EXPECT_EQ(results[0], PointResult::Transformed);
  EXPECT_EQ(results[1], PointResult::PositionOutside);
  EXPECT_EQ(results[2], PointResult::VelocityOutside);
  EXPECT_NE(ox[0], x[0]);
  EXPECT_EQ(ox[1], 0.0);
  EXPECT_EQ(ox[2], x[2]);
  EXPECT_EQ(ovx[2], 2.0);
}

// Fault: a point's true reason lost (one outside the quasi-geoid's grid or the D96/TM zone
// reported as outside the domain), or a NaN in one point failing the whole call or being
// passed on as transformed; on each of the three paths (geocentric blocks, the forms'
// points, the conversion).
TEST(Transformer, EachPointSaysWhyItWasNotTransformed) {
  struct Case {
    const char* name;
    Frame source, target;
    SideForm from, to;
    std::vector<double> x, y, z, vx, vy, vz;
    std::vector<PointResult> expected;
  };
  const PointResult T = PointResult::Transformed, Out = PointResult::PositionOutside,
                    Vel = PointResult::VelocityOutside, Grid = PointResult::OutsideGeoidGrid,
                    Zone = PointResult::OutsideTmZone, Nan = PointResult::NotANumber;
  const double nan = NAN, inf = INFINITY;
  const SideForm xyz, tmH{CoordinateForm::Tm, HeightForm::Svs2010},
      geoH{CoordinateForm::Geographic, HeightForm::Svs2010};
  const Case cases[] = {
      {"geocentric", Frame::D96_17, Frame::Itrf2020, xyz, xyz,
       {4292609.797, nan, 0.0, 4292609.797, 4292609.797},
       {1113638.982, 1113638.982, 0.0, 1113638.982, 1113638.982},
       {4569215.417, 4569215.417, 0.0, 4569215.417, 4569215.417},
       {0.0, 0.0, 0.0, 2.0, inf}, {0.0, 0.0, 0.0, 0.0, 0.0}, {0.0, 0.0, 0.0, 0.0, 0.0},
       {T, Nan, Out, Vel, Nan}},
      // Latitude 46 deg: inside the grid; 44 deg: inside the domain, outside the grid.
      {"forms", Frame::D96_17, Frame::Itrf2020, geoH, xyz,
       {46.0, 44.0, 46.0, nan, 46.0}, {15.0, 15.0, 15.0, 15.0, 15.0},
       {300.0, 300.0, 300.0, 300.0, 300.0}, {0.0, 0.0, 2.0, 0.0, 0.0},
       {0.0, 0.0, 0.0, 0.0, 0.0}, {0.0, 0.0, 0.0, 0.0, -inf}, {T, Grid, Vel, Nan, Nan}},
      {"forms out", Frame::Itrf2020, Frame::D96_17, xyz, tmH,
       {4292612.9106, 4200000.0, 4292612.9106}, {1113638.8614, 1600000.0, 1113638.8614},
       {4569213.5490, 4569213.5490, 4569213.5490}, {}, {}, {}, {T, Zone, T}},
      {"conversion", Frame::D17, Frame::D96_17, xyz, tmH,
       {4292612.9106, 4200000.0, nan}, {1113638.8614, 1600000.0, 1113638.8614},
       {4569213.5490, 4569213.5490, 4569213.5490}, {}, {}, {}, {T, Zone, Nan}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TransformerOptions options;
    options.source = c.source;
    options.target = c.target;
    options.from = c.from;
    options.to = c.to;
    if (c.source != Frame::D17) options.epoch = 2021.5;
    std::vector<double> x = c.x, y = c.y, z = c.z, vx = c.vx, vy = c.vy, vz = c.vz;
    std::vector<PointResult> results(x.size());
    const std::size_t expectedCount = static_cast<std::size_t>(
        std::count(c.expected.begin(), c.expected.end(), PointResult::Transformed));
    EXPECT_EQ(Transformer(options).Transform({x, y, z, vx, vy, vz}, {}, results), expectedCount);
    EXPECT_EQ(results, c.expected);
    for (std::size_t i = 0; i < x.size(); ++i) {
      if (results[i] == PointResult::Transformed) continue;
      EXPECT_EQ(std::bit_cast<std::uint64_t>(x[i]), std::bit_cast<std::uint64_t>(c.x[i])) << i;
      EXPECT_EQ(std::bit_cast<std::uint64_t>(z[i]), std::bit_cast<std::uint64_t>(c.z[i])) << i;
    }
  }
}

// Fault: a bad argument accepted, or half the points written before it is noticed.
TEST(Transformer, BadArgumentsThrowAndWriteNothing) {
  TransformerOptions options;
  options.epoch = 2021.5;
  const Transformer transformer(options);
  std::vector<double> x{4292609.797, 4292609.797}, y{1113638.982, 1113638.982},
      z{4569215.417, 4569215.417}, shortZ{4569215.417};
  EXPECT_THROW(transformer.Transform({x, y, shortZ}), Error);
  std::vector<double> vx{0.0, 0.0};
  EXPECT_THROW(transformer.Transform({x, y, z, vx}), Error);  // vy, vz missing
  EXPECT_EQ(x[0], 4292609.797);
  EXPECT_THROW(FrameFromName("ITRF2099"), Error);
  EXPECT_EQ(FrameFromName("itrf2020"), Frame::Itrf2020);
  EXPECT_EQ(FrameName(Frame::D96_17), "D96-17");
  EXPECT_THROW(EpochOf({2021, 2, 29, 12, 0, 0}), Error);
  TransformerOptions same;
  same.source = Frame::Itrf2014;
  same.target = Frame::Itrf2020;
  EXPECT_THROW(Transformer{same}, Error);
  TransformerOptions d17Tm;
  d17Tm.source = Frame::D17;
  d17Tm.etrsCoordinates = CoordinateForm::Tm;
  EXPECT_THROW(Transformer{d17Tm}, Error);
  TransformerOptions noEpoch;
  const Transformer withoutEpoch(noEpoch);
  std::vector<double> one{4292609.797};
  EXPECT_THROW(withoutEpoch.Transform({one, one, one}), Error);
}

// Fault: a conversion on the ETRS89 side that moves the velocities, loses a point that has
// no value in the target's form, or does not come back to where it started.
TEST(Transformer, ConversionsKeepVelocitiesAndReturn) {
  TransformerOptions there;
  there.source = Frame::D17;
  there.target = Frame::D96_17;
  there.to = {CoordinateForm::Tm, HeightForm::Svs2010};
  TransformerOptions back;
  back.source = Frame::D96_17;
  back.target = Frame::D17;
  back.from = there.to;
  // Ljubljana, a point of the domain outside the quasi-geoid's grid (Vienna), and Ljubljana
  // with a velocity beyond 1 m/yr.
  const std::vector<double> x{4292613.496380370, 4083898.0, 4292613.496380370},
      y{1113638.339109764, 1202435.0, 1113638.339109764},
      z{4569213.122566377, 4731470.0, 4569213.122566377}, vx{-0.0001, 0.0, 0.0},
      vy{0.0002, 0.0, 1.5}, vz{0.0003, 0.0, 0.0};
  std::vector<double> e(3), n(3), h(3), ovx(3), ovy(3), ovz(3);
  std::vector<PointResult> results(3);
  EXPECT_EQ(Transformer(there).Transform({x, y, z, vx, vy, vz}, {e, n, h, ovx, ovy, ovz}, {},
                                         results),
            1u);
  const std::vector<PointResult> expected{PointResult::Transformed, PointResult::OutsideGeoidGrid,
                                          PointResult::VelocityOutside};
  EXPECT_EQ(results, expected);
  for (const std::size_t i : {1u, 2u}) {  // not converted: the values as given
    EXPECT_EQ(e[i], x[i]) << i;
    EXPECT_EQ(n[i], y[i]) << i;
    EXPECT_EQ(h[i], z[i]) << i;
  }
  EXPECT_EQ(ovx, vx);
  EXPECT_EQ(ovy, vy);
  EXPECT_EQ(ovz, vz);
  std::vector<double> bx{e[0]}, by{n[0]}, bz{h[0]};
  EXPECT_EQ(Transformer(back).Transform({bx, by, bz}), 1u);
  EXPECT_NEAR(bx[0], x[0], 1e-4);
  EXPECT_NEAR(by[0], y[0], 1e-4);
  EXPECT_NEAR(bz[0], z[0], 1e-4);
}

// Fault: the forms of a transformer's sides accepted where they mean nothing or twice.
TEST(Transformer, SideFormsNamedOnceWhereTheyMeanSomething) {
  const auto options = [](Frame source, Frame target) {
    TransformerOptions o;
    o.source = source;
    o.target = target;
    return o;
  };
  TransformerOptions withEpoch = options(Frame::D17, Frame::D96_17);
  withEpoch.epoch = 2021.5;
  TransformerOptions sameForm = options(Frame::D96_17, Frame::D96_17);
  TransformerOptions etrsFormInConversion = options(Frame::D17, Frame::D96_17);
  etrsFormInConversion.etrsCoordinates = CoordinateForm::Geographic;
  TransformerOptions twice = options(Frame::D96_17, Frame::Itrf2014);
  twice.etrsCoordinates = CoordinateForm::Tm;
  twice.from.coordinates = CoordinateForm::Geographic;
  TransformerOptions itrsSideGeographic = options(Frame::Itrf2014, Frame::D96_17);
  itrsSideGeographic.from.coordinates = CoordinateForm::Geographic;
  TransformerOptions d17Svs2010 = options(Frame::D96_17, Frame::D17);
  d17Svs2010.to = {CoordinateForm::Geographic, HeightForm::Svs2010};
  for (const TransformerOptions& bad :
       {withEpoch, sameForm, etrsFormInConversion, twice, itrsSideGeographic, d17Svs2010}) {
    EXPECT_THROW(Transformer{bad}, Error);
  }

  // The ETRS89 side's own options stand for the ETRS89 form: the same results.
  TransformerOptions bySide = options(Frame::Itrf2014, Frame::D96_17);
  bySide.epoch = 2021.5;
  bySide.to = {CoordinateForm::Tm, HeightForm::Svs2010};
  TransformerOptions byEtrs = bySide;
  byEtrs.to = {};
  byEtrs.etrsCoordinates = CoordinateForm::Tm;
  byEtrs.etrsHeight = HeightForm::Svs2010;
  std::vector<double> x1{4292609.797}, y1{1113638.982}, z1{4569215.417};
  std::vector<double> x2 = x1, y2 = y1, z2 = z1;
  Transformer(bySide).Transform({x1, y1, z1});
  Transformer(byEtrs).Transform({x2, y2, z2});
  EXPECT_EQ(x1, x2);
  EXPECT_EQ(z1, z2);

  // A conversion takes no epochs per point either.
  const Transformer conversion(options(Frame::D17, Frame::D96_17));
  std::vector<double> one{4292609.797}, epochs{2021.5};
  EXPECT_THROW(conversion.Transform({one, one, one}, epochs), Error);
}

// Fault: a stop asked for and not heeded, or heeded in the middle of a block: on the
// geocentric path, the forms' path and a conversion's.
TEST(Transformer, AStopEndsTheWorkBetweenBlocksOfPoints) {
  TransformerOptions geocentric;
  geocentric.source = Frame::Itrf2014;
  geocentric.target = Frame::D96_17;
  geocentric.epoch = 2021.5;
  TransformerOptions tm = geocentric;
  tm.etrsCoordinates = CoordinateForm::Tm;
  TransformerOptions conversion;
  conversion.source = Frame::D96_17;
  conversion.target = Frame::D96_17;
  conversion.to.coordinates = CoordinateForm::Tm;
  constexpr std::size_t kBlock = 65536;
  const std::size_t n = 3 * kBlock + 5;
  for (const TransformerOptions& options : {geocentric, tm, conversion}) {
    std::vector<double> x(n, 4292612.9106), y(n, 1113638.8614), z(n, 4569213.5490);
    int asked = 0;
    const std::size_t done =
        Transformer(options).Transform({x, y, z}, {}, {}, [&asked] { return ++asked == 2; });
    EXPECT_EQ(asked, 2);  // before the second block and before the third
    EXPECT_EQ(done, 2 * kBlock);
    EXPECT_NE(x[2 * kBlock - 1], 4292612.9106);
    EXPECT_EQ(x[2 * kBlock], 4292612.9106);
    EXPECT_EQ(x[n - 1], 4292612.9106);
  }
}

// Fault: a call shared between threads that differs from the same points done in calls
// too small to be shared (a block done twice or not at all, a result or a count lost, a
// block written into another's place): every kind of work of Transform (at rest and with
// velocities, the forms, a conversion), with per-point epochs and points that fail.
TEST(Transformer, ALargeCallGivesTheBitsOfSmallCalls) {
  TransformerOptions atRest;
  atRest.source = Frame::Itrf2020;
  atRest.target = Frame::D96_17;
  TransformerOptions toItrs;
  toItrs.source = Frame::D17;
  toItrs.target = Frame::Itrf2014;
  TransformerOptions tm = atRest;
  tm.etrsCoordinates = CoordinateForm::Tm;
  tm.etrsHeight = HeightForm::Svs2010;
  TransformerOptions conversion;
  conversion.source = Frame::D96_17;
  conversion.target = Frame::D17;
  const struct {
    const char* name;
    TransformerOptions options;
    bool velocities;
  } cases[] = {{"ITRS -> ETRS89 at rest", atRest, false},
               {"ITRS -> ETRS89 with velocities", atRest, true},
               {"ETRS89 -> ITRS", toItrs, false},
               {"ITRS -> D96/TM, SVS2010", tm, false},
               {"D96-17 -> D17", conversion, true}};
  const std::size_t n = 5 * 65536 + 123;
  std::vector<double> columns[6], epochs(n);
  std::uint64_t state = 7;
  const auto unit = [&state] {  // a small fixed generator: the same points everywhere
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>(state >> 11) / 9007199254740992.0;
  };
  for (std::size_t i = 0; i < n; ++i) {
    const double values[6] = {4292612.9106 + 4e4 * (unit() - 0.5),
                              1113638.8614 + 4e4 * (unit() - 0.5),
                              4569213.5490 + 4e4 * (unit() - 0.5),
                              -0.0151 + 0.01 * unit(), 0.0179, 0.0107};
    for (int c = 0; c < 6; ++c) columns[c].push_back(values[c]);
    epochs[i] = 1990.0 + 40.0 * unit();
  }
  columns[0][65535] = 1e7;                                         // outside
  columns[4][65536] = 2.0;                                         // implausible
  columns[2][3 * 65536 + 1] = std::numeric_limits<double>::quiet_NaN();
  epochs[4 * 65536 + 2] = 1066.0;                                  // before the calendar
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Transformer transformer(c.options);
    const bool conversion = c.options.source == Frame::D96_17 && c.options.target == Frame::D17;
    const auto points = [&](std::vector<double>* arrays, std::size_t first, std::size_t count) {
      const auto span = [&](int k) { return std::span<double>(arrays[k].data() + first, count); };
      return c.velocities ? Points{span(0), span(1), span(2), span(3), span(4), span(5)}
                          : Points{span(0), span(1), span(2)};
    };
    std::vector<double> whole[6], pieces[6];
    for (int k = 0; k < 6; ++k) whole[k] = pieces[k] = columns[k];
    std::vector<PointResult> wholeResults(n), pieceResults(n);
    const std::span<const double> noEpochs;
    const std::size_t done = transformer.Transform(
        points(whole, 0, n), conversion ? noEpochs : std::span<const double>(epochs),
        wholeResults);
    std::size_t piecesDone = 0;
    for (std::size_t first = 0; first < n; first += 50000) {
      const std::size_t count = std::min<std::size_t>(50000, n - first);
      piecesDone += transformer.Transform(
          points(pieces, first, count),
          conversion ? noEpochs : std::span<const double>(epochs.data() + first, count),
          std::span<PointResult>(pieceResults.data() + first, count));
    }
    EXPECT_EQ(done, piecesDone);
    EXPECT_LT(done, n);
    EXPECT_GT(done, n - 10);
    for (std::size_t i = 0; i < n; ++i) {
      ASSERT_EQ(wholeResults[i], pieceResults[i]) << "point " << i;
      for (int k = 0; k < (c.velocities ? 6 : 3); ++k) {
        ASSERT_EQ(std::bit_cast<std::uint64_t>(whole[k][i]),
                  std::bit_cast<std::uint64_t>(pieces[k][i]))
            << "point " << i << ", column " << k;
      }
    }
  }
}

// Fault: a stop asked on another thread than the caller's (where Python cannot hear a
// Ctrl-C), a block started after the stop or one before it left undone, or an exception of
// the stop request lost or ending the process, in a call shared between threads.
TEST(Transformer, ALargeCallAsksItsStopOnTheCallingThread) {
  TransformerOptions options;
  options.source = Frame::Itrf2014;
  options.target = Frame::D96_17;
  options.epoch = 2021.5;
  constexpr std::size_t kBlock = 65536;
  const std::size_t n = 12 * kBlock + 7;
  for (const int stopAt : {1, 5, 12, 13}) {  // 12 asks before the 13 blocks: 13 never stops
    SCOPED_TRACE(stopAt);
    std::vector<double> x(n, 4292612.9106), y(n, 1113638.8614), z(n, 4569213.5490);
    int asked = 0;
    bool elsewhere = false;
    const std::thread::id caller = std::this_thread::get_id();
    const std::size_t done = Transformer(options).Transform({x, y, z}, {}, {}, [&] {
      elsewhere = elsewhere || std::this_thread::get_id() != caller;
      return ++asked == stopAt;
    });
    EXPECT_FALSE(elsewhere);
    const std::size_t blocks = std::min<std::size_t>(stopAt, 13);
    EXPECT_EQ(asked, std::min(stopAt, 12));
    EXPECT_EQ(done, std::min(n, blocks * kBlock));
    for (std::size_t i = 0; i < n; i += kBlock / 2) {
      EXPECT_EQ(x[i] == 4292612.9106, i >= done) << "point " << i;
    }
  }
  std::vector<double> x(n, 4292612.9106), y(n, 1113638.8614), z(n, 4569213.5490);
  int asked = 0;
  EXPECT_THROW(Transformer(options).Transform({x, y, z}, {}, {},
                                              [&]() -> bool {
                                                if (++asked == 3) throw std::runtime_error("no");
                                                return false;
                                              }),
               std::runtime_error);
  EXPECT_EQ(asked, 3);
}

// A folder of its own under the system's temporary folder, removed at the end.
class TemporaryFolder {
 public:
  TemporaryFolder()
      : path_(std::filesystem::temp_directory_path() /
              ("koravin_lib_" +
               std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()))) {
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TemporaryFolder() { std::filesystem::remove_all(path_); }
  const std::filesystem::path& Path() const { return path_; }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  std::filesystem::path path_;
};

// Fault: the file run's output, counts or messages lost between the run and the caller.
TEST(RunFile, RunsAFileAsTheCommandLineAndReturnsWhatHappened) {
  const TemporaryFolder temporary;
  const std::filesystem::path& folder = temporary.Path();
  FileRunOptions options;
  options.source = Frame::Itrf2014;
  options.target = Frame::D96_17;
  options.time = UtcTime{2021, 7, 1, 12, 0, 0};
  options.etrsCoordinates = CoordinateForm::Geographic;
  options.outputFolder = folder.string();
  const FileRunResult result = RunFile(kData + "/forms/itrs.xyz", options);
  EXPECT_EQ(result.status, RunStatus::Completed);
  ASSERT_EQ(result.outputs.size(), 2u);
  EXPECT_EQ(Lines(result.outputs[0]), Lines(kData + "/forms/itrs_D96-17_GEO.xyz"));
  EXPECT_EQ(result.points, 9u);  // the header line too, outside the domain
  // The two sides' forms differ: the header is left out of the output, not copied.
  EXPECT_EQ(result.outside, 0u);
  EXPECT_EQ(result.omitted, 1u);
  ASSERT_FALSE(result.messages.empty());
  EXPECT_EQ(result.messages.back().caption, "Obvestilo");

  // A conversion on the ETRS89 side, without a time.
  FileRunOptions conversion;
  conversion.source = Frame::D96_17;
  conversion.target = Frame::D96_17;
  conversion.to = {CoordinateForm::Tm, HeightForm::Svs2010};
  conversion.outputFolder = folder.string();
  const FileRunResult converted = RunFile(kData + "/forms/etrs.xyz", conversion);
  EXPECT_EQ(converted.status, RunStatus::Completed);
  ASSERT_EQ(converted.outputs.size(), 2u);
  EXPECT_EQ(Lines(converted.outputs[0]), Lines(kData + "/forms/etrs_D96-17_TM_SVS2010.xyz"));
  conversion.time = UtcTime{2021, 7, 1, 12, 0, 0};
  EXPECT_THROW(RunFile(kData + "/forms/etrs.xyz", conversion), Error);

  const FileRunResult refused = RunFile((folder / "missing.xyz").string(), options);
  EXPECT_EQ(refused.status, RunStatus::Refused);
  ASSERT_EQ(refused.messages.size(), 1u);
  EXPECT_EQ(refused.messages[0].kind, MessageKind::Error);
}

// Fault: a stop not heard by the run, or its outputs put in place anyway.
TEST(RunFile, AStoppedRunPutsNothingInPlace) {
  const TemporaryFolder folder;
  FileRunOptions options;
  options.source = Frame::Itrf2014;
  options.target = Frame::D96_17;
  options.time = UtcTime{2021, 7, 1, 12, 0, 0};
  options.outputFolder = folder.Path().string();
  const FileRunResult first = RunFile(kData + "/forms/itrs.xyz", options);
  ASSERT_EQ(first.status, RunStatus::Completed);
  const std::vector<std::string> names = folder.Names();
  const std::vector<std::string> before = Lines(first.outputs[0]);

  options.time = UtcTime{2001, 7, 1, 12, 0, 0};  // another output
  int asked = 0;
  options.stop = [&asked] { return ++asked == 3; };  // in the main pass
  const FileRunResult stopped = RunFile(kData + "/forms/itrs.xyz", options);
  EXPECT_EQ(stopped.status, RunStatus::Interrupted);
  EXPECT_TRUE(stopped.outputs.empty());
  EXPECT_EQ(folder.Names(), names);  // no temporary file left either
  EXPECT_EQ(Lines(first.outputs[0]), before);
  ASSERT_FALSE(stopped.messages.empty());
  EXPECT_EQ(stopped.messages.back().kind, MessageKind::Error);
  EXPECT_NE(stopped.messages.back().text.find("prekinjena"), std::string::npos);
}

// Fault: a NUL in a path cutting it short at the system call, so that the run reads or
// writes another file than the one named.
TEST(RunFile, APathWithANulIsRefused) {
  const TemporaryFolder folder;
  const std::string junk("\0junk", 5);
  FileRunOptions options;
  options.time = UtcTime{2021, 7, 1, 12, 0, 0};
  options.outputFolder = folder.Path().string() + junk;
  EXPECT_THROW(RunFile(kData + "/csv/velocities.csv", options), Error);
  options.outputFolder = folder.Path().string();
  EXPECT_THROW(RunFile(kData + "/csv/velocities.csv" + junk, options), Error);
  EXPECT_TRUE(folder.Names().empty());
}

}  // namespace
}  // namespace koravin
