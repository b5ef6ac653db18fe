// The frame steps and the chain written the plain way: every formula evaluated with Matrix,
// in the order it is written, every inverse formed afresh, the iterative inverse calling
// itself. The engine's fast path must agree with this bit for bit.
#pragma once

#include "engine/MTRX.h"
#include "engine/frame_parameters.h"
#include "engine/point_state.h"

namespace koravin::reference {

// Matrix indices start at 1, while the Vector3 read by the overload below starts at 0.
inline Matrix Column(double a, double b, double c) {
  Matrix m(3, 1);
  m(1, 1) = a;
  m(2, 1) = b;
  m(3, 1) = c;
  return m;
}
inline Matrix Column(const Vector3& v) { return Column(v[0], v[1], v[2]); }
inline Matrix Position(const PointState& p) { return Column(p.X, p.Y, p.Z); }
inline Matrix Velocity(const PointState& p) { return Column(p.VX, p.VY, p.VZ); }
inline PointState FromColumns(const Matrix& x, const Matrix& v) {
  return {x(1, 1), x(2, 1), x(3, 1), v(1, 1), v(2, 1), v(3, 1)};
}

// The product with a column X is the cross product r x X; its first row gives -r[2] * Y + r[1] *
// Z. The diagonal is not written and relies on a new Matrix holding zeros.
inline Matrix SkewSymmetric(const Vector3& r) {
  Matrix m(3, 3);
  m(1, 2) = -r[2];
  m(1, 3) = r[1];
  m(2, 1) = r[2];
  m(2, 3) = -r[0];
  m(3, 1) = -r[1];
  m(3, 2) = r[0];
  return m;
}

inline PointState D17ToD96_17(PointState p) {
  const HelmertParameters& s = ParametersOf(FramePair::D17ToD96_17);
  const Matrix I = Matrix::Identity(3);
  // The order of operations is part of the result. Rewriting this as the position plus a small
  // correction would be equal on paper but could round differently and break the bit comparison.
  const Matrix x = (I + SkewSymmetric(s.rotation)) * Position(p) + Column(s.translation);
  return FromColumns(x, Velocity(p));
}

inline PointState D96_17ToD17(PointState p) {
  const HelmertParameters& s = ParametersOf(FramePair::D17ToD96_17);
  const Matrix I = Matrix::Identity(3);
  // I + R is not orthogonal, so its transpose would not do as the inverse. With angles of about
  // 1.5e-7 in all, the error would reach about 1.4e-7 m at the Earth's radius, above the 1e-8 of
  // the round trip test.
  const Matrix x =
      (I + SkewSymmetric(s.rotation)).Inverse() * (Position(p) - Column(s.translation));
  return FromColumns(x, Velocity(p));
}

inline PointState Itrf2000ToEtrf2000(PointState p, double t) {
  const HelmertParameters& s = ParametersOf(FramePair::Itrf2000ToEtrf2000);
  const Matrix I = Matrix::Identity(3);
  const Matrix rate = SkewSymmetric(s.rotationRate);
  const Matrix X = Position(p);
  // Position and velocity count time from different years, 1989.0 and 2010.0. The velocity takes
  // the incoming X, not the transformed x.
  const Matrix x = (I + (t - 1989.0) * rate) * X + Column(s.translation);
  const Matrix v = (I - (t - 2010.0) * rate) * Velocity(p) + rate * X;
  return FromColumns(x, v);
}

inline PointState Etrf2000ToItrf2000(PointState p, double t) {
  const HelmertParameters& s = ParametersOf(FramePair::Itrf2000ToEtrf2000);
  const Matrix I = Matrix::Identity(3);
  const Matrix rate = SkewSymmetric(s.rotationRate);
  const Matrix A = I + (t - 1989.0) * rate;
  // The position has to be recovered first: the velocity line below subtracts rate * x, and x must
  // be the ITRF2000 position that the forward step multiplied.
  const Matrix x = A.Inverse() * (Position(p) - Column(s.translation));
  const Matrix B = I - (t - 2010.0) * rate;
  const Matrix v = B.Inverse() * (Velocity(p) - rate * x);
  return FromColumns(x, v);
}

inline PointState ItrfToItrf2000(PointState p, double t, FramePair pair) {
  const HelmertParameters& s = ParametersOf(pair);
  const double dt = t - s.positionEpoch;
  const Matrix X = Position(p);
  const Matrix T = Column(s.translation);
  const Matrix Tdot = Column(s.translationRate);
  const Matrix x = (1.0 + s.scale + dt * s.scaleRate) * X + T + dt * Tdot;
  const Matrix v = (1.0 - dt * s.scaleRate) * Velocity(p) + s.scaleRate * X + Tdot;
  return FromColumns(x, v);
}

// The pair is named for the opposite direction, towards ITRF2000. The new position x is formed
// first, because the velocity subtracts the scale rate times the ITRF2000 position.
inline PointState Itrf2000ToItrf(PointState p, double t, FramePair pair) {
  const HelmertParameters& s = ParametersOf(pair);
  const double dt = t - s.positionEpoch;
  const Matrix T = Column(s.translation);
  const Matrix Tdot = Column(s.translationRate);
  const Matrix x = (1.0 / (1.0 + s.scale + dt * s.scaleRate)) * (Position(p) - T - dt * Tdot);
  const Matrix v = (1.0 / (1.0 - dt * s.scaleRate)) * (Velocity(p) - s.scaleRate * x - Tdot);
  return FromColumns(x, v);
}

inline PointState Propagate(PointState p, double t1, double t2) {
  return FromColumns(Position(p) + (t2 - t1) * Velocity(p), Velocity(p));
}

// Any realization not named here falls through to the ITRF2014 pair, so callers must ask
// HasStepToItrf2000 first.
inline FramePair PairOf(ItrsRealization itrs) {
  return itrs == ItrsRealization::Itrf2005   ? FramePair::Itrf2005ToItrf2000
         : itrs == ItrsRealization::Itrf2008 ? FramePair::Itrf2008ToItrf2000
         : itrs == ItrsRealization::Itrf2020 ? FramePair::Itrf2020ToItrf2000
                                             : FramePair::Itrf2014ToItrf2000;
}

inline bool HasStepToItrf2000(ItrsRealization itrs) {
  return itrs == ItrsRealization::Itrf2005 || itrs == ItrsRealization::Itrf2008 ||
         itrs == ItrsRealization::Itrf2014 || itrs == ItrsRealization::Itrf2020;
}

// The chain, step by step as it is described, recursion included.
inline PointState TransformPoint(TransformRequest r) {
  const double t0 = r.referenceEpoch;
  const double t = r.epoch;
  if (r.direction == Direction::EtrsToItrs) {
    PointState p = r.point;
    if (r.etrs == EtrsRealization::D96_17) p = D96_17ToD17(p);
    // Without velocities from the file, the point is taken to be at rest in the ETRS frame, and
    // the steps that follow give it its ITRS velocity.
    if (r.velocitySource != VelocitySource::FromFile) p.VX = p.VY = p.VZ = 0.0;
    p = Etrf2000ToItrf2000(p, t0);
    if (HasStepToItrf2000(r.itrs)) p = Itrf2000ToItrf(p, t0, PairOf(r.itrs));
    return Propagate(p, t0, t);
  }
  if (r.velocitySource == VelocitySource::FromFile) {
    // The frame steps are evaluated at t0, so the point is moved there first, using its velocity
    // in the ITRS frame.
    PointState p = Propagate(r.point, t, t0);
    if (HasStepToItrf2000(r.itrs)) p = ItrfToItrf2000(p, t0, PairOf(r.itrs));
    p = Itrf2000ToEtrf2000(p, t0);
    if (r.etrs == EtrsRealization::D96_17) p = D17ToD96_17(p);
    return p;
  }
  // The ITRS velocity is unknown here and depends on the ETRS position being sought, so it is
  // found by iteration, starting from the ITRS coordinates. Each pass sends the estimate at rest
  // to ITRS, joins the velocity obtained to the given coordinates and transforms back. The count
  // of ten is fixed, with no test of convergence. The inner calls use FromFile and so never reach
  // this loop, and they use D17, which leaves the D96-17 step to be applied once at the end.
  PointState e = r.point;
  for (int i = 0; i < 10; ++i) {
    e.VX = e.VY = e.VZ = 0.0;
    const PointState f = TransformPoint({e, EtrsRealization::D17, r.itrs, Direction::EtrsToItrs,
                                         t0, t, VelocitySource::FromFile});
    const PointState q{r.point.X, r.point.Y, r.point.Z, f.VX, f.VY, f.VZ};
    e = TransformPoint({q, EtrsRealization::D17, r.itrs, Direction::ItrsToEtrs, t0, t,
                        VelocitySource::FromFile});
  }
  if (r.etrs == EtrsRealization::D96_17) e = D17ToD96_17(e);
  return e;
}

}  // namespace koravin::reference
