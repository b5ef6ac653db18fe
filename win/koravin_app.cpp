#include "win/koravin_app.h"

#include "platform/windows_api.h"  // before the common controls' header, which needs it

#include <commctrl.h>

#include "dialog/controls.h"
#include "dialog/texts.h"
#include "platform/file_path.h"
#include "platform/text_encoding.h"
#include "win/main_dialog.h"
#include "win/win_host.h"

namespace koravin::win {

CMyKOLMApp::CMyKOLMApp(Host* host, dialog::FileChooser* files) : m_host(host), m_files(files) {}

bool CMyKOLMApp::InitInstance() {
  // The common controls of version 6 (the manifest asks for them) draw the dialog's buttons
  // and fields in the system's style.
  INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES};
  ::InitCommonControlsEx(&controls);

  if (!InitializeSockets()) {
    m_startFailed = true;
    // A message box of the application: no owner, the program's title, the warning icon
    // that an application box gets when none is named.
    wchar_t text[256] = {};
    ::LoadStringW(::GetModuleHandleW(nullptr), dialog::kIdSocketsFailed, text, 256);
    const std::string& title = dialog::ApplicationTitle();
    const std::string message =
        text[0] != L'\0' ? Utf8ToWindows1250(Utf8FromWide(text)) : dialog::SocketsFailedText();
    if (m_host != nullptr) {
      m_host->ShowMessage(title, message, MessageIcon::Warning);
    } else {
      ShowMessageBox(nullptr, title, message, MessageIcon::Warning);
    }
    return false;
  }

  CMyKOLMDlg dialog(m_host, m_files);
  dialog.DoModal(nullptr);  // whatever the result, the program ends
  return false;
}

int CMyKOLMApp::Run() {
  m_startFailed = false;
  InitInstance();
  return m_startFailed ? 1 : 0;
}

}  // namespace koravin::win
