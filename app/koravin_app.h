// Start-up of the program: the application object shows the main dialog modally and
// the program ends when it closes.
#pragma once

#include "app/file_dialog.h"
#include "platform/host.h"

class QDialog;

namespace koravin::app {

class CMyKOLMApp {
 public:
  // `host` and `fileDialog` (optional, for tests) go to the main dialog; the host also
  // shows a start-up failure.
  explicit CMyKOLMApp(Host* host = nullptr, FileDialog* fileDialog = nullptr);
  virtual ~CMyKOLMApp();

  CMyKOLMApp(const CMyKOLMApp&) = delete;
  CMyKOLMApp& operator=(const CMyKOLMApp&) = delete;

  // Runs the dialog; false in every case, as there is no message loop of our own to
  // enter afterwards.
  virtual bool InitInstance();
  // InitInstance, then the exit status: 0 after the dialog closed, 1 when the program
  // could not start.
  int Run();

  // The main dialog while it is open.
  QDialog* mainWindow() const { return m_pMainWnd; }

 protected:
  // The program uses no network, so there is nothing to start; the failure path stays
  // so that a start-up that cannot complete ends with a message.
  virtual bool InitializeSockets();
  // Qt widgets need no container for foreign controls.
  virtual void EnableControlContainer();

 private:
  Host* m_host;
  FileDialog* m_fileDialog;
  QDialog* m_pMainWnd = nullptr;
  bool m_startFailed = false;
};

}  // namespace koravin::app
