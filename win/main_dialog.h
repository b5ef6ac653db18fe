// The main dialog's Win32 view: template 102 of the resource script, shown by the dialog
// manager, each control mapped to the dialog model (dialog/main_dialog_model.h), which keeps
// the session and the rules. The dialog manager itself does what it does for any dialog: tab
// order, Enter and Escape, the arrow keys among the option buttons, clearing the other option
// buttons on a click (the model then sets every mark anew).
#pragma once

#include <string_view>

#include "dialog/main_dialog_model.h"
#include "dialog/view.h"
#include "platform/host.h"
#include "platform/windows_api.h"
#include "run/session.h"
#include "win/file_chooser.h"
#include "win/win_host.h"

namespace koravin::win {

class CMyKOLMDlg final : private dialog::DialogView {
 public:
  // `host` (optional) takes over message boxes and clock; `files` (optional) replaces the
  // system's open-file dialog. Both must outlive the dialog.
  explicit CMyKOLMDlg(Host* host = nullptr, dialog::FileChooser* files = nullptr);
  ~CMyKOLMDlg() override;
  CMyKOLMDlg(const CMyKOLMDlg&) = delete;
  CMyKOLMDlg& operator=(const CMyKOLMDlg&) = delete;

  // Shows the dialog modally; returns when it is closed ("Izhod", Escape, the close box).
  INT_PTR DoModal(HWND parent = nullptr);
  // Creates the dialog without a modal loop of its own (for tests, which send it messages
  // and pump them through IsDialogMessage). The dialog closes by destroying its window.
  HWND Create(HWND parent = nullptr);

  HWND window() const { return m_hWnd; }
  const Session& session() const { return m_model.session(); }
  // The run's host: message boxes, clock, and the status and file fields of this dialog.
  Host& host() { return m_model.host(); }

 private:
  static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  BOOL OnInitDialog();
  void OnCommand(int id, int code);
  bool OnPaint();
  void Close(INT_PTR result);

  // dialog::DialogView
  void SetText(int id, std::string_view utf8) override;
  void SetCheck(int id, bool checked) override;
  void EnableControl(int id, bool enabled) override;
  void FocusControl(int id) override;
  void ShowAboutBox() override;

  WinHost m_host;
  SystemFileChooser m_systemFiles;
  dialog::MainDialogModel m_model;
  HWND m_hWnd = nullptr;
  HICON m_hIcon = nullptr;       // the system's standard icon size
  HICON m_hSmallIcon = nullptr;  // the title bar's
  bool m_modal = false;
  // While the dialog writes a field itself, its change notifications are no edits of the user.
  int m_ownWrites = 0;
};

}  // namespace koravin::win
