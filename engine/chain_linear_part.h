// The linear part of the transformation chain. For a fixed request (frames, direction,
// epochs, velocity source) every frame step is affine in the position X and the velocity V,
// so the whole chain is: (X', V') = J (X, V) + c. J carries a covariance through the chain
// (C' = J C J^T) and is built here from the same factors as the steps themselves.
#pragma once

#include <array>

#include "engine/point_state.h"

namespace koravin {

// Rows and columns in the order X, Y, Z, VX, VY, VZ; units of the point state (m, m/yr).
using Matrix6 = std::array<std::array<double, 6>, 6>;

// J of TransformPoint(request) with respect to request.point (which J does not depend on).
// With zero velocities from ETRS89 the input's velocity is not used (its columns are 0);
// toward ETRS89 they are 0 too, and the position part is that of the point at rest in
// ETRF2000 which the chain's iteration settles on.
Matrix6 ChainLinearPart(const TransformRequest& request);

// J of the similarity between two ETRS89 realizations (D17 <-> D96-17; the identity for
// one realization): the position's rotation, the velocity kept.
Matrix6 ConversionLinearPart(EtrsRealization from, EtrsRealization to);

// The inverse of the leading n x n block of m (n = 3 or 6), by Gauss-Jordan elimination
// with partial pivoting; false when the block is singular.
bool InvertLeading(const Matrix6& m, int n, Matrix6& inverse);

}  // namespace koravin
