// Shows the main dialog for a picture of the documentation (scripts/screenshot-windows.sh):
//   koravin-screenshot.exe GEOMETRY_FILE
// The date is fixed, so that the picture does not change from day to day. The dialog stands
// at the top left of the screen; its place and size go to GEOMETRY_FILE as WxH+X+Y, written
// once it is painted. The program ends by itself after a minute.
#include <cstdio>
#include <cstdlib>

#include "platform/windows_api.h"
#include "win/main_dialog.h"

namespace {

class PictureHost final : public koravin::Host {
 public:
  void ShowMessage(std::string_view, std::string_view, koravin::MessageIcon) override {}
  void ShowStatus(std::string_view) override {}
  void ShowFileName(std::string_view) override {}
  koravin::LocalDateTime Now() override { return {2021, 10, 15, 9, 30, 0}; }
};

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  if (__argc != 2) return 2;
  PictureHost host;
  koravin::win::CMyKOLMDlg dialog(&host);
  HWND window = dialog.Create();
  if (window == nullptr) return 1;
  ::SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
  ::UpdateWindow(window);

  RECT place;
  ::GetWindowRect(window, &place);
  std::FILE* geometry = std::fopen(__argv[1], "w");
  if (geometry == nullptr) return 1;
  std::fprintf(geometry, "%ldx%ld+%ld+%ld\n", place.right - place.left, place.bottom - place.top,
               place.left, place.top);
  std::fclose(geometry);

  ::SetTimer(nullptr, 0, 60000, [](HWND, UINT, UINT_PTR, DWORD) { ::PostQuitMessage(0); });
  MSG msg;
  while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (!::IsDialogMessageW(window, &msg)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
  }
  return 0;
}
