#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/etrs_form.h"
#include "engine/point_state.h"

namespace koravin {

// The transformation chain for every combination of frames, direction and velocity
// source; direction 2 with zero velocities solves by iteration (at most ten, stopping
// once an iteration returns its estimate unchanged, which gives the result of ten).
PointState TransformPoint(TransformRequest request);

// What the checks of one point found: its position inside the domain (and, in a form other
// than geocentric, with a value in the input's and the output's form), its velocities
// plausible (always when not tested).
struct PointChecks {
  bool positionInside = true;
  bool velocityPlausible = true;
  // Why the position has no value on the other side (PointFault::None when inside).
  PointFault positionFault = PointFault::None;

  constexpr bool Passed() const { return positionInside && velocityPlausible; }
};

// A run's rule for one point, the report left to the caller. `point` holds the position in
// `inputForm` and the velocities; it is tested (the velocities only when `testVelocities`),
// and when both pass it is replaced by its transformation (`request` with the point filled
// in) in `outputForm`, whose value must exist too. Otherwise `point` keeps its values. Both
// checks are always made, so that a point failing both is known to fail both.
PointChecks TransformPointInForms(TransformRequest request, EtrsForm inputForm,
                                  EtrsForm outputForm, bool testVelocities, PointState& point);


// The instructions of the paths over blocks of points: the widest vectors that the processor
// has and the build provides for them (AVX2 on x86-64 Linux, for the iteration at rest in
// ETRF2000), or those of every processor of the kind. The bits are the same; tests run both.
enum class BlockInstructions { Widest, Baseline };

// n points as parallel arrays, X, Y, Z (m) and, where given, VX, VY, VZ (m/yr).
struct PointColumns {
  const double* x = nullptr;
  const double* y = nullptr;
  const double* z = nullptr;
  const double* vx = nullptr;  // the three null: no velocities
  const double* vy = nullptr;
  const double* vz = nullptr;
};
struct MutablePointColumns {
  double* x = nullptr;
  double* y = nullptr;
  double* z = nullptr;
  double* vx = nullptr;
  double* vy = nullptr;
  double* vz = nullptr;
};

// TransformPointInForms over n points whose two sides are both geocentric X, Y, Z, the
// velocities tested and transformed when `in` has them (`out` must have them then), with
// the chain's factors looked up once for all: bit for bit the results of the point-by-point
// rule. Point i is read from `in` and written to `out` (which may be the same arrays), its
// epoch epochs[i] when `epochs` is not null, else request.epoch; a point not transformed is
// copied as it is, and so is a point whose own epoch is outside the calendar
// (IsEpochInCalendar; the request's epoch must be inside). codes[i], when `codes` is not
// null, gets 0, or 1 for a position outside the domain plus 2 for an implausible velocity,
// or 4 alone for an epoch outside the calendar. Returns the count transformed.
std::size_t TransformGeocentricPoints(TransformRequest request, std::size_t n, PointColumns in,
                                      MutablePointColumns out, const double* epochs,
                                      std::uint8_t* codes,
                                      BlockInstructions instructions = BlockInstructions::Widest);

// TransformPointInForms over the points of one request (its epoch for all of them), each
// point's checks in checks[i]: the chain runs over blocks of points as in
// TransformGeocentricPoints, bit for bit the point-by-point rule.
void TransformPointsInForms(TransformRequest request, EtrsForm inputForm, EtrsForm outputForm,
                            bool testVelocities, std::span<PointState> points,
                            std::span<PointChecks> checks,
                            BlockInstructions instructions = BlockInstructions::Widest);

}  // namespace koravin
