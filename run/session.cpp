/*
 * Overwrites the four frame and velocity choices and the date and clock fields, leaving the
 * separator and the other settings as the session already held them.
 */
#include "run/session.h"

namespace koravin {

void ApplyStartDefaults(Session& session, const LocalDateTime& today) {
  RunSettings& settings = session.settings;
  settings.etrsRealization = EtrsRealization::D96_17;
  settings.itrsRealization = ItrsRealization::Itrf2014;
  settings.direction = Direction::EtrsToItrs;
  settings.velocitySource = VelocitySource::ZeroInEtrf2000;

  DeterminationTime& time = session.time;
  time.year = today.year;
  time.month = today.month;
  time.day = today.day;
  time.hour = 12;
  time.minute = 0;
  time.second = 0;
}

}  // namespace koravin
