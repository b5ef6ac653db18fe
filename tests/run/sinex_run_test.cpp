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
#include "engine/transform.h"
#include "files/sinex_format.h"
#include "run/run.h"
#include "tests/run/run_fixture.h"
#include "tests/support/dense_matrix.h"

namespace koravin {
namespace {

using testing::Cp;
using testing::DataFile;
using testing::LinesOf;
using testing::ReadBytes;

using Message = testing::ExpectedMessage;
using testing::Dense;
using testing::Inverse;

struct Station {
  const char* site;
  const char* soln;
  PointState point;
};

// Four stations of Slovenia (ITRF2020 or D96-17 values of realistic size), GSR1 twice.
const Station kStations[] = {
    {"GSR1", "1", {4292609.78726821, 1113638.96807200, 4569215.41767196, -0.0155, 0.0177, 0.0102}},
    {"GSR1", "2", {4292609.84700000, 1113639.03200000, 4569215.46700000, -0.0154, 0.0176, 0.0103}},
    {"KOPE", "1", {4382365.82850843, 1064633.46639760, 4489560.39468677, -0.0160, 0.0171, 0.0111}},
    {"MARI", "1", {4231130.61211520, 1234561.10523577, 4607891.32563629, -0.0151, 0.0180, 0.0098}},
};

struct Layout {
  bool velocities;
  bool lower;
  SinexMatrixType type;
  bool scattered;  // parameters ordered by type across stations instead of station by station
  Direction direction;
};

const char* TypeWord(SinexMatrixType type) {
  switch (type) {
    case SinexMatrixType::Corr: return "CORR";
    case SinexMatrixType::Info: return "INFO";
    default: return "COVA";
  }
}

// A SINEX of the stations in `layout` with a full matrix of invented correlations.
struct Document {
  std::string text;
  std::vector<int> station;  // by parameter: the station
  std::vector<int> slot;     // by parameter: 0-5
};

std::string Epoch(Direction direction) {
  return direction == Direction::ItrsToEtrs ? "15:001:00000" : "16:275:36600";
}

Document MakeDocument(const Layout& layout) {
  Document doc;
  const int perStation = layout.velocities ? 6 : 3;
  const int stations = static_cast<int>(std::size(kStations));
  const int n = perStation * stations;
  for (int i = 0; i < n; ++i) {
    doc.station.push_back(layout.scattered ? i % stations : i / perStation);
    doc.slot.push_back(layout.scattered ? i / stations : i % perStation);
  }
  // Correlations from B B^T + n I of a fixed pseudo-random B; standard deviations of 1 mm
  // and 0.1 mm/yr.
  std::uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<double>(seed >> 8) / 16777216.0 - 0.5;
  };
  Dense b(n, std::vector<double>(n));
  for (auto& row : b) {
    for (double& v : row) v = next();
  }
  Dense m(n, std::vector<double>(n, 0.0));
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      for (int k = 0; k < n; ++k) m[i][j] += b[i][k] * b[j][k];
      if (i == j) m[i][j] += 0.2 * n;
    }
  }
  std::vector<double> sigma(n);
  for (int i = 0; i < n; ++i) sigma[i] = doc.slot[i] < 3 ? 1e-3 : 1e-4;
  Dense c(n, std::vector<double>(n));
  Dense corr(n, std::vector<double>(n));
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      corr[i][j] = m[i][j] / std::sqrt(m[i][i] * m[j][j]);
      c[i][j] = corr[i][j] * sigma[i] * sigma[j];
    }
  }
  Dense written = layout.type == SinexMatrixType::Info ? Inverse(c) : c;
  if (layout.type == SinexMatrixType::Corr) {
    written = corr;
    for (int i = 0; i < n; ++i) written[i][i] = sigma[i];
  }

  std::string& t = doc.text;
  t = "%=SNX 2.02 EUR 24:100:00000 EUR 15:001:00000 24:050:00000 P ";
  char count[8];
  std::snprintf(count, sizeof count, "%05d", n);
  t += count;
  t += layout.velocities ? " 2 S V\n" : " 2 S\n";
  t += "+FILE/REFERENCE\n DESCRIPTION        KORAVIN test\n-FILE/REFERENCE\n";
  t += "+SOLUTION/ESTIMATE\n";
  t += "*INDEX TYPE__ CODE PT SOLN _REF_EPOCH__ UNIT S __ESTIMATED VALUE____ _STD_DEV___\n";
  static const char* kTypes[] = {"STAX", "STAY", "STAZ", "VELX", "VELY", "VELZ"};
  for (int i = 0; i < n; ++i) {
    const Station& s = kStations[doc.station[i]];
    const double values[] = {s.point.X, s.point.Y, s.point.Z, s.point.VX, s.point.VY, s.point.VZ};
    char line[128];
    std::snprintf(line, sizeof line, " %5d %-6s %-4s  A %4s %s %-4s 2 ", i + 1,
                  kTypes[doc.slot[i]], s.site, s.soln, Epoch(layout.direction).c_str(),
                  doc.slot[i] < 3 ? "m" : "m/y");
    t += line;
    std::string numbers;
    AppendSinexNumber(numbers, values[doc.slot[i]], kSinexValueDecimals);
    numbers += ' ';
    AppendSinexNumber(numbers, sigma[i], kSinexSigmaDecimals);
    numbers.erase(numbers.size() - 12, 1);
    t += numbers + "\n";
  }
  t += "-SOLUTION/ESTIMATE\n";
  const std::string header = std::string("SOLUTION/MATRIX_ESTIMATE ") +
                             (layout.lower ? "L " : "U ") + TypeWord(layout.type);
  t += "+" + header + "\n";
  for (int r = 0; r < n; ++r) {
    const int first = layout.lower ? 0 : r;
    const int last = layout.lower ? r : n - 1;
    for (int col = first; col <= last; col += 3) {
      const int k = std::min(3, last - col + 1);
      std::string line;
      AppendSinexMatrixLine(line, r + 1, col + 1, &written[r][col], k);
      t += line + "\n";
    }
  }
  t += "-" + header + "\n%ENDSNX\n";
  return doc;
}

