// Start-up of the Windows program: the application object shows the main dialog modally and
// the program ends when it closes.
#pragma once

#include "dialog/view.h"
#include "platform/host.h"

namespace koravin::win {

class CMyKOLMApp {
 public:
  // `host` and `files` (optional, for tests) go to the main dialog; the host also shows a
  // start-up failure.
  explicit CMyKOLMApp(Host* host = nullptr, dialog::FileChooser* files = nullptr);
  virtual ~CMyKOLMApp() = default;
  CMyKOLMApp(const CMyKOLMApp&) = delete;
  CMyKOLMApp& operator=(const CMyKOLMApp&) = delete;

  // Runs the dialog; false in every case, as there is no message loop of our own to enter
  // afterwards.
  virtual bool InitInstance();
  // InitInstance, then the exit status: 0 after the dialog closed, 1 when the program could
  // not start.
  int Run();

 protected:
  // The program uses no network, so there is nothing to start; the failure path stays so
  // that a start-up that cannot complete ends with a message (string 103).
  virtual bool InitializeSockets() { return true; }

 private:
  Host* m_host;
  dialog::FileChooser* m_files;
  bool m_startFailed = false;
};

}  // namespace koravin::win
