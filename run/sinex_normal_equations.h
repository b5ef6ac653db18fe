// The normal equations of a SINEX file: SOLUTION/NORMAL_EQUATION_VECTOR b and
// SOLUTION/NORMAL_EQUATION_MATRIX N of the system N dx = b, dx the corrections to the a
// priori values of SOLUTION/APRIORI (the point of linearization), whose parameters they
// share index by index. The chain is affine in each station solution for its epoch,
// x' = J x + c, so dx' = J dx and the system becomes
//   N' = J^-T N J^-1,  b' = J^-T b,
// with J block-diagonal by the a priori values' station solutions (identity for every other
// parameter): the matrix goes through as an INFO matrix does, but is never inverted (a
// datum-free system is singular), and the vector through the same blocks J^-T.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "files/sinex_matrix.h"
#include "run/sinex_solutions.h"

namespace koravin::sinex {

struct NormalEquations {
  // The vector's lines by index from 0 (no standard deviations in them).
  std::vector<std::unique_ptr<Parameter>> vector;
  std::uint64_t vectorLine = 0;  // of "+SOLUTION/NORMAL_EQUATION_VECTOR"; 0: none transformed
  std::unique_ptr<SinexMatrixCheck> matrix;
  std::uint64_t matrixLine = 0;  // of "+SOLUTION/NORMAL_EQUATION_MATRIX"; 0: none transformed
  // After the transformation: b' by index.
  std::vector<double> values;
};

// Whether the vector's parameters are the a priori values': as many, and at each index the
// same type, site, point code and SOLN. A fault at the first line that differs.
std::optional<Fault> MatchApriori(const NormalEquations& normal, const ParameterSet& aprioris);

// b' = J^-T b by the station solutions of `aprioris` (already transformed), and whether N'
// and b' can be written in the format. A fault naming the station solution otherwise.
std::optional<Fault> TransformNormalEquations(NormalEquations& normal,
                                              const ParameterSet& aprioris);

}  // namespace koravin::sinex
