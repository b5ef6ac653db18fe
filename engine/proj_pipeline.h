// The chain of one transformation as a PROJ pipeline (cct, cs2cs, ogr2ogr -ct, QGIS's
// custom transformations): the same steps in the same order, written with PROJ's own
// operations. Points at rest in ETRF2000 only (a pipeline carries no velocities); every
// time-dependent step takes the epoch from the coordinate's fourth component, so one
// pipeline serves every date.
#pragma once

#include <string>

#include "engine/point_state.h"

namespace koravin {

// One side of a transformation: an ETRS89 realization in its form, or an ITRS realization
// (etrs None, X, Y, Z).
struct PipelineSide {
  EtrsRealization etrs = EtrsRealization::None;
  ItrsRealization itrs = ItrsRealization::None;
  EtrsForm form;
};

// "+proj=pipeline +step ... +step ..." from `from` to `to`, one line. The ETRS89 forms
// take and give their numbers as KORAVIN's files hold them: X, Y, Z; latitude, longitude
// in degrees and a height; D96/TM easting, northing and a height; SVS2010 heights through
// the grid PROJ-data names si_gurs_SLO-VRP2016-Koper.tif.
std::string ProjPipeline(const PipelineSide& from, const PipelineSide& to);

// The same for a run's choices: its direction, the ETRS89 realization and form (the
// source's with ETRS89 on both sides), the ITRS realization, and with ETRS89 on both sides
// the target's realization and form.
std::string ProjPipeline(Direction direction, EtrsRealization etrs, EtrsForm etrsForm,
                         ItrsRealization itrs, EtrsRealization targetEtrs,
                         EtrsForm targetEtrsForm);

}  // namespace koravin
