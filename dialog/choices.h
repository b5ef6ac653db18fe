// The dialog's choices: which option button sets which field of RunSettings to which code,
// and which field of DeterminationTime each date field edits. A new choice is a field of
// RunSettings with its case in Choice, its rows in OptionRules() and its buttons in the
// layout (layout.cpp, and the Win32 view's resource script).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "calendar/determination_time.h"
#include "calendar/run_settings.h"

namespace koravin::dialog {

// A field of RunSettings that a set of option buttons chooses.
enum class Choice {
  EtrsRealization,
  ItrsRealization,
  Direction,
  VelocitySource,
  EtrsCoordinates,  // the form of the ETRS89 coordinates (etrsForm.coordinates)
  EtrsHeight,       // their heights (etrsForm.height)
};

// The field's code (the numbers of the frame codes).
std::int32_t ChosenCode(const RunSettings& settings, Choice choice);
void Choose(RunSettings& settings, Choice choice, std::int32_t code);

// One option button: a click sets `choice` to `code`; its mark shows whether it holds.
struct OptionRule {
  int id;
  Choice choice;
  std::int32_t code;
};

// Every option button, in the order in which their check marks are set.
std::span<const OptionRule> OptionRules();
const OptionRule* FindOptionRule(int id);

// A control that only some settings let the user choose: the heights only beside φ, λ or
// e, n (X, Y, Z has none of its own); D96/TM and SVS2010 only in D96-17, where they are
// defined; φ, λ and e, n not while a Bernese CRD or a SINEX file is chosen, which hold
// X, Y, Z only. Every other control keeps the state of its template (layout.h).
struct EnablingRule {
  int id;
  bool (*enabled)(const RunSettings& settings);
};
std::span<const EnablingRule> EnablingRules();
const EnablingRule* FindEnablingRule(int id);

// The form that applies when the user's own choice meets the realization and the chosen
// file: D96/TM becomes φ, λ and SVS2010 the ellipsoidal heights in D17, the nearest forms
// that D17 has; a CRD or SINEX file takes X, Y, Z, beside which the heights keep their
// choice unused. The user's choice itself is kept, so that it applies again in D96-17 and
// with another file. The same rules as the enabling rules: whatever applies can be chosen,
// and a run never refuses it.
EtrsForm ApplicableForm(EtrsForm wanted, const RunSettings& settings);

// One edit field of the time of determination.
struct DateField {
  int id;
  std::int32_t DeterminationTime::*field;
};
std::span<const DateField> DateFields();  // year, month, day, hour, minute, second
const DateField* FindDateField(int id);

// The fixed words under the date fields ("leto", ...), UTF-8.
struct FieldCaption {
  int id;
  const char* text;
};
std::span<const FieldCaption> FieldCaptions();

}  // namespace koravin::dialog
