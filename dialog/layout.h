// The dialog templates as data: every control with its identifier, text, place and size in
// dialog units and its styles, in template order, which is also the tab order. The Qt view
// lays its widgets out from these tables; the Win32 view's resource script states the same
// templates for the dialog manager, and its tests hold the two together.
#pragma once

#include <cstdint>
#include <span>

namespace koravin::dialog {

enum class ControlKind {
  OptionButton,  // an automatic option button: the dialog manager sets its mark on a click
  PushButton,
  Edit,
  GroupBox,
  Text,  // static text
  Icon,  // the program's icon
};

// Styles of a control, each named after the window style that it stands for.
enum Style : std::uint32_t {
  kNoStyle = 0,
  kTabStop = 1u << 0,
  kGroup = 1u << 1,        // starts a group (of the dialog manager's arrow keys)
  kDisabled = 1u << 2,     // at the start; the model's enabling rules may change it
  kDefault = 1u << 3,      // the default push button: Enter presses it
  kBorder = 1u << 4,
  kDigitsOnly = 1u << 5,   // typing puts only the digits 0 to 9 into the edit
  kCentred = 1u << 6,      // text centred
  kAutoHScroll = 1u << 7,  // an edit's text scrolls sideways instead of stopping at its end
  kReadOnly = 1u << 8,
  kTransparent = 1u << 9,  // drawn over what lies beneath it (an extended style)
  kNoPrefix = 1u << 10,    // "&" is shown as it is, not as an underline
};

struct ControlTemplate {
  ControlKind kind;
  int id;            // a ControlId; kIdNone for a control without identifier
  const char* text;  // UTF-8
  int x, y, width, height;  // dialog units
  std::uint32_t styles;     // Style flags
  const char* name = "";    // the Qt view's object name of a control without identifier
  int maxChars = 0;         // what the user can type into an edit; 0: no limit
};

struct DialogTemplate {
  int id;               // resource identifier
  const char* caption;  // UTF-8
  int width, height;    // dialog units
  const char* fontName;
  int fontPoints;
  bool systemMenu;  // a system menu, and with it the close box
  std::span<const ControlTemplate> controls;
};

// Template 102: the main dialog.
const DialogTemplate& MainDialogTemplate();
// Template 100: the About box.
const DialogTemplate& AboutBoxTemplate();

// The control of a template with identifier `id`; nullptr when there is none.
const ControlTemplate* FindControl(const DialogTemplate& dialog, int id);

}  // namespace koravin::dialog
