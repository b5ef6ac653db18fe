// The About box, template 100: version, purpose and author, and a "?" for the explanation of
// the program. The "?" carries the cancel identifier, so Escape (and a close request) shows
// the explanation too and leaves the box open; "V redu" and Enter close it.
#pragma once

#include "platform/host.h"
#include "platform/windows_api.h"

namespace koravin::win {

class CAboutDlg {
 public:
  explicit CAboutDlg(Host& host) : m_host(host) {}

  INT_PTR DoModal(HWND owner);

 private:
  static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  Host& m_host;
};

}  // namespace koravin::win
