// A SINEX matrix block read twice: the first reading's checks, the new matrix against a
// straightforward J C J^T in bands and held whole, the second reading's refusal of lines that
// are not the first's, the INFO matrix's inversion in tiles and the questions whether to go on.
#include "files/sinex_matrix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "files/cholesky_inverse.h"
#include "files/dense_kernels.h"
#include "tests/support/dense_matrix.h"

namespace koravin {
namespace {

using testing::Dense;
using testing::Inverse;
using testing::Product;
using testing::Transposed;

// A fixed sequence of numbers in [-0.5, 0.5).
class Sequence {
 public:
  explicit Sequence(std::uint32_t seed) : seed_(seed) {}
  double Next() {
    // The product wraps modulo 2^32, which unsigned arithmetic defines, so one seed gives the same
    // sequence everywhere.
    seed_ = seed_ * 1664525u + 1013904223u;
    // The upper 24 bits divided by 2^24 give a number in [0, 1); 8388608, half of 2^24, becomes
    // 0.0 once 0.5 is taken off.
    return static_cast<double>(seed_ >> 8) / 16777216.0 - 0.5;
  }

 private:
  std::uint32_t seed_;
};

Dense Zero(std::size_t n) { return Dense(n, std::vector<double>(n, 0.0)); }

// B B^T + n/5 I of a fixed B, scaled to standard deviations of 1 mm (0.1 mm/yr for every
// parameter whose index is 3, 4 or 5 modulo 6); `blockSize` > 0 keeps only the blocks of
// that many parameters on the diagonal.
Dense Covariance(std::size_t n, std::uint32_t seed, std::size_t blockSize = 0) {
  Sequence next(seed);
  Dense b = Zero(n);
  for (auto& row : b) {
    for (double& v : row) v = next.Next();
  }
  Dense m = Product(b, Transposed(b));
  // B B^T alone may come close to singular. The added n/5 keeps the matrix clearly positive
  // definite, so that it can be inverted and factored with few digits lost.
  for (std::size_t i = 0; i < n; ++i) m[i][i] += 0.2 * static_cast<double>(n);
  Dense c = Zero(n);
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < n; ++j) {
      // Integer division names the block: with blockSize 6, parameters 5 and 6 fall into blocks 0
      // and 1 and their element stays zero. Diagonal blocks of a positive definite matrix keep
      // that property.
      if (blockSize > 0 && i / blockSize != j / blockSize) continue;
      const double si = i % 6 < 3 ? 1e-3 : 1e-4;
      const double sj = j % 6 < 3 ? 1e-3 : 1e-4;
      // Division by the roots of both diagonals leaves a correlation, 1 on the diagonal, so
      // c[i][i] is si squared: 1e-6 for index 0, 1e-8 for index 3.
      c[i][j] = m[i][j] / std::sqrt(m[i][i] * m[j][j]) * si * sj;
    }
  }
  return c;
}

// The matrix as a block of `type` writes it: CORR with correlations and standard deviations.
Dense Written(const Dense& c, SinexMatrixType type) {
  if (type == SinexMatrixType::Info) return Inverse(c);
  if (type == SinexMatrixType::Cova) return c;
  Dense w = c;
  for (std::size_t i = 0; i < c.size(); ++i) {
    for (std::size_t j = 0; j < c.size(); ++j) {
      // Reads from c and not from w, whose diagonal already holds standard deviations for the
      // earlier rows.
      w[i][j] = i == j ? std::sqrt(c[i][i]) : c[i][j] / std::sqrt(c[i][i] * c[j][j]);
    }
  }
  return w;
}

// Its covariance (COVA, CORR) or normal matrix (INFO) again.
Dense Unwritten(const Dense& w, SinexMatrixType type) {
  if (type != SinexMatrixType::Corr) return w;
  Dense c = w;
  for (std::size_t i = 0; i < w.size(); ++i) {
    for (std::size_t j = 0; j < w.size(); ++j) {
      // Undoes Written: a correlation of 0.5 between standard deviations of 1e-3 and 1e-4 is a
      // covariance of 5e-8.
      c[i][j] = i == j ? w[i][i] * w[i][i] : w[i][j] * w[i][i] * w[j][j];
    }
  }
  return c;
}

