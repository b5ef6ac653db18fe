// Shared pieces of the SINEX run tests: four stations of Slovenia written as a SINEX file in
// any layout of its parameters and matrix, the file parsed back, and J of the chain by
// central differences of its own point runs.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "calendar/determination_time.h"
#include "engine/chain_linear_part.h"
#include "engine/transform.h"
#include "files/sinex_format.h"
#include "run/run.h"
#include "tests/run/run_fixture.h"
#include "tests/support/dense_matrix.h"

namespace koravin::testing {

struct SinexStation {
  const char* site;
  const char* soln;
  PointState point;
};

// Four stations of Slovenia (ITRF2020 or D96-17 values of realistic size), GSR1 twice.
inline const SinexStation kSinexStations[] = {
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
  // SOLUTION/APRIORI and SOLUTION/MATRIX_APRIORI after the estimates: the estimates' values
  // 1 cm (0.1 mm/yr) off, their standard deviations doubled, the matrix four times theirs.
  bool apriori = false;
  bool matrix = true;          // false: no matrix block, the standard deviations alone
  bool oppositeLines = false;  // the lines in the triangle opposite to the header's
  // The standard deviations written are this times those of the matrix, as a file whose
  // matrix is scaled by a variance factor writes them (Bernese's APRIORI block).
  double sigmaFactor = 1.0;
};

inline const char* TypeWord(SinexMatrixType type) {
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

inline std::string SinexEpochOf(Direction direction) {
  return direction == Direction::ItrsToEtrs ? "15:001:00000" : "16:275:36600";
}

// `text` with every `from` replaced by `to`; at least one must stand there.
inline std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  while (at != std::string::npos) {
    text.replace(at, from.size(), to);
    at = text.find(from, at + to.size());
  }
  return text;
}

// The first `from` replaced by `to`, which must stand there.
inline std::string Replace(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// B B^T + n/5 I of a pseudo-random n x n B (entries in [-0.5, 0.5)) from `seed`: positive
// definite, with correlations of every size.
inline Dense Gram(int n, std::uint32_t seed) {
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<double>(seed >> 8) / 16777216.0 - 0.5;
  };
  Dense b(n, std::vector<double>(n));
  for (auto& row : b) {
    for (double& v : row) v = next();
  }
  Dense m = Product(b, Transposed(b));
  for (int i = 0; i < n; ++i) m[i][i] += 0.2 * n;
  return m;
}

inline Document MakeDocument(const Layout& layout) {
  Document doc;
  const int perStation = layout.velocities ? 6 : 3;
  const int stations = static_cast<int>(std::size(kSinexStations));
  const int n = perStation * stations;
  for (int i = 0; i < n; ++i) {
    doc.station.push_back(layout.scattered ? i % stations : i / perStation);
    doc.slot.push_back(layout.scattered ? i / stations : i % perStation);
  }
  // Correlations from a Gram matrix; standard deviations of 1 mm and 0.1 mm/yr.
  const Dense m = Gram(n, 12345);
  std::string& t = doc.text;
  t = "%=SNX 2.02 EUR 24:100:00000 EUR 15:001:00000 24:050:00000 P ";
  char count[8];
  std::snprintf(count, sizeof count, "%05d", n);
  t += count;
  t += layout.velocities ? " 2 S V\n" : " 2 S\n";
  t += "+FILE/REFERENCE\n DESCRIPTION        KORAVIN test\n-FILE/REFERENCE\n";

  // One block of parameters and its matrix: the estimates (scale 1) or the a priori values.
  auto block = [&](const char* name, double scale, double offset) {
    std::vector<double> sigma(n);
    for (int i = 0; i < n; ++i) sigma[i] = scale * (doc.slot[i] < 3 ? 1e-3 : 1e-4);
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
    t += std::string("+SOLUTION/") + name + "\n";
    t += "*INDEX TYPE__ CODE PT SOLN _REF_EPOCH__ UNIT S __ESTIMATED VALUE____ _STD_DEV___\n";
    static const char* kTypes[] = {"STAX", "STAY", "STAZ", "VELX", "VELY", "VELZ"};
    for (int i = 0; i < n; ++i) {
      const SinexStation& s = kSinexStations[doc.station[i]];
      const double values[] = {s.point.X,  s.point.Y,  s.point.Z,
                               s.point.VX, s.point.VY, s.point.VZ};
      char line[128];
      std::snprintf(line, sizeof line, " %5d %-6s %-4s  A %4s %s %-4s 2 ", i + 1,
                    kTypes[doc.slot[i]], s.site, s.soln, SinexEpochOf(layout.direction).c_str(),
                    doc.slot[i] < 3 ? "m" : "m/y");
      t += line;
      std::string numbers;
      AppendSinexNumber(numbers, values[doc.slot[i]] + offset * (doc.slot[i] < 3 ? 1.0 : 0.01),
                        kSinexValueDecimals);
      numbers += ' ';
      AppendSinexNumber(numbers, sigma[i] * layout.sigmaFactor, kSinexSigmaDecimals);
      numbers.erase(numbers.size() - 12, 1);
      t += numbers + "\n";
    }
    t += std::string("-SOLUTION/") + name + "\n";
    if (!layout.matrix) return;
    const bool lowerLines = layout.lower != layout.oppositeLines;
    const std::string header = std::string("SOLUTION/MATRIX_") + name +
                               (layout.lower ? " L " : " U ") + TypeWord(layout.type);
    t += "+" + header + "\n";
    for (int r = 0; r < n; ++r) {
      const int first = lowerLines ? 0 : r;
      const int last = lowerLines ? r : n - 1;
      for (int col = first; col <= last; col += 3) {
        const int k = std::min(3, last - col + 1);
        std::string line;
        AppendSinexMatrixLine(line, r + 1, col + 1, &written[r][col], k);
        t += line + "\n";
      }
    }
    t += "-" + header + "\n";
  };
  block("ESTIMATE", 1.0, 0.0);
  if (layout.apriori) block("APRIORI", 2.0, 0.01);
  t += "%ENDSNX\n";
  return doc;
}

// The parameters and the matrix of one block of a SINEX text ("ESTIMATE" or "APRIORI"),
// the matrix as written (both triangles).
struct Parsed {
  std::vector<double> values;
  std::vector<double> sigmas;
  std::vector<std::string> epochs;
  std::vector<std::string> lines;  // the parameter lines
  Dense matrix;
  std::string form;
};

inline Parsed Parse(const std::string& text, const std::string& kind = "ESTIMATE") {
  Parsed p;
  std::string block;
  const std::string parameters = "SOLUTION/" + kind;
  const std::string matrix = "SOLUTION/MATRIX_" + kind;
  for (const std::string& line : LinesOf(text)) {
    if (line.empty() || line[0] == '*') continue;
    if (line[0] == '+') {
      block = line.substr(1);
      if (block.rfind(matrix, 0) == 0) {
        p.form = block.substr(matrix.size() + 1);
        p.matrix.assign(p.values.size(), std::vector<double>(p.values.size(), 0.0));
      }
      continue;
    }
    if (line[0] == '-') {
      block.clear();
      continue;
    }
    if (block == parameters) {
      SinexParameterLine parsed;
      EXPECT_EQ(ParseSinexParameterLine(line, parsed), SinexLineFault::None) << line;
      p.values.push_back(parsed.value);
      p.sigmas.push_back(parsed.sigma);
      p.epochs.push_back(line.substr(27, parsed.refEpoch.fourDigitYear ? 14 : 12));
      p.lines.push_back(line);
      EXPECT_LE(line.size(), parsed.refEpoch.fourDigitYear ? 82u : 80u);
    } else if (block.rfind(matrix, 0) == 0) {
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
inline Dense Covariance(const Parsed& p) {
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

// The decimal year of a SINEX epoch, through the run's calendar.
inline double DecimalYear(const std::string& epoch) {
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

// J of one station by central differences of TransformPoint: the chain is affine, so any
// step gives it to rounding.
inline Matrix6 DifferencedJacobian(TransformRequest request, const PointState& point) {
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

// A run of a SINEX text between D96-17 and ITRF2020.
class SinexRunTest : public RunTest {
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
    request.epoch = layout.direction == Direction::ItrsToEtrs
                        ? DecimalYear(SinexEpochOf(layout.direction))
                        : session_.time.epoch;
    request.velocitySource =
        layout.velocities ? VelocitySource::FromFile : VelocitySource::ZeroInEtrf2000;
    return request;
  }
  // The run's time of determination set to a date and time of day (UTC).
  void SetTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
    session_.time.year = year;
    session_.time.month = month;
    session_.time.day = day;
    session_.time.hour = hour;
    session_.time.minute = minute;
    session_.time.second = second;
  }
};

}  // namespace koravin::testing
