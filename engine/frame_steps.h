// Frame-to-frame steps: pure functions of a point state (and an epoch t, decimal year).
// Each pair is exact algebraic inverse of itself; no inverse flips parameter signs.
#pragma once

#include "engine/point_state.h"

namespace koravin {

PointState StepD17ToD96_17(PointState p);
PointState StepD96_17ToD17(PointState p);
PointState StepItrf2000ToEtrf2000(PointState p, double t);
PointState StepEtrf2000ToItrf2000(PointState p, double t);
PointState StepItrf2005ToItrf2000(PointState p, double t);
PointState StepItrf2008ToItrf2000(PointState p, double t);
PointState StepItrf2014ToItrf2000(PointState p, double t);
PointState StepItrf2020ToItrf2000(PointState p, double t);
PointState StepItrf2000ToItrf2005(PointState p, double t);
PointState StepItrf2000ToItrf2008(PointState p, double t);
PointState StepItrf2000ToItrf2014(PointState p, double t);
PointState StepItrf2000ToItrf2020(PointState p, double t);
// Moves the position from epoch t1 to t2 along the velocity; velocity unchanged.
PointState PropagateToEpoch(PointState p, double t1, double t2);

}  // namespace koravin