// The parameters and the matrix of a SINEX text, the matrix as written (both triangles).
struct Parsed {
  std::vector<double> values;
  std::vector<double> sigmas;
  std::vector<std::string> epochs;
  Dense matrix;
  std::string form;
};

Parsed Parse(const std::string& text) {
  Parsed p;
  std::string block;
  std::vector<std::string> lines = LinesOf(text);
  for (const std::string& line : lines) {
    if (line.empty() || line[0] == '*') continue;
    if (line[0] == '+') {
      block = line.substr(1);
      if (block.rfind("SOLUTION/MATRIX_ESTIMATE", 0) == 0) {
        p.form = block.substr(25);
        p.matrix.assign(p.values.size(), std::vector<double>(p.values.size(), 0.0));
      }
      continue;
    }
    if (line[0] == '-') {
      block.clear();
      continue;
    }
    if (block == "SOLUTION/ESTIMATE") {
      SinexParameterLine parsed;
      EXPECT_EQ(ParseSinexParameterLine(line, parsed), SinexLineFault::None) << line;
      p.values.push_back(parsed.value);
      p.sigmas.push_back(parsed.sigma);
      p.epochs.push_back(line.substr(27, 12));
      EXPECT_LE(line.size(), 80u);
    } else if (block.rfind("SOLUTION/MATRIX_ESTIMATE", 0) == 0) {
      SinexMatrixLine m;
      EXPECT_EQ(ParseSinexMatrixLine(line, m), SinexLineFault::None) << line;
      EXPECT_LE(line.size(), 80u);
      for (int i = 0; i < m.count; ++i) {
        p.matrix[m.row - 1][m.column - 1 + i] = m.values[i];
        p.matrix[m.column - 1 + i][m.row - 1] = m.values[i];
      }
    }
  }
  return p;
}

// The covariance (COVA, CORR) or the normal matrix (INFO) of a parsed file.
Dense Covariance(const Parsed& p) {
  Dense c = p.matrix;
  if (p.form.find("CORR") != std::string::npos) {
    for (std::size_t i = 0; i < c.size(); ++i) {
      for (std::size_t j = 0; j < c.size(); ++j) {
        if (i != j) c[i][j] = p.matrix[i][j] * p.matrix[i][i] * p.matrix[j][j];
      }
    }
    for (std::size_t i = 0; i < c.size(); ++i) c[i][i] = p.matrix[i][i] * p.matrix[i][i];
  }
  return c;
}

double DecimalYear(const std::string& epoch) {
  const SinexEpoch e = *ParseSinexEpoch(epoch);
  DeterminationTime time;
  time.year = e.year;
  time.month = 1;
  time.day = e.dayOfYear;  // within January in these tests
  time.hour = e.seconds / 3600;
  time.minute = e.seconds / 60 % 60;
  time.second = e.seconds % 60;
  ComputeEpoch(time);
  return time.epoch;
}

