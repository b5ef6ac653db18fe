#include "engine/chain_linear_part.h"

#include <cmath>
#include <utility>

#include "engine/frame_kernels.h"

namespace koravin {
namespace {

Matrix6 Identity() {
  Matrix6 m{};
  for (int i = 0; i < 6; ++i) m[i][i] = 1.0;
  return m;
}

// a * b
Matrix6 Times(const Matrix6& a, const Matrix6& b) {
  Matrix6 m{};
  for (int i = 0; i < 6; ++i) {
    for (int j = 0; j < 6; ++j) {
      double sum = 0.0;
      for (int k = 0; k < 6; ++k) sum += a[i][k] * b[k][j];
      m[i][j] = sum;
    }
  }
  return m;
}

// The block (rows 3*r.., columns 3*c..) set from a 3x3 matrix times a scalar.
void SetBlock(Matrix6& m, int r, int c, const Matrix3& block, double factor = 1.0) {
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) m[3 * r + i][3 * c + j] = factor * block[i][j];
  }
}

void SetDiagonalBlock(Matrix6& m, int r, int c, double value) {
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) m[3 * r + i][3 * c + j] = i == j ? value : 0.0;
  }
}

Matrix3 Times3(const Matrix3& a, const Matrix3& b) {
  Matrix3 m{};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      for (int k = 0; k < 3; ++k) m[i][j] += a[i][k] * b[k][j];
    }
  }
  return m;
}

// The steps of frame_kernels.h, each as its matrix on (X, V).

// X' = X + (t2 - t1) V.
Matrix6 PropagateMatrix(double t1, double t2) {
  Matrix6 m = Identity();
  SetDiagonalBlock(m, 0, 1, t2 - t1);
  return m;
}

// X' = (I + R) X + T, or its inverse; V unchanged.
Matrix6 D96Matrix(const Matrix3& rotation) {
  Matrix6 m = Identity();
  SetBlock(m, 0, 0, rotation);
  return m;
}

// X' = A X + T; V' = B V + R-dot X.
Matrix6 Itrf2000ToEtrf2000Matrix(const EtrfFactors& f) {
  Matrix6 m{};
  SetBlock(m, 0, 0, f.positionFactor);
  SetBlock(m, 1, 0, f.rotationRate);
  SetBlock(m, 1, 1, f.velocityFactor);
  return m;
}

// X' = A^-1 (X - T); V' = B^-1 (V - R-dot X').
Matrix6 Etrf2000ToItrf2000Matrix(const EtrfFactors& f) {
  Matrix6 m{};
  SetBlock(m, 0, 0, f.positionFactorInverse);
  SetBlock(m, 1, 0,
           Times3(f.velocityFactorInverse, Times3(f.rotationRate, f.positionFactorInverse)),
           -1.0);
  SetBlock(m, 1, 1, f.velocityFactorInverse);
  return m;
}

// X' = s X + T + delta T-dot; V' = v V + D-dot X + T-dot.
Matrix6 ItrfToItrf2000Matrix(const ItrfFactors& f) {
  Matrix6 m{};
  SetDiagonalBlock(m, 0, 0, f.scaleFactor);
  SetDiagonalBlock(m, 1, 0, f.scaleRate);
  SetDiagonalBlock(m, 1, 1, f.velocityFactor);
  return m;
}

// X' = (X - T - delta T-dot)/s; V' = (V - D-dot X' - T-dot)/v.
Matrix6 Itrf2000ToItrfMatrix(const ItrfFactors& f) {
  Matrix6 m{};
  SetDiagonalBlock(m, 0, 0, f.scaleFactorReciprocal);
  SetDiagonalBlock(m, 1, 0,
                   -f.velocityFactorReciprocal * f.scaleRate * f.scaleFactorReciprocal);
  SetDiagonalBlock(m, 1, 1, f.velocityFactorReciprocal);
  return m;
}

struct Steps {
  EtrfFactors etrf;
  ItrfFactors itrf{};
  bool hasItrf = false;
};

Steps StepsOf(const TransformRequest& request) {
  Steps steps;
  steps.hasItrf = HasItrfStep(request.itrs);
  if (request.referenceEpoch == D17Epoch) {
    const D17EpochFactors& factors = FactorsAtD17Epoch();
    steps.etrf = factors.etrf;
    switch (request.itrs) {
      case ItrsRealization::Itrf2005: steps.itrf = factors.itrf2005; break;
      case ItrsRealization::Itrf2008: steps.itrf = factors.itrf2008; break;
      case ItrsRealization::Itrf2014: steps.itrf = factors.itrf2014; break;
      case ItrsRealization::Itrf2020: steps.itrf = factors.itrf2020; break;
      default: break;
    }
    return steps;
  }
  steps.etrf = MakeEtrfFactors(request.referenceEpoch);
  if (steps.hasItrf) steps.itrf = MakeItrfFactors(ItrfPairOf(request.itrs), request.referenceEpoch);
  return steps;
}

