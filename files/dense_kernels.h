// The few dense kernels that the inversion of a normal matrix needs, on blocks of
// column-major matrices (element (i, j) of a block at a[i + j * ld]). They run in the
// system's OpenBLAS (Debian's libopenblas0), loaded the first time one is called, and in
// loops of our own where it cannot be loaded (the Windows build, which has none): the same
// results to rounding, OpenBLAS many times faster. Sizes are at most a few thousand; leading
// dimensions may be as large as the whole matrix.
#pragma once

#include <cstddef>

namespace koravin::dense {

// Whether the kernels run in OpenBLAS (loading it if it is not yet loaded).
bool UsesOpenBlas();
// Tests: our own loops from now on (true) whatever the system has, or OpenBLAS again.
void UseOwnLoops(bool own);

// The Cholesky factor L (A = L L^T) of the n x n block in place, lower triangle; the upper
// triangle is not touched. False when a pivot is not positive (not positive definite).
bool FactorCholesky(int n, double* a, std::size_t lda);
// B := B L^-T for the m x n block B and the n x n lower triangular L.
void SolveRightTransposed(int m, int n, const double* l, std::size_t ldl, double* b,
                          std::size_t ldb);
// C := C - A A^T for the n x n block C (lower triangle only) and the n x k block A.
void SubtractSquare(int n, int k, const double* a, std::size_t lda, double* c, std::size_t ldc);
// C := C - A B^T for the m x n block C, the m x k block A and the n x k block B.
void SubtractProductTransposed(int m, int n, int k, const double* a, std::size_t lda,
                               const double* b, std::size_t ldb, double* c, std::size_t ldc);
// The inverse of the n x n lower triangular L in place.
void InvertLower(int n, double* l, std::size_t ldl);
// B := L B for the m x m lower triangular L and the m x n block B.
void MultiplyLower(int m, int n, const double* l, std::size_t ldl, double* b, std::size_t ldb);
// C := C + A B for the m x n block C, the m x k block A and the k x n block B.
void AddProduct(int m, int n, int k, const double* a, std::size_t lda, const double* b,
                std::size_t ldb, double* c, std::size_t ldc);
// B := -B L^-1 for the m x n block B and the n x n lower triangular L.
void SolveRightNegated(int m, int n, const double* l, std::size_t ldl, double* b,
                       std::size_t ldb);

}  // namespace koravin::dense
