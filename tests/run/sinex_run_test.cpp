// The SINEX kind end to end: the stations' values against the chain and the CSV run, the
// matrix against J C J^T with J from finite differences of the chain's own point runs, the
// way back, and the refusals of bad files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "calendar/determination_time.h"
#include "engine/chain_linear_part.h"
#include "engine/domain.h"
#include "engine/transform.h"
#include "files/sinex_format.h"
#include "run/run.h"
#include "tests/run/sinex_fixture.h"

namespace koravin {
namespace {

using testing::Cp;
using testing::DataFile;
using testing::LinesOf;
using testing::ReadBytes;

using testing::Covariance;
using testing::Dense;
using testing::DifferencedJacobian;
using testing::Document;
using testing::Inverse;
using testing::Layout;
using testing::MakeDocument;
using testing::Parse;
using testing::Parsed;
using testing::Replace;
using testing::TypeWord;

// Short name for the fixture's station table; its first entry is the point at which the linear
// part is differenced below.
const auto& kStations = testing::kSinexStations;

// Gives the shared fixture a name of its own for this suite. Its session_, host_ and folder_ live
// for a whole test, so a test that runs several files replaces host_ before each run; otherwise
// the messages of earlier runs would still be there to be checked.
class SinexRun : public testing::SinexRunTest {};

// Runs through all 2 x 2 x 2 x 2 = 16 combinations of direction, velocity source and the two
// realizations on each side, and compares all 36 elements of the 6 x 6 matrix in each.
TEST(SinexChain, LinearPartEqualsTheDifferencedChainInEveryDirectionAndSource) {
  for (const Direction direction : {Direction::EtrsToItrs, Direction::ItrsToEtrs}) {
    for (const VelocitySource source : {VelocitySource::FromFile, VelocitySource::ZeroInEtrf2000}) {
      for (const EtrsRealization etrs : {EtrsRealization::D17, EtrsRealization::D96_17}) {
        for (const ItrsRealization itrs : {ItrsRealization::Itrf2000, ItrsRealization::Itrf2014}) {
          TransformRequest request;
          request.direction = direction;
          request.velocitySource = source;
          request.etrs = etrs;
          request.itrs = itrs;
          request.epoch = 2024.5;
          // The request carries no point here, while the differences are taken at a real station.
          // The two agree only if the linear part does not depend on where the point lies, which
          // is what lets one matrix serve every station of a file.
          const Matrix6 exact = ChainLinearPart(request);
          const Matrix6 differenced = DifferencedJacobian(request, kStations[0].point);
          for (int i = 0; i < 6; ++i) {
            for (int k = 0; k < 6; ++k) {
              EXPECT_NEAR(exact[i][k], differenced[i][k], 1e-9)
                  << static_cast<int>(direction) << static_cast<int>(source) << " " << i << k;
            }
          }
        }
      }
    }
  }
}

// One block of parameters (ESTIMATE or APRIORI) of an output against its input: each
// station's values are the chain's, its epochs the output's, the matrix J C J^T (J^-T N J^-1
// for INFO), and the standard deviations keep their relation to the covariance's diagonal,
// sigma' = sigma sqrt(C'_ii / C_ii), where the block has no matrix with C = diag(sigma^2).
void ExpectBlockTransformed(const Layout& layout, const Document& doc, const Parsed& in,
                            const Parsed& out, const TransformRequest& request) {
  // The sizes are asserted first because everything below indexes input and output alike up to n.
  // A failed ASSERT leaves only this helper; the calling test goes on with its next block. A
  // layout without a matrix must also give an output without one.
  const std::size_t n = in.values.size();
  ASSERT_EQ(out.values.size(), n);
  ASSERT_EQ(out.matrix.size(), layout.matrix ? n : 0);

  // J of every parameter pair, block-diagonal by station.
  std::map<int, Matrix6> jacobians;
  // Starts as zeros, and only pairs of the same station are filled in, so the elements between
  // different stations stay zero: one station's result does not depend on another's coordinates.
  Dense j(n, std::vector<double>(n, 0.0));
  for (std::size_t a = 0; a < n; ++a) {
    const int s = doc.station[a];
    // The first parameter met of each station builds that station's Jacobian and checks its
    // values. The later ones find it in the map, so the differencing, which runs the chain many
    // times, is done once per station.
    if (!jacobians.count(s)) {
      PointState point{};
      // Collects the station's parameters from wherever they stand, since a scattered layout does
      // not keep them together. Without velocities in the file their slots keep the zeros of
      // point{}.
      for (std::size_t b = 0; b < n; ++b) {
        if (doc.station[b] == s) (&point.X)[doc.slot[b]] = in.values[b];
      }
      // The Jacobian comes from point runs of the chain and not from ChainLinearPart, so an error
      // in the linear part cannot cancel out of the comparison.
      jacobians[s] = DifferencedJacobian(request, point);
      // The station's values are those of the chain, as written.
      TransformRequest r = request;
      // The point goes into a copy; the caller's request stays without one for the next station.
      r.point = point;
      const PointState result = TransformPoint(r);
      for (std::size_t b = 0; b < n; ++b) {
        if (doc.station[b] != s) continue;
        // Both numbers pass through the writer's own formatting and are compared as text. The
        // output's value was parsed back from its written digits, so comparing doubles would fail
        // on the rounding alone, while equal strings mean the same digits in the file.
        std::string expected;
        AppendSinexNumber(expected, (&result.X)[doc.slot[b]], kSinexValueDecimals);
        std::string written;
        AppendSinexNumber(written, out.values[b], kSinexValueDecimals);
        EXPECT_EQ(written, expected) << b;
        // Epochs read YY:DDD:SSSSS. 16:275:36600 is day 275 of the leap year 2016, 1 October, at
        // 36600 s = 10:10:00; 21:182:43200 is 1 July 2021 at 12:00.
        EXPECT_EQ(out.epochs[b],
                  layout.direction == Direction::ItrsToEtrs ? "16:275:36600" : "21:182:43200");
      }
    }
    // Fills row a from the station's 6 x 6 matrix by slot, not by place in the file. Without
    // velocities this picks just the 3 x 3 position part.
    for (std::size_t b = 0; b < n; ++b) {
      if (doc.station[b] == s) j[a][b] = jacobians[s][doc.slot[a]][doc.slot[b]];
    }
  }
  // Expected: J C J^T, or J^-T N J^-1 for INFO.
  Dense map = j;
  // An INFO matrix N is the inverse of a covariance, so inverting J C J^T gives J^-T N J^-1. With
  // map set to the transposed inverse of J, the product map * M * map^T below serves both cases. A
  // block without a matrix is propagated from its variances and keeps map = J whatever its type.
  if (layout.type == SinexMatrixType::Info && layout.matrix) {
    const Dense inverse = Inverse(j);
    for (std::size_t a = 0; a < n; ++a) {
      for (std::size_t b = 0; b < n; ++b) map[a][b] = inverse[b][a];
    }
  }
  Dense c = Covariance(in);
  // Replaces whatever came from the empty matrix by a diagonal one, with no correlations: a sigma
  // of 0.001 gives 1e-6 on the diagonal.
  if (!layout.matrix) {  // each standard deviation stands for its own variance
    c.assign(n, std::vector<double>(n, 0.0));
    for (std::size_t a = 0; a < n; ++a) c[a][a] = in.sigmas[a] * in.sigmas[a];
  }
  // First half of the product, map * c. Holding it apart keeps the work at two n^3 loops instead
  // of one n^4 loop.
  Dense mc(n, std::vector<double>(n, 0.0));
  for (std::size_t a = 0; a < n; ++a) {
    for (std::size_t b = 0; b < n; ++b) {
      for (std::size_t k = 0; k < n; ++k) mc[a][b] += map[a][k] * c[k][b];
    }
  }
  // Second half: mc times map transposed, hence map[b][k] and not map[k][b].
  Dense expected(n, std::vector<double>(n, 0.0));
  for (std::size_t a = 0; a < n; ++a) {
    for (std::size_t b = 0; b < n; ++b) {
      for (std::size_t k = 0; k < n; ++k) expected[a][b] += mc[a][k] * map[b][k];
    }
  }
  // Without a matrix there are no elements to compare, and only the standard deviations below show
  // whether the propagation was right.
  if (layout.matrix) {
    const Dense result = Covariance(out);
    for (std::size_t a = 0; a < n; ++a) {
      for (std::size_t b = 0; b < n; ++b) {
        // Relative to the scale of the element: sqrt(C'_aa C'_bb) bounds it.
        const double scale = std::sqrt(std::fabs(result[a][a] * result[b][b]));
        EXPECT_NEAR(result[a][b], expected[a][b], 1e-9 * scale) << a << "," << b;
      }
    }
  }
  // The relation of the sigmas is one between variances. For INFO both matrices are inverted as a
  // whole first, because the variances are not the reciprocals of N's diagonal once parameters are
  // correlated.
  const bool info = layout.type == SinexMatrixType::Info && layout.matrix;
  const Dense before = info ? Inverse(c) : c;
  const Dense after = info ? Inverse(expected) : expected;
  for (std::size_t a = 0; a < n; ++a) {
    // If sigma is 1.59 sqrt(C_ii) and C'_ii = 4 C_ii, the root is 2 and the new sigma is 1.59
    // sqrt(C'_ii): the factor is kept. Without a matrix before[a][a] is sigma squared, and the
    // expression comes down to sqrt(C'_ii).
    const double sigma = in.sigmas[a] * std::sqrt(after[a][a] / before[a][a]);
    // Sigmas are written like 1.00000E-03, with six significant digits. Half a unit of the last is
    // at most 5e-6 of the value, so 1e-5 leaves room for that rounding and little else.
    EXPECT_NEAR(out.sigmas[a], sigma, 1e-5 * out.sigmas[a]) << a;
  }
}

TEST_F(SinexRun, MatrixEqualsJCJtWithJFromTheChainsPointRuns) {
  const SinexMatrixType cova = SinexMatrixType::Cova;
  const SinexMatrixType corr = SinexMatrixType::Corr;
  const SinexMatrixType info = SinexMatrixType::Info;
  // In the table, in stands for a file brought from ITRS to ETRS, whose output name ends in
  // _D96-17, and out for the other way, ending in _ITRF2020.
  const Direction in = Direction::ItrsToEtrs;
  const Direction out = Direction::EtrsToItrs;
  // velocities, L, type, scattered, direction, APRIORI, a matrix, lines in the other triangle
  const Layout layouts[] = {
      {true, true, cova, false, in},
      {true, false, cova, true, out},
      {true, true, corr, true, in},
      {false, false, corr, false, out},
      {true, false, info, false, in},
      {false, true, info, true, out},
      {false, true, cova, true, in},
      {true, true, info, true, out},
      {true, true, cova, false, in, true},
      {false, false, corr, true, out, true},
      {true, true, info, false, in, true},
      {true, true, cova, false, in, false, true, true},
      {false, false, cova, true, out, false, true, true},
      {true, true, cova, false, in, true, false},
      {false, true, cova, true, out, false, false},
      // Standard deviations 1.59 times the matrix's: the factor survives.
      {true, true, cova, false, in, true, true, false, 1.59},
      {true, false, info, true, out, false, true, false, 1.59},
      {false, true, corr, false, in, false, true, false, 1.59},
  };
  // Every layout gets a file name of its own, m1.snx to m18.snx, because all of them share one
  // scratch folder and an output left by an earlier layout must not be read as the result of a
  // later one.
  int number = 0;
  for (const Layout& layout : layouts) {
    const std::string name = "m" + std::to_string(++number) + ".snx";
    SCOPED_TRACE(name + " " + TypeWord(layout.type) + (layout.lower ? " L" : " U") +
                 (layout.scattered ? " scattered" : " grouped") +
                 (layout.velocities ? " with velocities" : " without") +
                 (layout.apriori ? ", APRIORI" : "") + (layout.matrix ? "" : ", no matrix") +
                 (layout.oppositeLines ? ", lines in the other triangle" : "") +
                 (layout.sigmaFactor != 1.0 ? ", sigmas scaled" : ""));
    host_ = testing::RecordingHost();
    const Document doc = MakeDocument(layout);
    // The choice of velocities follows the layout: a file with velocities run with zero vectors is
    // refused, and so is a file without them when the file's velocities are chosen.
    Choose(name, doc.text, layout.direction, layout.velocities);
    ASSERT_EQ(Run(), RunOutcome::Completed);
    const std::string outName = std::string("m") + std::to_string(number) +
                                (layout.direction == Direction::ItrsToEtrs ? "_D96-17.SNX"
                                                                           : "_ITRF2020.SNX");
    const std::string output = ReadBytes(folder_.File(outName));
    for (const char* kind : {"ESTIMATE", "APRIORI"}) {
      SCOPED_TRACE(kind);
      const Parsed before = Parse(doc.text, kind);
      // A layout without APRIORI parses to no values for that kind and is passed over. Where the
      // input has the block, the size check in the helper demands it of the output too.
      if (before.values.empty()) continue;
      ExpectBlockTransformed(layout, doc, before, Parse(output, kind), Request(layout));
    }
  }
}

// The value words of a CSV run with velocities.
std::vector<std::string> CsvWords(const std::string& csv) {
  std::vector<std::string> words;
  for (const std::string& line : LinesOf(csv)) {
    std::size_t start = line.find(';');
    // Leaves out the header row and lines without a separator. For the others start is the
    // separator after the name, so the name itself is not among the words.
    if (start == std::string::npos || line.rfind("Ime", 0) == 0) continue;
    for (int k = 0; k < 6; ++k) {
      // For the last field there may be no further separator: end is then npos, the length handed
      // to substr is too large, and substr cuts it at the end of the line. Each row thus gives six
      // words.
      const std::size_t end = line.find(';', start + 1);
      words.push_back(line.substr(start + 1, end - start - 1));
      start = end;
    }
  }
  return words;
}

// Both numbers to the last digit that both write: the CSV's decimals, or fewer where the
// SINEX's 15 significant digits end sooner.
void ExpectSameToTheLastWrittenDigit(double sinex, const std::string& csv) {
  const std::size_t point = csv.find('.');
  const int csvDecimals = point == std::string::npos ? 0 : static_cast<int>(csv.size() - point - 1);
  // The decimal exponent tells where the 15th significant digit stands: 4292609.79 has exponent 6,
  // so its last digit is worth 10^(6-14) = 1e-8. The value must not be zero, for which the
  // logarithm has no finite result.
  const int exponent = static_cast<int>(std::floor(std::log10(std::fabs(sinex))));
  // Both are roundings of the same double: apart by at most half a unit of each's last digit.
  const double bound = 0.5 * std::pow(10.0, -csvDecimals) + 0.5 * std::pow(10.0, exponent - 14);
  // With four CSV decimals the bound for that coordinate is 5e-5 + 5e-9. The factor just above 1
  // absorbs the error of computing the bound and the difference in double arithmetic when a
  // rounding lies at its limit.
  EXPECT_LE(std::fabs(sinex - std::stod(csv)), bound * (1 + 1e-9)) << csv;
}

// Sends the same stations through the CSV and the SINEX path in both directions, so that the two
// kinds of file cannot drift apart in their use of the chain.
TEST_F(SinexRun, ValuesEqualTheCsvRunWithVelocitiesToTheLastWrittenDigit) {
  for (const Direction direction : {Direction::ItrsToEtrs, Direction::EtrsToItrs}) {
    SCOPED_TRACE(static_cast<int>(direction));
    const Layout layout{true, true, SinexMatrixType::Cova, false, direction};
    const Document doc = MakeDocument(layout);
    const Parsed in = Parse(doc.text);
    std::string csv = "Ime;X;Y;Z;vX;vY;vZ\r\n";
    // Steps of six rely on the grouped layout with velocities, in which a station's X, Y, Z and
    // three velocities follow one another.
    for (std::size_t a = 0; a < in.values.size(); a += 6) {
      csv += "P";
      for (int k = 0; k < 6; ++k) {
        char number[40];
        // Seventeen significant digits bring a double back exactly when read, so both runs start
        // from the same numbers and any difference comes from the runs themselves.
        std::snprintf(number, sizeof number, ";%.17g", in.values[a + k]);
        csv += number;
      }
      csv += "\r\n";
    }
    const bool fromItrs = direction == Direction::ItrsToEtrs;
    const std::string stem = fromItrs ? "i" : "e";
    const std::string suffix = fromItrs ? "_D96-17" : "_ITRF2020";
    host_ = testing::RecordingHost();
    Choose(stem + ".csv", csv, direction, true);
    // The CSV has no epoch column, while each SINEX parameter carries its REF_EPOCH. From ITRS the
    // two runs agree only if the session's time is set to the epoch in the SINEX file.
    if (fromItrs) {  // the CSV run's time of determination: the REF_EPOCH 15:001:00000
      session_.time.year = 2015;
      session_.time.month = 1;
      session_.time.day = 1;
      session_.time.hour = 0;
    }
    ASSERT_EQ(Run(), RunOutcome::Completed);
    host_ = testing::RecordingHost();
    Choose(stem + ".snx", doc.text, direction, true);
    ASSERT_EQ(Run(), RunOutcome::Completed);

    const std::vector<std::string> expected =
        CsvWords(ReadBytes(folder_.File(stem + suffix + ".csv")));
    const Parsed out = Parse(ReadBytes(folder_.File(stem + suffix + ".SNX")));
    ASSERT_EQ(expected.size(), out.values.size());
    for (std::size_t a = 0; a < expected.size(); ++a) {
      ExpectSameToTheLastWrittenDigit(out.values[a], expected[a]);
    }
  }
}

TEST_F(SinexRun, WayBackReturnsTheValuesAndTheMatrix) {
  for (const SinexMatrixType type :
       {SinexMatrixType::Cova, SinexMatrixType::Corr, SinexMatrixType::Info}) {
    SCOPED_TRACE(TypeWord(type));
    host_ = testing::RecordingHost();
    // A priori values beside the estimates, standard deviations scaled as a variance factor
    // scales them: the way back restores each to its digits.
    const Layout layout{true, true, type, false, Direction::ItrsToEtrs, true, true, false, 1.59};
    const Document doc = MakeDocument(layout);
    Choose("tja.snx", doc.text, Direction::ItrsToEtrs, true);
    ASSERT_EQ(Run(), RunOutcome::Completed);
    host_ = testing::RecordingHost();
    // The output of the first run becomes the input of the second, so the way back starts from
    // rounded, written digits and not from values kept in memory.
    Choose("tja_D96-17.SNX", ReadBytes(folder_.File("tja_D96-17.SNX")), Direction::EtrsToItrs,
           true);
    // The target epoch must be the one the file started from; at another one the velocities would
    // move the positions, and neither values nor epochs would return.
    session_.time.year = 2015;  // back to the REF_EPOCH 15:001:00000
    session_.time.month = 1;
    session_.time.day = 1;
    session_.time.hour = 0;
    ASSERT_EQ(Run(), RunOutcome::Completed);

    const std::string backText = ReadBytes(folder_.File("tja_D96-17_ITRF2020.SNX"));
    for (const char* kind : {"ESTIMATE", "APRIORI"}) {
      SCOPED_TRACE(kind);
      const Parsed in = Parse(doc.text, kind);
      const Parsed back = Parse(backText, kind);
      ASSERT_EQ(back.values.size(), in.values.size());
      for (std::size_t a = 0; a < in.values.size(); ++a) {
        // The order within a station is three positions, then three velocities, so a % 6 < 3 picks
        // the positions, which get the wider tolerance.
        EXPECT_NEAR(back.values[a], in.values[a], a % 6 < 3 ? 1e-4 : 1e-5) << a;
        EXPECT_EQ(back.epochs[a], "15:001:00000");
        // From index 68 on the line holds a blank and the sigma. It is compared as text: the
        // rounding in the intermediate file must not change a digit, in spite of the factor 1.59.
        EXPECT_EQ(back.lines[a].substr(68), in.lines[a].substr(68)) << a;  // sigma's digits
      }
      const Dense c = Covariance(in);
      const Dense b = Covariance(back);
      for (std::size_t i = 0; i < c.size(); ++i) {
        for (std::size_t j = 0; j < c.size(); ++j) {
          EXPECT_NEAR(b[i][j], c[i][j], 1e-9 * std::sqrt(c[i][i] * c[j][j])) << i << "," << j;
        }
      }
    }
  }
}

TEST_F(SinexRun, EpnStyleFileGivesItsGoldenOutputAndReport) {
  const std::string input = ReadBytes(DataFile("sinex/EPN_STYLE.SNX"));
  Choose("EPN_STYLE.SNX", input, Direction::ItrsToEtrs, true);
  ASSERT_EQ(Run(), RunOutcome::Completed);
  EXPECT_EQ(ReadBytes(folder_.File("EPN_STYLE_D96-17.SNX")),
            ReadBytes(DataFile("sinex/EPN_STYLE_D96-17.SNX")));
  // The report is compared byte for byte as well, so a change of its wording or number format
  // needs a new golden file.
  EXPECT_EQ(ReadBytes(folder_.File("EPN_STYLE_D96-17.rep")),
            ReadBytes(DataFile("sinex/EPN_STYLE_D96-17.rep")));
  ExpectMessages({{" Obvestilo", "Transformirana datoteka EPN_STYLE_D96-17.SNX je v isti mapi "
                                 "kot izvorna datoteka.   "}});
  // The output goes into the same folder as the input, which must still have its original bytes.
  EXPECT_EQ(ReadBytes(folder_.File("EPN_STYLE.SNX")), input);
}

// The README's example is the EPN-style file, and true to the format: no line beyond 80
// characters, each station its own DOMES number, and its SITE/ID position (DDD MM SS.S,
// F7.1 m) the one of its STAX, STAY, STAZ.
TEST(SinexExample, IsTheEpnStyleFileTrueToTheFormat) {
  const std::string text = ReadBytes(DataFile("sinex/EPN_STYLE.SNX"));
  EXPECT_EQ(ReadBytes(DataFile("../../examples/EPN.SNX")), text);
  std::map<std::string, std::string> site;  // code -> its SITE/ID line
  std::map<std::string, std::vector<double>> position;  // code -> the first SOLN's X, Y, Z
  std::string block;
  for (const std::string& line : LinesOf(text)) {
    EXPECT_LE(line.size(), 80u) << line;
    if (line.empty() || line[0] == '*') continue;
    // A plus line opens a block and a minus line closes it. Between blocks the name is empty, so
    // the header and end lines match neither branch below.
    if (line[0] == '+' || line[0] == '-') {
      block = line[0] == '+' ? line.substr(1) : "";
      continue;
    }
    SinexParameterLine parsed;
    if (block == "SITE/ID") {
      site[line.substr(1, 4)] = line;
    } else if (block == "SOLUTION/ESTIMATE" &&
               ParseSinexParameterLine(line, parsed) == SinexLineFault::None &&
               parsed.type.substr(0, 3) == "STA" && parsed.soln == "   1") {
      // Taking only solution 1 keeps a station with several solutions at three values. They are
      // appended in file order, so STAX, STAY, STAZ must follow one another in that order.
      position[std::string(parsed.site)].push_back(parsed.value);
    }
  }
  ASSERT_EQ(site.size(), 4u);
  std::vector<std::string> domes;
  for (const auto& [code, line] : site) {
    SCOPED_TRACE(line);
    ASSERT_EQ(line.size(), 75u);
    domes.push_back(line.substr(9, 9));
    // A station with no estimate gets an empty vector here, and the size check on the next line
    // reports it before an element is read.
    const std::vector<double>& xyz = position[code];
    ASSERT_EQ(xyz.size(), 3u);
    const GeodeticPoint g = GeodeticFromCartesian(xyz[0], xyz[1], xyz[2]);
    // Reads an angle from eleven columns: degrees at 0 to 2, minutes at 4 and 5, seconds at 7 to
    // 10. " 14 30 00.0" gives 14 + 30/60 = 14.5.
    const auto degrees = [&line](std::size_t at) {
      return std::stod(line.substr(at, 3)) + std::stod(line.substr(at + 4, 2)) / 60.0 +
             std::stod(line.substr(at + 7, 4)) / 3600.0;
    };
    // Seconds have one decimal, so rounding moves the angle by at most 0.05 seconds; 0.051 adds a
    // little slack. The height, with one decimal in metres, has the same margin.
    EXPECT_NEAR(degrees(44), g.longitude, 0.051 / 3600.0);
    EXPECT_NEAR(degrees(56), g.latitude, 0.051 / 3600.0);
    EXPECT_NEAR(std::stod(line.substr(68, 7)), g.height, 0.051);
  }
  // std::unique only finds equal neighbours, so the numbers are sorted first. It returns the end
  // when nothing was repeated.
  std::sort(domes.begin(), domes.end());
  EXPECT_EQ(std::unique(domes.begin(), domes.end()), domes.end());
}

TEST_F(SinexRun, OutsideStationsAndOtherParametersAreCopiedAndNamed) {
  // Four station solutions without velocities make 12 parameters. KOPE is the third of them,
  // indices 6 to 8 counted from zero, and the XPO added below becomes parameter 13.
  const Document doc = MakeDocument({false, true, SinexMatrixType::Cova, false,
                                     Direction::ItrsToEtrs});
  // KOPE far out of the domain; an EOP parameter with its variance; the frame named.
  std::string text = Replace(doc.text, " 4.38236582850843E+06", " 1.00000000000000E+00");
  text = Replace(text, "-SOLUTION/ESTIMATE",
                 "    13 XPO    ----  -    1 15:001:00000 mas  2  1.00000000000000E-01 "
                 "1.00000E-02\n-SOLUTION/ESTIMATE");
  text = Replace(text, "-SOLUTION/MATRIX_ESTIMATE",
                 "    13    13  1.00000000000000E-04\n-SOLUTION/MATRIX_ESTIMATE");
  text = Replace(text, "KORAVIN test\n", "KORAVIN test\n REFERENCE FRAME    IGS14\n");
  Choose("zunaj.snx", text, Direction::ItrsToEtrs, false);
  ASSERT_EQ(Run(), RunOutcome::Completed);

  const std::string out = ReadBytes(folder_.File("zunaj_D96-17.SNX"));
  const std::vector<std::string> inLines = LinesOf(text);
  const std::vector<std::string> outLines = LinesOf(out);
  // KOPE's lines and the XPO line as they were; the frame named anew.
  for (const std::string& line : inLines) {
    if (line.find("KOPE") != std::string::npos || line.find("XPO") != std::string::npos) {
      EXPECT_NE(std::find(outLines.begin(), outLines.end(), line), outLines.end()) << line;
    }
  }
  EXPECT_NE(out.find(" REFERENCE FRAME    D96-17\n"), std::string::npos);  // LF as read
  const Parsed in = Parse(text);
  const Parsed result = Parse(out);
  // Only KOPE's own 3 x 3 block must stay bit for bit. Its covariances with transformed stations
  // do change, as those stations' side of the product is still multiplied by their Jacobian.
  for (std::size_t i = 6; i < 9; ++i) {  // KOPE's rows keep their values
    for (std::size_t j = 0; j < in.matrix.size(); ++j) {
      if (j >= 6 && j < 9) {
        EXPECT_EQ(result.matrix[i][j], in.matrix[i][j]);
      }
    }
  }
  EXPECT_EQ(result.matrix[12][12], 1e-4);

  const std::string report = ReadBytes(folder_.File("zunaj_D96-17.rep"));
  EXPECT_NE(report.find(Cp("Koordinate/hitrosti točk zunaj definicijskega območja "
                           "transformacije:\r\n KOPE  A    1 1.00000000000000E+00 ")),
            std::string::npos)
      << report;
  EXPECT_NE(report.find(Cp("so prepisani netransformirani: XPO (1).")), std::string::npos);
  EXPECT_NE(report.find(Cp("bi moral biti ITRF2020, datoteka pa navaja IGS14")),
            std::string::npos);
  EXPECT_NE(report.find(Cp("Transformirane so bile 4 točke, pri čemer je bila 1 točka,")),
            std::string::npos);
  // Each station solution with its epochs and what became of it; the matrix and its way.
  EXPECT_NE(report.find(Cp("\r\nRešitve postaj (SOLUTION/ESTIMATE), REF_EPOCH pred -> po:\r\n"
                           "  GSR1  A    1  15:001:00000 -> 16:275:36600  transformirana\r\n"
                           "  GSR1  A    2  15:001:00000 -> 16:275:36600  transformirana\r\n"
                           "  KOPE  A    1  15:001:00000 -> 15:001:00000  prepisana: zunaj "
                           "definicijskega območja transformacije\r\n"
                           "  MARI  A    1  15:001:00000 -> 16:275:36600  transformirana\r\n")),
            std::string::npos)
      << report;
  EXPECT_NE(report.find("  SOLUTION/MATRIX_ESTIMATE L COVA: 13 x 13, "), std::string::npos);
  // The output labelled D96-17 says which of its stations are not.
  EXPECT_NE(out.find("\n KORAVIN: not transformed, outside the domain: KOPE  A    1.\n"
                     "-FILE/COMMENT\n"),
            std::string::npos)
      << out;
}

TEST_F(SinexRun, BadFilesAreRefusedWithTheirFaultAndNoOutput) {
  const Document doc = MakeDocument({true, true, SinexMatrixType::Cova, false,
                                     Direction::ItrsToEtrs});
  const std::string& good = doc.text;
  // The first parameter line as far as its value. Cut to 30 characters for the columns case, it
  // ends inside the epoch, which starts at index 27.
  const std::string firstStax =
      "     1 STAX   GSR1  A    1 15:001:00000 m    2  4.29260978726821E+06";
  struct Case {
    const char* what;
    std::string text;
    const char* message;  // a part of the error's text, UTF-8
    // True for all cases but the one that chooses zero velocities against a file that has them.
    bool velocitiesFromFile = true;
  };
  const Case cases[] = {
      {"no header", "SINEX\n" + good.substr(good.find('\n') + 1),
       "Prva vrstica ni glava SINEX (%=SNX 2.xx ...). (1. vrstica)"},
      {"block not closed", Replace(good, "-SOLUTION/ESTIMATE\n", ""),
       "Blok +SOLUTION/ESTIMATE ni zaključen. (5. vrstica)"},
      {"last block not closed", Replace(good, "%ENDSNX\n", "").substr(0, good.size() - 60),
       "Blok +SOLUTION/MATRIX_ESTIMATE ni zaključen."},
      {"missing parameter",
       Replace(good,
               "     2 STAY   GSR1  A    1 15:001:00000 m    2  1.11363896807200E+06 "
               "1.00000E-03\n",
               ""),
       "Parameter z indeksom 2 manjka. (8. vrstica)"},
      {"epoch", Replace(good, "GSR1  A    1 15:001:00000", "GSR1  A    1 15:001:0000x"),
       "Epoha ni v obliki YY:DDD:SSSSS ali YYYY:DDD:SSSSS. (7. vrstica)"},
      {"columns", Replace(good, firstStax, firstStax.substr(0, 30)),
       "Stolpci vrstice niso v predpisani obliki. (7. vrstica)"},
      {"no number", Replace(good, "4.29260978726821E+06", "4.2926O978726821E+06"),
       "Vrednost v vrstici ni število. (7. vrstica)"},
      {"matrix index", Replace(good, "-SOLUTION/MATRIX_ESTIMATE",
                               "    25     1  1.0E-09\n-SOLUTION/MATRIX_ESTIMATE"),
       "Indeks elementa matrike presega število parametrov."},
      {"given twice", Replace(good, "-SOLUTION/MATRIX_ESTIMATE",
                              "     2     1  1.0E-09\n-SOLUTION/MATRIX_ESTIMATE"),
       "Element matrike je podan dvakrat."},
      {"negative diagonal", Replace(good, "     1     1  1.", "     1     1 -1."),
       "Diagonala matrike ni pozitivna. (33. vrstica)"},
      {"zero diagonal", Replace(good, "     1     1  1.00000000000000E-06",
                                "     1     1  0.00000000000000E+00"),
       "Diagonala matrike ni pozitivna. (33. vrstica)"},
      {"missing diagonal", Replace(good, "     1     1  1.00000000000000E-06\n", ""),
       "Diagonala matrike ni pozitivna. (140. vrstica)"},
      {"velocity at another epoch",
       Replace(good, "VELX   GSR1  A    1 15:001:00000", "VELX   GSR1  A    1 15:002:00000"),
       "Parametri postaje GSR1  A    1 imajo različne epohe. (10. vrstica)"},
      {"STAX without STAY", Replace(good, "2 STAY   GSR1", "2 XPO    GSR1"),
       "Postaji GSR1  A    1 manjka del koordinat (STAX, STAY, STAZ)."},
      {"velocities without positions",
       Replace(Replace(Replace(good, "STAX   GSR1  A    1", "STAX   ZZZZ  A    1"),
                       "STAY   GSR1  A    1", "STAY   ZZZZ  A    1"),
               "STAZ   GSR1  A    1", "STAZ   ZZZZ  A    1"),
       "Postaja GSR1  A    1 ima hitrosti brez koordinat (STAX, STAY, STAZ)."},
      {"mixed units", Replace(good, "STAX   GSR1  A    1 15:001:00000 m   ",
                              "STAX   GSR1  A    1 15:001:00000 mm  "),
       "Enota parametra STAX postaje GSR1  A    1 je mm namesto m (mešane enote)."},
      {"packed by gzip", std::string("\x1F\x8B\x08\x00 packed bytes\n"),
       "Datoteka SLABA.SNX je stisnjena (gzip ali compress). Razpakiraj jo"},
      {"packed by compress", std::string("\x1F\x9D\x90% packed bytes\n"),
       "Datoteka SLABA.SNX je stisnjena (gzip ali compress). Razpakiraj jo"},
      {"velocities but zero chosen", good, "ničelni vektorji hitrosti bi jim nasprotovali",
       false},
      {"no velocities but the file's chosen",
       MakeDocument({false, true, SinexMatrixType::Cova, false, Direction::ItrsToEtrs}).text,
       "ne vsebuje hitrosti postaj (VELX, VELY, VELZ)."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    host_ = testing::RecordingHost();
    Choose("slaba.snx", c.text, Direction::ItrsToEtrs, c.velocitiesFromFile);
    EXPECT_EQ(Run(), RunOutcome::Refused);
    // Asserted, not just expected, because back() on an empty list is undefined.
    ASSERT_FALSE(host_.messages.empty());
    EXPECT_EQ(host_.messages.back().caption, " Napaka");
    EXPECT_NE(host_.messages.back().text.find(Cp(c.message)), std::string::npos)
        << host_.messages.back().text;
    // Neither an output nor a report may be left behind, even when the fault is found late in the
    // file, as in the matrix cases.
    EXPECT_EQ(FolderContents(), std::vector<std::string>{"slaba.snx"});
  }
}

TEST_F(SinexRun, OtherFormsOfEtrs89AreRefusedAsForACrd) {
  const Document doc = MakeDocument({true, true, SinexMatrixType::Cova, false,
                                     Direction::EtrsToItrs});
  for (const EtrsCoordinates form : {EtrsCoordinates::Geographic, EtrsCoordinates::Tm}) {
    host_ = testing::RecordingHost();
    Choose("oblika.snx", doc.text, Direction::EtrsToItrs, true);
    // Set after Choose, on the otherwise valid session, so that the form of the coordinates is the
    // only reason for the refusal.
    session_.settings.etrsForm.coordinates = form;
    EXPECT_EQ(Run(), RunOutcome::Refused);
    ExpectMessages({{" Napaka", "SINEX-datoteka vsebuje le geocentrične koordinate X, Y, Z.   \n"
                                "Izberi geocentrične koordinate ETRS89 ali drug format vhodne "
                                "datoteke!   "}});
    EXPECT_EQ(FolderContents(), std::vector<std::string>{"oblika.snx"});
  }
}

TEST_F(SinexRun, StreamRunWritesTheSameBytesAsTheFileRun) {
  const Document doc = MakeDocument({true, false, SinexMatrixType::Corr, true,
                                     Direction::ItrsToEtrs});
  Choose("tok.snx", doc.text, Direction::ItrsToEtrs, true);
  ASSERT_EQ(Run(), RunOutcome::Completed);
  std::FILE* in = testing::StreamOf(doc.text);
  std::FILE* out = std::tmpfile();
  ASSERT_NE(in, nullptr);
  ASSERT_NE(out, nullptr);
  // A copy of the session of the file run carries over its direction and velocity choice; only the
  // input is then switched to a stream of the .snx kind.
  Session stream = session_;
  ASSERT_TRUE(ChooseInputStream(stream.settings, ".snx"));
  RunIo io;
  io.input = in;
  io.output = out;
  // No report path is given in io, so this run is compared by its output alone. The streams belong
  // to the test, which reads the output back before closing them.
  host_ = testing::RecordingHost();
  ASSERT_EQ(RunTransformation(stream, host_, io), RunOutcome::Completed);
  EXPECT_EQ(testing::ReadStream(out), ReadBytes(folder_.File("tok_D96-17.SNX")));
  std::fclose(in);
  std::fclose(out);
}

}  // namespace
}  // namespace koravin
