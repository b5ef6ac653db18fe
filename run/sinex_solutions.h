// The station solutions of a SINEX block of parameters (SOLUTION/ESTIMATE or
// SOLUTION/APRIORI): its parameter lines as read, grouped by station solution (site, point
// code, SOLN) into the points of the chain, with what their transformation gives; and the
// calendar of SINEX epochs as the run counts it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "calendar/determination_time.h"
#include "engine/chain_linear_part.h"
#include "files/sinex_format.h"
#include "files/sinex_matrix.h"

namespace koravin::sinex {

// The slot of a station parameter: 0-2 STAX..STAZ, 3-5 VELX..VELZ; -1 for other types.
int SlotOf(std::string_view type);

// One parameter line as read.
struct Parameter {
  std::string line;
  SinexParameterLine parsed;  // its views point into `line`
  std::uint64_t lineNumber = 0;
};

// Why a station solution is copied as it stands.
enum class CopyReason : std::uint8_t { None, PositionOutside, VelocityOutside };

// One block of parameters (ESTIMATE or APRIORI) with its station solutions.
struct ParameterSet {
  std::vector<std::unique_ptr<Parameter>> parameters;  // by index from 0
  SinexGroups groups;
  std::vector<bool> hasVelocity;                       // by group
  std::vector<std::uint64_t> groupLine;                // the line of each group's first member
  std::vector<std::unique_ptr<SinexMatrixCheck>> matrices;
  std::uint64_t blockLine = 0;  // of "+SOLUTION/ESTIMATE" (APRIORI); 0 before it
  bool closed = false;
  // After the transformation: the new values, standard deviations and epochs.
  std::vector<double> values;
  std::vector<double> sigmas;
  std::vector<SinexEpoch> epochs;
  std::vector<bool> transformed;  // by group
  std::vector<CopyReason> copiedBecause;  // by group: why one is not transformed
  std::vector<bool> atRest;               // by group: at rest in ETRF2000, no velocities given
  std::vector<Matrix6> jacobians;         // by group
  // By group: the covariance of the station solution's own parameters before the run (of
  // its matrix, for INFO of the inverse; diag(sigma^2) without a matrix), slots x slots.
  std::vector<Matrix6> stationCovariances;
};

// A fault of the file: its text and the line it was found in.
struct Fault {
  std::string text;
  std::uint64_t line = 0;
};

// "SITE PT SOLN" of a station parameter, as its columns stand.
std::string Name(const SinexParameterLine& p);

// Forms the station solutions of a closed block of parameters: the members of each by
// slot, positions complete, velocities complete or none, units m and m/y, one REF_EPOCH.
std::optional<Fault> GroupParameters(ParameterSet& set);

// The 6 x 6 identity: J of a solution left as it stands.
Matrix6 Identity6();
// J of every station solution: identity for one left untransformed.
std::vector<Matrix6> JacobiansOf(const ParameterSet& set);
// The maps of a matrix form: J, or J^-T for INFO.
SinexGroups MapsFor(const ParameterSet& set, SinexMatrixType type);

// The time of determination of a SINEX epoch, its decimal year as the run computes it from
// a date and time.
DeterminationTime TimeOf(const SinexEpoch& epoch);
SinexEpoch EpochOf(int year, int dayOfYear, int hour, int minute, int second, bool fourDigits);
int DayOfYear(int year, int month, int day);
// D17's reference epoch, 1 October 2016 10:10:00: "16:275:36600".
SinexEpoch D17SinexEpoch(bool fourDigits);

}  // namespace koravin::sinex
