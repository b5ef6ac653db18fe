// The dense kernels: through the system's OpenBLAS (its BLAS and its own LAPACK routines,
// written in C, so no hidden lengths of character arguments are passed) when it can be
// loaded, otherwise in loops of our own, column by column with the innermost loop down a
// column, so that it runs through contiguous memory.
#include "files/dense_kernels.h"

#include <atomic>
#include <cmath>

#include "platform/shared_library.h"

namespace koravin::dense {
namespace {

// ---- OpenBLAS ----

using Potrf = void(const char* uplo, const int* n, double* a, const int* lda, int* info);
using Trtri = void(const char* uplo, const char* diag, const int* n, double* a, const int* lda,
                   int* info);
using Trsm = void(const char* side, const char* uplo, const char* trans, const char* diag,
                  const int* m, const int* n, const double* alpha, const double* a,
                  const int* lda, double* b, const int* ldb);
using Syrk = void(const char* uplo, const char* trans, const int* n, const int* k,
                  const double* alpha, const double* a, const int* lda, const double* beta,
                  double* c, const int* ldc);
using Gemm = void(const char* transa, const char* transb, const int* m, const int* n,
                  const int* k, const double* alpha, const double* a, const int* lda,
                  const double* b, const int* ldb, const double* beta, double* c,
                  const int* ldc);

// The pointers are filled as a group by LoadOpenBlas, and the rest of the code sees the struct
// only when none of them is null, so a kernel may call any member without testing it first.
struct OpenBlas {
  Potrf* potrf = nullptr;
  Trtri* trtri = nullptr;
  Trsm* trsm = nullptr;
  Trsm* trmm = nullptr;  // the same arguments
  Syrk* syrk = nullptr;
  Gemm* gemm = nullptr;
};

// The functions of the system's OpenBLAS (Debian: libopenblas0), loaded the first time;
// null when any is missing.
const OpenBlas* LoadOpenBlas() {
  // The static is initialised once, even when several threads make the first call together. A null
  // result is kept as well, so a library that could not be loaded is not tried again during the
  // run.
  static const OpenBlas* const loaded = []() -> const OpenBlas* {
    static OpenBlas blas;
    constexpr const char* kLibrary = "libopenblas.so.0";
    // The cast is not checked by the compiler: each alias must match the routine's real signature,
    // with every argument passed by address and int as the integer type.
    blas.potrf = reinterpret_cast<Potrf*>(SharedLibrarySymbol(kLibrary, "dpotrf_"));
    blas.trtri = reinterpret_cast<Trtri*>(SharedLibrarySymbol(kLibrary, "dtrtri_"));
    blas.trsm = reinterpret_cast<Trsm*>(SharedLibrarySymbol(kLibrary, "dtrsm_"));
    blas.trmm = reinterpret_cast<Trsm*>(SharedLibrarySymbol(kLibrary, "dtrmm_"));
    blas.syrk = reinterpret_cast<Syrk*>(SharedLibrarySymbol(kLibrary, "dsyrk_"));
    blas.gemm = reinterpret_cast<Gemm*>(SharedLibrarySymbol(kLibrary, "dgemm_"));
    // All six or nothing: with one symbol missing every kernel takes its own loop, so the two
    // implementations are never mixed by a partly loaded library.
    const bool whole = blas.potrf && blas.trtri && blas.trsm && blas.trmm && blas.syrk && blas.gemm;
    return whole ? &blas : nullptr;
  }();
  return loaded;
}

std::atomic<bool> ownLoops{false};

// The switch is read first, so while it is set no attempt is made to load the library. Each kernel
// asks here once at its start and keeps that choice until it returns.
const OpenBlas* Blas() { return ownLoops.load() ? nullptr : LoadOpenBlas(); }

// Leading dimensions are the matrix's order, which fits an int (the matrix has n^2 elements).
int Ld(std::size_t ld) { return static_cast<int>(ld); }

// BLAS takes its scalars by address, so these factors need to be objects and cannot be passed as
// literals.
constexpr double kOne = 1.0;
constexpr double kMinusOne = -1.0;

// ---- Our own loops ----

// y := y + f x over n contiguous elements.
void AddMultiple(int n, double f, const double* x, double* y) {
  // With n of 0 nothing is touched; the callers rely on this at the last row of a triangle.
  for (int i = 0; i < n; ++i) y[i] += f * x[i];
}

// The offset is computed in size_t because it can exceed an int: with ld = 50000, column 50000
// starts at element 2,500,000,000.
double* Column(double* a, std::size_t ld, int j) { return a + static_cast<std::size_t>(j) * ld; }
const double* Column(const double* a, std::size_t ld, int j) {
  return a + static_cast<std::size_t>(j) * ld;
}

// x := L x for the n x n lower triangular L (x of n elements), in place from the last
// element up, each taking the old values above it.
void MultiplyLowerColumn(int n, const double* l, std::size_t ldl, double* x) {
  // Going upwards, x[k] is still the old value when it is spread over the rows below, which
  // already hold their own diagonal products. For L = [2 0; 3 4] and x = (5, 6), k = 1 gives x[1]
  // = 24, then k = 0 gives x[0] = 10 and x[1] = 24 + 15 = 39.
  for (int k = n - 1; k >= 0; --k) {
    const double xk = x[k];
    const double* column = Column(l, ldl, k);
    x[k] = column[k] * xk;
    AddMultiple(n - k - 1, xk, column + k + 1, x + k + 1);
  }
}

// Works left to right: column j first loses the contributions of all finished columns, then is
// divided by the root of its pivot. For the lower triangle 4, 2, 5 the first column becomes 2, 1;
// the second pivot is 5 - 1 * 1 = 4, whose root is 2. On false, the columns before j are already
// overwritten by the factor, so the input block is lost.
bool OwnFactorCholesky(int n, double* a, std::size_t lda) {
  for (int j = 0; j < n; ++j) {
    double* column = Column(a, lda, j);
    for (int k = 0; k < j; ++k) {
      const double* done = Column(a, lda, k);
      // Starting at row j keeps the upper triangle untouched.
      AddMultiple(n - j, -done[j], done + j, column + j);
    }
    // Written as a negated comparison so that a NaN pivot is refused too; "column[j] <= 0.0" would
    // let it through.
    if (!(column[j] > 0.0)) return false;
    const double d = std::sqrt(column[j]);
    column[j] = d;
    for (int i = j + 1; i < n; ++i) column[i] /= d;
  }
  return true;
}

// Solves X L^T = B from the first column on, since column j of B mixes only columns 0 to j of X.
// With L = [2 0; 1 2] and the row (4, 6), x0 = 4 / 2 = 2 and x1 = (6 - 1 * 2) / 2 = 2. Columns
// left of j must already be final, so the order cannot be reversed.
void OwnSolveRightTransposed(int m, int n, const double* l, std::size_t ldl, double* b,
                             std::size_t ldb) {
  for (int j = 0; j < n; ++j) {
    double* x = Column(b, ldb, j);
    for (int k = 0; k < j; ++k) AddMultiple(m, -Column(l, ldl, k)[j], Column(b, ldb, k), x);
    const double d = Column(l, ldl, j)[j];
    for (int i = 0; i < m; ++i) x[i] /= d;
  }
}

void OwnSubtractSquare(int n, int k, const double* a, std::size_t lda, double* c,
                       std::size_t ldc) {
  for (int j = 0; j < n; ++j) {
    double* column = Column(c, ldc, j);
    for (int p = 0; p < k; ++p) {
      const double* ap = Column(a, lda, p);
      // Row j of A supplies the factor, and only rows j and below are updated, which leaves the
      // upper triangle of C as it was.
      AddMultiple(n - j, -ap[j], ap + j, column + j);
    }
  }
}

// Column j of C loses a combination of A's columns whose factors stand in row j of B; that is
// where the transposition happens, without a copy of B.
void OwnSubtractProductTransposed(int m, int n, int k, const double* a, std::size_t lda,
                                  const double* b, std::size_t ldb, double* c, std::size_t ldc) {
  for (int j = 0; j < n; ++j) {
    double* column = Column(c, ldc, j);
    for (int p = 0; p < k; ++p) AddMultiple(m, -Column(b, ldb, p)[j], Column(a, lda, p), column);
  }
}

// Runs from the last column back, so that the block below and right of column j already holds its
// inverse when column j needs it. For L = [2 0; 1 4], the last column gives 1 / 4 = 0.25; then the
// first has diagonal 0.5 and below it 0.25 * 1 * -0.5 = -0.125.
void OwnInvertLower(int n, double* l, std::size_t ldl) {
  for (int j = n - 1; j >= 0; --j) {
    double* column = Column(l, ldl, j);
    column[j] = 1.0 / column[j];
    const double f = -column[j];
    // The last column has nothing below its diagonal, and the block address formed next would lie
    // outside the matrix.
    if (j + 1 == n) continue;
    // The column below the diagonal times the inverse of the block below and right of it.
    MultiplyLowerColumn(n - j - 1, Column(l, ldl, j + 1) + j + 1, ldl, column + j + 1);
    for (int i = j + 1; i < n; ++i) column[i] *= f;
  }
}

void OwnAddProduct(int m, int n, int k, const double* a, std::size_t lda, const double* b,
                   std::size_t ldb, double* c, std::size_t ldc) {
  for (int j = 0; j < n; ++j) {
    double* column = Column(c, ldc, j);
    // Here the factors come from column j of B, not from row j as in OwnSubtractProductTransposed.
    for (int p = 0; p < k; ++p) AddMultiple(m, Column(b, ldb, j)[p], Column(a, lda, p), column);
  }
}

// Solves X L = -B from the last column back, because column j of B mixes columns j to n - 1 of X.
// With L = [2 0; 1 4] and the row (3, 8), x1 = -8 / 4 = -2 and x0 = (-3 - 1 * -2) / 2 = -0.5.
void OwnSolveRightNegated(int m, int n, const double* l, std::size_t ldl, double* b,
                          std::size_t ldb) {
  for (int j = n - 1; j >= 0; --j) {
    double* x = Column(b, ldb, j);
    // Each column is negated only when its turn comes; the columns to its right are already
    // solutions and must not change sign again.
    for (int i = 0; i < m; ++i) x[i] = -x[i];
    for (int k = j + 1; k < n; ++k) AddMultiple(m, -Column(l, ldl, j)[k], Column(b, ldb, k), x);
    const double d = Column(l, ldl, j)[j];
    for (int i = 0; i < m; ++i) x[i] /= d;
  }
}

}  // namespace

bool UsesOpenBlas() { return Blas() != nullptr; }

// The switch is shared by the whole process and takes effect at the next kernel call of any
// thread.
void UseOwnLoops(bool own) { ownLoops.store(own); }

bool FactorCholesky(int n, double* a, std::size_t lda) {
  const OpenBlas* blas = Blas();
  if (blas == nullptr) return OwnFactorCholesky(n, a, lda);
  const int ld = Ld(lda);
  int info = 0;
  blas->potrf("L", &n, a, &ld, &info);
  // A positive info marks a pivot that is not positive, a negative one a bad argument; both are
  // reported as false.
  return info == 0;
}

void SolveRightTransposed(int m, int n, const double* l, std::size_t ldl, double* b,
                          std::size_t ldb) {
  const OpenBlas* blas = Blas();
  if (blas == nullptr) return OwnSolveRightTransposed(m, n, l, ldl, b, ldb);
  const int ll = Ld(ldl);
  const int lb = Ld(ldb);
  // The flags say: triangular matrix on the right, lower, transposed, with its diagonal read
  // rather than taken as ones.
  blas->trsm("R", "L", "T", "N", &m, &n, &kOne, l, &ll, b, &lb);
}

void SubtractSquare(int n, int k, const double* a, std::size_t lda, double* c, std::size_t ldc) {
  const OpenBlas* blas = Blas();
  if (blas == nullptr) return OwnSubtractSquare(n, k, a, lda, c, ldc);
  const int la = Ld(lda);
  const int lc = Ld(ldc);
  blas->syrk("L", "N", &n, &k, &kMinusOne, a, &la, &kOne, c, &lc);
}

void SubtractProductTransposed(int m, int n, int k, const double* a, std::size_t lda,
                               const double* b, std::size_t ldb, double* c, std::size_t ldc) {
  const OpenBlas* blas = Blas();
  if (blas == nullptr) return OwnSubtractProductTransposed(m, n, k, a, lda, b, ldb, c, ldc);
  const int la = Ld(lda);
  const int lb = Ld(ldb);
  const int lc = Ld(ldc);
  blas->gemm("N", "T", &m, &n, &k, &kMinusOne, a, &la, b, &lb, &kOne, c, &lc);
}

void InvertLower(int n, double* l, std::size_t ldl) {
  const OpenBlas* blas = Blas();
  if (blas == nullptr) return OwnInvertLower(n, l, ldl);
  const int ld = Ld(ldl);
  int info = 0;
  blas->trtri("L", "N", &n, l, &ld, &info);  // the factor's diagonal is positive: info is 0
}

void MultiplyLower(int m, int n, const double* l, std::size_t ldl, double* b, std::size_t ldb) {
  const OpenBlas* blas = Blas();
  if (blas == nullptr) {
    // The columns of B do not depend on one another, so each is multiplied in place by itself.
    for (int j = 0; j < n; ++j) MultiplyLowerColumn(m, l, ldl, Column(b, ldb, j));
    return;
  }
  const int ll = Ld(ldl);
  const int lb = Ld(ldb);
  blas->trmm("L", "L", "N", "N", &m, &n, &kOne, l, &ll, b, &lb);
}

void AddProduct(int m, int n, int k, const double* a, std::size_t lda, const double* b,
                std::size_t ldb, double* c, std::size_t ldc) {
  const OpenBlas* blas = Blas();
  if (blas == nullptr) return OwnAddProduct(m, n, k, a, lda, b, ldb, c, ldc);
  const int la = Ld(lda);
  const int lb = Ld(ldb);
  const int lc = Ld(ldc);
  blas->gemm("N", "N", &m, &n, &k, &kOne, a, &la, b, &lb, &kOne, c, &lc);
}

void SolveRightNegated(int m, int n, const double* l, std::size_t ldl, double* b,
                       std::size_t ldb) {
  const OpenBlas* blas = Blas();
  if (blas == nullptr) return OwnSolveRightNegated(m, n, l, ldl, b, ldb);
  const int ll = Ld(ldl);
  const int lb = Ld(ldb);
  // The factor -1 scales B before the solve, which gives the negated result in one call.
  blas->trsm("R", "L", "N", "N", &m, &n, &kMinusOne, l, &ll, b, &lb);
}

}  // namespace koravin::dense
