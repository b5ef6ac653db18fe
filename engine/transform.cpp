// The transformation chain. Every frame step is evaluated at the reference epoch t0; only
// the propagation along the velocity involves the epoch of determination t. At the usual
// t0 (the reference epoch of D17) the step factors are program constants, built once.
#include "engine/transform.h"

#include <bit>
#include <cstdint>
#include <optional>

#include "engine/domain.h"
#include "engine/etrs_form.h"
#include "engine/frame_kernels.h"

namespace koravin {

namespace {

// Equal bit for bit (so -0 differs from +0 and a NaN equals the same NaN).
bool SameBits(const Vector3& a, const Vector3& b) {
  for (int i = 0; i < 3; ++i) {
    if (std::bit_cast<std::uint64_t>(a[i]) != std::bit_cast<std::uint64_t>(b[i])) return false;
  }
  return true;
}

// The step factors of one request's chain at its t0.
struct ChainFactors {
  const EtrfFactors* etrf = nullptr;
  const ItrfFactors* itrf = nullptr;  // null: the ITRS side is ITRF2000 itself
};

const ItrfFactors* ItrfFactorsAtD17Epoch(ItrsRealization itrs) {
  const D17EpochFactors& factors = FactorsAtD17Epoch();
  switch (itrs) {
    case ItrsRealization::Itrf2005: return &factors.itrf2005;
    case ItrsRealization::Itrf2008: return &factors.itrf2008;
    case ItrsRealization::Itrf2014: return &factors.itrf2014;
    case ItrsRealization::Itrf2020: return &factors.itrf2020;
    default: return nullptr;
  }
}

// D17 (ETRF2000 at t0) -> chosen ITRF at t, velocities as they stand.
PointState D17ToItrs(const PointState& point, const ChainFactors& chain, double t0, double t) {
  PointState p = kernel::Etrf2000ToItrf2000(point, *chain.etrf);
  if (chain.itrf != nullptr) p = kernel::Itrf2000ToItrf(p, *chain.itrf);
  return kernel::Propagate(p, t0, t);
}

// Chosen ITRF at t -> D17 (ETRF2000 at t0), with the ITRS velocities as they stand.
PointState ItrsToD17(const PointState& point, const ChainFactors& chain, double t0, double t) {
  PointState p = kernel::Propagate(point, t, t0);
  if (chain.itrf != nullptr) p = kernel::ItrfToItrf2000(p, *chain.itrf);
  return kernel::Itrf2000ToEtrf2000(p, *chain.etrf);
}

// The velocity of D17ToItrs; the propagation to t leaves it as it is.
Vector3 D17ToItrsVelocity(const PointState& point, const ChainFactors& chain) {
  PointState p = kernel::Etrf2000ToItrf2000(point, *chain.etrf);
  if (chain.itrf != nullptr) p = kernel::Itrf2000ToItrf(p, *chain.itrf);
  return kernel::Velocity(p);
}

// The position of ItrsToD17.
Vector3 ItrsToD17Position(const PointState& point, const ChainFactors& chain, double t0, double t) {
  PointState p = kernel::Propagate(point, t, t0);
  if (chain.itrf != nullptr) {
    const Vector3 x = kernel::ItrfToItrf2000Position(p, *chain.itrf);
    p.X = x[0];
    p.Y = x[1];
    p.Z = x[2];
  }
  return kernel::Itrf2000ToEtrf2000Position(p, *chain.etrf);
}

PointState Transform(const TransformRequest& request, const ChainFactors& chain) {
  const double t0 = request.referenceEpoch;
  const double t = request.epoch;
  const bool fromFile = request.velocitySource == VelocitySource::FromFile;
  const bool isD96 = request.etrs == EtrsRealization::D96_17;

  if (request.direction == Direction::EtrsToItrs) {
    PointState p = request.point;
    if (isD96) p = kernel::D96_17ToD17(p, D96FactorsConstant());
    if (!fromFile) p.VX = p.VY = p.VZ = 0.0;
    return D17ToItrs(p, chain, t0, t);
  }

  if (fromFile) {
    PointState p = ItrsToD17(request.point, chain, t0, t);
    if (isD96) p = kernel::D17ToD96_17(p, D96FactorsConstant());
    return p;
  }

  // A point at rest in ETRF2000: its ITRS velocity depends on the ETRF2000 position being
  // sought. Ten iterations at most; each is one chain D17 -> ITRS for the velocity at the
  // current estimate and one chain ITRS -> D17 from the input coordinates with that
  // velocity. An iteration depends on nothing but the bits of the estimate's position, so
  // once one returns its estimate bit for bit every further one returns it again: the loop
  // stops there (after two to four iterations in practice) with exactly the result of ten.
  // Only the velocity of the forward chain and, until the result, only the position of the
  // backward chain are used; the rest is skipped, which changes no bit of the result.
  constexpr int kIterations = 10;
  PointState estimate = request.point;
  estimate.VX = estimate.VY = estimate.VZ = 0.0;
  for (int iteration = 1;; ++iteration) {
    const Vector3 velocity = D17ToItrsVelocity(estimate, chain);
    const PointState withVelocity{request.point.X, request.point.Y, request.point.Z,
                                  velocity[0],     velocity[1],     velocity[2]};
    if (iteration == kIterations) {
      estimate = ItrsToD17(withVelocity, chain, t0, t);
      break;
    }
    const Vector3 position = ItrsToD17Position(withVelocity, chain, t0, t);
    if (SameBits(position, kernel::Position(estimate))) {
      // Settled: the last iteration would run from this same estimate.
      estimate = ItrsToD17(withVelocity, chain, t0, t);
      break;
    }
    estimate.X = position[0];
    estimate.Y = position[1];
    estimate.Z = position[2];
  }
  if (isD96) estimate = kernel::D17ToD96_17(estimate, D96FactorsConstant());
  return estimate;
}

}  // namespace

PointState TransformPoint(TransformRequest request) {
  if (request.referenceEpoch == D17Epoch) {
    const ChainFactors chain{&FactorsAtD17Epoch().etrf, ItrfFactorsAtD17Epoch(request.itrs)};
    return Transform(request, chain);
  }
  // Any other t0: the same chain with its factors built for this request.
  const EtrfFactors etrf = MakeEtrfFactors(request.referenceEpoch);
  ItrfFactors itrf{};
  const bool hasItrfStep = HasItrfStep(request.itrs);
  if (hasItrfStep) itrf = MakeItrfFactors(ItrfPairOf(request.itrs), request.referenceEpoch);
  const ChainFactors chain{&etrf, hasItrfStep ? &itrf : nullptr};
  return Transform(request, chain);
}

PointChecks TransformPointInForms(TransformRequest request, EtrsForm inputForm,
                                  EtrsForm outputForm, bool testVelocities, PointState& point) {
  PointChecks checks;
  request.point = point;
  if (inputForm.IsGeocentric()) {
    if (!IsInDomain(point)) checks.positionFault = PointFault::OutsideDomain;
  } else {
    CartesianPoint xyz;
    checks.positionFault = GeocentricFromForm(inputForm, {point.X, point.Y, point.Z}, xyz);
    request.point.X = xyz.X;
    request.point.Y = xyz.Y;
    request.point.Z = xyz.Z;
  }
  checks.positionInside = checks.positionFault == PointFault::None;
  checks.velocityPlausible = !testVelocities || IsVelocityPlausible(point);
  if (!checks.Passed()) return checks;
  PointState result = TransformPoint(request);
  if (!outputForm.IsGeocentric()) {
    FormNumbers numbers{};
    checks.positionFault = FormFromGeocentric(outputForm, {result.X, result.Y, result.Z}, numbers);
    checks.positionInside = checks.positionFault == PointFault::None;
    if (!checks.positionInside) return checks;  // the output's form has no value there
    result.X = numbers[0];
    result.Y = numbers[1];
    result.Z = numbers[2];
  }
  point = result;
  return checks;
}

}  // namespace koravin
