/*
 * Ties control numbers to settings through fixed tables, so that the model needs no branch for
 * each control. A click finds its row, Choose writes the row's code, ApplicableForm fits the
 * ETRS89 form to the realization and file, and the enabling rules and ChosenCode then give the
 * state to show. The rules read the fitted form, so ApplicableForm's result must be in the
 * settings before they run.
 */
#include "dialog/choices.h"

#include <array>

#include "dialog/controls.h"

namespace koravin::dialog {

namespace {

using C = Choice;

// Each code must equal the enumerator's number in its field, as ChosenCode compares by that
// number. Codes differ within a choice, so at most one of its buttons is marked: a click on
// kIdItrf2008 stores 3, and the other four ITRS rows no longer match.
constexpr std::array<OptionRule, 17> kOptionRules = {{
    {kIdD9617, C::EtrsRealization, 1},
    {kIdD17, C::EtrsRealization, 2},
    {kIdItrf2020, C::ItrsRealization, 5},
    {kIdItrf2014, C::ItrsRealization, 4},
    {kIdItrf2008, C::ItrsRealization, 3},
    {kIdItrf2005, C::ItrsRealization, 2},
    {kIdItrf2000, C::ItrsRealization, 1},
    {kIdEtrsToItrs, C::Direction, 1},
    {kIdItrsToEtrs, C::Direction, 2},
    {kIdZeroVelocities, C::VelocitySource, 0},
    {kIdVelocitiesFromFile, C::VelocitySource, 1},
    {kIdVelocityModel, C::VelocitySource, 2},
    {kIdEtrsXyz, C::EtrsCoordinates, 0},
    {kIdEtrsGeographic, C::EtrsCoordinates, 1},
    {kIdEtrsTm, C::EtrsCoordinates, 2},
    {kIdEllipsoidalHeight, C::EtrsHeight, 0},
    {kIdNormalHeight, C::EtrsHeight, 1},
}};

bool InD9617(const RunSettings& s) { return s.etrsRealization == EtrsRealization::D96_17; }
// Bernese CRD and SINEX files hold geocentric X, Y, Z only.
bool FileHasOtherForms(const RunSettings& s) {
  return s.inputKind != InputKind::Crd && s.inputKind != InputKind::Sinex;
}
bool TmApplies(const RunSettings& s) { return InD9617(s) && FileHasOtherForms(s); }
// Tests the form in force, not the user's wish: a CRD file makes that X, Y, Z, so the heights go
// grey even after e, n was picked.
bool BesidePlaneOrGeographic(const RunSettings& s) { return !s.etrsForm.IsGeocentric(); }
bool NormalHeightsApply(const RunSettings& s) {
  return InD9617(s) && BesidePlaneOrGeographic(s);
}

// Must change together with ApplicableForm, or a form could apply whose button is greyed out. The
// array's size must match its rows: a spare one would hold a null function, which
// SyncOptionButtons would call.
constexpr std::array<EnablingRule, 5> kEnablingRules = {{
    {kIdEtrsGeographic, &FileHasOtherForms},
    {kIdEtrsTm, &TmApplies},
    {kIdHeights, &BesidePlaneOrGeographic},
    {kIdEllipsoidalHeight, &BesidePlaneOrGeographic},
    {kIdNormalHeight, &NormalHeightsApply},
}};

constexpr std::array<DateField, 6> kDateFields = {{
    {kIdYear, &DeterminationTime::year},
    {kIdMonth, &DeterminationTime::month},
    {kIdDay, &DeterminationTime::day},
    {kIdHour, &DeterminationTime::hour},
    {kIdMinute, &DeterminationTime::minute},
    {kIdSecond, &DeterminationTime::second},
}};

constexpr std::array<FieldCaption, 6> kFieldCaptions = {{
    {kIdYearLabel, "leto"},
    {kIdMonthLabel, "mesec"},
    {kIdDayLabel, "dan"},
    {kIdHourLabel, "ura"},
    {kIdMinuteLabel, "minuta"},
    {kIdSecondLabel, "sekunda"},
}};

}  // namespace

std::int32_t ChosenCode(const RunSettings& settings, Choice choice) {
  switch (choice) {
    case C::EtrsRealization:
      return static_cast<std::int32_t>(settings.etrsRealization);
    case C::ItrsRealization:
      return static_cast<std::int32_t>(settings.itrsRealization);
    case C::Direction:
      return static_cast<std::int32_t>(settings.direction);
    case C::VelocitySource:
      return static_cast<std::int32_t>(settings.velocitySource);
    case C::EtrsCoordinates:
      return static_cast<std::int32_t>(settings.etrsForm.coordinates);
    case C::EtrsHeight:
      return static_cast<std::int32_t>(settings.etrsForm.height);
  }
  return 0;
}

// The code is cast unchecked, so it has to come from an OptionRule row of the same choice.
void Choose(RunSettings& settings, Choice choice, std::int32_t code) {
  switch (choice) {
    case C::EtrsRealization:
      settings.etrsRealization = static_cast<EtrsRealization>(code);
      return;
    case C::ItrsRealization:
      settings.itrsRealization = static_cast<ItrsRealization>(code);
      return;
    case C::Direction:
      settings.direction = static_cast<Direction>(code);
      return;
    case C::VelocitySource:
      settings.velocitySource = static_cast<VelocitySource>(code);
      return;
    case C::EtrsCoordinates:
      settings.etrsForm.coordinates = static_cast<EtrsCoordinates>(code);
      return;
    case C::EtrsHeight:
      settings.etrsForm.height = static_cast<EtrsHeight>(code);
      return;
  }
}

std::span<const OptionRule> OptionRules() { return kOptionRules; }

const OptionRule* FindOptionRule(int id) {
  for (const OptionRule& rule : kOptionRules) {
    if (rule.id == id) return &rule;
  }
  return nullptr;
}

std::span<const EnablingRule> EnablingRules() { return kEnablingRules; }

const EnablingRule* FindEnablingRule(int id) {
  for (const EnablingRule& rule : kEnablingRules) {
    if (rule.id == id) return &rule;
  }
  return nullptr;
}

// Wanted e, n with normal heights becomes φ, λ with ellipsoidal heights in D17. With a SINEX file
// in D96-17 it becomes X, Y, Z, and the normal heights stay set.
EtrsForm ApplicableForm(EtrsForm wanted, const RunSettings& settings) {
  EtrsForm form = wanted;
  if (!InD9617(settings)) {
    if (form.coordinates == EtrsCoordinates::Tm) form.coordinates = EtrsCoordinates::Geographic;
    form.height = EtrsHeight::Ellipsoidal;
  }
  if (!FileHasOtherForms(settings)) form.coordinates = EtrsCoordinates::Geocentric;
  return form;
}

std::span<const DateField> DateFields() { return kDateFields; }

// A null result makes the model ignore the edit, as for any control that is not a date field.
const DateField* FindDateField(int id) {
  for (const DateField& field : kDateFields) {
    if (field.id == id) return &field;
  }
  return nullptr;
}

std::span<const FieldCaption> FieldCaptions() { return kFieldCaptions; }

}  // namespace koravin::dialog
