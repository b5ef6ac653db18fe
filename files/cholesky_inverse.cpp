#include "files/cholesky_inverse.h"

#include <algorithm>

#include "files/dense_kernels.h"

namespace koravin {
namespace {

// Columns of a panel, and rows of one call below it: a call takes at most kRows^2 kPanel,
// about a billion multiply-adds (0.05 to 0.1 s on one core with OpenBLAS).
constexpr std::size_t kPanel = 256;
constexpr std::size_t kRows = 2048;

// The matrix and the sizes of its tiles.
class Tiles {
 public:
  Tiles(std::size_t n, double* a, std::size_t panel, std::size_t rows)
      : n_(n), a_(a), panel_(panel), rows_(rows) {}
  double* At(std::size_t i, std::size_t j) const { return a_ + i + j * n_; }
  std::size_t Panel() const { return panel_; }
  std::size_t Rows() const { return rows_; }

 private:
  std::size_t n_;
  double* a_;
  std::size_t panel_;
  std::size_t rows_;
};

int Int(std::size_t size) { return static_cast<int>(size); }

// L of A = L L^T, right-looking: each panel factored, the rows below it solved, and the
// matrix right of it updated column block by column block.
CholeskyInverse Factor(std::size_t n, const Tiles& a, const std::function<bool()>& keepGoing) {
  const std::size_t panel = a.Panel();
  const std::size_t rows = a.Rows();
  for (std::size_t k = 0; k < n; k += panel) {
    const std::size_t kb = std::min(panel, n - k);
    if (!keepGoing()) return CholeskyInverse::Stopped;
    if (!dense::FactorCholesky(Int(kb), a.At(k, k), n)) {
      return CholeskyInverse::NotPositiveDefinite;
    }
    for (std::size_t i = k + kb; i < n; i += rows) {
      dense::SolveRightTransposed(Int(std::min(rows, n - i)), Int(kb), a.At(k, k), n,
                                  a.At(i, k), n);
    }
    for (std::size_t j = k + kb; j < n; j += panel) {
      const std::size_t jb = std::min(panel, n - j);
      if (!keepGoing()) return CholeskyInverse::Stopped;
      dense::SubtractSquare(Int(jb), Int(kb), a.At(j, k), n, a.At(j, j), n);
      for (std::size_t i = j + jb; i < n; i += rows) {
        dense::SubtractProductTransposed(Int(std::min(rows, n - i)), Int(jb), Int(kb),
                                         a.At(i, k), n, a.At(j, k), n, a.At(i, j), n);
      }
    }
  }
  return CholeskyInverse::Done;
}

// W = L^-1 in place, panel by panel from the last (as LAPACK's blocked inverse does): the
// rows below a panel become W22 L21 L11^-1 negated, with W22 the part already inverted;
// W22 L21 is formed in place from the bottom up, each block of rows taking the old rows
// above it.
CholeskyInverse Invert(std::size_t n, const Tiles& a, const std::function<bool()>& keepGoing) {
  const std::size_t panel = a.Panel();
  const std::size_t rows = a.Rows();
  std::size_t j = (n - 1) / panel * panel;  // the first column of the last panel
  while (true) {
    const std::size_t jb = std::min(panel, n - j);
    const std::size_t below = j + jb;
    if (below < n) {
      std::size_t i = below + (n - 1 - below) / rows * rows;  // the last block of rows
      while (true) {
        const std::size_t ib = std::min(rows, n - i);
        if (!keepGoing()) return CholeskyInverse::Stopped;
        dense::MultiplyLower(Int(ib), Int(jb), a.At(i, i), n, a.At(i, j), n);
        for (std::size_t l = below; l < i; l += rows) {
          const std::size_t lb = std::min(rows, i - l);
          if (!keepGoing()) return CholeskyInverse::Stopped;
          dense::AddProduct(Int(ib), Int(jb), Int(lb), a.At(i, l), n, a.At(l, j), n,
                            a.At(i, j), n);
        }
        if (i == below) break;
        i -= rows;
      }
      for (std::size_t r = below; r < n; r += rows) {
        dense::SolveRightNegated(Int(std::min(rows, n - r)), Int(jb), a.At(j, j), n,
                                 a.At(r, j), n);
      }
    }
    dense::InvertLower(Int(jb), a.At(j, j), n);
    if (j == 0) break;
    j -= panel;
  }
  return CholeskyInverse::Done;
}

}  // namespace

CholeskyInverse InvertCholeskyFactor(std::size_t n, double* a,
                                     const std::function<bool()>& keepGoing) {
  return InvertCholeskyFactor(n, a, keepGoing, kPanel, kRows);
}

CholeskyInverse InvertCholeskyFactor(std::size_t n, double* a,
                                     const std::function<bool()>& keepGoing, std::size_t panel,
                                     std::size_t rows) {
  if (n == 0) return CholeskyInverse::Done;
  const Tiles tiles(n, a, panel, rows);
  const CholeskyInverse factored = Factor(n, tiles, keepGoing);
  if (factored != CholeskyInverse::Done) return factored;
  return Invert(n, tiles, keepGoing);
}

}  // namespace koravin
