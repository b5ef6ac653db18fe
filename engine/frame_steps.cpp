// Frame-to-frame steps. Positions in m, velocities in m/yr, epochs in decimal years.
//
//   D17 -> D96-17             X' = (I + R)*X + T                   V' = V
//   ITRF2000 -> ETRF2000      X' = (I + (t - 1989.0)*R-dot)*X + T  V' = (I - (t - 2010.0)*R-dot)*V + R-dot*X
//     (EUREF set; t in decimal years)
//   ITRFyyyy -> ITRF2000      X' = (1 + D + d*D-dot)*X + T + d*T-dot
//                             V' = (1 - d*D-dot)*V + D-dot*X + T-dot,  d = t - t_ref
//     (IERS sets for ITRF2005, ITRF2008, ITRF2014, ITRF2020)
//
// The opposite member of each pair solves the same relation exactly (3x3 inverse or a
// division); no inverse is formed by changing the parameters' signs. Rate terms are always
// formed from the position on the ITRF side.
#include "engine/frame_steps.h"

#include <cmath>
#include <limits>

#include "engine/MTRX.h"
#include "engine/frame_kernels.h"

namespace koravin {

namespace {

Matrix SkewSymmetric(const Vector3& r) {
  Matrix m(3, 3);
  m(1, 2) = -r[2];
  m(1, 3) = r[1];
  m(2, 1) = r[2];
  m(2, 3) = -r[0];
  m(3, 1) = -r[1];
  m(3, 2) = r[0];
  return m;
}

Matrix3 ToArray(const Matrix& m) {
  Matrix3 result;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) result[i][j] = m(i + 1, j + 1);
  }
  return result;
}

bool AllFinite(const Matrix& m) {
  for (int i = 1; i <= m.Rows(); ++i) {
    for (int j = 1; j <= m.Columns(); ++j) {
      if (!std::isfinite(m(i, j))) return false;
    }
  }
  return true;
}

// I + s*R is regular for every finite s that a point can meet; an epoch that is not a
// number (or absurdly large) gives a result that is not a number instead of a matrix stop.
Matrix3 InverseOrNotANumber(const Matrix& m) {
  if (AllFinite(m)) return ToArray(m.Inverse());
  Matrix3 result;
  for (auto& row : result) row.fill(std::numeric_limits<double>::quiet_NaN());
  return result;
}

const ItrfFactors& ItrfFactorsAtD17Epoch(FramePair pair) {
  const D17EpochFactors& factors = FactorsAtD17Epoch();
  switch (pair) {
    case FramePair::Itrf2005ToItrf2000: return factors.itrf2005;
    case FramePair::Itrf2008ToItrf2000: return factors.itrf2008;
    case FramePair::Itrf2020ToItrf2000: return factors.itrf2020;
    default: return factors.itrf2014;
  }
}

PointState ItrfForward(PointState p, double t, FramePair pair) {
  if (t == D17Epoch) return kernel::ItrfToItrf2000(p, ItrfFactorsAtD17Epoch(pair));
  return kernel::ItrfToItrf2000(p, MakeItrfFactors(pair, t));
}

PointState ItrfInverse(PointState p, double t, FramePair pair) {
  if (t == D17Epoch) return kernel::Itrf2000ToItrf(p, ItrfFactorsAtD17Epoch(pair));
  return kernel::Itrf2000ToItrf(p, MakeItrfFactors(pair, t));
}

}  // namespace

const D96Factors& D96FactorsConstant() {
  static const D96Factors kD96Factors = [] {
    const HelmertParameters& set = ParametersOf(FramePair::D17ToD96_17);
    const Matrix rotationFactor = Matrix::Identity(3) + SkewSymmetric(set.rotation);
    return D96Factors{ToArray(rotationFactor), ToArray(rotationFactor.Inverse()),
                      set.translation};
  }();
  return kD96Factors;
}

