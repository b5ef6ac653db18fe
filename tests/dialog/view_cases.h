// Cases that hold for the dialog model and for both of its views (Qt and Win32): one table
// each, driven through the model's handlers in tests/dialog and through the real controls in
// tests/app and tests/win.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "calendar/determination_time.h"
#include "calendar/run_settings.h"
#include "dialog/choices.h"
#include "dialog/controls.h"
#include "platform/host.h"

namespace koravin::dialog::testing {

// The six check marks of the start, in the order of the option rules.
inline const std::vector<int> kStartChecks = {kIdD9617,          kIdItrf2014, kIdEtrsToItrs,
                                              kIdZeroVelocities, kIdEtrsXyz,  kIdEllipsoidalHeight};

// One click on an option button right after the start: the check marks that follow (in the
// order of the option rules) and the settings.
struct OptionClickCase {
  int clicked;
  std::vector<int> checked;
  EtrsRealization etrs;
  ItrsRealization itrs;
  Direction direction;
  VelocitySource velocities;
  EtrsForm form = {};  // the form of the ETRS89 coordinates and their heights
};

inline const OptionClickCase kOptionClicksFromStart[] = {
    {kIdD17, {kIdD17, kIdItrf2014, kIdEtrsToItrs, kIdZeroVelocities, kIdEtrsXyz, kIdEllipsoidalHeight}, EtrsRealization::D17,
     ItrsRealization::Itrf2014, Direction::EtrsToItrs, VelocitySource::ZeroInEtrf2000},
    // Already checked: nothing visible changes.
    {kIdD9617, {kIdD9617, kIdItrf2014, kIdEtrsToItrs, kIdZeroVelocities, kIdEtrsXyz, kIdEllipsoidalHeight},
     EtrsRealization::D96_17, ItrsRealization::Itrf2014, Direction::EtrsToItrs,
     VelocitySource::ZeroInEtrf2000},
    {kIdItrf2014, {kIdD9617, kIdItrf2014, kIdEtrsToItrs, kIdZeroVelocities, kIdEtrsXyz, kIdEllipsoidalHeight},
     EtrsRealization::D96_17, ItrsRealization::Itrf2014, Direction::EtrsToItrs,
     VelocitySource::ZeroInEtrf2000},
    {kIdItrf2008, {kIdD9617, kIdItrf2008, kIdEtrsToItrs, kIdZeroVelocities, kIdEtrsXyz, kIdEllipsoidalHeight},
     EtrsRealization::D96_17, ItrsRealization::Itrf2008, Direction::EtrsToItrs,
     VelocitySource::ZeroInEtrf2000},
    {kIdItrf2005, {kIdD9617, kIdItrf2005, kIdEtrsToItrs, kIdZeroVelocities, kIdEtrsXyz, kIdEllipsoidalHeight},
     EtrsRealization::D96_17, ItrsRealization::Itrf2005, Direction::EtrsToItrs,
     VelocitySource::ZeroInEtrf2000},
    {kIdItrf2000, {kIdD9617, kIdItrf2000, kIdEtrsToItrs, kIdZeroVelocities, kIdEtrsXyz, kIdEllipsoidalHeight},
     EtrsRealization::D96_17, ItrsRealization::Itrf2000, Direction::EtrsToItrs,
     VelocitySource::ZeroInEtrf2000},
    {kIdEtrsToItrs, {kIdD9617, kIdItrf2014, kIdEtrsToItrs, kIdZeroVelocities, kIdEtrsXyz, kIdEllipsoidalHeight},
     EtrsRealization::D96_17, ItrsRealization::Itrf2014, Direction::EtrsToItrs,
     VelocitySource::ZeroInEtrf2000},
    {kIdItrsToEtrs, {kIdD9617, kIdItrf2014, kIdItrsToEtrs, kIdZeroVelocities, kIdEtrsXyz, kIdEllipsoidalHeight},
     EtrsRealization::D96_17, ItrsRealization::Itrf2014, Direction::ItrsToEtrs,
     VelocitySource::ZeroInEtrf2000},
    {kIdZeroVelocities, {kIdD9617, kIdItrf2014, kIdEtrsToItrs, kIdZeroVelocities, kIdEtrsXyz, kIdEllipsoidalHeight},
     EtrsRealization::D96_17, ItrsRealization::Itrf2014, Direction::EtrsToItrs,
     VelocitySource::ZeroInEtrf2000},
    {kIdVelocitiesFromFile, {kIdD9617, kIdItrf2014, kIdEtrsToItrs, kIdVelocitiesFromFile, kIdEtrsXyz, kIdEllipsoidalHeight},
     EtrsRealization::D96_17, ItrsRealization::Itrf2014, Direction::EtrsToItrs,
     VelocitySource::FromFile},
    {kIdItrf2020, {kIdD9617, kIdItrf2020, kIdEtrsToItrs, kIdZeroVelocities, kIdEtrsXyz, kIdEllipsoidalHeight},
     EtrsRealization::D96_17, ItrsRealization::Itrf2020, Direction::EtrsToItrs,
     VelocitySource::ZeroInEtrf2000},
    // Disabled for the life of the dialog: a click does nothing. (A view reports no click
    // of a disabled button, so the model's tests leave this row out.)
    {kIdVelocityModel, {kIdD9617, kIdItrf2014, kIdEtrsToItrs, kIdZeroVelocities, kIdEtrsXyz, kIdEllipsoidalHeight},
     EtrsRealization::D96_17, ItrsRealization::Itrf2014, Direction::EtrsToItrs,
     VelocitySource::ZeroInEtrf2000},
    // The form of the ETRS89 coordinates and their heights.
    {kIdEtrsGeographic,
     {kIdD9617, kIdItrf2014, kIdEtrsToItrs, kIdZeroVelocities, kIdEtrsGeographic,
      kIdEllipsoidalHeight},
     EtrsRealization::D96_17, ItrsRealization::Itrf2014, Direction::EtrsToItrs,
     VelocitySource::ZeroInEtrf2000, {EtrsCoordinates::Geographic, EtrsHeight::Ellipsoidal}},
    {kIdEtrsTm,
     {kIdD9617, kIdItrf2014, kIdEtrsToItrs, kIdZeroVelocities, kIdEtrsTm, kIdEllipsoidalHeight},
     EtrsRealization::D96_17, ItrsRealization::Itrf2014, Direction::EtrsToItrs,
     VelocitySource::ZeroInEtrf2000, {EtrsCoordinates::Tm, EtrsHeight::Ellipsoidal}},
    {kIdEtrsXyz,
     {kIdD9617, kIdItrf2014, kIdEtrsToItrs, kIdZeroVelocities, kIdEtrsXyz, kIdEllipsoidalHeight},
     EtrsRealization::D96_17, ItrsRealization::Itrf2014, Direction::EtrsToItrs,
     VelocitySource::ZeroInEtrf2000},
    // Greyed out beside X, Y, Z (the enabling cases below): a click does nothing.
    {kIdNormalHeight,
     {kIdD9617, kIdItrf2014, kIdEtrsToItrs, kIdZeroVelocities, kIdEtrsXyz, kIdEllipsoidalHeight},
     EtrsRealization::D96_17, ItrsRealization::Itrf2014, Direction::EtrsToItrs,
     VelocitySource::ZeroInEtrf2000},
    {kIdEllipsoidalHeight,
     {kIdD9617, kIdItrf2014, kIdEtrsToItrs, kIdZeroVelocities, kIdEtrsXyz, kIdEllipsoidalHeight},
     EtrsRealization::D96_17, ItrsRealization::Itrf2014, Direction::EtrsToItrs,
     VelocitySource::ZeroInEtrf2000},
};

// Clicks in all six boxes, one after the other: each box keeps its own choice (the
// heights their nearest in D17, see the enabling cases).
inline const std::vector<int> kClicksInAllBoxes = {
    kIdEtrsTm,         kIdNormalHeight, kIdItrf2005,       kIdItrsToEtrs,
    kIdVelocitiesFromFile, kIdD17,      kIdEtrsGeographic, kIdItrf2000};
inline const std::vector<int> kChecksAfterClicksInAllBoxes = {
    kIdD17, kIdItrf2000, kIdItrsToEtrs, kIdVelocitiesFromFile, kIdEtrsGeographic,
    kIdEllipsoidalHeight};

// The controls that the enabling cases speak of: every option button, in the order of the
// option rules, then the frame "Višine".
inline std::vector<int> OptionControls() {
  std::vector<int> ids;
  for (const OptionRule& rule : OptionRules()) ids.push_back(rule.id);
  ids.push_back(kIdHeights);
  return ids;
}

// One action of the user: a click on a control (an option button; kIdOk, "Transformacija",
// runs), or a file of this name chosen with "Datoteka" in a folder that does not exist, so
// that a run stops at the input with the file choice cleared.
struct Action {
  Action(int id) : click(id) {}  // NOLINT: implicit, so that a case lists clicks as ids
  Action(const char* name) : file(name) {}  // NOLINT
  int click = kIdNone;
  const char* file = nullptr;
};

// What applies: actions from the start, then the controls greyed out (in the order of
// OptionControls()), the check marks and the form of the ETRS89 coordinates. The heights
// count only beside φ, λ or e, n; D96/TM and SVS2010 only in D96-17; φ, λ and e, n not with
// a Bernese CRD or SINEX file, which hold X, Y, Z only. A choice that does not apply moves to
// its nearest (in D17 e, n to φ, λ and H to h; with CRD and SINEX to X, Y, Z, beside which
// the heights keep their mark, greyed out) and comes back where it applies again: in D96-17,
// with a file of another kind, after a refused file or a run, which clear the file choice.
struct EnablingCase {
  const char* name;
  std::vector<Action> actions;
  std::vector<int> disabled;
  std::vector<int> checked;
  EtrsForm form;
};

inline const EnablingCase kEnablingCases[] = {
    {"start_xyz_has_no_heights",
     {},
     {kIdVelocityModel, kIdEllipsoidalHeight, kIdNormalHeight, kIdHeights},
     kStartChecks,
     {}},
    {"geographic_has_both_heights",
     {kIdEtrsGeographic},
     {kIdVelocityModel},
     {kIdD9617, kIdItrf2014, kIdEtrsToItrs, kIdZeroVelocities, kIdEtrsGeographic,
      kIdEllipsoidalHeight},
     {EtrsCoordinates::Geographic, EtrsHeight::Ellipsoidal}},
    {"d17_greys_out_tm",
     {kIdD17},
     {kIdVelocityModel, kIdEtrsTm, kIdEllipsoidalHeight, kIdNormalHeight, kIdHeights},
     {kIdD17, kIdItrf2014, kIdEtrsToItrs, kIdZeroVelocities, kIdEtrsXyz, kIdEllipsoidalHeight},
     {}},
    {"d17_geographic_has_ellipsoidal_heights_only",
     {kIdEtrsGeographic, kIdD17},
     {kIdVelocityModel, kIdEtrsTm, kIdNormalHeight},
     {kIdD17, kIdItrf2014, kIdEtrsToItrs, kIdZeroVelocities, kIdEtrsGeographic,
      kIdEllipsoidalHeight},
     {EtrsCoordinates::Geographic, EtrsHeight::Ellipsoidal}},
    {"d17_moves_tm_and_svs2010_to_geographic_and_h",
     {kIdEtrsTm, kIdNormalHeight, kIdD17},
     {kIdVelocityModel, kIdEtrsTm, kIdNormalHeight},
     {kIdD17, kIdItrf2014, kIdEtrsToItrs, kIdZeroVelocities, kIdEtrsGeographic,
      kIdEllipsoidalHeight},
     {EtrsCoordinates::Geographic, EtrsHeight::Ellipsoidal}},
    {"d96_17_again_brings_tm_and_svs2010_back",
     {kIdEtrsTm, kIdNormalHeight, kIdD17, kIdD9617},
     {kIdVelocityModel},
     {kIdD9617, kIdItrf2014, kIdEtrsToItrs, kIdZeroVelocities, kIdEtrsTm, kIdNormalHeight},
     {EtrsCoordinates::Tm, EtrsHeight::Svs2010}},
    {"a_form_chosen_in_d17_stays",
     {kIdEtrsTm, kIdNormalHeight, kIdD17, kIdEtrsXyz, kIdD9617},
     {kIdVelocityModel, kIdEllipsoidalHeight, kIdNormalHeight, kIdHeights},
     {kIdD9617, kIdItrf2014, kIdEtrsToItrs, kIdZeroVelocities, kIdEtrsXyz, kIdNormalHeight},
     {EtrsCoordinates::Geocentric, EtrsHeight::Svs2010}},
    {"xyz_keeps_the_heights_choice_greyed_out",
     {kIdEtrsGeographic, kIdNormalHeight, kIdEtrsXyz},
     {kIdVelocityModel, kIdEllipsoidalHeight, kIdNormalHeight, kIdHeights},
     {kIdD9617, kIdItrf2014, kIdEtrsToItrs, kIdZeroVelocities, kIdEtrsXyz, kIdNormalHeight},
     {EtrsCoordinates::Geocentric, EtrsHeight::Svs2010}},
    {"greyed_out_buttons_take_no_click",
     {kIdD17, kIdEtrsTm, kIdNormalHeight},
     {kIdVelocityModel, kIdEtrsTm, kIdEllipsoidalHeight, kIdNormalHeight, kIdHeights},
     {kIdD17, kIdItrf2014, kIdEtrsToItrs, kIdZeroVelocities, kIdEtrsXyz, kIdEllipsoidalHeight},
     {}},
    {"crd_greys_out_geographic_and_tm",
     {kIdEtrsGeographic, "postaje.crd"},
     {kIdVelocityModel, kIdEtrsGeographic, kIdEtrsTm, kIdEllipsoidalHeight, kIdNormalHeight,
      kIdHeights},
     kStartChecks,
     {}},
    {"sinex_moves_tm_to_xyz_and_keeps_svs2010_greyed_out",
     {kIdEtrsTm, kIdNormalHeight, "EPN.SNX"},
     {kIdVelocityModel, kIdEtrsGeographic, kIdEtrsTm, kIdEllipsoidalHeight, kIdNormalHeight,
      kIdHeights},
     {kIdD9617, kIdItrf2014, kIdEtrsToItrs, kIdZeroVelocities, kIdEtrsXyz, kIdNormalHeight},
     {EtrsCoordinates::Geocentric, EtrsHeight::Svs2010}},
    {"crd_in_d17",
     {kIdEtrsTm, kIdNormalHeight, kIdD17, "postaje.crd"},
     {kIdVelocityModel, kIdEtrsGeographic, kIdEtrsTm, kIdEllipsoidalHeight, kIdNormalHeight,
      kIdHeights},
     {kIdD17, kIdItrf2014, kIdEtrsToItrs, kIdZeroVelocities, kIdEtrsXyz, kIdEllipsoidalHeight},
     {}},
    {"a_file_of_another_kind_brings_tm_and_svs2010_back",
     {kIdEtrsTm, kIdNormalHeight, "EPN.SNX", "tocke.txt"},
     {kIdVelocityModel},
     {kIdD9617, kIdItrf2014, kIdEtrsToItrs, kIdZeroVelocities, kIdEtrsTm, kIdNormalHeight},
     {EtrsCoordinates::Tm, EtrsHeight::Svs2010}},
    {"a_refused_file_brings_geographic_back",
     {kIdEtrsGeographic, "postaje.crd", "postaje.bak"},
     {kIdVelocityModel},
     {kIdD9617, kIdItrf2014, kIdEtrsToItrs, kIdZeroVelocities, kIdEtrsGeographic,
      kIdEllipsoidalHeight},
     {EtrsCoordinates::Geographic, EtrsHeight::Ellipsoidal}},
    {"a_run_clears_the_file_and_brings_geographic_back",
     {kIdEtrsGeographic, "postaje.crd", kIdOk},
     {kIdVelocityModel},
     {kIdD9617, kIdItrf2014, kIdEtrsToItrs, kIdZeroVelocities, kIdEtrsGeographic,
      kIdEllipsoidalHeight},
     {EtrsCoordinates::Geographic, EtrsHeight::Ellipsoidal}},
    {"xyz_chosen_beside_a_crd_stays",
     {kIdEtrsGeographic, "postaje.crd", kIdEtrsXyz, "tocke.csv"},
     {kIdVelocityModel, kIdEllipsoidalHeight, kIdNormalHeight, kIdHeights},
     kStartChecks,
     {}},
    {"greyed_out_forms_take_no_click_beside_a_sinex",
     {"EPN.SNX", kIdEtrsGeographic, kIdEtrsTm, "tocke.xyz"},
     {kIdVelocityModel, kIdEllipsoidalHeight, kIdNormalHeight, kIdHeights},
     kStartChecks,
     {}},
};

// The arrow keys on an option button: all option buttons are one group, so the keys go on
// from one box into the next; the button they reach takes the focus and its choice.
enum class ArrowKey { Up, Down, Left, Right };
struct ArrowKeyStep {
  int from;
  ArrowKey key;
  int to;
};
inline const ArrowKeyStep kArrowKeys[] = {
    {kIdD9617, ArrowKey::Down, kIdD17},
    {kIdD17, ArrowKey::Right, kIdItrf2020},  // on into the ITRS box, whose first is ITRF2020
    {kIdItrf2020, ArrowKey::Down, kIdItrf2014},
    {kIdItrf2014, ArrowKey::Down, kIdItrf2008},
    {kIdItrf2008, ArrowKey::Up, kIdItrf2014},
};

// A date or time field emptied, then `typed` put into it: the text it shows and the value
// that its field of the time of determination takes.
struct FieldTextCase {
  int field;
  const char* typed;
  const char* text;
  std::int32_t DeterminationTime::*member;
  std::int32_t value;
};

// Typed key by key: only digits go in, and no more than the field's limit.
inline const FieldTextCase kTypedTexts[] = {
    {kIdDay, "7x", "7", &DeterminationTime::day, 7},
    {kIdMonth, "1-2", "12", &DeterminationTime::month, 12},
    {kIdYear, "12345", "1234", &DeterminationTime::year, 1234},
    {kIdHour, "235", "23", &DeterminationTime::hour, 23},
    {kIdMinute, " 5", "5", &DeterminationTime::minute, 5},
    {kIdSecond, "09", "09", &DeterminationTime::second, 9},
};

// Pasted over the whole text: any characters go in, cut at the field's limit, and the
// number is read by the text-to-integer rule.
inline const FieldTextCase kPastedTexts[] = {
    {kIdDay, "7x", "7x", &DeterminationTime::day, 7},
    {kIdHour, "-3", "-3", &DeterminationTime::hour, -3},
    {kIdMonth, "ab", "ab", &DeterminationTime::month, 0},
    {kIdYear, "202199", "2021", &DeterminationTime::year, 2021},
};

// A file chosen with "Datoteka": its kind (None: refused with the extension message) and
// what the file field shows.
struct FileNameCase {
  const char* name;
  InputKind kind;
  const char* field;
};

inline const FileNameCase kFileNames[] = {
    {"tocke.csv", InputKind::Csv, "TOCKE.CSV"},
    {"a.Txt", InputKind::Txt, "A.TXT"},
    {"b.prn", InputKind::Txt, "B.PRN"},
    {"c.asc", InputKind::Xyz, "C.ASC"},
    {"Meritve.XyZ", InputKind::Xyz, "MERITVE.XYZ"},
    {"d.CRD", InputKind::Crd, "D.CRD"},
    {"točke.csv", InputKind::Csv, "TOČKE.CSV"},
    {"e.vel", InputKind::None, "< -- izberi datoteko"},
    {"f.dat", InputKind::None, "< -- izberi datoteko"},
    {"brez", InputKind::None, "< -- izberi datoteko"},
    {"g.csv.bak", InputKind::None, "< -- izberi datoteko"},
};

// A whole run through the dialog whose outputs must equal the golden files of the run's own
// tests byte for byte: the inputs copied into a fresh folder, the options clicked, the date
// and time fields typed, the file chosen, "Transformacija" pressed. The clock is the tests'
// (5 March 2024, 09:07:03), which the goldens' reports name as the time of the run.
struct GoldenRunCase {
  const char* name;
  std::vector<std::pair<const char*, const char*>> inputs;  // data file, name in the folder
  const char* chosen;                                       // name in the folder
  std::vector<int> clicks;
  std::vector<std::pair<int, const char*>> typed;  // field, its whole new text
  std::vector<std::pair<const char*, const char*>> outputs;  // name in the folder, golden
  const char* lastMessage;  // UTF-8
};

inline const GoldenRunCase kGoldenRuns[] = {
    {"xyz",
     {{"xyz/tocke.xyz", "tocke.xyz"}},
     "tocke.xyz",
     {},
     {{kIdYear, "2021"}, {kIdMonth, "07"}, {kIdDay, "01"}},
     {{"tocke_ITRF2014.xyz", "xyz/tocke_ITRF2014.xyz"},
      {"tocke_ITRF2014.rep", "report/tocke_ITRF2014.rep"}},
     "Transformirana datoteka TOCKE_ITRF2014.XYZ je v isti mapi kot izvorna datoteka.   "},
    {"csv_itrf2020_velocities_from_the_file",
     {{"csv/velocities.csv", "velocities.csv"}},
     "velocities.csv",
     {kIdItrf2020, kIdVelocitiesFromFile},
     {{kIdYear, "2021"}, {kIdMonth, "7"}, {kIdDay, "1"}},
     {{"velocities_ITRF2020.csv", "csv/velocities_ITRF2020.csv"},
      {"velocities_ITRF2020.rep", "csv/velocities_ITRF2020.rep"}},
     "Transformirana datoteka VELOCITIES_ITRF2020.CSV je v isti mapi kot izvorna datoteka.   "},
    {"crd_and_vel",
     {{"crd/POSTAJE.CRD", "Postaje.crd"}, {"crd/POSTAJE.VEL", "Postaje.VEL"}},
     "Postaje.crd",
     {kIdVelocitiesFromFile},
     {{kIdYear, "2021"},
      {kIdMonth, "07"},
      {kIdDay, "01"},
      {kIdHour, "14"},
      {kIdMinute, "05"},
      {kIdSecond, "09"}},
     {{"Postaje_ITRF2014.CRD", "crd/expected/POSTAJE_ITRF2014.CRD"},
      {"Postaje_ITRF2014.VEL", "crd/expected/POSTAJE_ITRF2014.VEL"},
      {"Postaje_ITRF2014.rep", "crd/expected/POSTAJE_ITRF2014.rep"}},
     "Transformirana datoteka POSTAJE_ITRF2014.CRD je v isti mapi kot izvorna datoteka.   "},
    {"tm_svs2010_to_itrf2014",
     {{"forms/tm.txt", "tm.txt"}},
     "tm.txt",
     {kIdEtrsTm, kIdNormalHeight},
     {{kIdYear, "2021"}, {kIdMonth, "07"}, {kIdDay, "01"}},
     {{"tm_ITRF2014.txt", "forms/tm_ITRF2014.txt"}, {"tm_ITRF2014.rep", "forms/tm_ITRF2014.rep"}},
     "Transformirana datoteka TM_ITRF2014.TXT je v isti mapi kot izvorna datoteka.   "},
    {"itrf2014_to_geographic",
     {{"forms/itrs.xyz", "itrs.xyz"}},
     "itrs.xyz",
     {kIdItrsToEtrs, kIdEtrsGeographic},
     {{kIdYear, "2021"}, {kIdMonth, "07"}, {kIdDay, "01"}},
     {{"itrs_D96-17_GEO.xyz", "forms/itrs_D96-17_GEO.xyz"},
      {"itrs_D96-17_GEO.rep", "forms/itrs_D96-17_GEO.rep"}},
     "Transformirana datoteka ITRS_D96-17_GEO.XYZ je v isti mapi kot izvorna datoteka.   "},
};

// The clock of the golden runs.
inline constexpr LocalDateTime kGoldenClock = {2024, 3, 5, 9, 7, 3};

}  // namespace koravin::dialog::testing