// Lines of the form's triangle row by row, up to three values from each row's first column,
// a line of zeros left out; each with its number in the file.
struct Line {
  SinexMatrixLine parsed;
  std::uint64_t number = 0;
};
std::vector<Line> LinesOf(const Dense& m, bool lower) {
  std::vector<Line> lines;
  const auto n = static_cast<std::int32_t>(m.size());
  for (std::int32_t r = 0; r < n; ++r) {
    // A row of the lower triangle runs from column 0 to the diagonal, one of the upper from the
    // diagonal to the end.
    const std::int32_t first = lower ? 0 : r;
    const std::int32_t last = lower ? r : n - 1;
    for (std::int32_t c = first; c <= last; c += 3) {
      Line line;
      line.parsed.row = r + 1;
      line.parsed.column = c + 1;
      // The row's last line may be short: row index 4 of a lower triangle has five elements, so
      // lines of 3 and 2.
      line.parsed.count = std::min(3, last - c + 1);
      bool any = false;
      for (int i = 0; i < line.parsed.count; ++i) {
        line.parsed.values[i] = m[static_cast<std::size_t>(r)][static_cast<std::size_t>(c + i)];
        any = any || line.parsed.values[i] != 0.0;
      }
      // Comes before the number is set, so lines left out take none and the numbers run on from 10
      // without a gap.
      if (!any) continue;
      line.number = lines.size() + 10;
      lines.push_back(line);
    }
  }
  return lines;
}

// Takes indices counted from 1, as in the file. The callers pass one to three values, as many as a
// matrix line can have.
SinexMatrixLine MatrixLine(std::int32_t row, std::int32_t column, std::vector<double> values) {
  SinexMatrixLine line;
  line.row = row;
  line.column = column;
  line.count = static_cast<int>(values.size());
  for (std::size_t i = 0; i < values.size(); ++i) line.values[i] = values[i];
  return line;
}

// Station solutions of 6 (or 3) parameters: `stations` of them, then `others` parameters of
// other types; grouped (station by station) or scattered (by type across the stations).
SinexGroups GroupsOf(int stations, int size, int others, bool scattered) {
  SinexGroups groups;
  const int n = stations * size + others;
  // -1 in both tables marks a parameter outside the groups; the last indices, those of the others,
  // keep it.
  groups.groupOf.assign(static_cast<std::size_t>(n), -1);
  groups.slotOf.assign(static_cast<std::size_t>(n), -1);
  groups.groups.resize(static_cast<std::size_t>(stations));
  for (int s = 0; s < stations; ++s) {
    SinexGroups::Group& group = groups.groups[static_cast<std::size_t>(s)];
    group.size = size;
    for (int k = 0; k < size; ++k) {
      // With 4 stations of 6, slot 2 of station 1 is parameter 2 * 4 + 1 = 9 when scattered and 1
      // * 6 + 2 = 8 when grouped.
      const int index = scattered ? k * stations + s : s * size + k;
      group.members[k] = index;
      // groupOf and slotOf must be the exact reverse of members: MapOf finds its row by the first
      // two and its columns by the last.
      groups.groupOf[static_cast<std::size_t>(index)] = s;
      groups.slotOf[static_cast<std::size_t>(index)] = static_cast<std::int8_t>(k);
    }
  }
  return groups;
}

// J of each group: near the identity, with velocity columns of a decade or so.
std::vector<Matrix6> JacobiansOf(const SinexGroups& groups, std::uint32_t seed) {
  Sequence next(seed);
  std::vector<Matrix6> jacobians(groups.groups.size());
  for (Matrix6& j : jacobians) {
    for (int r = 0; r < 6; ++r) {
      for (int c = 0; c < 6; ++c) j[r][c] = (r == c ? 1.0 : 0.0) + 1e-3 * next.Next();
      // Position row r takes 6 to 10 times the velocity of the same axis, so the new positions
      // depend strongly on the velocities and a mix-up of slots shows in the results.
      if (r < 3) j[r][r + 3] += 8.0 + 4.0 * next.Next();
    }
  }
  return jacobians;
}

// The map of every parameter as one n x n matrix.
Dense MapOf(const SinexGroups& maps) {
  const std::size_t n = maps.ParameterCount();
  Dense m = Zero(n);
  for (std::size_t i = 0; i < n; ++i) {
    const std::int32_t g = maps.groupOf[i];
    if (g < 0) {
      m[i][i] = 1.0;
      continue;
    }
    const SinexGroups::Group& group = maps.groups[static_cast<std::size_t>(g)];
    for (int k = 0; k < group.size; ++k) {
      // Row i is the map's row for i's own slot, its entries placed at the members' columns;
      // scattered members thus give a row with gaps. The map itself has to come from SinexMaps, as
      // GroupsOf does not fill it.
      m[i][static_cast<std::size_t>(group.members[k])] = group.map[maps.slotOf[i]][k];
    }
  }
  return m;
}

// A whole matrix block read twice.
struct Reading {
  // A failed first reading ends ReadTwice, so second, out and sigmas then keep their initial
  // values and say nothing.
  SinexMatrixFault first = SinexMatrixFault::None;
  SinexMatrixFault second = SinexMatrixFault::None;
  std::string out;
  bool inBands = false;
  std::vector<double> sigmas;
};

