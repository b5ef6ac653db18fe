#include "win/win_host.h"

#include "platform/file_path.h"
#include "platform/text_encoding.h"

namespace koravin::win {

namespace {

UINT IconStyle(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::Error:
      return MB_ICONERROR;
    case MessageIcon::Warning:
      return MB_ICONWARNING;
    case MessageIcon::Information:
      break;
  }
  return MB_ICONINFORMATION;
}

}  // namespace

std::wstring WideFromWindows1250(std::string_view text) {
  return WideFromUtf8(Windows1250ToUtf8(text));
}

void ShowMessageBox(HWND owner, std::string_view caption, std::string_view text,
                    MessageIcon icon) {
  const std::wstring wideCaption = WideFromWindows1250(caption);
  const std::wstring wideText = WideFromWindows1250(text);
  ::MessageBoxW(owner, wideText.c_str(), wideCaption.c_str(), MB_OK | IconStyle(icon));
}

void WinHost::ShowMessage(std::string_view caption, std::string_view text, MessageIcon icon) {
  if (delegate_ != nullptr) {
    delegate_->ShowMessage(caption, text, icon);
    return;
  }
  HWND owner = ::GetActiveWindow();
  ShowMessageBox(owner != nullptr ? owner : main_, caption, text, icon);
}

// The dialog model has shown the text in its field already.
void WinHost::ShowStatus(std::string_view text) {
  if (delegate_ != nullptr) delegate_->ShowStatus(text);
}

void WinHost::ShowFileName(std::string_view text) {
  if (delegate_ != nullptr) delegate_->ShowFileName(text);
}

LocalDateTime WinHost::Now() { return delegate_ != nullptr ? delegate_->Now() : LocalClockNow(); }

}  // namespace koravin::win
