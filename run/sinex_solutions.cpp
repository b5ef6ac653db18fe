/*
 * Sorts the parameters of a block into station solutions and converts between SINEX epochs and the
 * run's calendar. GroupParameters needs a parameter behind each index, so gaps must be ruled out
 * before it; the group numbers it gives index the other vectors kept by group. JacobiansOf and
 * MapsFor read `transformed` and `jacobians` and so belong after the transformation.
 */
#include "run/sinex_solutions.h"

#include <map>

#include "platform/text_encoding.h"

namespace koravin::sinex {

int SlotOf(std::string_view type) {
  if (type == "STAX") return 0;
  if (type == "STAY") return 1;
  if (type == "STAZ") return 2;
  if (type == "VELX") return 3;
  if (type == "VELY") return 4;
  if (type == "VELZ") return 5;
  return -1;
}

std::string Name(const SinexParameterLine& p) {
  std::string name(p.site);
  name += ' ';
  name += p.point;
  name += ' ';
  name += p.soln;
  return name;
}

std::optional<Fault> GroupParameters(ParameterSet& set) {
  const std::size_t n = set.parameters.size();
  // Parameters that are not station coordinates or velocities keep -1 in both, which the writer
  // reads as "copy the line".
  set.groups.groupOf.assign(n, -1);
  set.groups.slotOf.assign(n, -1);
  std::map<std::string, std::int32_t> byName;
  for (std::size_t i = 0; i < n; ++i) {
    const Parameter& p = *set.parameters[i];
    const int slot = SlotOf(p.parsed.type);
    if (slot < 0) continue;
    // The size before the insertion is the number a new group will get; for a name already known,
    // emplace changes nothing and `it` gives its old number.
    const auto [it, added] =
        byName.emplace(Name(p.parsed), static_cast<std::int32_t>(set.groups.groups.size()));
    if (added) {
      set.groups.groups.emplace_back();
      set.groupLine.push_back(p.lineNumber);
    }
    SinexGroups::Group& group = set.groups.groups[static_cast<std::size_t>(it->second)];
    if (group.members[slot] >= 0) {
      return Fault{"Parameter " + std::string(p.parsed.type) + " postaje " + Name(p.parsed) +
                       " je podan dvakrat.",
                   p.lineNumber};
    }
    const std::string_view unit = slot < 3 ? "m" : "m/y";
    if (p.parsed.unit != unit) {
      return Fault{"Enota parametra " + std::string(p.parsed.type) + " postaje " +
                       Name(p.parsed) + " je " + std::string(p.parsed.unit) + " namesto " +
                       std::string(unit) + KORAVIN_TEXT(" (mešane enote)."),
                   p.lineNumber};
    }
    // Compared with the members entered so far, which already agree with each other, so one
    // REF_EPOCH holds for coordinates and velocities alike.
    for (int s = 0; s < 6; ++s) {
      const std::int32_t m = group.members[s];
      if (m >= 0 && !(set.parameters[static_cast<std::size_t>(m)]->parsed.refEpoch ==
                      p.parsed.refEpoch)) {
        return Fault{KORAVIN_TEXT("Parametri postaje ") + Name(p.parsed) +
                         KORAVIN_TEXT(" imajo različne epohe."),
                     p.lineNumber};
      }
    }
    group.members[slot] = static_cast<std::int32_t>(i);
    set.groups.groupOf[i] = it->second;
    set.groups.slotOf[i] = static_cast<std::int8_t>(slot);
  }
  set.hasVelocity.assign(set.groups.groups.size(), false);
  for (std::size_t g = 0; g < set.groups.groups.size(); ++g) {
    SinexGroups::Group& group = set.groups.groups[g];
    const bool position = group.members[0] >= 0 && group.members[1] >= 0 && group.members[2] >= 0;
    const bool anyPosition = group.members[0] >= 0 || group.members[1] >= 0 || group.members[2] >= 0;
    const bool velocity = group.members[3] >= 0 && group.members[4] >= 0 && group.members[5] >= 0;
    const bool anyVelocity = group.members[3] >= 0 || group.members[4] >= 0 || group.members[5] >= 0;
    // Any member will do for the name, as all of a group share it. There is at least one, since a
    // group is created for a member that is entered in the same pass.
    std::int32_t any = -1;
    for (std::int32_t m : group.members) {
      if (m >= 0) any = m;
    }
    const std::string name = Name(set.parameters[static_cast<std::size_t>(any)]->parsed);
    if (!anyPosition) {
      return Fault{"Postaja " + name + " ima hitrosti brez koordinat (STAX, STAY, STAZ).",
                   set.groupLine[g]};
    }
    if (!position) {
      return Fault{"Postaji " + name + " manjka del koordinat (STAX, STAY, STAZ).",
                   set.groupLine[g]};
    }
    if (anyVelocity && !velocity) {
      return Fault{"Postaji " + name + " manjka del hitrosti (VELX, VELY, VELZ).",
                   set.groupLine[g]};
    }
    // The slots in use are the first 3 or all 6, never a part of either, so the size alone tells
    // which rows of a 6 x 6 matrix count.
    group.size = velocity ? 6 : 3;
    set.hasVelocity[g] = velocity;
  }
  return std::nullopt;
}

DeterminationTime TimeOf(const SinexEpoch& epoch) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  DeterminationTime time;
  time.year = epoch.year;
  int day = epoch.dayOfYear;
  int month = 1;
  // Takes off whole months until the rest fits: day 275 of 2016 loses 274 days for January to
  // September, with 29 in February, and leaves 1 October. December is not tested and takes what
  // remains.
  for (; month < 12; ++month) {
    const int days = kDays[month - 1] + (month == 2 && IsLeapYear(epoch.year) ? 1 : 0);
    if (day <= days) break;
    day -= days;
  }
  time.month = month;
  time.day = day;
  // SINEX seconds may reach 86400, which would give hour 24; the last second of the same day is
  // taken instead.
  const int seconds = epoch.seconds < 86400 ? epoch.seconds : 86399;
  time.hour = seconds / 3600;
  time.minute = seconds / 60 % 60;
  time.second = seconds % 60;
  ComputeEpoch(time);
  return time;
}

