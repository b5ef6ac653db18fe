// Dense matrices for the tests' straightforward reference computations.
#pragma once

#include <cmath>
#include <utility>
#include <vector>

namespace koravin::testing {

using Dense = std::vector<std::vector<double>>;

// The inverse by Gauss-Jordan elimination with partial pivoting.
inline Dense Inverse(Dense a) {
  const std::size_t n = a.size();
  // Starts as the identity and receives each row operation done on a, so it holds the inverse once
  // a is reduced to the identity.
  Dense inv(n, std::vector<double>(n, 0.0));
  for (std::size_t i = 0; i < n; ++i) inv[i][i] = 1.0;
  for (std::size_t c = 0; c < n; ++c) {
    std::size_t p = c;
    for (std::size_t r = c + 1; r < n; ++r) {
      // The strict comparison keeps the upper row on a tie: of 2, -5, 5 it picks the row of -5.
      if (std::fabs(a[r][c]) > std::fabs(a[p][c])) p = r;
    }
    std::swap(a[p], a[c]);
    std::swap(inv[p], inv[c]);
    // Copied because a[c][c] itself becomes 1 at j == c. The matrix must be invertible: a zero
    // pivot gives infinities or NaN, with no error reported.
    const double d = a[c][c];
    for (std::size_t j = 0; j < n; ++j) {
      a[c][j] /= d;
      inv[c][j] /= d;
    }
    for (std::size_t r = 0; r < n; ++r) {
      if (r == c) continue;
      // Taken before the loop, which turns a[r][c] into 0 at j == c.
      const double f = a[r][c];
      for (std::size_t j = 0; j < n; ++j) {
        a[r][j] -= f * a[c][j];
        inv[r][j] -= f * inv[c][j];
      }
    }
  }
  return inv;
}

// Needs at least one row in b, whose first row sets the width, and as many columns in a as b has
// rows.
inline Dense Product(const Dense& a, const Dense& b) {
  Dense p(a.size(), std::vector<double>(b[0].size(), 0.0));
  for (std::size_t i = 0; i < a.size(); ++i) {
    for (std::size_t k = 0; k < b.size(); ++k) {
      for (std::size_t j = 0; j < b[0].size(); ++j) p[i][j] += a[i][k] * b[k][j];
    }
  }
  return p;
}

inline Dense Transposed(const Dense& a) {
  Dense t(a[0].size(), std::vector<double>(a.size()));
  for (std::size_t i = 0; i < a.size(); ++i) {
    for (std::size_t j = 0; j < a[0].size(); ++j) t[j][i] = a[i][j];
  }
  return t;
}

// A x.
inline std::vector<double> Times(const Dense& a, const std::vector<double>& x) {
  std::vector<double> y(a.size(), 0.0);
  for (std::size_t i = 0; i < a.size(); ++i) {
    for (std::size_t j = 0; j < x.size(); ++j) y[i] += a[i][j] * x[j];
  }
  return y;
}

}  // namespace koravin::testing