EtrfFactors MakeEtrfFactors(double t) {
  const HelmertParameters& set = ParametersOf(FramePair::Itrf2000ToEtrf2000);
  const Matrix rate = SkewSymmetric(set.rotationRate);
  const Matrix identity = Matrix::Identity(3);
  const Matrix positionFactor = identity + (t - set.positionEpoch) * rate;
  const Matrix velocityFactor = identity - (t - set.velocityFactorEpoch) * rate;
  return EtrfFactors{ToArray(positionFactor), InverseOrNotANumber(positionFactor),
                     ToArray(velocityFactor), InverseOrNotANumber(velocityFactor),
                     ToArray(rate),           set.translation};
}

ItrfFactors MakeItrfFactors(FramePair pair, double t) {
  const HelmertParameters& set = ParametersOf(pair);
  const double delta = t - set.positionEpoch;
  const double scaleFactor = 1.0 + set.scale + delta * set.scaleRate;
  const double velocityFactor = 1.0 - delta * set.scaleRate;
  ItrfFactors factors{};
  factors.scaleFactor = scaleFactor;
  factors.scaleFactorReciprocal = 1.0 / scaleFactor;
  factors.velocityFactor = velocityFactor;
  factors.velocityFactorReciprocal = 1.0 / velocityFactor;
  factors.scaleRate = set.scaleRate;
  factors.translation = set.translation;
  for (int i = 0; i < 3; ++i) factors.translationDrift[i] = delta * set.translationRate[i];
  factors.translationRate = set.translationRate;
  return factors;
}

const D17EpochFactors& FactorsAtD17Epoch() {
  static const D17EpochFactors kFactors{
      MakeEtrfFactors(D17Epoch),
      MakeItrfFactors(FramePair::Itrf2005ToItrf2000, D17Epoch),
      MakeItrfFactors(FramePair::Itrf2008ToItrf2000, D17Epoch),
      MakeItrfFactors(FramePair::Itrf2014ToItrf2000, D17Epoch),
      MakeItrfFactors(FramePair::Itrf2020ToItrf2000, D17Epoch),
  };
  return kFactors;
}

PointState StepD17ToD96_17(PointState p) { return kernel::D17ToD96_17(p, D96FactorsConstant()); }

PointState StepD96_17ToD17(PointState p) { return kernel::D96_17ToD17(p, D96FactorsConstant()); }

PointState StepItrf2000ToEtrf2000(PointState p, double t) {
  if (t == D17Epoch) return kernel::Itrf2000ToEtrf2000(p, FactorsAtD17Epoch().etrf);
  return kernel::Itrf2000ToEtrf2000(p, MakeEtrfFactors(t));
}

PointState StepEtrf2000ToItrf2000(PointState p, double t) {
  if (t == D17Epoch) return kernel::Etrf2000ToItrf2000(p, FactorsAtD17Epoch().etrf);
  return kernel::Etrf2000ToItrf2000(p, MakeEtrfFactors(t));
}

PointState StepItrf2005ToItrf2000(PointState p, double t) {
  return ItrfForward(p, t, FramePair::Itrf2005ToItrf2000);
}
PointState StepItrf2008ToItrf2000(PointState p, double t) {
  return ItrfForward(p, t, FramePair::Itrf2008ToItrf2000);
}
PointState StepItrf2014ToItrf2000(PointState p, double t) {
  return ItrfForward(p, t, FramePair::Itrf2014ToItrf2000);
}
PointState StepItrf2020ToItrf2000(PointState p, double t) {
  return ItrfForward(p, t, FramePair::Itrf2020ToItrf2000);
}
PointState StepItrf2000ToItrf2005(PointState p, double t) {
  return ItrfInverse(p, t, FramePair::Itrf2005ToItrf2000);
}
PointState StepItrf2000ToItrf2008(PointState p, double t) {
  return ItrfInverse(p, t, FramePair::Itrf2008ToItrf2000);
}
PointState StepItrf2000ToItrf2014(PointState p, double t) {
  return ItrfInverse(p, t, FramePair::Itrf2014ToItrf2000);
}
PointState StepItrf2000ToItrf2020(PointState p, double t) {
  return ItrfInverse(p, t, FramePair::Itrf2020ToItrf2000);
}

PointState PropagateToEpoch(PointState p, double t1, double t2) {
  return kernel::Propagate(p, t1, t2);
}

}  // namespace koravin