SinexEpoch EpochOf(int year, int dayOfYear, int hour, int minute, int second, bool fourDigits) {
  SinexEpoch epoch;
  epoch.year = year;
  epoch.dayOfYear = dayOfYear;
  epoch.seconds = hour * 3600 + minute * 60 + second;
  epoch.fourDigitYear = fourDigits;
  return epoch;
}

int DayOfYear(int year, int month, int day) {
  DeterminationTime time;
  time.year = year;
  time.month = month;
  time.day = day;
  ComputeEpoch(time);
  return time.dayOfYear;
}

// 10 h 10 min are 10 * 3600 + 10 * 60 = 36600 seconds.
SinexEpoch D17SinexEpoch(bool fourDigits) { return EpochOf(2016, 275, 10, 10, 0, fourDigits); }

Matrix6 Identity6() {
  Matrix6 m{};
  for (int i = 0; i < 6; ++i) m[i][i] = 1.0;
  return m;
}

// Works on a copy, so the set keeps its own matrices. The identity lets a matrix that mixes
// transformed and copied stations go through one computation, with the copied ones unchanged by
// their map.
std::vector<Matrix6> JacobiansOf(const ParameterSet& set) {
  std::vector<Matrix6> jacobians = set.jacobians;
  for (std::size_t g = 0; g < jacobians.size(); ++g) {
    if (!set.transformed[g]) jacobians[g] = Identity6();
  }
  return jacobians;
}

SinexGroups MapsFor(const ParameterSet& set, SinexMatrixType type) {
  return SinexMaps(set.groups, JacobiansOf(set), type);
}

}  // namespace koravin::sinex