// Makes the calls in the order they need: the check takes the lines of the first reading, Finish
// closes it, the new matrix and standard deviations are tested on it, and the transformer then
// reads the lines again with the check at hand. Two separate lists let a test change the second
// reading. A fault in a reading ends the run and stays in first or second, together with the text
// written until then.
Reading ReadTwice(const SinexGroups& groups, const std::vector<Matrix6>& jacobians,
                  SinexMatrixForm form, const std::vector<Line>& first,
                  const std::vector<Line>& second, SinexMatrixTransformer::Flush flush = {}) {
  Reading reading;
  SinexMatrixCheck check(static_cast<std::int32_t>(groups.ParameterCount()), form, groups);
  for (const Line& line : first) {
    reading.first = check.Add(line.parsed, line.number);
    if (reading.first != SinexMatrixFault::None) return reading;
  }
  reading.first = check.Finish([] { return true; });
  if (reading.first != SinexMatrixFault::None) return reading;
  std::int32_t group = -1;
  EXPECT_EQ(CheckNewMatrix(groups, jacobians, check, group), SinexMatrixFault::None);
  std::vector<double> oldSigmas;
  // Only CORR needs them: its elements are correlations, which turn into covariances with the old
  // standard deviations and back with the new ones.
  if (form.type == SinexMatrixType::Corr) oldSigmas = check.Diagonal();
  reading.sigmas = check.Diagonal();
  EXPECT_EQ(NewSigmas(groups, jacobians, &check, reading.sigmas, group), SinexMatrixFault::None);
  // The type decides the map: a covariance C becomes J C J^T, but its inverse N becomes J^-T N
  // J^-1.
  const SinexGroups maps = SinexMaps(groups, jacobians, form.type);
  if (!flush) {
    // Returning true means go on. The text is emptied once it is taken over, or it could be taken
    // again.
    flush = [&reading](std::string& text) {
      reading.out += text;
      text.clear();
      return true;
    };
  }
  SinexMatrixTransformer transformer(check, maps, oldSigmas,
                                     form.type == SinexMatrixType::Corr ? reading.sigmas
                                                                        : std::vector<double>(),
                                     "\r\n", flush);
  reading.inBands = transformer.InBands();
  std::string out;
  for (const Line& line : second) {
    reading.second = transformer.Add(line.parsed, out);
    // Taken over before the fault is looked at, so that text written in front of a refused line
    // can be examined.
    reading.out += out;
    out.clear();
    if (reading.second != SinexMatrixFault::None) return reading;
  }
  reading.second = transformer.Finish(out);
  reading.out += out;
  return reading;
}

// The matrix that the lines of `out` give, both triangles; every line within 80 columns,
// every element once.
Dense Parse(const std::string& out, std::size_t n) {
  Dense m = Zero(n);
  std::vector<std::vector<int>> seen(n, std::vector<int>(n, 0));
  std::istringstream lines(out);
  std::string text;
  while (std::getline(lines, text)) {
    // getline removes the line feed and leaves the carriage return, so this checks the line end;
    // without the pop_back after it the parser would see that character.
    EXPECT_EQ(text.back(), '\r');
    text.pop_back();
    EXPECT_LE(text.size(), 80u) << text;
    SinexMatrixLine line;
    EXPECT_EQ(ParseSinexMatrixLine(text, line), SinexLineFault::None) << text;
    for (int i = 0; i < line.count; ++i) {
      const auto r = static_cast<std::size_t>(line.row - 1);
      const auto c = static_cast<std::size_t>(line.column - 1 + i);
      // Counts by row and column as printed; without this a repeated element would just overwrite
      // the first one in m.
      EXPECT_EQ(++seen[r][c], 1) << text;
      m[r][c] = line.values[i];
      m[c][r] = line.values[i];
    }
  }
  return m;
}

// Our own loops, and OpenBLAS where the system has it.
std::vector<bool> Implementations() {
  // Own loops are switched off before the question, so that a choice left from earlier does not
  // decide the answer.
  dense::UseOwnLoops(false);
  return dense::UsesOpenBlas() ? std::vector<bool>{true, false} : std::vector<bool>{true};
}

