#pragma once

#include "engine/point_state.h"

namespace koravin {

// The transformation chain for every combination of frames, direction and velocity
// source; direction 2 with zero velocities solves by ten fixed iterations.
PointState TransformPoint(TransformRequest request);

}  // namespace koravin
