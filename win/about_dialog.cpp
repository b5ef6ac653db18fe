/*
 * Shows the About box modally and handles its two buttons. DoModal passes the object through the
 * creation parameter; WM_INITDIALOG stores it in the window, where later messages find it.
 */
#include "win/about_dialog.h"

#include "dialog/controls.h"
#include "dialog/main_dialog_model.h"

namespace koravin::win {

INT_PTR CAboutDlg::DoModal(HWND owner) {
  return ::DialogBoxParamW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(dialog::kIdAboutBox),
                           owner, &CAboutDlg::DialogProc, reinterpret_cast<LPARAM>(this));
}

INT_PTR CALLBACK CAboutDlg::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    ::SetWindowLongPtrW(window, DWLP_USER, lParam);
    return TRUE;  // the focus on "V redu"
  }
  auto* about = reinterpret_cast<CAboutDlg*>(::GetWindowLongPtrW(window, DWLP_USER));
  // Some messages arrive before WM_INITDIALOG, while the stored pointer is still null; FALSE
  // leaves them to the default handling.
  if (message != WM_COMMAND || about == nullptr || HIWORD(wParam) != BN_CLICKED) return FALSE;
  switch (LOWORD(wParam)) {
    case dialog::kIdOk:
      ::EndDialog(window, IDOK);
      return TRUE;
    case dialog::kIdCancel:  // "?", Escape
      dialog::ShowExplanation(about->m_host);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace koravin::win
