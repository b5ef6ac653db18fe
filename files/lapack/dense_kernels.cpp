// The dense kernels through OpenBLAS (its BLAS and its own LAPACK routines, written in C, so
// no hidden lengths of character arguments are passed).
#include "files/dense_kernels.h"

namespace {

extern "C" {
// The routine reports failure only through info, so a caller has to pass it and read it
// afterwards.
void dpotrf_(const char* uplo, const int* n, double* a, const int* lda, int* info);
void dtrtri_(const char* uplo, const char* diag, const int* n, double* a, const int* lda,
             int* info);
// Overwrites b with the solution X; side decides whether the triangular matrix stands left or
// right of X.
void dtrsm_(const char* side, const char* uplo, const char* trans, const char* diag,
            const int* m, const int* n, const double* alpha, const double* a, const int* lda,
            double* b, const int* ldb);
// Takes the same argument list as dtrsm_ but multiplies instead of solving, so the compiler cannot
// notice one used for the other.
void dtrmm_(const char* side, const char* uplo, const char* trans, const char* diag,
            const int* m, const int* n, const double* alpha, const double* a, const int* lda,
            double* b, const int* ldb);
// Reads and writes only the triangle of c that uplo names.
void dsyrk_(const char* uplo, const char* trans, const int* n, const int* k,
            const double* alpha, const double* a, const int* lda, const double* beta,
            double* c, const int* ldc);
// Here k is the inner dimension, the one that disappears in the product; m and n are those of c.
void dgemm_(const char* transa, const char* transb, const int* m, const int* n, const int* k,
            const double* alpha, const double* a, const int* lda, const double* b,
            const int* ldb, const double* beta, double* c, const int* ldc);
}

// Leading dimensions are the matrix's order, which fits an int (the matrix has n^2 elements).
int Ld(std::size_t ld) { return static_cast<int>(ld); }

// Kept as named objects because the routines want the address of each scalar.
constexpr double kOne = 1.0;
constexpr double kMinusOne = -1.0;

}  // namespace

namespace koravin::dense {

bool FactorCholesky(int n, double* a, std::size_t lda) {
  const int ld = Ld(lda);
  int info = 0;
  dpotrf_("L", &n, a, &ld, &info);
  // Any info other than 0 means that the block does not hold a complete factor and must not be
  // used as one.
  return info == 0;
}

void SolveRightTransposed(int m, int n, const double* l, std::size_t ldl, double* b,
                          std::size_t ldb) {
  const int ll = Ld(ldl);
  const int lb = Ld(ldb);
  // "R" with "T" makes this a solve of X L^T = B; the final "N" means that L's stored diagonal is
  // used.
  dtrsm_("R", "L", "T", "N", &m, &n, &kOne, l, &ll, b, &lb);
}

void SubtractSquare(int n, int k, const double* a, std::size_t lda, double* c, std::size_t ldc) {
  const int la = Ld(lda);
  const int lc = Ld(ldc);
  // "N" selects A A^T (with "T" it would be A^T A), and the factors -1 and 1 turn the update into
  // a subtraction from the present C.
  dsyrk_("L", "N", &n, &k, &kMinusOne, a, &la, &kOne, c, &lc);
}

void SubtractProductTransposed(int m, int n, int k, const double* a, std::size_t lda,
                               const double* b, std::size_t ldb, double* c, std::size_t ldc) {
  const int la = Ld(lda);
  const int lb = Ld(ldb);
  const int lc = Ld(ldc);
  // Only the second matrix is transposed, so B is passed as stored, n x k, with its own leading
  // dimension.
  dgemm_("N", "T", &m, &n, &k, &kMinusOne, a, &la, b, &lb, &kOne, c, &lc);
}

void InvertLower(int n, double* l, std::size_t ldl) {
  const int ld = Ld(ldl);
  int info = 0;
  dtrtri_("L", "N", &n, l, &ld, &info);  // the factor's diagonal is positive: info is 0
}

void MultiplyLower(int m, int n, const double* l, std::size_t ldl, double* b, std::size_t ldb) {
  const int ll = Ld(ldl);
  const int lb = Ld(ldb);
  // The first "L" puts the triangular matrix on the left, the second names its lower triangle; B
  // is overwritten by the product.
  dtrmm_("L", "L", "N", "N", &m, &n, &kOne, l, &ll, b, &lb);
}

void AddProduct(int m, int n, int k, const double* a, std::size_t lda, const double* b,
                std::size_t ldb, double* c, std::size_t ldc) {
  const int la = Ld(lda);
  const int lb = Ld(ldb);
  const int lc = Ld(ldc);
  // The second factor 1 keeps the old content of C; with 0 the sum would be replaced by the
  // product alone.
  dgemm_("N", "N", &m, &n, &k, &kOne, a, &la, b, &lb, &kOne, c, &lc);
}

void SolveRightNegated(int m, int n, const double* l, std::size_t ldl, double* b,
                       std::size_t ldb) {
  const int ll = Ld(ldl);
  const int lb = Ld(ldb);
  // Unlike SolveRightTransposed, L is not transposed here, and the sign is applied through the
  // scalar, so B needs no separate negation.
  dtrsm_("R", "L", "N", "N", &m, &n, &kMinusOne, l, &ll, b, &lb);
}

}  // namespace koravin::dense
