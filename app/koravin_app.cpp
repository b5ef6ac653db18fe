#include "app/koravin_app.h"

#include "dialog/texts.h"
#include "app/main_dialog.h"
#include "app/qt_host.h"

namespace koravin::app {

CMyKOLMApp::CMyKOLMApp(Host* host, FileDialog* fileDialog)
    : m_host(host), m_fileDialog(fileDialog) {}

CMyKOLMApp::~CMyKOLMApp() = default;

bool CMyKOLMApp::InitializeSockets() { return true; }

void CMyKOLMApp::EnableControlContainer() {}

bool CMyKOLMApp::InitInstance() {
  if (!InitializeSockets()) {
    m_startFailed = true;
    // A message box of the application: no owner, the program's title, the warning
    // icon that an application box gets when none is named.
    const std::string& title = dialog::ApplicationTitle();
    const std::string& text = dialog::SocketsFailedText();
    if (m_host != nullptr) {
      m_host->ShowMessage(title, text, MessageIcon::Warning);
    } else {
      ShowMessageBox(nullptr, title, text, MessageIcon::Warning);
    }
    return false;
  }
  EnableControlContainer();

  CMyKOLMDlg dialog(nullptr, m_host, m_fileDialog);
  m_pMainWnd = &dialog;
  dialog.exec();  // whatever the result, the program ends
  m_pMainWnd = nullptr;
  return false;
}

int CMyKOLMApp::Run() {
  m_startFailed = false;
  InitInstance();
  return m_startFailed ? 1 : 0;
}

}  // namespace koravin::app