TEST(CholeskyInverse, GivesTheInverseFactorInEveryTilingAndLeavesTheUpperTriangle) {
  struct Tiling {
    std::size_t panel;
    std::size_t rows;
  };
  for (const bool own : Implementations()) {
  dense::UseOwnLoops(own);
  SCOPED_TRACE(own ? "own loops" : "OpenBLAS");
  for (const std::size_t n : {1u, 7u, 37u, 64u}) {
    // The sizes fall on and between panel borders: 64 divides evenly by 4 and 8, 37 by none of the
    // panels, and 256 exceeds every n, so the whole matrix is then one panel.
    for (const Tiling tiling : {Tiling{4, 8}, Tiling{8, 8}, Tiling{5, 15}, Tiling{256, 2048}}) {
      SCOPED_TRACE(std::to_string(n) + " in panels of " + std::to_string(tiling.panel));
      const Dense c = Covariance(n, 7u + static_cast<std::uint32_t>(n));
      std::vector<double> a(n * n, 7.0);  // the upper triangle stays 7
      for (std::size_t j = 0; j < n; ++j) {
        // Storage is by columns: row i, column j lies at i + j * n, and i starts at j to fill the
        // lower triangle. The factor 1e6 brings variances of 1e-6 and 1e-8 to 1 and 0.01, so the
        // inverse is expected 1e-6 times as large.
        for (std::size_t i = j; i < n; ++i) a[i + j * n] = c[i][j] * 1e6;
      }
      ASSERT_EQ(InvertCholeskyFactor(n, a.data(), [] { return true; }, tiling.panel,
                                     tiling.rows),
                CholeskyInverse::Done);
      // W^T W is the inverse.
      const Dense inverse = Inverse(c);
      for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = 0; j < n; ++j) {
          if (j > i) {
            EXPECT_EQ(a[i + j * n], 7.0);
          }
          double sum = 0.0;
          // W is lower triangular, so its rows above max(i, j) add nothing; starting there also
          // keeps the sevens of the upper triangle out of the sum.
          for (std::size_t k = std::max(i, j); k < n; ++k) sum += a[k + i * n] * a[k + j * n];
          const double expected = inverse[i][j] * 1e-6;
          EXPECT_NEAR(sum, expected, 1e-11 * std::sqrt(inverse[i][i] * inverse[j][j]) * 1e-6);
        }
      }
    }
  }
  }
  // The choice outlives the test, so it is set back for those that follow.
  dense::UseOwnLoops(false);
}

TEST(CholeskyInverse, RefusesAMatrixThatIsNotPositiveDefinite) {
  // Stored by columns, with the 0 in the unused upper place. The first pivot is 1; the second is 3
  // - 2 * 2 = -1, which has no real root.
  std::vector<double> a = {1.0, 2.0, 0.0, 3.0};  // [1 2; 2 3]: determinant -1
  EXPECT_EQ(InvertCholeskyFactor(2, a.data(), [] { return true; }),
            CholeskyInverse::NotPositiveDefinite);
}

TEST(CholeskyInverse, StopsAtTheFirstNoAndAsksNoMore) {
  const std::size_t n = 37;
  const Dense c = Covariance(n, 3);
  std::vector<double> matrix(n * n, 0.0);
  for (std::size_t j = 0; j < n; ++j) {
    for (std::size_t i = j; i < n; ++i) matrix[i + j * n] = c[i][j];
  }
  int total = 0;
  std::vector<double> a = matrix;
  ASSERT_EQ(InvertCholeskyFactor(n, a.data(), [&] { return ++total, true; }, 4, 8),
            CholeskyInverse::Done);
  ASSERT_GT(total, 20);  // asked in both halves, between tiles
  // Each question in turn gets the no: with stop 3 the answers are yes, yes, no. The matrix is
  // copied anew each time because the factorization works in place.
  for (int stop = 1; stop <= total; ++stop) {
    a = matrix;
    int asked = 0;
    EXPECT_EQ(InvertCholeskyFactor(n, a.data(), [&] { return ++asked < stop; }, 4, 8),
              CholeskyInverse::Stopped);
    EXPECT_EQ(asked, stop);
  }
}

