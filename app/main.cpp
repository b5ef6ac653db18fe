// koravin: the dialog.
#include <QApplication>
#include <cstdlib>

#include "app/app_icon.h"
#include "app/koravin_app.h"
#include "app/qt_host.h"
#include "app/start_up.h"
#include "engine/MTRX.h"
#include "platform/interruption.h"

namespace {

// A misuse of the matrix module is fatal: a message box without owner, then the end of the
// process with a non-zero status.
[[noreturn]] void ShowMatrixStop(const char* message, const char* caption) {
  koravin::app::ShowMessageBox(nullptr, caption, message, koravin::MessageIcon::Error);
  std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  koravin::app::SetProgramNames();
  koravin::app::InstallQtTranslation();
  QApplication::setWindowIcon(koravin::app::KoravinIcon());

  koravin::SetMatrixStopHandler(ShowMatrixStop);
  // A run past a file-size limit says it could not write instead of ending the program.
  koravin::TreatFileSizeLimitAsWriteError();

  koravin::app::CMyKOLMApp theApp;
  return theApp.Run();
}
