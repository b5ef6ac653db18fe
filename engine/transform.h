#pragma once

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

}  // namespace koravin
