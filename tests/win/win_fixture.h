// The Win32 main dialog, created from template 102 without a modal loop, driven by window
// messages that the tests pump through IsDialogMessage as the modal loop would; message
// boxes recorded by the host, the clock fixed, the open-file dialog answered by a path.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dialog/choices.h"
#include "dialog/controls.h"
#include "platform/file_path.h"
#include "platform/text_encoding.h"
#include "platform/windows_api.h"
#include "tests/dialog/fixed_chooser.h"
#include "tests/support/recording_host.h"
#include "win/main_dialog.h"

namespace koravin::win::testing {

using namespace koravin::dialog;  // the controls' identifiers

using dialog::testing::FixedChooser;
using dialog::testing::W;

inline std::string WindowText(HWND window) {
  std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(
      ::GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return Utf8FromWide(text);
}

// Dispatches what is waiting, dialog messages through the dialog manager.
inline void PumpMessages(HWND dialog) {
  MSG msg;
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (dialog != nullptr && ::IsWindow(dialog) && ::IsDialogMessageW(dialog, &msg)) continue;
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
}

// Runs `inside` from a timer while a modal window (a message box, the About box) that
// `open` shows is on top; `inside` must close it. A second timer closes whatever is still
// open after a while, so that a fault cannot hang the test.
void WhileModal(const std::function<void()>& open, const std::function<void()>& inside);

// The top-level dialog window of this thread with this caption (UTF-8), or null.
HWND FindDialogOfThread(std::string_view caption);

class WinDialogTest : public ::testing::Test {
 protected:
  explicit WinDialogTest(LocalDateTime today = {2021, 3, 5, 9, 7, 3}) : host(today) {}

  void SetUp() override { Open(); }
  void TearDown() override {
    dialog.reset();
    PumpMessages(nullptr);
  }

  // A fresh start of the dialog; `realHost` shows real message boxes.
  void Open(bool realHost = false) {
    dialog.reset();
    dialog = std::make_unique<CMyKOLMDlg>(realHost ? nullptr : &host, &files);
    ASSERT_NE(dialog->Create(), nullptr);
    ::SetForegroundWindow(window());
    Pump();
  }

  HWND window() const { return dialog->window(); }
  HWND Control(int id) const { return ::GetDlgItem(window(), id); }
  std::string Text(int id) const { return WindowText(Control(id)); }
  void Pump() const { PumpMessages(dialog ? dialog->window() : nullptr); }

  std::vector<int> CheckedOptions() const {
    std::vector<int> checked;
    for (const OptionRule& rule : OptionRules()) {
      if (::SendMessageW(Control(rule.id), BM_GETCHECK, 0, 0) == BST_CHECKED) {
        checked.push_back(rule.id);
      }
    }
    return checked;
  }

  // A click as the button itself takes it (BM_CLICK: button down and up).
  // The controls of `ids` that are greyed out, in that order.
  std::vector<int> DisabledControls(const std::vector<int>& ids) const {
    std::vector<int> disabled;
    for (const int id : ids) {
      if (!::IsWindowEnabled(Control(id))) disabled.push_back(id);
    }
    return disabled;
  }

  void Click(int id) const {
    ::SendMessageW(Control(id), BM_CLICK, 0, 0);
    Pump();
  }

  // A key pressed and released on the window that has the focus.
  void Key(UINT key) const {
    HWND target = ::GetFocus();
    ::PostMessageW(target, WM_KEYDOWN, key, 1);
    ::PostMessageW(target, WM_KEYUP, key, 0xC0000001);
    Pump();
  }

  // Characters typed into an edit field one by one.
  void Type(int id, std::string_view utf8) const {
    for (const wchar_t c : WideFromUtf8(utf8)) {
      ::SendMessageW(Control(id), WM_CHAR, c, 1);
    }
    Pump();
  }

  // Selects a field's whole text and deletes it, as a user would.
  void Clear(int id) const {
    ::SetFocus(Control(id));
    ::SendMessageW(Control(id), EM_SETSEL, 0, -1);
    ::SendMessageW(Control(id), WM_CHAR, VK_BACK, 1);
    Pump();
  }

  const RunSettings& settings() const { return dialog->session().settings; }
  const DeterminationTime& time() const { return dialog->session().time; }

  koravin::testing::RecordingHost host;
  FixedChooser files;
  std::unique_ptr<CMyKOLMDlg> dialog;
};

}  // namespace koravin::win::testing
