// What the report of a SINEX run tells an analyst beside its summary: each station solution
// with its REF_EPOCH before and after and what became of it, the matrices and how they went
// through the run.
#pragma once

#include "run/report.h"
#include "run/sinex_scan.h"

namespace koravin::sinex {

// After the transformation of the parameter sets of `scan`, before the output is written.
void WriteSinexReport(Report& report, const Scan& scan);

}  // namespace koravin::sinex
