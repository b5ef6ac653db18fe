// The inverse Cholesky factor of a symmetric positive definite matrix (an INFO block's normal
// matrix N = L L^T, whose inverse is the covariance C = W^T W with W = L^-1), computed in
// place in tiles of a few hundred columns: the work between two questions to `keepGoing` is
// a fraction of a second also for 50,000 parameters, so that a run stops soon after it is
// asked to. Factoring takes n^3/3 multiply-adds, inverting the factor as many.
#pragma once

#include <cstddef>
#include <functional>

namespace koravin {

enum class CholeskyInverse { Done, NotPositiveDefinite, Stopped };

// `a`: n x n, column-major (element (i, j) at a[i + j n]), the matrix in its lower triangle;
// the upper triangle is neither read nor written. Done: the lower triangle holds W = L^-1.
// Otherwise its contents are of no use.
CholeskyInverse InvertCholeskyFactor(std::size_t n, double* a,
                                     const std::function<bool()>& keepGoing);
// The same in panels of `panel` columns and calls of at most `rows` rows (a multiple of
// `panel`); the tests take small ones to reach every path with a small matrix.
CholeskyInverse InvertCholeskyFactor(std::size_t n, double* a,
                                     const std::function<bool()>& keepGoing, std::size_t panel,
                                     std::size_t rows);

}  // namespace koravin
