// What the dialog program sets up once, right after its QApplication: its names, under
// which QSettings keeps the one setting that outlives a run (the folder of the last chosen
// file), and Qt's own texts (file dialog, standard buttons) in Slovenian.
#pragma once

namespace koravin::app {

// Organisation and application name of QSettings, the version and the desktop entry.
void SetProgramNames();

// Installs Qt's Slovenian translation of its own texts from Qt's translations folder.
// False when it is not installed there: Qt's texts then stay English.
bool InstallQtTranslation();

}  // namespace koravin::app
