// The arithmetic of the frame steps on plain arrays, with the factors that depend only on
// the epoch of evaluation computed beforehand (once for the reference epoch of D17).
//
// Every kernel performs exactly the floating-point operations, in exactly the order, of the
// formulas evaluated with Matrix: a matrix-vector product sums m(i,1)*v1, m(i,2)*v2,
// m(i,3)*v3 onto 0.0; scalar products and sums go element by element. The factors
// themselves (I + s*R and its Gauss-Jordan inverse) are built with Matrix. So the results
// are bit-identical to the plain evaluation, only without building and inverting the same
// matrices for every point.
#pragma once

#include <array>

#include "engine/frame_parameters.h"
#include "engine/point_state.h"

namespace koravin {

using Matrix3 = std::array<Vector3, 3>;  // rows

// D17 <-> D96-17: no time dependence.
struct D96Factors {
  Matrix3 rotationFactor;         // I + R
  Matrix3 rotationFactorInverse;  // (I + R)^-1
  Vector3 translation;            // T, m
};

// ITRF2000 <-> ETRF2000 at one epoch t.
struct EtrfFactors {
  Matrix3 positionFactor;         // A = I + (t - 1989.0)*R-dot
  Matrix3 positionFactorInverse;  // A^-1
  Matrix3 velocityFactor;         // B = I - (t - 2010.0)*R-dot
  Matrix3 velocityFactorInverse;  // B^-1
  Matrix3 rotationRate;           // R-dot, rad/yr
  Vector3 translation;            // T, m
};

// ITRF2005/2008/2014/2020 <-> ITRF2000 at one epoch t, with delta = t - t_ref.
struct ItrfFactors {
  double scaleFactor;               // 1 + D + delta*D-dot
  double scaleFactorReciprocal;     // 1 / (1 + D + delta*D-dot)
  double velocityFactor;            // 1 - delta*D-dot
  double velocityFactorReciprocal;  // 1 / (1 - delta*D-dot)
  double scaleRate;                 // D-dot, 1/yr
  Vector3 translation;              // T, m
  Vector3 translationDrift;         // delta*T-dot, m
  Vector3 translationRate;          // T-dot, m/yr
};

// The pair of the step between an ITRS realization and ITRF2000 (ITRF2014's for any code
// without a step of its own; the chain never takes it there).
inline FramePair ItrfPairOf(ItrsRealization itrs) {
  switch (itrs) {
    case ItrsRealization::Itrf2005: return FramePair::Itrf2005ToItrf2000;
    case ItrsRealization::Itrf2008: return FramePair::Itrf2008ToItrf2000;
    case ItrsRealization::Itrf2020: return FramePair::Itrf2020ToItrf2000;
    default: return FramePair::Itrf2014ToItrf2000;
  }
}

const D96Factors& D96FactorsConstant();
EtrfFactors MakeEtrfFactors(double t);
ItrfFactors MakeItrfFactors(FramePair pair, double t);

// The factors at the reference epoch of D17, where the chain evaluates every frame step.
struct D17EpochFactors {
  EtrfFactors etrf;
  ItrfFactors itrf2005;
  ItrfFactors itrf2008;
  ItrfFactors itrf2014;
  ItrfFactors itrf2020;
};
const D17EpochFactors& FactorsAtD17Epoch();

namespace kernel {

inline Vector3 Multiply(const Matrix3& m, const Vector3& v) {
  Vector3 result;
  for (int i = 0; i < 3; ++i) {
    double sum = 0.0;
    sum += m[i][0] * v[0];
    sum += m[i][1] * v[1];
    sum += m[i][2] * v[2];
    result[i] = sum;
  }
  return result;
}

inline Vector3 Position(const PointState& p) { return {p.X, p.Y, p.Z}; }
inline Vector3 Velocity(const PointState& p) { return {p.VX, p.VY, p.VZ}; }
inline PointState Point(const Vector3& x, const Vector3& v) {
  return {x[0], x[1], x[2], v[0], v[1], v[2]};
}

// X' = (I + R)*X + T; V unchanged.
inline PointState D17ToD96_17(const PointState& p, const D96Factors& f) {
  const Vector3 rotated = Multiply(f.rotationFactor, Position(p));
  const Vector3 x = {rotated[0] + f.translation[0], rotated[1] + f.translation[1],
                     rotated[2] + f.translation[2]};
  return Point(x, Velocity(p));
}

// X' = (I + R)^-1*(X - T); V unchanged.
inline PointState D96_17ToD17(const PointState& p, const D96Factors& f) {
  const Vector3 shifted = {p.X - f.translation[0], p.Y - f.translation[1],
                           p.Z - f.translation[2]};
  return Point(Multiply(f.rotationFactorInverse, shifted), Velocity(p));
}

// X' = A*X + T.
inline Vector3 Itrf2000ToEtrf2000Position(const PointState& p, const EtrfFactors& f) {
  const Vector3 rotated = Multiply(f.positionFactor, Position(p));
  return {rotated[0] + f.translation[0], rotated[1] + f.translation[1],
          rotated[2] + f.translation[2]};
}

// X' = A*X + T; V' = B*V + R-dot*X (rate term from the ITRF2000 input position).
inline PointState Itrf2000ToEtrf2000(const PointState& p, const EtrfFactors& f) {
  const Vector3 x = Itrf2000ToEtrf2000Position(p, f);
  const Vector3 scaledVelocity = Multiply(f.velocityFactor, Velocity(p));
  const Vector3 rateTerm = Multiply(f.rotationRate, Position(p));
  const Vector3 v = {scaledVelocity[0] + rateTerm[0], scaledVelocity[1] + rateTerm[1],
                     scaledVelocity[2] + rateTerm[2]};
  return Point(x, v);
}

// X' = A^-1*(X - T); V' = B^-1*(V - R-dot*X') (rate term from the ITRF2000 result X').
inline PointState Etrf2000ToItrf2000(const PointState& p, const EtrfFactors& f) {
  const Vector3 shifted = {p.X - f.translation[0], p.Y - f.translation[1],
                           p.Z - f.translation[2]};
  const Vector3 x = Multiply(f.positionFactorInverse, shifted);
  const Vector3 rateTerm = Multiply(f.rotationRate, x);
  const Vector3 reduced = {p.VX - rateTerm[0], p.VY - rateTerm[1], p.VZ - rateTerm[2]};
  return Point(x, Multiply(f.velocityFactorInverse, reduced));
}

// X' = (1 + D + delta*D-dot)*X + T + delta*T-dot.
inline Vector3 ItrfToItrf2000Position(const PointState& p, const ItrfFactors& f) {
  const Vector3 position = Position(p);
  Vector3 x;
  for (int i = 0; i < 3; ++i) {
    x[i] = f.scaleFactor * position[i] + f.translation[i] + f.translationDrift[i];
  }
  return x;
}

// X' as above; V' = (1 - delta*D-dot)*V + D-dot*X + T-dot.
inline PointState ItrfToItrf2000(const PointState& p, const ItrfFactors& f) {
  const Vector3 position = Position(p);
  const Vector3 velocity = Velocity(p);
  Vector3 v;
  for (int i = 0; i < 3; ++i) {
    v[i] = f.velocityFactor * velocity[i] + f.scaleRate * position[i] + f.translationRate[i];
  }
  return Point(ItrfToItrf2000Position(p, f), v);
}

// X' = (X - T - delta*T-dot) * 1/(1 + D + delta*D-dot);
// V' = (V - D-dot*X' - T-dot) * 1/(1 - delta*D-dot).
inline PointState Itrf2000ToItrf(const PointState& p, const ItrfFactors& f) {
  const Vector3 position = Position(p);
  const Vector3 velocity = Velocity(p);
  Vector3 x;
  Vector3 v;
  for (int i = 0; i < 3; ++i) {
    x[i] = f.scaleFactorReciprocal * (position[i] - f.translation[i] - f.translationDrift[i]);
    v[i] = f.velocityFactorReciprocal * (velocity[i] - f.scaleRate * x[i] - f.translationRate[i]);
  }
  return Point(x, v);
}

// X' = X + (t2 - t1)*V; V unchanged.
inline PointState Propagate(const PointState& p, double t1, double t2) {
  const double span = t2 - t1;
  return {p.X + span * p.VX, p.Y + span * p.VY, p.Z + span * p.VZ, p.VX, p.VY, p.VZ};
}

}  // namespace kernel
}  // namespace koravin
