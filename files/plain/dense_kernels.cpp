// The dense kernels in plain loops, for a build without LAPACK (Windows). Column by column,
// the innermost loop down a column, so that it runs through contiguous memory.
#include "files/dense_kernels.h"

#include <cmath>

namespace koravin::dense {
namespace {

// y := y + f x over n contiguous elements.
void AddMultiple(int n, double f, const double* x, double* y) {
  for (int i = 0; i < n; ++i) y[i] += f * x[i];
}

// x := L x for the n x n lower triangular L (x of n elements), in place from the last
// element up, each taking the old values above it.
void MultiplyLowerColumn(int n, const double* l, std::size_t ldl, double* x) {
  for (int k = n - 1; k >= 0; --k) {
    const double xk = x[k];
    const double* column = l + static_cast<std::size_t>(k) * ldl;
    x[k] = column[k] * xk;
    AddMultiple(n - k - 1, xk, column + k + 1, x + k + 1);
  }
}

}  // namespace

bool FactorCholesky(int n, double* a, std::size_t lda) {
  for (int j = 0; j < n; ++j) {
    double* column = a + static_cast<std::size_t>(j) * lda;
    for (int k = 0; k < j; ++k) {
      const double* done = a + static_cast<std::size_t>(k) * lda;
      AddMultiple(n - j, -done[j], done + j, column + j);
    }
    if (!(column[j] > 0.0)) return false;
    const double d = std::sqrt(column[j]);
    column[j] = d;
    for (int i = j + 1; i < n; ++i) column[i] /= d;
  }
  return true;
}

void SolveRightTransposed(int m, int n, const double* l, std::size_t ldl, double* b,
                          std::size_t ldb) {
  for (int j = 0; j < n; ++j) {
    double* x = b + static_cast<std::size_t>(j) * ldb;
    for (int k = 0; k < j; ++k) {
      AddMultiple(m, -l[j + static_cast<std::size_t>(k) * ldl],
                  b + static_cast<std::size_t>(k) * ldb, x);
    }
    const double d = l[j + static_cast<std::size_t>(j) * ldl];
    for (int i = 0; i < m; ++i) x[i] /= d;
  }
}

void SubtractSquare(int n, int k, const double* a, std::size_t lda, double* c, std::size_t ldc) {
  for (int j = 0; j < n; ++j) {
    double* column = c + static_cast<std::size_t>(j) * ldc;
    for (int p = 0; p < k; ++p) {
      const double* ap = a + static_cast<std::size_t>(p) * lda;
      AddMultiple(n - j, -ap[j], ap + j, column + j);
    }
  }
}

void SubtractProductTransposed(int m, int n, int k, const double* a, std::size_t lda,
                               const double* b, std::size_t ldb, double* c, std::size_t ldc) {
  for (int j = 0; j < n; ++j) {
    double* column = c + static_cast<std::size_t>(j) * ldc;
    for (int p = 0; p < k; ++p) {
      AddMultiple(m, -b[j + static_cast<std::size_t>(p) * ldb],
                  a + static_cast<std::size_t>(p) * lda, column);
    }
  }
}

void InvertLower(int n, double* l, std::size_t ldl) {
  for (int j = n - 1; j >= 0; --j) {
    double* column = l + static_cast<std::size_t>(j) * ldl;
    column[j] = 1.0 / column[j];
    const double f = -column[j];
    if (j + 1 == n) continue;
    // The column below the diagonal times the inverse of the block below and right of it.
    MultiplyLowerColumn(n - j - 1, l + (j + 1) + static_cast<std::size_t>(j + 1) * ldl, ldl,
                        column + j + 1);
    for (int i = j + 1; i < n; ++i) column[i] *= f;
  }
}

void MultiplyLower(int m, int n, const double* l, std::size_t ldl, double* b, std::size_t ldb) {
  for (int j = 0; j < n; ++j) MultiplyLowerColumn(m, l, ldl, b + static_cast<std::size_t>(j) * ldb);
}

void AddProduct(int m, int n, int k, const double* a, std::size_t lda, const double* b,
                std::size_t ldb, double* c, std::size_t ldc) {
  for (int j = 0; j < n; ++j) {
    double* column = c + static_cast<std::size_t>(j) * ldc;
    for (int p = 0; p < k; ++p) {
      AddMultiple(m, b[p + static_cast<std::size_t>(j) * ldb],
                  a + static_cast<std::size_t>(p) * lda, column);
    }
  }
}

void SolveRightNegated(int m, int n, const double* l, std::size_t ldl, double* b,
                       std::size_t ldb) {
  for (int j = n - 1; j >= 0; --j) {
    double* x = b + static_cast<std::size_t>(j) * ldb;
    for (int i = 0; i < m; ++i) x[i] = -x[i];
    for (int k = j + 1; k < n; ++k) {
      AddMultiple(m, -l[k + static_cast<std::size_t>(j) * ldl],
                  b + static_cast<std::size_t>(k) * ldb, x);
    }
    const double d = l[j + static_cast<std::size_t>(j) * ldl];
    for (int i = 0; i < m; ++i) x[i] /= d;
  }
}

}  // namespace koravin::dense