TEST(SinexMatrixCheck, RefusesEachBadElementWithItsLine) {
  const SinexMatrixForm lowerCova{true, SinexMatrixType::Cova};
  const SinexMatrixForm upperCova{false, SinexMatrixType::Cova};
  const SinexMatrixForm lowerCorr{true, SinexMatrixType::Corr};
  struct Case {
    const char* what;
    SinexMatrixForm form;
    std::vector<SinexMatrixLine> lines;  // at lines 1, 2, ...
    SinexMatrixFault fault;
    std::uint64_t line;     // of the fault; 0: none of its own
    std::int32_t group = -1;
  };
  using F = SinexMatrixFault;
  const double rho = 0.6e-6;  // a correlation of 0.6 between variances of 1e-6
  // Diagonal of the fourth parameter, which belongs to no group; it completes the matrix, for a
  // missing diagonal is a fault.
  const SinexMatrixLine last = MatrixLine(4, 4, {1e-6});
  // X, Y, Z of a station and a parameter of another type.
  const Case cases[] = {
      {"good", lowerCova,
       {MatrixLine(1, 1, {1e-6}), MatrixLine(2, 1, {rho, 1e-6}), MatrixLine(3, 1, {0, 0, 1e-6}),
        last},
       F::None, 0},
      {"|rho| > 1, the row's diagonal after it", lowerCova,
       {MatrixLine(1, 1, {1e-6}), MatrixLine(2, 1, {1e3, 1e-6})}, F::CorrelationBeyondOne, 2},
      {"|rho| > 1 in U, the column's diagonal lines later", upperCova,
       {MatrixLine(1, 1, {1e-6, 1e3}), MatrixLine(2, 2, {1e-6})}, F::CorrelationBeyondOne, 1},
      {"|rho| > 1, both diagonals known", lowerCova,
       {MatrixLine(1, 1, {1e-6}), MatrixLine(2, 2, {1e-6}), MatrixLine(2, 1, {-2e-6})},
       F::CorrelationBeyondOne, 3},
      {"|rho| > 1, no diagonal known", lowerCova,
       {MatrixLine(2, 1, {1e3}), MatrixLine(1, 1, {1e-6}), MatrixLine(2, 2, {1e-6}),
        MatrixLine(3, 3, {1e-6}), last},
       F::CorrelationBeyondOne, 1},
      {"rho = 1 within the digits given", lowerCova,
       {MatrixLine(1, 1, {1e-6}), MatrixLine(4, 1, {1.000000000000001e-6}),
        MatrixLine(2, 2, {1e-6}), MatrixLine(3, 3, {1e-6}), last},
       F::None, 0},
      {"CORR of 5", lowerCorr, {MatrixLine(1, 1, {1e-3}), MatrixLine(2, 1, {5.0, 1e-3})},
       F::CorrelationBeyondOne, 2},
      {"variance 1e-320", lowerCova, {MatrixLine(1, 1, {1e-320})}, F::DiagonalBeyondFormat, 1},
      {"variance 2e99", lowerCova, {MatrixLine(1, 1, {1e-6}), MatrixLine(2, 2, {2e99})},
       F::DiagonalBeyondFormat, 2},
      {"CORR's standard deviation 1e-60", lowerCorr, {MatrixLine(1, 1, {1e-60})},
       F::DiagonalBeyondFormat, 1},
      {"diagonal negative", lowerCova, {MatrixLine(1, 1, {-1e-6})}, F::DiagonalNotPositive, 1},
      {"diagonal missing", lowerCova, {MatrixLine(1, 1, {1e-6}), MatrixLine(3, 3, {1e-6}), last},
       F::DiagonalNotPositive, 0},
      {"row beyond", lowerCova, {MatrixLine(5, 1, {1e-6})}, F::IndexBeyond, 1},
      {"column beyond", upperCova, {MatrixLine(4, 3, {1e-6, 1e-6, 1e-6})}, F::IndexBeyond, 1},
      {"row 99999", lowerCova, {MatrixLine(99999, 1, {1e-6})}, F::IndexBeyond, 1},
      {"given twice", lowerCova, {MatrixLine(1, 1, {1e-6}), MatrixLine(1, 1, {1e-6})},
       F::GivenTwice, 2},
      {"given twice in the other triangle", lowerCova,
       {MatrixLine(1, 1, {1e-6}), MatrixLine(2, 1, {rho, 1e-6}), MatrixLine(1, 2, {rho})},
       F::GivenTwice, 3},
      // Each correlation -0.6: every pair possible, the three together not.
      {"station block not positive definite", lowerCova,
       {MatrixLine(1, 1, {1e-6}), MatrixLine(2, 1, {-rho, 1e-6}), MatrixLine(3, 1, {-rho, -rho}),
        MatrixLine(3, 3, {1e-6}), last},
       F::NotPositiveDefinite, 4, 0},
      {"station block singular within its digits", lowerCova,
       {MatrixLine(1, 1, {1e-6}), MatrixLine(2, 1, {0.99999999999999e-6, 1e-6}),
        MatrixLine(3, 3, {1e-6}), last},
       F::NotPositiveDefinite, 3, 0},
  };
  const SinexGroups groups = GroupsOf(1, 3, 1, false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SinexMatrixCheck check(4, c.form, groups);
    SinexMatrixFault fault = SinexMatrixFault::None;
    std::uint64_t number = 0;
    for (const SinexMatrixLine& line : c.lines) {
      fault = check.Add(line, ++number);
      if (fault != SinexMatrixFault::None) break;
    }
    if (fault == SinexMatrixFault::None) fault = check.Finish([] { return true; });
    EXPECT_EQ(fault, c.fault);
    if (fault == SinexMatrixFault::None) continue;
    EXPECT_EQ(check.FaultLine(), c.line);
    EXPECT_EQ(check.FaultGroup(), c.group);
  }
}

