// Placeholder until this file kind is built: the kind is refused like a missing input.
#include "run/run_context.h"

namespace koravin {

KindEnd ProcessCrdFile(RunContext& context) {
  context.ShowError("Ta format datoteke se ne podpira.   ");
  return KindEnd::Refused;
}

}  // namespace koravin
