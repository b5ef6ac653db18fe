// The dialog's tests need a QApplication; without a display they use the offscreen
// platform (also when the test list is read at build time). The application is set up as
// the program sets it up: its names and Qt's texts in Slovenian.
#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

#include "app/start_up.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  // Without a session (a build, a container) there is no runtime folder and Qt warns on
  // every start; the tests get a private one (QTemporaryDir makes it readable by the owner
  // only, as Qt requires).
  std::optional<QTemporaryDir> runtimeFolder;
  if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
    runtimeFolder.emplace();
    if (runtimeFolder->isValid()) qputenv("XDG_RUNTIME_DIR", runtimeFolder->path().toLocal8Bit());
  }
  // The remembered folder of the file dialog goes to a settings folder of this process,
  // never to the user's own settings.
  const QTemporaryDir settingsFolder;
  if (!settingsFolder.isValid()) return 1;
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsFolder.path());
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsFolder.path());

  ::testing::InitGoogleTest(&argc, argv);
  QApplication application(argc, argv);
  koravin::app::SetProgramNames();
  koravin::app::InstallQtTranslation();
  return RUN_ALL_TESTS();
}
