/*
 * Describes the main dialog and the About box as constant tables that live as long as the program.
 * Each template holds a span over its control array, and the accessors return references to the
 * templates, so pointers that FindControl takes from them stay valid too. The main table also
 * decides behaviour: for a control without an enabling rule, the model reads kDisabled here to
 * tell whether a click counts. Clicks on kIdVelocityModel therefore change no setting while its
 * row has that flag.
 */
#include "dialog/layout.h"

#include <array>

#include "dialog/controls.h"

namespace koravin::dialog {

namespace {

// Each option button is a tab stop of its own, and no row of the main dialog starts a group. The
// model settles which marks show by setting all of them again after a click.
constexpr std::uint32_t kOption = kTabStop;
// Limits the typing, not the value: a month of 99 fits the two characters its row allows and still
// reaches the model.
constexpr std::uint32_t kDateEdit = kBorder | kTabStop | kDigitsOnly | kCentred | kAutoHScroll;
// For the six captions and the status line, whose texts the model writes at run time. The seconds'
// caption is wider than its field, 36 units at x 251 against 24 at 257, yet both centre on 269.
constexpr std::uint32_t kCaption = kDisabled | kCentred | kAutoHScroll;  // no border

using K = ControlKind;

// Template order is tab order: the options of the two realizations, the form of the ETRS89
// coordinates and their heights, the date and time, direction and velocities, the buttons,
// then the frames and the fields without tab stop. The form sits under the ETRS89
// realization, beside the taller ITRS box; the heights take one band of their own, so the
// dialog is 35 units taller than before them. The heights start greyed out, as X, Y, Z is
// the first form (the model's enabling rules, dialog/choices.h).
constexpr std::array<ControlTemplate, 43> kMainControls = {{
    {K::OptionButton, kIdD9617, " D96-17", 27, 19, 127, 10, kOption},
    {K::OptionButton, kIdD17, " D17 (ETRF2000)", 27, 34, 127, 10, kOption},
    {K::OptionButton, kIdItrf2020, " ITRF2020", 180, 19, 127, 10, kOption},
    {K::OptionButton, kIdItrf2014, " ITRF2014", 180, 35, 127, 10, kOption},
    {K::OptionButton, kIdItrf2008, " ITRF2008", 180, 51, 127, 10, kOption},
    {K::OptionButton, kIdItrf2005, " ITRF2005", 180, 67, 127, 10, kOption},
    {K::OptionButton, kIdItrf2000, " ITRF2000", 180, 83, 127, 10, kOption},
    {K::OptionButton, kIdEtrsXyz, " X, Y, Z", 27, 68, 60, 10, kOption},
    {K::OptionButton, kIdEtrsGeographic, " \u03C6, \u03BB, h", 91, 68, 60, 10, kOption},
    {K::OptionButton, kIdEtrsTm, " e, n (D96/TM)", 27, 83, 127, 10, kOption},
    {K::OptionButton, kIdEllipsoidalHeight, " elipsoidne h", 27, 119, 127, 10,
     kOption | kDisabled},
    {K::OptionButton, kIdNormalHeight, " normalne H (SVS2010)", 180, 119, 127, 10,
     kOption | kDisabled},
    {K::Edit, kIdYear, "", 51, 155, 33, 12, kDateEdit, "", 4},
    {K::Edit, kIdMonth, "", 96, 155, 24, 12, kDateEdit, "", 2},
    {K::Edit, kIdDay, "", 132, 155, 24, 12, kDateEdit, "", 2},
    {K::Edit, kIdHour, "", 185, 155, 24, 12, kDateEdit, "", 2},
    {K::Edit, kIdMinute, "", 221, 155, 24, 12, kDateEdit, "", 2},
    {K::Edit, kIdSecond, "", 257, 155, 24, 12, kDateEdit, "", 2},
    {K::OptionButton, kIdEtrsToItrs, " ETRS89   --->   ITRS", 27, 201, 127, 10, kOption},
    {K::OptionButton, kIdItrsToEtrs, " ITRS   --->   ETRS89", 27, 217, 127, 10, kOption},
    {K::OptionButton, kIdZeroVelocities, " ničelni (v ETRF2000)", 180, 202, 127, 10, kOption},
    {K::OptionButton, kIdVelocitiesFromFile, " iz vhodne datoteke", 180, 217, 127, 10, kOption},
    {K::OptionButton, kIdVelocityModel, " iz modela (različica 1.0)", 180, 232, 127, 10,
     kOption | kDisabled},
    {K::PushButton, kIdFile, "Datoteka", 50, 270, 50, 14, kTabStop},
    {K::PushButton, kIdOk, "Transformacija", 50, 311, 73, 14, kTabStop | kDefault},
    {K::PushButton, kIdCancel, "Izhod", 232, 311, 50, 14, kTabStop},
    {K::PushButton, kIdFormatsHelp, "?", 26, 270, 10, 14, kTabStop},
    {K::GroupBox, kIdNone, " Realizacija ETRS89: ", 17, 7, 139, 44, kNoStyle,
     "groupEtrsRealization"},
    {K::GroupBox, kIdNone, " Realizacija ITRS: ", 170, 7, 142, 93, kNoStyle,
     "groupItrsRealization"},
    {K::GroupBox, kIdNone, " Oblika koordinat ETRS89: ", 17, 56, 139, 44, kNoStyle,
     "groupEtrsCoordinates"},
    {K::GroupBox, kIdHeights, " Višine: ", 17, 107, 295, 28, kDisabled},
    {K::GroupBox, kIdNone, " Čas določitve ITRS-koordinat (v UTC): ", 17, 142, 295, 39,
     kTransparent, "groupDeterminationTime"},
    {K::GroupBox, kIdNone, " Smer transformacije: ", 17, 188, 139, 61, kNoStyle,
     "groupDirection"},
    {K::GroupBox, kIdNone, " Vektorji hitrosti: ", 170, 188, 142, 61, kNoStyle,
     "groupVelocities"},
    {K::GroupBox, kIdNone, "", 17, 256, 295, 35, kNoStyle, "groupInputFile"},
    {K::Edit, kIdFileName, "", 117, 273, 190, 14, kReadOnly | kAutoHScroll},
    {K::Edit, kIdYearLabel, "", 51, 168, 33, 12, kCaption},
    {K::Edit, kIdMonthLabel, "", 96, 168, 24, 12, kCaption},
    {K::Edit, kIdDayLabel, "", 132, 168, 24, 12, kCaption},
    {K::Edit, kIdHourLabel, "", 185, 168, 24, 12, kCaption},
    {K::Edit, kIdMinuteLabel, "", 221, 168, 24, 12, kCaption},
    {K::Edit, kIdSecondLabel, "", 251, 168, 36, 12, kCaption},
    {K::Edit, kIdStatus, "", 7, 327, 154, 12, kCaption},
}};

// The size must enclose the controls: the status line, the lowest, ends at 327 + 12 = 339 of 350,
// and the widest frames end at 17 + 295 = 312 of 329, which leaves 17 units on either side. The
// About command arrives through the system menu, so that flag has to stay true.
constexpr DialogTemplate kMainDialog = {
    kIdMainDialog,
    "KORAVIN \u2013 Transformacije med slovenskimi realizacijami ETRS89 in realizacijami ITRS",
    329,
    350,
    "MS Sans Serif",
    8,
    true,
    kMainControls};

// The icon and the texts share kIdNone, so only their names tell them apart.
constexpr std::array<ControlTemplate, 6> kAboutControls = {{
    {K::PushButton, kIdOk, "V redu", 104, 77, 50, 14, kGroup | kTabStop | kDefault | kCentred},
    {K::PushButton, kIdCancel, "?", 280, 7, 10, 14, kTabStop},
    {K::Icon, kIdNone, "", 7, 7, 21, 20, kNoStyle, "aboutIcon"},
    {K::Text, kIdNone, "KORAVIN, različica 1.0", 36, 10, 180, 8, kGroup | kNoPrefix,
     "aboutVersion"},
    {K::Text, kIdNone, "Transformacije med slovenskimi realizacijami ETRS89 in realizacijami ITRS",
     36, 24, 254, 8, kGroup, "aboutPurpose"},
    {K::Text, kIdNone, "Brenovar, oktober 2021", 36, 40, 254, 8, kGroup, "aboutAuthor"},
}};

constexpr DialogTemplate kAboutBox = {
    kIdAboutBox, " O programu ...", 297, 109, "MS Sans Serif", 8, false, kAboutControls};

}  // namespace

const DialogTemplate& MainDialogTemplate() { return kMainDialog; }
const DialogTemplate& AboutBoxTemplate() { return kAboutBox; }

// Identifiers are unique only within a template: kIdOk finds "Transformacija" in the main dialog
// and "V redu" in the About box.
const ControlTemplate* FindControl(const DialogTemplate& dialog, int id) {
  for (const ControlTemplate& control : dialog.controls) {
    // Without the second test, a search for kIdNone would return the first control that has no
    // identifier, in the main dialog the frame of the ETRS89 realization.
    if (control.id == id && id != kIdNone) return &control;
  }
  // The model's IsEnabled takes nullptr as enabled, so an option button with neither an enabling
  // rule nor a row here would accept clicks.
  return nullptr;
}

}  // namespace koravin::dialog
