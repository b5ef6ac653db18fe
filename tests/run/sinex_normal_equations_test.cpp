// Normal equations through the SINEX run: N dx = b about the a priori values becomes
// N' = J^-T N J^-1, b' = J^-T b with J of the a priori values' station solutions, so the
// output's system holds for its own ESTIMATE - APRIORI as the input's did, a singular
// (datum-free) N included; and the faults of such blocks refused with their lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "files/sinex_format.h"
#include "run/run.h"
#include "tests/run/sinex_fixture.h"

namespace koravin {
namespace {

using testing::Cp;
using testing::Dense;
using testing::Document;
using testing::Layout;
using testing::LinesOf;
using testing::MakeDocument;
using testing::Parse;
using testing::Parsed;
using testing::Product;
using testing::ReadBytes;
using testing::Replace;
using testing::Times;
using testing::Transposed;

// The normal equations of a SINEX text: b by index and N (both triangles), with the vector's
// lines.
struct NormalParsed {
  std::vector<double> b;
  std::vector<std::string> lines;
  Dense n;
};

NormalParsed ParseNormal(const std::string& text, std::size_t count) {
  NormalParsed p;
  p.n.assign(count, std::vector<double>(count, 0.0));
  std::string block;
  for (const std::string& line : LinesOf(text)) {
    if (line.empty() || line[0] == '*') continue;
    if (line[0] == '+' || line[0] == '-') {
      block = line[0] == '+' ? line.substr(1) : "";
      continue;
    }
    if (block == "SOLUTION/NORMAL_EQUATION_VECTOR") {
      SinexParameterLine parsed;
      EXPECT_EQ(ParseSinexParameterLine(line, parsed), SinexLineFault::None) << line;
      EXPECT_FALSE(parsed.hasSigma) << line;
      p.b.push_back(parsed.value);
      p.lines.push_back(line);
    } else if (block.rfind("SOLUTION/NORMAL_EQUATION_MATRIX", 0) == 0) {
      SinexMatrixLine m;
      EXPECT_EQ(ParseSinexMatrixLine(line, m), SinexLineFault::None) << line;
      for (int i = 0; i < m.count; ++i) {
        p.n[m.row - 1][m.column - 1 + i] = m.values[i];
        p.n[m.column - 1 + i][m.row - 1] = m.values[i];
      }
    }
  }
  return p;
}

// A normal matrix of the document's parameters: a Gram matrix weighted by 1 / (1 mm) and
// 1 / (0.1 mm/yr); `singular` projects out the translations of the whole network (a
// datum-free system: N t = 0 for the three translations t).
Dense NormalMatrix(const Document& doc, bool singular) {
  const std::size_t n = doc.slot.size();
  Dense m = testing::Gram(static_cast<int>(n), 777);
  std::vector<double> weight(n);
  for (std::size_t i = 0; i < n; ++i) weight[i] = doc.slot[i] < 3 ? 1e3 : 1e4;
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < n; ++j) m[i][j] *= weight[i] * weight[j];
  }
  if (!singular) return m;
  // P = I - T (T^T T)^-1 T^T, T's columns the translations (1 on every STAX, STAY, STAZ).
  std::size_t stations = 0;
  for (std::size_t i = 0; i < n; ++i) stations += doc.slot[i] == 0 ? 1 : 0;
  Dense p(n, std::vector<double>(n, 0.0));
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < n; ++j) {
      const bool same = doc.slot[i] < 3 && doc.slot[i] == doc.slot[j];
      p[i][j] = (i == j ? 1.0 : 0.0) - (same ? 1.0 / static_cast<double>(stations) : 0.0);
    }
  }
  return Product(Product(p, m), p);
}