class SinexRun : public testing::RunTest {
 protected:
  void Choose(const std::string& name, const std::string& text, Direction direction,
              bool velocities) {
    Input(name, text, velocities);
    RunSettings& s = session_.settings;
    s.direction = direction;
    s.etrsRealization = EtrsRealization::D96_17;
    s.itrsRealization = ItrsRealization::Itrf2020;
  }
  TransformRequest Request(const Layout& layout) const {
    TransformRequest request;
    request.etrs = EtrsRealization::D96_17;
    request.itrs = ItrsRealization::Itrf2020;
    request.direction = layout.direction;
    request.epoch = layout.direction == Direction::ItrsToEtrs ? DecimalYear(Epoch(layout.direction))
                                                              : session_.time.epoch;
    request.velocitySource =
        layout.velocities ? VelocitySource::FromFile : VelocitySource::ZeroInEtrf2000;
    return request;
  }
};

// J of one station by central differences of TransformPoint: the chain is affine, so any
// step gives it to rounding.
Matrix6 DifferencedJacobian(TransformRequest request, const PointState& point) {
  Matrix6 j{};
  const double steps[6] = {10.0, 10.0, 10.0, 1.0, 1.0, 1.0};
  for (int k = 0; k < 6; ++k) {
    TransformRequest plus = request;
    TransformRequest minus = request;
    plus.point = point;
    minus.point = point;
    double* p = &plus.point.X;
    double* m = &minus.point.X;
    p[k] += steps[k];
    m[k] -= steps[k];
    const PointState a = TransformPoint(plus);
    const PointState b = TransformPoint(minus);
    const double* av = &a.X;
    const double* bv = &b.X;
    for (int i = 0; i < 6; ++i) j[i][k] = (av[i] - bv[i]) / (2.0 * steps[k]);
  }
  return j;
}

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

TEST_F(SinexRun, MatrixEqualsJCJtWithJFromTheChainsPointRuns) {
  const Layout layouts[] = {
      {true, true, SinexMatrixType::Cova, false, Direction::ItrsToEtrs},
      {true, false, SinexMatrixType::Cova, true, Direction::EtrsToItrs},
      {true, true, SinexMatrixType::Corr, true, Direction::ItrsToEtrs},
      {false, false, SinexMatrixType::Corr, false, Direction::EtrsToItrs},
      {true, false, SinexMatrixType::Info, false, Direction::ItrsToEtrs},
      {false, true, SinexMatrixType::Info, true, Direction::EtrsToItrs},
      {false, true, SinexMatrixType::Cova, true, Direction::ItrsToEtrs},
      {true, true, SinexMatrixType::Info, true, Direction::EtrsToItrs},
  };
  int number = 0;
  for (const Layout& layout : layouts) {
    const std::string name = "m" + std::to_string(++number) + ".snx";
    SCOPED_TRACE(name + " " + TypeWord(layout.type) + (layout.lower ? " L" : " U") +
                 (layout.scattered ? " scattered" : " grouped") +
                 (layout.velocities ? " with velocities" : " without"));
    host_ = testing::RecordingHost();
    const Document doc = MakeDocument(layout);
    Choose(name, doc.text, layout.direction, layout.velocities);
    ASSERT_EQ(Run(), RunOutcome::Completed);
    const std::string outName = std::string("m") + std::to_string(number) +
                                (layout.direction == Direction::ItrsToEtrs ? "_D96-17.SNX"
                                                                           : "_ITRF2020.SNX");
    const Parsed in = Parse(doc.text);
    const Parsed out = Parse(ReadBytes(folder_.File(outName)));
    const std::size_t n = in.values.size();
    ASSERT_EQ(out.values.size(), n);
    ASSERT_EQ(out.matrix.size(), n);

    // J of every parameter pair, block-diagonal by station.
    const TransformRequest request = Request(layout);
    std::map<int, Matrix6> jacobians;
    Dense j(n, std::vector<double>(n, 0.0));
    for (std::size_t a = 0; a < n; ++a) {
      const int s = doc.station[a];
      if (!jacobians.count(s)) {
        PointState point{};
        for (std::size_t b = 0; b < n; ++b) {
          if (doc.station[b] == s) (&point.X)[doc.slot[b]] = in.values[b];
        }
        jacobians[s] = DifferencedJacobian(request, point);
        // The station's values are those of the chain, as written.
        TransformRequest r = request;
        r.point = point;
        const PointState result = TransformPoint(r);
        for (std::size_t b = 0; b < n; ++b) {
          if (doc.station[b] != s) continue;
          std::string expected;
          AppendSinexNumber(expected, (&result.X)[doc.slot[b]], kSinexValueDecimals);
          std::string written;
          AppendSinexNumber(written, out.values[b], kSinexValueDecimals);
          EXPECT_EQ(written, expected) << b;
          EXPECT_EQ(out.epochs[b], layout.direction == Direction::ItrsToEtrs
                                       ? "16:275:36600"
                                       : "21:182:43200");
        }
      }
      for (std::size_t b = 0; b < n; ++b) {
        if (doc.station[b] == s) j[a][b] = jacobians[s][doc.slot[a]][doc.slot[b]];
      }
    }
    // Expected: J C J^T, or J^-T N J^-1 for INFO.
    Dense map = j;
    if (layout.type == SinexMatrixType::Info) {
      const Dense inverse = Inverse(j);
      for (std::size_t a = 0; a < n; ++a) {
        for (std::size_t b = 0; b < n; ++b) map[a][b] = inverse[b][a];
      }
    }
    const Dense c = Covariance(in);
    const Dense result = Covariance(out);
    Dense mc(n, std::vector<double>(n, 0.0));
    for (std::size_t a = 0; a < n; ++a) {
      for (std::size_t b = 0; b < n; ++b) {
        for (std::size_t k = 0; k < n; ++k) mc[a][b] += map[a][k] * c[k][b];
      }
    }
    for (std::size_t a = 0; a < n; ++a) {
      for (std::size_t b = 0; b < n; ++b) {
        double expected = 0.0;
        for (std::size_t k = 0; k < n; ++k) expected += mc[a][k] * map[b][k];
        // Relative to the scale of the element: sqrt(C'_aa C'_bb) bounds it.
        const double scale = std::sqrt(std::fabs(result[a][a] * result[b][b]));
        EXPECT_NEAR(result[a][b], expected, 1e-9 * scale) << a << "," << b;
      }
    }
    // The standard deviations are the square roots of the new diagonal.
    const Dense covariance = layout.type == SinexMatrixType::Info ? Inverse(result) : result;
    for (std::size_t a = 0; a < n; ++a) {
      EXPECT_NEAR(out.sigmas[a], std::sqrt(covariance[a][a]), 1e-5 * out.sigmas[a]) << a;
    }
  }
}


