#pragma once

#include "engine/point_state.h"

namespace koravin {

// The transformation chain for every combination of frames, direction and velocity
// source; direction 2 with zero velocities solves by iteration (at most ten, stopping
// once an iteration returns its estimate unchanged, which gives the result of ten).
PointState TransformPoint(TransformRequest request);

}  // namespace koravin