// `doc`'s text with normal equations N (x - x0) = b after its a priori values, x and x0 as
// the text gives them; the vector's lines are the a priori lines without standard deviations.
std::string WithNormalEquations(const std::string& text, const Dense& n, bool lower) {
  const Parsed estimates = Parse(text, "ESTIMATE");
  const Parsed aprioris = Parse(text, "APRIORI");
  std::vector<double> dx(estimates.values.size());
  for (std::size_t i = 0; i < dx.size(); ++i) dx[i] = estimates.values[i] - aprioris.values[i];
  const std::vector<double> b = Times(n, dx);
  std::string neq = "+SOLUTION/NORMAL_EQUATION_VECTOR\n"
                    "*INDEX TYPE__ CODE PT SOLN _REF_EPOCH__ UNIT S ___RIGHT_HAND_SIDE___\n";
  for (std::size_t i = 0; i < b.size(); ++i) {
    neq += aprioris.lines[i].substr(0, 47);
    AppendSinexNumber(neq, b[i], kSinexValueDecimals);
    neq += '\n';
  }
  neq += "-SOLUTION/NORMAL_EQUATION_VECTOR\n";
  const std::string header = std::string("SOLUTION/NORMAL_EQUATION_MATRIX ") + (lower ? "L" : "U");
  neq += "+" + header + "\n";
  const int size = static_cast<int>(n.size());
  for (int r = 0; r < size; ++r) {
    const int first = lower ? 0 : r;
    const int last = lower ? r : size - 1;
    for (int c = first; c <= last; c += 3) {
      std::string line;
      AppendSinexMatrixLine(line, r + 1, c + 1, &n[r][c], std::min(3, last - c + 1));
      neq += line + "\n";
    }
  }
  neq += "-" + header + "\n";
  return Replace(text, "%ENDSNX\n", neq + "%ENDSNX\n");
}

class SinexNormalEquations : public testing::SinexRunTest {};