std::string Replace(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// The value words of a CSV run with velocities.
std::vector<std::string> CsvWords(const std::string& csv) {
  std::vector<std::string> words;
  for (const std::string& line : LinesOf(csv)) {
    std::size_t start = line.find(';');
    if (start == std::string::npos || line.rfind("Ime", 0) == 0) continue;
    for (int k = 0; k < 6; ++k) {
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
  const int exponent = static_cast<int>(std::floor(std::log10(std::fabs(sinex))));
  // Both are roundings of the same double: apart by at most half a unit of each's last digit.
  const double bound = 0.5 * std::pow(10.0, -csvDecimals) + 0.5 * std::pow(10.0, exponent - 14);
  EXPECT_LE(std::fabs(sinex - std::stod(csv)), bound * (1 + 1e-9)) << csv;
}

TEST_F(SinexRun, ValuesEqualTheCsvRunWithVelocitiesToTheLastWrittenDigit) {
  for (const Direction direction : {Direction::ItrsToEtrs, Direction::EtrsToItrs}) {
    SCOPED_TRACE(static_cast<int>(direction));
    const Layout layout{true, true, SinexMatrixType::Cova, false, direction};
    const Document doc = MakeDocument(layout);
    const Parsed in = Parse(doc.text);
    std::string csv = "Ime;X;Y;Z;vX;vY;vZ\r\n";
    for (std::size_t a = 0; a < in.values.size(); a += 6) {
      csv += "P";
      for (int k = 0; k < 6; ++k) {
        char number[40];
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
    const Layout layout{true, true, type, false, Direction::ItrsToEtrs};
    const Document doc = MakeDocument(layout);
    Choose("tja.snx", doc.text, Direction::ItrsToEtrs, true);
    ASSERT_EQ(Run(), RunOutcome::Completed);
    host_ = testing::RecordingHost();
    Choose("tja_D96-17.SNX", ReadBytes(folder_.File("tja_D96-17.SNX")), Direction::EtrsToItrs,
           true);
    session_.time.year = 2015;  // back to the REF_EPOCH 15:001:00000
    session_.time.month = 1;
    session_.time.day = 1;
    session_.time.hour = 0;
    ASSERT_EQ(Run(), RunOutcome::Completed);

    const Parsed in = Parse(doc.text);
    const Parsed back = Parse(ReadBytes(folder_.File("tja_D96-17_ITRF2020.SNX")));
    ASSERT_EQ(back.values.size(), in.values.size());
    for (std::size_t a = 0; a < in.values.size(); ++a) {
      EXPECT_NEAR(back.values[a], in.values[a], a % 6 < 3 ? 1e-4 : 1e-5) << a;
      EXPECT_EQ(back.epochs[a], "15:001:00000");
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

TEST_F(SinexRun, EpnStyleFileGivesItsGoldenOutputAndReport) {
  const std::string input = ReadBytes(DataFile("sinex/EPN_STYLE.SNX"));
  Choose("EPN_STYLE.SNX", input, Direction::ItrsToEtrs, true);
  ASSERT_EQ(Run(), RunOutcome::Completed);
  EXPECT_EQ(ReadBytes(folder_.File("EPN_STYLE_D96-17.SNX")),
            ReadBytes(DataFile("sinex/EPN_STYLE_D96-17.SNX")));
  EXPECT_EQ(ReadBytes(folder_.File("EPN_STYLE_D96-17.rep")),
            ReadBytes(DataFile("sinex/EPN_STYLE_D96-17.rep")));
  ExpectMessages({{" Obvestilo", "Transformirana datoteka EPN_STYLE_D96-17.SNX je v isti mapi "
                                 "kot izvorna datoteka.   "}});
  EXPECT_EQ(ReadBytes(folder_.File("EPN_STYLE.SNX")), input);
}

TEST_F(SinexRun, OutsideStationsAndOtherParametersAreCopiedAndNamed) {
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
  EXPECT_NE(out.find(" REFERENCE FRAME    D96-17\r\n"), std::string::npos);
  const Parsed in = Parse(text);
  const Parsed result = Parse(out);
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
}

TEST_F(SinexRun, BadFilesAreRefusedWithTheirFaultAndNoOutput) {
  const Document doc = MakeDocument({true, true, SinexMatrixType::Cova, false,
                                     Direction::ItrsToEtrs});
  const std::string& good = doc.text;
  const std::string firstStax =
      "     1 STAX   GSR1  A    1 15:001:00000 m    2  4.29260978726821E+06";
  struct Case {
    const char* what;
    std::string text;
    const char* message;  // a part of the error's text, UTF-8
    bool velocitiesFromFile = true;
  };
  const Case cases[] = {
      {"no header", "SINEX\n" + good.substr(good.find('\n') + 1),
       "Prva vrstica ni glava SINEX (%=SNX 2.xx ...). (1. vrstica)"},
      {"block not closed", Replace(good, "-SOLUTION/ESTIMATE\n", ""),
       "Blok +SOLUTION/ESTIMATE ni zaključen. (5. vrstica)"},
      {"last block not closed", Replace(good, "%ENDSNX\n", "").substr(0, good.size() - 60),
       "Blok +SOLUTION/MATRIX_ESTIMATE ni zaključen."},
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
      {"diagonal", Replace(good, "     1     1  1.", "     1     1 -1."),
       "Diagonala matrike ni pozitivna."},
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
    ASSERT_FALSE(host_.messages.empty());
    EXPECT_EQ(host_.messages.back().caption, " Napaka");
    EXPECT_NE(host_.messages.back().text.find(Cp(c.message)), std::string::npos)
        << host_.messages.back().text;
    EXPECT_EQ(FolderContents(), std::vector<std::string>{"slaba.snx"});
  }
}

TEST_F(SinexRun, OtherFormsOfEtrs89AreRefusedAsForACrd) {
  const Document doc = MakeDocument({true, true, SinexMatrixType::Cova, false,
                                     Direction::EtrsToItrs});
  for (const EtrsCoordinates form : {EtrsCoordinates::Geographic, EtrsCoordinates::Tm}) {
    host_ = testing::RecordingHost();
    Choose("oblika.snx", doc.text, Direction::EtrsToItrs, true);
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
  Session stream = session_;
  ASSERT_TRUE(ChooseInputStream(stream.settings, ".snx"));
  RunIo io;
  io.input = in;
  io.output = out;
  host_ = testing::RecordingHost();
  ASSERT_EQ(RunTransformation(stream, host_, io), RunOutcome::Completed);
  EXPECT_EQ(testing::ReadStream(out), ReadBytes(folder_.File("tok_D96-17.SNX")));
  std::fclose(in);
  std::fclose(out);
}

}  // namespace
}  // namespace koravin