// D17 at t0 -> the ITRS at t, velocities as they stand.
Matrix6 D17ToItrsMatrix(const Steps& s, double t0, double t) {
  Matrix6 m = Etrf2000ToItrf2000Matrix(s.etrf);
  if (s.hasItrf) m = Times(Itrf2000ToItrfMatrix(s.itrf), m);
  return Times(PropagateMatrix(t0, t), m);
}

// The ITRS at t -> D17 at t0, velocities as they stand.
Matrix6 ItrsToD17Matrix(const Steps& s, double t0, double t) {
  Matrix6 m = PropagateMatrix(t, t0);
  if (s.hasItrf) m = Times(ItrfToItrf2000Matrix(s.itrf), m);
  return Times(Itrf2000ToEtrf2000Matrix(s.etrf), m);
}

}  // namespace

Matrix6 ChainLinearPart(const TransformRequest& request) {
  const Steps steps = StepsOf(request);
  const double t0 = request.referenceEpoch;
  const double t = request.epoch;
  const bool fromFile = request.velocitySource == VelocitySource::FromFile;
  const bool isD96 = request.etrs == EtrsRealization::D96_17;
  const D96Factors& d96 = D96FactorsConstant();

  if (request.direction == Direction::EtrsToItrs) {
    Matrix6 m = D17ToItrsMatrix(steps, t0, t);
    if (isD96) m = Times(m, D96Matrix(d96.rotationFactorInverse));
    if (!fromFile) {
      for (auto& row : m) row[3] = row[4] = row[5] = 0.0;  // the velocity is set to 0
    }
    return m;
  }

  const Matrix6 back = ItrsToD17Matrix(steps, t0, t);
  Matrix6 m;
  if (fromFile) {
    m = back;
  } else {
    // At rest in ETRF2000: the ITRS velocity is L x of the sought position x (L: the
    // velocity rows of the forward chain with V = 0), so x = Bxx X + Bxv L x and
    // x = (I - Bxv L)^-1 Bxx X; the velocity written is Bvx X + Bvv L x.
    const Matrix6 forward = D17ToItrsMatrix(steps, t0, t);
    Matrix6 system = Identity();  // I - Bxv L in its leading 3x3 block
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) {
        for (int k = 0; k < 3; ++k) system[i][j] -= back[i][3 + k] * forward[3 + k][j];
      }
    }
    Matrix6 inverse{};
    InvertLeading(system, 3, inverse);
    Matrix6 position{};  // x as a function of X: rows 0..2
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) {
        for (int k = 0; k < 3; ++k) position[i][j] += inverse[i][k] * back[k][j];
      }
    }
    m = Matrix6{};
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) m[i][j] = position[i][j];
    }
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) {
        double sum = back[3 + i][j];
        for (int k = 0; k < 3; ++k) {
          double lx = 0.0;  // (L x)_k per unit of X_j
          for (int l = 0; l < 3; ++l) lx += forward[3 + k][l] * position[l][j];
          sum += back[3 + i][3 + k] * lx;
        }
        m[3 + i][j] = sum;
      }
    }
  }
  if (isD96) m = Times(D96Matrix(d96.rotationFactor), m);
  return m;
}

Matrix6 ConversionLinearPart(EtrsRealization from, EtrsRealization to) {
  if (from == to) return Identity();
  const D96Factors& d96 = D96FactorsConstant();
  return D96Matrix(from == EtrsRealization::D96_17 ? d96.rotationFactorInverse
                                                   : d96.rotationFactor);
}

bool InvertLeading(const Matrix6& m, int n, Matrix6& inverse) {
  Matrix6 a = m;
  inverse = Identity();
  for (int col = 0; col < n; ++col) {
    int pivot = col;
    for (int r = col + 1; r < n; ++r) {
      if (std::fabs(a[r][col]) > std::fabs(a[pivot][col])) pivot = r;
    }
    if (a[pivot][col] == 0.0) return false;
    std::swap(a[pivot], a[col]);
    std::swap(inverse[pivot], inverse[col]);
    const double p = a[col][col];
    for (int j = 0; j < n; ++j) {
      a[col][j] /= p;
      inverse[col][j] /= p;
    }
    for (int r = 0; r < n; ++r) {
      if (r == col || a[r][col] == 0.0) continue;
      const double f = a[r][col];
      for (int j = 0; j < n; ++j) {
        a[r][j] -= f * a[col][j];
        inverse[r][j] -= f * inverse[col][j];
      }
    }
  }
  for (int i = n; i < 6; ++i) {
    for (int j = 0; j < 6; ++j) inverse[i][j] = 0.0;
  }
  for (int i = 0; i < n; ++i) {
    for (int j = n; j < 6; ++j) inverse[i][j] = 0.0;
  }
  return true;
}

}  // namespace koravin
