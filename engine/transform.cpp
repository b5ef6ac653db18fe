// The transformation chain. Every frame step is evaluated at the reference epoch t0; only
// the propagation along the velocity involves the epoch of determination t. At the usual
// t0 (the reference epoch of D17) the step factors are program constants, built once.
#include "engine/transform.h"

#include <algorithm>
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

namespace {

// The first half of the run's rule for one point: its checks, and its position as
// geocentric X, Y, Z in `geocentric` (with the point's velocities).
PointChecks CheckInForm(EtrsForm inputForm, bool testVelocities, const PointState& point,
                        PointState& geocentric) {
  PointChecks checks;
  geocentric = point;
  if (inputForm.IsGeocentric()) {
    if (!IsInDomain(point)) checks.positionFault = PointFault::OutsideDomain;
  } else {
    CartesianPoint xyz;
    checks.positionFault = GeocentricFromForm(inputForm, {point.X, point.Y, point.Z}, xyz);
    geocentric.X = xyz.X;
    geocentric.Y = xyz.Y;
    geocentric.Z = xyz.Z;
  }
  checks.positionInside = checks.positionFault == PointFault::None;
  checks.velocityPlausible = !testVelocities || IsVelocityPlausible(point);
  return checks;
}

// The second half, for a point that passed: the chain's `result` in `outputForm` replaces
// `point` when the form has a value there.
void PutInForm(EtrsForm outputForm, PointState result, PointChecks& checks, PointState& point) {
  if (!outputForm.IsGeocentric()) {
    FormNumbers numbers{};
    checks.positionFault = FormFromGeocentric(outputForm, {result.X, result.Y, result.Z}, numbers);
    checks.positionInside = checks.positionFault == PointFault::None;
    if (!checks.positionInside) return;  // the output's form has no value there
    result.X = numbers[0];
    result.Y = numbers[1];
    result.Z = numbers[2];
  }
  point = result;
}

}  // namespace

PointChecks TransformPointInForms(TransformRequest request, EtrsForm inputForm,
                                  EtrsForm outputForm, bool testVelocities, PointState& point) {
  PointChecks checks = CheckInForm(inputForm, testVelocities, point, request.point);
  if (checks.Passed()) PutInForm(outputForm, TransformPoint(request), checks, point);
  return checks;
}

namespace {

// The chain over a block of points, the kind of chain fixed at compile time, so that the
// compiler keeps the factors in registers and works on two points at once. No operation is
// reordered: every point's bits are those of D17ToItrs and ItrsToD17.
constexpr std::size_t kBlock = 256;
constexpr std::uint8_t kEpochOutsideCode = 4;
struct Block {
  double x[kBlock], y[kBlock], z[kBlock], vx[kBlock], vy[kBlock], vz[kBlock];