TEST(SinexMatrixCheck, AnInfoMatrixGivesTheBlocksOfItsInverseAndStopsWhenAsked) {
  const SinexGroups groups = GroupsOf(5, 6, 2, true);
  const std::size_t n = groups.ParameterCount();
  const Dense c = Covariance(n, 11);
  const std::vector<Line> lines = LinesOf(Inverse(c), false);
  // Builds a new check for each run, so that a stopped inversion leaves nothing behind for the
  // next.
  auto read = [&](const std::function<bool()>& keepGoing) {
    auto check = std::make_unique<SinexMatrixCheck>(
        static_cast<std::int32_t>(n), SinexMatrixForm{false, SinexMatrixType::Info}, groups);
    for (const Line& line : lines) EXPECT_EQ(check->Add(line.parsed, line.number), SinexMatrixFault::None);
    // std::move only casts here; the pointer is moved inside make_pair, after Finish has run,
    // whichever argument is evaluated first.
    return std::make_pair(check->Finish(keepGoing), std::move(check));
  };
  int total = 0;
  const auto [fault, check] = read([&] { return ++total, true; });
  ASSERT_EQ(fault, SinexMatrixFault::None);
  ASSERT_TRUE(check->HasCovariance());
  for (std::size_t g = 0; g < groups.groups.size(); ++g) {
    const SinexGroups::Group& group = groups.groups[g];
    for (int a = 0; a < 6; ++a) {
      for (int b = 0; b < 6; ++b) {
        const auto i = static_cast<std::size_t>(group.members[a]);
        const auto j = static_cast<std::size_t>(group.members[b]);
        // The lines held the inverse of c, so the check's own inversion must lead back to c. The
        // bound is relative to the standard deviations of the two parameters, since their
        // variances differ by a factor of up to 100.
        EXPECT_NEAR(check->CovarianceBlock(g)[a][b], c[i][j], 1e-9 * std::sqrt(c[i][i] * c[j][j]));
      }
    }
  }
  ASSERT_GT(total, 2);
  for (int stop = 1; stop <= total; ++stop) {
    int asked = 0;
    EXPECT_EQ(read([&] { return ++asked < stop; }).first, SinexMatrixFault::Stopped);
    EXPECT_EQ(asked, stop);
  }

  // Singular as a whole (two stations alike), its station blocks positive definite: no
  // inverse, and the standard deviations are taken as without a matrix.
  Dense twice = Zero(12);
  const Dense n6 = Inverse(Covariance(6, 5));
  for (std::size_t i = 0; i < 12; ++i) {
    // All four 6 x 6 quarters are the same matrix, so a vector x followed by -x is mapped to zero:
    // singular as a whole, while each station's own block can be inverted.
    for (std::size_t j = 0; j < 12; ++j) twice[i][j] = n6[i % 6][j % 6];
  }
  const SinexGroups two = GroupsOf(2, 6, 0, false);
  SinexMatrixCheck singular(12, SinexMatrixForm{true, SinexMatrixType::Info}, two);
  for (const Line& line : LinesOf(twice, true)) {
    ASSERT_EQ(singular.Add(line.parsed, line.number), SinexMatrixFault::None);
  }
  ASSERT_EQ(singular.Finish([] { return true; }), SinexMatrixFault::None);
  // Finish reports no fault for such a matrix, so a caller has to ask HasCovariance before using
  // the blocks.
  EXPECT_FALSE(singular.HasCovariance());
  std::vector<double> sigmas(12, 2e-3);
  std::int32_t group = -1;
  // Identity Jacobians must give the standard deviations back exactly as they were.
  ASSERT_EQ(NewSigmas(two, std::vector<Matrix6>(2, Matrix6{{{1, 0, 0, 0, 0, 0},
                                                           {0, 1, 0, 0, 0, 0},
                                                           {0, 0, 1, 0, 0, 0},
                                                           {0, 0, 0, 1, 0, 0},
                                                           {0, 0, 0, 0, 1, 0},
                                                           {0, 0, 0, 0, 0, 1}}}),
                      &singular, sigmas, group),
            SinexMatrixFault::None);
  EXPECT_EQ(sigmas, std::vector<double>(12, 2e-3));
}

// inBands is the expected way of working. In these cases bands need each station's parameters side
// by side and the lines in row order; if either is missing, the matrix is held whole.
struct MatrixCase {
  const char* what;
  SinexMatrixForm form;
  bool scattered;
  std::size_t blockSize;  // > 0: block-diagonal, the lines of zeros left out
  bool shuffled;          // lines in another order than row by row
  bool inBands;
};

