// The dialog's own texts. Texts handed to the host (message boxes) are Windows-1250 like
// every text of the run; texts of controls are UTF-8, which each view turns into its own
// (QString, UTF-16).
#pragma once

#include <string>

#include "calendar/run_settings.h"

namespace koravin::dialog {

// Message boxes, Windows-1250.
const std::string& InformationCaption();   // " Obvestilo"
const std::string& ErrorCaption();         // " Napaka"
const std::string& FormatsHelpCaption();   // " Podprti formati datotek"
const std::string& ExplanationCaption();   // " Pojasnilo"
const std::string& FormatsHelpText();      // the 27 lines of the format help
const std::string& ExplanationText();      // the About box's explanation
const std::string& ApplicationTitle();     // caption of a message box without a dialog
const std::string& SocketsFailedText();    // string 103

// Menus and windows, UTF-8; the captions of the dialogs are in their templates (layout.h).
inline constexpr const char* kAboutMenuItem = "&O programu KORAVIN ...";  // string 101
inline constexpr const char* kFileDialogTitle = " Izbor datoteke";

// The open-file dialog's filter by the kind of the last accepted file, in the
// "description|patterns|...||" notation of the Windows common dialogs.
const char* FileFilterFor(InputKind lastInputKind);

}  // namespace koravin::dialog
