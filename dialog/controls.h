// Identifiers of the dialogs' controls, the same in both views: the Win32 view's resource
// script (win/resource.h) and the Qt view's object names ("ctl1006") carry these numbers.
#pragma once

namespace koravin::dialog {

enum ControlId : int {
  kIdNone = -1,  // group boxes (but "Višine"), texts and the icon: no identifier of their own
  kIdOk = 1,      // "Transformacija"; "V redu" in the About box
  kIdCancel = 2,  // "Izhod"; the About box's "?"
  kIdFile = 1000,
  kIdFormatsHelp = 1001,
  kIdFileName = 1003,
  kIdYear = 1004,
  kIdMonth = 1005,
  kIdD9617 = 1006,
  kIdD17 = 1007,
  kIdEtrsToItrs = 1008,
  kIdItrsToEtrs = 1009,
  kIdDay = 1010,
  kIdHour = 1011,
  kIdMinute = 1012,
  kIdSecond = 1013,
  kIdYearLabel = 1014,
  kIdItrf2014 = 1015,
  kIdItrf2000 = 1016,
  kIdVelocitiesFromFile = 1017,
  kIdVelocityModel = 1018,
  kIdMonthLabel = 1019,
  kIdZeroVelocities = 1020,
  kIdDayLabel = 1021,
  kIdHourLabel = 1022,
  kIdMinuteLabel = 1023,
  kIdSecondLabel = 1024,
  kIdStatus = 1025,
  kIdItrf2005 = 1026,
  kIdItrf2008 = 1027,
  kIdItrf2020 = 1028,
  kIdEtrsXyz = 1029,  // the form of the ETRS89 coordinates
  kIdEtrsGeographic = 1030,
  kIdEtrsTm = 1031,
  kIdEllipsoidalHeight = 1032,  // their heights
  kIdNormalHeight = 1033,
  kIdHeights = 1034,  // the frame "Višine", greyed out with its buttons
};

// Resources of the program.
inline constexpr int kIdAboutBox = 100;       // dialog template of the About box
inline constexpr int kIdAboutMenuText = 101;  // string: the About item of the system menu
inline constexpr int kIdMainDialog = 102;     // dialog template of the main dialog
inline constexpr int kIdSocketsFailed = 103;  // string: the start-up failure
inline constexpr int kIdIcon = 128;           // the program's icon

// The system command of the About item; the low four bits of a system command are the
// system's own.
inline constexpr int kIdmAboutBox = 0x0010;

}  // namespace koravin::dialog