  void Set(std::size_t j, const PointState& p) {
    x[j] = p.X;
    y[j] = p.Y;
    z[j] = p.Z;
    vx[j] = p.VX;
    vy[j] = p.VY;
    vz[j] = p.VZ;
  }
};
struct BlockInput {
  const double *x, *y, *z, *vx, *vy, *vz;  // a block's points
  const double* t;                         // their epochs
};

template <bool kToItrs, bool kItrfStep, bool kD96>
[[gnu::flatten]] void ChainBlock(const ChainFactors& chain, double t0, BlockInput in,
                                 std::size_t count, Block& to) {
  // The factors by value: the compiler then knows that no store of the loop changes them.
  const D96Factors d96 = D96FactorsConstant();
  const EtrfFactors etrf = *chain.etrf;
  const ItrfFactors itrf = kItrfStep ? *chain.itrf : ItrfFactors{};
  for (std::size_t j = 0; j < count; ++j) {
    PointState p{in.x[j], in.y[j], in.z[j], in.vx[j], in.vy[j], in.vz[j]};
    if constexpr (kToItrs) {
      if constexpr (kD96) p = kernel::D96_17ToD17(p, d96);
      p = kernel::Etrf2000ToItrf2000(p, etrf);
      if constexpr (kItrfStep) p = kernel::Itrf2000ToItrf(p, itrf);
      p = kernel::Propagate(p, t0, in.t[j]);
    } else {
      p = kernel::Propagate(p, in.t[j], t0);
      if constexpr (kItrfStep) p = kernel::ItrfToItrf2000(p, itrf);
      p = kernel::Itrf2000ToEtrf2000(p, etrf);
      if constexpr (kD96) p = kernel::D17ToD96_17(p, d96);
    }
    to.Set(j, p);
  }
}

using ChainBlockFunction = void (*)(const ChainFactors&, double, BlockInput, std::size_t, Block&);

template <bool kToItrs>
ChainBlockFunction ChainBlockOf(bool itrfStep, bool d96) {
  if (itrfStep) return d96 ? ChainBlock<kToItrs, true, true> : ChainBlock<kToItrs, true, false>;
  return d96 ? ChainBlock<kToItrs, false, true> : ChainBlock<kToItrs, false, false>;
}

// ITRS -> ETRS89 at rest in ETRF2000 over a block: the iteration of Transform, every point
// of the block at once. An iteration of a point depends on nothing but its estimate's bits,
// and one that returns its estimate returns it ever after; so the block iterates every
// point until each point that passed its checks (code 0) has returned its estimate, at most
// ten times, and every such point ends with the bits that Transform gives it (the estimate
// of the last iteration is the position of Transform's last chain, whose velocity is that
// iteration's). Points that failed their checks go along and give numbers that are not
// used. The positions end in `to`, and with `velocities` the velocities of the last chain.
template <bool kItrfStep, bool kD96>
[[gnu::always_inline]] inline void AtRestBody(const ChainFactors& chain, double t0,
                                              BlockInput in, const std::uint8_t* code,
                                              std::size_t count, bool velocities, Block& to) {
  const D96Factors d96 = D96FactorsConstant();
  const EtrfFactors etrf = *chain.etrf;
  const ItrfFactors itrf = kItrfStep ? *chain.itrf : ItrfFactors{};
  // The estimates start at the input coordinates; the ITRS velocity of each iteration is
  // kept in the block's velocities for the last chain.
  std::copy(in.x, in.x + count, to.x);
  std::copy(in.y, in.y + count, to.y);
  std::copy(in.z, in.z + count, to.z);
  constexpr int kIterations = 10;
  for (int iteration = 1; iteration <= kIterations; ++iteration) {
    std::uint64_t moved = 0;  // nonzero once a point of code 0 left its estimate
    for (std::size_t j = 0; j < count; ++j) {
      PointState p = kernel::Etrf2000ToItrf2000({to.x[j], to.y[j], to.z[j], 0.0, 0.0, 0.0}, etrf);
      if constexpr (kItrfStep) p = kernel::Itrf2000ToItrf(p, itrf);
      PointState q = kernel::Propagate({in.x[j], in.y[j], in.z[j], p.VX, p.VY, p.VZ}, in.t[j], t0);
      if constexpr (kItrfStep) {
        const Vector3 x = kernel::ItrfToItrf2000Position(q, itrf);
        q.X = x[0];
        q.Y = x[1];
        q.Z = x[2];
      }
      const Vector3 position = kernel::Itrf2000ToEtrf2000Position(q, etrf);
      const std::uint64_t valid = code[j] == 0 ? ~std::uint64_t{0} : 0;
      moved |= valid & ((std::bit_cast<std::uint64_t>(position[0]) ^
                         std::bit_cast<std::uint64_t>(to.x[j])) |
                        (std::bit_cast<std::uint64_t>(position[1]) ^
                         std::bit_cast<std::uint64_t>(to.y[j])) |
                        (std::bit_cast<std::uint64_t>(position[2]) ^
                         std::bit_cast<std::uint64_t>(to.z[j])));
      to.x[j] = position[0];
      to.y[j] = position[1];
      to.z[j] = position[2];
      to.vx[j] = p.VX;
      to.vy[j] = p.VY;
      to.vz[j] = p.VZ;
    }
    if (moved == 0) break;
  }
  if (velocities) {
    for (std::size_t j = 0; j < count; ++j) {
      PointState p = kernel::Propagate({in.x[j], in.y[j], in.z[j], to.vx[j], to.vy[j], to.vz[j]},
                                       in.t[j], t0);
      if constexpr (kItrfStep) p = kernel::ItrfToItrf2000(p, itrf);
      p = kernel::Itrf2000ToEtrf2000(p, etrf);
      if constexpr (kD96) p = kernel::D17ToD96_17(p, d96);
      to.Set(j, p);
    }
  } else if constexpr (kD96) {
    for (std::size_t j = 0; j < count; ++j) {
      const PointState p =
          kernel::D17ToD96_17({to.x[j], to.y[j], to.z[j], 0.0, 0.0, 0.0}, d96);
      to.x[j] = p.X;
      to.y[j] = p.Y;
      to.z[j] = p.Z;
    }
  }
}

template <bool kItrfStep, bool kD96>
[[gnu::flatten]] void AtRestBlock(const ChainFactors& chain, double t0, BlockInput in,
                                  const std::uint8_t* code, std::size_t count, bool velocities,
                                  Block& to) {
  AtRestBody<kItrfStep, kD96>(chain, t0, in, code, count, velocities, to);
}

using AtRestBlockFunction = void (*)(const ChainFactors&, double, BlockInput,
                                     const std::uint8_t*, std::size_t, bool, Block&);

// The iteration is worth wider vectors: four points at a time with AVX2 where the processor
// has it, on x86-64 with the System V ABI (there the compiler aligns the stack for them;
// the Windows ABI does not let it). AVX2 without FMA: every product and sum is rounded
// alone, as in the baseline's SSE2, so the bits are the same.
#if defined(__x86_64__) && defined(__ELF__) && defined(__GNUC__)
#define KORAVIN_AVX2_BLOCKS 1
template <bool kItrfStep, bool kD96>
[[gnu::flatten, gnu::target("avx2")]] void AtRestBlockAvx2(const ChainFactors& chain, double t0,
                                                           BlockInput in,
                                                           const std::uint8_t* code,
                                                           std::size_t count, bool velocities,
                                                           Block& to) {
  AtRestBody<kItrfStep, kD96>(chain, t0, in, code, count, velocities, to);
}

bool HasAvx2() {
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return has;
}
#endif

AtRestBlockFunction AtRestBlockOf(bool itrfStep, bool d96, BlockInstructions instructions) {
#ifdef KORAVIN_AVX2_BLOCKS
  if (instructions == BlockInstructions::Widest && HasAvx2()) {
    if (itrfStep) return d96 ? AtRestBlockAvx2<true, true> : AtRestBlockAvx2<true, false>;
    return d96 ? AtRestBlockAvx2<false, true> : AtRestBlockAvx2<false, false>;
  }
#endif
  (void)instructions;
  if (itrfStep) return d96 ? AtRestBlock<true, true> : AtRestBlock<true, false>;
  return d96 ? AtRestBlock<false, true> : AtRestBlock<false, false>;
}

constexpr double kZeros[kBlock] = {};

// The chain of one request over blocks of points: the factors of TransformPoint and the
// kind of block, taken once.
class BlockChain {
 public:
  BlockChain(const TransformRequest& request, BlockInstructions instructions)
      : chain_{&FactorsAtD17Epoch().etrf, ItrfFactorsAtD17Epoch(request.itrs)},
        t0_(request.referenceEpoch) {
    if (request.referenceEpoch != D17Epoch) {
      etrf_ = MakeEtrfFactors(request.referenceEpoch);
      const bool hasItrfStep = HasItrfStep(request.itrs);
      if (hasItrfStep) itrf_ = MakeItrfFactors(ItrfPairOf(request.itrs), request.referenceEpoch);
      chain_ = {&etrf_, hasItrfStep ? &itrf_ : nullptr};
    }
    const bool fromFile = request.velocitySource == VelocitySource::FromFile;
    const bool itrfStep = chain_.itrf != nullptr;
    const bool d96 = request.etrs == EtrsRealization::D96_17;
    if (request.direction == Direction::EtrsToItrs) {
      chainBlock_ = ChainBlockOf<true>(itrfStep, d96);
      zeroVelocities_ = !fromFile;
    } else if (fromFile) {
      chainBlock_ = ChainBlockOf<false>(itrfStep, d96);
    } else {
      atRestBlock_ = AtRestBlockOf(itrfStep, d96, instructions);
    }
  }
  BlockChain(const BlockChain&) = delete;
  BlockChain& operator=(const BlockChain&) = delete;