TEST_F(SinexNormalEquations, SystemHoldsForTheOutputsOwnCorrectionsRegularOrDatumFree) {
  struct Case {
    const char* what;
    bool velocities;
    Direction direction;
    bool singular;
    bool lower;
    bool scattered;
  };
  const Case cases[] = {
      {"ITRS with velocities, regular", true, Direction::ItrsToEtrs, false, true, false},
      {"ITRS with velocities, datum-free", true, Direction::ItrsToEtrs, true, true, false},
      {"ETRS89 with velocities, datum-free, U", true, Direction::EtrsToItrs, true, false, false},
      {"ITRS at rest, regular, U", false, Direction::ItrsToEtrs, false, false, false},
      {"ETRS89 with velocities, scattered parameters", true, Direction::EtrsToItrs, false, true,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Layout layout{c.velocities, true, SinexMatrixType::Cova, c.scattered, c.direction, true};
    const Document doc = MakeDocument(layout);
    const Dense n = NormalMatrix(doc, c.singular);
    const std::string text = WithNormalEquations(doc.text, n, c.lower);
    const NormalParsed input = ParseNormal(text, doc.slot.size());
    host_ = testing::RecordingHost();
    Choose("neq.snx", text, c.direction, c.velocities);
    ASSERT_EQ(Run(), RunOutcome::Completed);
    for (const auto& m : host_.messages) {
      EXPECT_EQ(m.text.find(Cp("Normalne enačbe")), std::string::npos) << m.text;
    }
    const std::string output = ReadBytes(folder_.File(
        c.direction == Direction::ItrsToEtrs ? "neq_D96-17.SNX" : "neq_ITRF2020.SNX"));
    const std::size_t count = doc.slot.size();
    const Parsed estimates = Parse(output, "ESTIMATE");
    const Parsed aprioris = Parse(output, "APRIORI");
    const NormalParsed normal = ParseNormal(output, count);
    ASSERT_EQ(normal.b.size(), count);

    // J of every station by central differences at its a priori values, and J^-1.
    const Parsed aprioriInput = Parse(doc.text, "APRIORI");
    Dense jInverse(count, std::vector<double>(count, 0.0));
    const int perStation = c.velocities ? 6 : 3;
    for (std::size_t s = 0; s < std::size(testing::kSinexStations); ++s) {
      std::vector<std::size_t> members(static_cast<std::size_t>(perStation));
      PointState point;
      for (std::size_t i = 0; i < count; ++i) {
        if (static_cast<std::size_t>(doc.station[i]) != s) continue;
        members[static_cast<std::size_t>(doc.slot[i])] = i;
        (&point.X)[doc.slot[i]] = aprioriInput.values[i];
      }
      const Matrix6 j = testing::DifferencedJacobian(Request(layout), point);
      Dense block(static_cast<std::size_t>(perStation),
                  std::vector<double>(static_cast<std::size_t>(perStation)));
      for (int a = 0; a < perStation; ++a) {
        for (int b = 0; b < perStation; ++b) block[a][b] = j[a][b];
      }
      const Dense inverse = testing::Inverse(block);
      for (int a = 0; a < perStation; ++a) {
        for (int b = 0; b < perStation; ++b) jInverse[members[a]][members[b]] = inverse[a][b];
      }
    }
    // N' = J^-T N J^-1 and b' = J^-T b, to the digits written.
    const Dense expected = Product(Product(Transposed(jInverse), input.n), jInverse);
    const std::vector<double> expectedB = Times(Transposed(jInverse), input.b);
    double largest = 0.0;
    double largestB = 0.0;
    for (std::size_t i = 0; i < count; ++i) {
      largestB = std::max(largestB, std::fabs(expectedB[i]));
      for (std::size_t k = 0; k < count; ++k) largest = std::max(largest, std::fabs(expected[i][k]));
    }
    for (std::size_t i = 0; i < count; ++i) {
      EXPECT_NEAR(normal.b[i], expectedB[i], 1e-9 * largestB) << i;
      for (std::size_t k = 0; k < count; ++k) {
        EXPECT_NEAR(normal.n[i][k], expected[i][k], 1e-9 * largest) << i << ", " << k;
      }
      // The vector at the epoch of its a priori values, without a standard deviation.
      EXPECT_EQ(normal.lines[i].substr(27, 12), aprioris.epochs[i]);
      EXPECT_EQ(normal.lines[i].size(), 68u);
    }
    // N' (x' - x0') = b': the rounding of the written coordinates (15 digits of some
    // 4e6 m, 2e-8 m) against corrections that the epochs' change moves by 0.2 mm and more.
    std::vector<double> dx(count);
    for (std::size_t i = 0; i < count; ++i) dx[i] = estimates.values[i] - aprioris.values[i];
    const std::vector<double> nDx = Times(normal.n, dx);
    for (std::size_t i = 0; i < count; ++i) {
      double scale = 0.0;
      for (std::size_t k = 0; k < count; ++k) scale += std::fabs(normal.n[i][k]);
      EXPECT_NEAR(nDx[i], normal.b[i], 5e-8 * scale) << i;
    }
    // The report names both blocks.
    const std::string report = ReadBytes(folder_.File(
        c.direction == Direction::ItrsToEtrs ? "neq_D96-17.rep" : "neq_ITRF2020.rep"));
    EXPECT_NE(report.find("SOLUTION/NORMAL_EQUATION_VECTOR: " + std::to_string(count)),
              std::string::npos);
    EXPECT_NE(report.find(std::string("SOLUTION/NORMAL_EQUATION_MATRIX ") +
                          (c.lower ? "L: " : "U: ") + std::to_string(count)),
              std::string::npos);
  }
}

TEST_F(SinexNormalEquations, FaultsOfTheBlocksAreRefusedWithTheirLine) {
  const Layout layout{false, true, SinexMatrixType::Cova, false, Direction::ItrsToEtrs, true};
  const Document doc = MakeDocument(layout);
  const std::string good = WithNormalEquations(doc.text, NormalMatrix(doc, true), true);
  const std::size_t apriori = good.find("+SOLUTION/APRIORI");
  const std::size_t vector = good.find("+SOLUTION/NORMAL_EQUATION_VECTOR");
  const std::size_t end = good.find("%ENDSNX");
  const std::string before = good.substr(0, apriori) + good.substr(vector, end - vector) +
                             good.substr(apriori, vector - apriori) + "%ENDSNX\n";
  // The line of a place in a text, and of a text's first occurrence of `what`.
  const auto lineAt = [](const std::string& text, std::size_t at) {
    return std::to_string(std::count(text.begin(), text.begin() + static_cast<long>(at), '\n') + 1);
  };
  const auto lineOf = [&](const std::string& text, const std::string& what) {
    return lineAt(text, text.find(what));
  };
  const std::size_t lastVector = good.find("    12 STAZ", vector);
  const std::string shorter =
      good.substr(0, lastVector) + good.substr(good.find('\n', lastVector) + 1);
  std::string beyond = good;
  beyond.insert(beyond.find("-SOLUTION/NORMAL_EQUATION_MATRIX"),
                "    13     1  1.00000000000000E+00\n");
  struct Case {
    const char* what;
    std::string text;
    std::string message;  // UTF-8
  };
  // The vector's second parameter given as STAZ; the matrix's first diagonal element
  // negative.
  std::string swapped = good;
  swapped.replace(good.find("     2 STAY", vector) + 7, 4, "STAZ");
  std::string negative = good;
  const std::size_t diagonal =
      good.find("     1     1  ", good.find("+SOLUTION/NORMAL_EQUATION_MATRIX"));
  negative[diagonal + 13] = '-';
  const Case cases[] = {
      {"a parameter that is not the a priori one", swapped,
       "Parameter normalnih enačb z indeksom 2 ni parameter z istim indeksom v "
       "+SOLUTION/APRIORI (STAY GSR1  A    1). (" +
           lineAt(swapped, good.find("     2 STAY", vector)) + ". vrstica)"},
      {"fewer parameters than the a priori values", shorter,
       "Normalne enačbe imajo manj parametrov (11) kot +SOLUTION/APRIORI (12). (" +
           lineOf(shorter, "+SOLUTION/NORMAL_EQUATION_VECTOR") + ". vrstica)"},
      {"the normal equations before the a priori values", before,
       "Normalne enačbe stojijo pred parametri, na katere se nanašajo (+SOLUTION/APRIORI). (" +
           lineOf(before, "+SOLUTION/NORMAL_EQUATION_VECTOR") + ". vrstica)"},
      {"a matrix without its triangle",
       Replace(Replace(good, "+SOLUTION/NORMAL_EQUATION_MATRIX L", "+SOLUTION/NORMAL_EQUATION_MATRIX COVA"),
               "-SOLUTION/NORMAL_EQUATION_MATRIX L", "-SOLUTION/NORMAL_EQUATION_MATRIX COVA"),
       "Oblika matrike normalnih enačb (L ali U) ni podana. (" +
           lineOf(good, "+SOLUTION/NORMAL_EQUATION_MATRIX") + ". vrstica)"},
      {"a negative diagonal element", negative,
       "Diagonala matrike ni pozitivna. (" + lineAt(good, diagonal) + ". vrstica)"},
      {"an element beyond the parameters", beyond,
       "Indeks elementa matrike presega število parametrov. (" +
           lineOf(beyond, "    13     1  1.0") + ". vrstica)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    host_ = testing::RecordingHost();
    Choose("neq.snx", c.text, Direction::ItrsToEtrs, false);
    EXPECT_EQ(Run(), RunOutcome::Refused);
    ASSERT_FALSE(host_.messages.empty());
    EXPECT_EQ(host_.messages.back().caption, " Napaka");
    EXPECT_NE(host_.messages.back().text.find(Cp(c.message)), std::string::npos)
        << host_.messages.back().text;
    EXPECT_EQ(FolderContents(), std::vector<std::string>{"neq.snx"});
  }
}

}  // namespace
}  // namespace koravin
