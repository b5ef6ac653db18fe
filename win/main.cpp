// koravin.exe: the dialog on Windows.
#include <cstdlib>

#include "engine/MTRX.h"
#include "platform/windows_api.h"
#include "win/koravin_app.h"
#include "win/win_host.h"

namespace {

// A misuse of the matrix module is fatal: a message box without owner, then the end of the
// process with a non-zero status.
[[noreturn]] void ShowMatrixStop(const char* message, const char* caption) {
  koravin::win::ShowMessageBox(nullptr, caption, message, koravin::MessageIcon::Error);
  std::exit(1);
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  koravin::SetMatrixStopHandler(ShowMatrixStop);
  koravin::win::CMyKOLMApp theApp;
  return theApp.Run();
}