  // The count points of `in` (at most kBlock) through the chain into `to`, as TransformPoint
  // takes them: the velocities read only where the request uses them, and written to `to`
  // always from a chain with velocities, from the iteration when `velocities`. A point whose
  // code is not 0 goes along and gives numbers that are not used.
  void Run(BlockInput in, const std::uint8_t* code, std::size_t count, bool velocities,
           Block& to) const {
    if (chainBlock_ == nullptr) {
      atRestBlock_(chain_, t0_, in, code, count, velocities, to);
      return;
    }
    if (zeroVelocities_) in.vx = in.vy = in.vz = kZeros;
    chainBlock_(chain_, t0_, in, count, to);
  }

 private:
  EtrfFactors etrf_{};
  ItrfFactors itrf_{};
  ChainFactors chain_;
  double t0_;
  bool zeroVelocities_ = false;  // from ETRS89 at rest in ETRF2000: zeros read
  ChainBlockFunction chainBlock_ = nullptr;
  AtRestBlockFunction atRestBlock_ = nullptr;
};

}  // namespace

std::size_t TransformGeocentricPoints(TransformRequest request, std::size_t n, PointColumns in,
                                      MutablePointColumns out, const double* epochs,
                                      std::uint8_t* codes, BlockInstructions instructions) {
  const BlockChain chain(request, instructions);
  const bool velocities = in.vx != nullptr;
  // Without velocities the chain reads zeros; without epochs per point, the request's.
  double sameEpoch[kBlock];
  std::fill(sameEpoch, sameEpoch + kBlock, request.epoch);

  std::size_t transformed = 0;
  Block block;
  std::uint8_t code[kBlock];
  for (std::size_t first = 0; first < n; first += kBlock) {
    const std::size_t count = std::min(kBlock, n - first);
    // Every point of the block goes through the chain; one that fails its checks is then
    // written as it was read (a point outside gives numbers, or NaN, that are not used).
    MarkInDomain(count, in.x + first, in.y + first, in.z + first, code);
    if (velocities) {
      MarkVelocitiesImplausible(count, in.vx + first, in.vy + first, in.vz + first, code);
    }
    if (epochs != nullptr) {
      for (std::size_t j = 0; j < count; ++j) {
        if (!IsEpochInCalendar(epochs[first + j])) code[j] = kEpochOutsideCode;
      }
    }
    const BlockInput points{in.x + first,
                            in.y + first,
                            in.z + first,
                            velocities ? in.vx + first : kZeros,
                            velocities ? in.vy + first : kZeros,
                            velocities ? in.vz + first : kZeros,
                            epochs != nullptr ? epochs + first : sameEpoch};
    chain.Run(points, code, count, velocities, block);
    // A point that failed is written as it was read (read before any write, since `out`
    // may be `in`); the block is then written whole.
    for (std::size_t j = 0; j < count; ++j) {
      if (code[j] == 0) {
        ++transformed;
        continue;
      }
      const std::size_t i = first + j;
      block.x[j] = in.x[i];
      block.y[j] = in.y[i];
      block.z[j] = in.z[i];
      if (velocities) {
        block.vx[j] = in.vx[i];
        block.vy[j] = in.vy[i];
        block.vz[j] = in.vz[i];
      }
    }
    std::copy(block.x, block.x + count, out.x + first);
    std::copy(block.y, block.y + count, out.y + first);
    std::copy(block.z, block.z + count, out.z + first);
    if (velocities) {
      std::copy(block.vx, block.vx + count, out.vx + first);
      std::copy(block.vy, block.vy + count, out.vy + first);
      std::copy(block.vz, block.vz + count, out.vz + first);
    }
    if (codes != nullptr) std::copy(code, code + count, codes + first);
  }
  return transformed;
}

