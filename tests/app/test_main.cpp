// The dialog's tests need a QApplication; without a display they use the offscreen
// platform (also when the test list is read at build time).
#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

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
  ::testing::InitGoogleTest(&argc, argv);
  QApplication application(argc, argv);
  return RUN_ALL_TESTS();
}