TEST(SinexMatrixTransformer, GivesJCJtInBandsAndHeldWhole) {
  using T = SinexMatrixType;
  const MatrixCase cases[] = {
      {"L COVA grouped", {true, T::Cova}, false, 0, false, true},
      {"U COVA grouped", {false, T::Cova}, false, 0, false, true},
      {"L CORR grouped", {true, T::Corr}, false, 0, false, true},
      {"U INFO grouped", {false, T::Info}, false, 0, false, true},
      {"L COVA block-diagonal", {true, T::Cova}, false, 6, false, true},
      {"U CORR block-diagonal", {false, T::Corr}, false, 6, false, true},
      {"L COVA scattered", {true, T::Cova}, true, 0, false, false},
      {"U CORR scattered", {false, T::Corr}, true, 0, false, false},
      {"L INFO scattered", {true, T::Info}, true, 0, false, false},
      {"L COVA grouped, lines backwards", {true, T::Cova}, false, 0, true, false},
      {"U CORR scattered, lines backwards", {false, T::Corr}, true, 0, true, false},
  };
  for (const MatrixCase& c : cases) {
    SCOPED_TRACE(c.what);
    const SinexGroups groups = GroupsOf(4, 6, 3, c.scattered);
    const std::size_t n = groups.ParameterCount();
    const std::vector<Matrix6> jacobians = JacobiansOf(groups, 99);
    const Dense covariance = Covariance(n, 17, c.blockSize);
    const Dense written = Written(covariance, c.form.type);
    std::vector<Line> lines = LinesOf(written, c.form.lower);
    if (c.shuffled) std::reverse(lines.begin(), lines.end());
    const Reading reading = ReadTwice(groups, jacobians, c.form, lines, lines);
    ASSERT_EQ(reading.first, SinexMatrixFault::None);
    ASSERT_EQ(reading.second, SinexMatrixFault::None);
    EXPECT_EQ(reading.inBands, c.inBands);

    // Expected: M W M^T of the matrix as written (CORR through its covariance), M the maps.
    const Dense map = MapOf(SinexMaps(groups, jacobians, c.form.type));
    // Computed with plain full products from the same written numbers, so rounding in Written
    // touches both sides alike.
    const Dense expected =
        Product(Product(map, Unwritten(written, c.form.type)), Transposed(map));
    const Dense result = Unwritten(Parse(reading.out, n), c.form.type);
    for (std::size_t a = 0; a < n; ++a) {
      for (std::size_t b = 0; b < n; ++b) {
        const double scale = std::sqrt(expected[a][a] * expected[b][b]);
        // The numbers are printed with 14 decimals, a relative error of at most 5e-15 each, which
        // leaves room below 1e-12. The scale is needed because variances of positions and
        // velocities differ widely.
        EXPECT_NEAR(result[a][b], expected[a][b], 1e-12 * scale) << a << "," << b;
      }
    }
    // The standard deviations: of the new covariance (INFO: of the inverse).
    const Dense newCovariance =
        c.form.type == T::Info ? Inverse(expected) : expected;
    for (std::size_t a = 0; a < n; ++a) {
      if (groups.groupOf[a] < 0) continue;
      EXPECT_NEAR(reading.sigmas[a], std::sqrt(newCovariance[a][a]), 1e-9 * reading.sigmas[a]);
    }
  }
}

TEST(SinexMatrixTransformer, RefusesLinesThatAreNotTheFirstReadingsAndWritesNothingBeyond) {
  using T = SinexMatrixType;
  // Two faults for each change, because the two ways of working notice it differently: in bands a
  // repeated line breaks the sequence (NotAsFirstRead), held whole it meets an element already
  // given (GivenTwice), and swapped lines are then no fault.
  struct Change {
    const char* what;
    std::function<void(std::vector<Line>&)> change;
    SinexMatrixFault ordered;    // when the first reading's lines came in order
    SinexMatrixFault unordered;  // when they did not
  };
  using F = SinexMatrixFault;
  // The line holding a diagonal element, and the value's place in it.
  auto diagonal = [](std::vector<Line>& l) -> double& {
    for (Line& line : l) {
      const int at = line.parsed.row - line.parsed.column;
      if (at >= 0 && at < line.parsed.count) return line.parsed.values[at];
    }
    return l.front().parsed.values[0];
  };
  const Change changes[] = {
      {"last line to row 1, column 1800",
       [](std::vector<Line>& l) { l.back().parsed = MatrixLine(1, 1800, {1e-6}); },
       F::IndexBeyond, F::IndexBeyond},
      {"last line to row 99999",
       [](std::vector<Line>& l) { l.back().parsed.row = 99999; }, F::IndexBeyond,
       F::IndexBeyond},
      {"a line moved where the first reading had none",
       [](std::vector<Line>& l) { l[l.size() / 2].parsed = MatrixLine(27, 1, {1e-9}); },
       F::NotAsFirstRead, F::NotAsFirstRead},
      {"a line twice", [](std::vector<Line>& l) { l.insert(l.begin() + 5, l[4]); },
       F::NotAsFirstRead, F::GivenTwice},
      {"a line left out", [](std::vector<Line>& l) { l.erase(l.begin() + 7); },
       F::NotAsFirstRead, F::NotAsFirstRead},
      {"a line more at the end", [](std::vector<Line>& l) { l.push_back(l.front()); },
       F::NotAsFirstRead, F::GivenTwice},
      {"a diagonal element changed", [&](std::vector<Line>& l) { diagonal(l) *= 2.0; },
       F::NotAsFirstRead, F::NotAsFirstRead},
      // Held whole, lines in any order are the same matrix.
      {"an early row after a later one",
       [](std::vector<Line>& l) { std::swap(l[2], l[l.size() - 3]); }, F::NotAsFirstRead,
       F::None},
  };
  for (const bool shuffled : {false, true}) {
    for (const Change& change : changes) {
      SCOPED_TRACE(std::string(change.what) + (shuffled ? ", lines backwards" : ""));
      const SinexGroups groups = GroupsOf(4, 6, 3, false);
      const SinexMatrixForm form{true, T::Cova};
      // Block-diagonal: a line moved off the blocks is where the first reading had none.
      std::vector<Line> lines = LinesOf(Covariance(groups.ParameterCount(), 5, 6), true);
      if (shuffled) std::reverse(lines.begin(), lines.end());
      std::vector<Line> second = lines;
      change.change(second);
      const Reading reading =
          ReadTwice(groups, JacobiansOf(groups, 3), form, lines, second);
      ASSERT_EQ(reading.first, SinexMatrixFault::None);
      EXPECT_EQ(reading.inBands, !shuffled);
      EXPECT_EQ(reading.second, shuffled ? change.unordered : change.ordered);
      // What was written before the fault is of the block's own rows and columns.
      const std::size_t n = groups.ParameterCount();
      std::istringstream out(reading.out);
      std::string text;
      while (std::getline(out, text)) {
        text.pop_back();  // CR
        SinexMatrixLine line;
        ASSERT_EQ(ParseSinexMatrixLine(text, line), SinexLineFault::None) << text;
        EXPECT_LE(static_cast<std::size_t>(line.row), n);
        // column - 1 + count is the last column the line fills: three values from column 25 end at
        // 27, the last of the 27 parameters.
        EXPECT_LE(static_cast<std::size_t>(line.column - 1 + line.count), n);
      }
    }
  }
}