void TransformPointsInForms(TransformRequest request, EtrsForm inputForm, EtrsForm outputForm,
                            bool testVelocities, std::span<PointState> points,
                            std::span<PointChecks> checks, BlockInstructions instructions) {
  const BlockChain chain(request, instructions);
  double sameEpoch[kBlock];
  std::fill(sameEpoch, sameEpoch + kBlock, request.epoch);
  Block in;
  Block out;
  std::uint8_t code[kBlock];
  for (std::size_t first = 0; first < points.size(); first += kBlock) {
    const std::size_t count = std::min(kBlock, points.size() - first);
    for (std::size_t j = 0; j < count; ++j) {
      PointState geocentric;
      checks[first + j] = CheckInForm(inputForm, testVelocities, points[first + j], geocentric);
      code[j] = checks[first + j].Passed() ? 0 : 1;
      in.Set(j, geocentric);
    }
    chain.Run({in.x, in.y, in.z, in.vx, in.vy, in.vz, sameEpoch}, code, count, true, out);
    for (std::size_t j = 0; j < count; ++j) {
      if (code[j] != 0) continue;
      const PointState result{out.x[j], out.y[j], out.z[j], out.vx[j], out.vy[j], out.vz[j]};
      PutInForm(outputForm, result, checks[first + j], points[first + j]);
    }
  }
}

}  // namespace koravin
