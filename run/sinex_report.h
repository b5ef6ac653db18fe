// What the report of a SINEX run tells an analyst beside its summary: each station solution
// with its REF_EPOCH before and after and what became of it, the matrices and how they went
// through the run.
#pragma once

#include "engine/chain_linear_part.h"
#include "engine/domain.h"
#include "run/report.h"
#include "run/sinex_scan.h"

namespace koravin::sinex {

// The standard deviations of a station in its local frame (north, east, up; m) and the
// horizontal 1-sigma error ellipse: semi-axes (m) and the azimuth of the major one (degrees
// from north through east, 0 to 180).
struct LocalSigmas {
  double north = 0.0;
  double east = 0.0;
  double up = 0.0;
  double major = 0.0;
  double minor = 0.0;
  double azimuth = 0.0;
};

// From the 3x3 covariance of X, Y, Z at a point of latitude and longitude `at`: C_l = R C R^T
// with R's rows the local east, north and up.
LocalSigmas LocalOf(const Matrix6& c, const GeodeticPoint& at);

// After the transformation of the parameter sets of `scan`, before the output is written.
void WriteSinexReport(Report& report, const Scan& scan);

}  // namespace koravin::sinex