TEST(SinexMatrixTransformer, StopsHeldWholeWhenTheRunSaysSo) {
  const SinexGroups groups = GroupsOf(4, 6, 3, true);
  const SinexMatrixForm form{true, SinexMatrixType::Corr};
  const std::vector<Line> lines =
      LinesOf(Written(Covariance(groups.ParameterCount(), 5), form.type), true);
  int asked = 0;
  // Scattered stations force the matrix to be held whole. The flush answers no at its third call;
  // the run must then end with Stopped and not ask a fourth time. This flush collects nothing, so
  // reading.out is no measure here.
  const Reading reading = ReadTwice(groups, JacobiansOf(groups, 3), form, lines, lines,
                                    [&asked](std::string&) { return ++asked < 3; });
  EXPECT_FALSE(reading.inBands);
  EXPECT_EQ(reading.second, SinexMatrixFault::Stopped);
  EXPECT_EQ(asked, 3);
}

TEST(SinexMatrixNewValues, RefuseWhatTheFormatCannotWrite) {
  const SinexGroups groups = GroupsOf(1, 6, 0, false);
  const std::vector<Matrix6> jacobians = JacobiansOf(groups, 1);  // velocity columns ~ 8
  std::int32_t group = -1;
  // Without a matrix: a standard deviation of 1e200 has a variance beyond a double.
  std::vector<double> sigmas(6, 1e-3);
  EXPECT_EQ(NewSigmas(groups, jacobians, nullptr, sigmas, group), SinexMatrixFault::None);
  sigmas.assign(6, 1e-3);
  // Index 4 is a velocity; its square, 1e400, is past a double's largest value of about 1.8e308.
  // The vector is filled anew first because NewSigmas works in place.
  sigmas[4] = 1e200;
  EXPECT_EQ(NewSigmas(groups, jacobians, nullptr, sigmas, group), SinexMatrixFault::NotWritable);
  EXPECT_EQ(group, 0);
  // Velocity variances of 1e98 give position variances beyond E21.14's range.
  for (const double velocityVariance : {1e-8, 1e98}) {
    SinexMatrixCheck check(6, SinexMatrixForm{true, SinexMatrixType::Cova}, groups);
    for (std::int32_t i = 0; i < 6; ++i) {
      // Only the diagonal is given; absent elements count as zero. 1e98 itself passes, but the
      // position rows multiply it by the square of 6 to 10, which gives at least about 3.6e99,
      // more than the 2e99 refused as a diagonal above.
      ASSERT_EQ(check.Add(MatrixLine(i + 1, i + 1, {i < 3 ? 1e-6 : velocityVariance}), 1),
                SinexMatrixFault::None);
    }
    ASSERT_EQ(check.Finish([] { return true; }), SinexMatrixFault::None);
    group = -1;
    EXPECT_EQ(CheckNewMatrix(groups, jacobians, check, group),
              velocityVariance > 1 ? SinexMatrixFault::NotWritable : SinexMatrixFault::None);
    // group names the station at fault and is left alone on success, hence the -1 set before the
    // call.
    EXPECT_EQ(group, velocityVariance > 1 ? 0 : -1);
  }
}

}  // namespace
}  // namespace koravin
