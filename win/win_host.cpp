#include "win/win_host.h"

#include "platform/file_path.h"
#include "platform/text_encoding.h"
#include "win/long_message_box.h"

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

// The system's icon of the same name (an integer resource, the same for the wide calls).
LPCWSTR SystemIcon(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::Error:
      return reinterpret_cast<LPCWSTR>(IDI_ERROR);
    case MessageIcon::Warning:
      return reinterpret_cast<LPCWSTR>(IDI_WARNING);
    case MessageIcon::Information:
      break;
  }
  return reinterpret_cast<LPCWSTR>(IDI_INFORMATION);
}

// A message box centres itself on the screen, wherever its owner stands. While one is being
// opened, a hook of this thread moves it over the middle of its owner when it is first
// activated (kept on the owner's monitor), so that it opens over the window it is about.
class BoxOverOwner {
 public:
  explicit BoxOverOwner(HWND owner) : owner_(owner), outer_(current_) {
    if (owner_ == nullptr) return;
    hook_ = ::SetWindowsHookExW(WH_CBT, &BoxOverOwner::OnCbt, nullptr, ::GetCurrentThreadId());
    current_ = this;
  }
  ~BoxOverOwner() {
    if (hook_ != nullptr) ::UnhookWindowsHookEx(hook_);
    current_ = outer_;
  }
  BoxOverOwner(const BoxOverOwner&) = delete;
  BoxOverOwner& operator=(const BoxOverOwner&) = delete;

 private:
  static LRESULT CALLBACK OnCbt(int code, WPARAM wParam, LPARAM lParam) {
    BoxOverOwner* self = current_;
    if (self != nullptr && self->hook_ != nullptr && code == HCBT_ACTIVATE) {
      // The first window activated after the call is the box.
      HHOOK hook = self->hook_;
      self->hook_ = nullptr;
      ::UnhookWindowsHookEx(hook);
      PlaceOverOwner(reinterpret_cast<HWND>(wParam), self->owner_);
      return 0;
    }
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
  }

  HWND owner_;
  HHOOK hook_ = nullptr;
  BoxOverOwner* outer_;
  static thread_local BoxOverOwner* current_;
};

thread_local BoxOverOwner* BoxOverOwner::current_ = nullptr;

}  // namespace

std::wstring WideFromWindows1250(std::string_view text) {
  return WideFromUtf8(Windows1250ToUtf8(text));
}

void ShowMessageBox(HWND owner, std::string_view caption, std::string_view text,
                    MessageIcon icon) {
  const std::wstring wideCaption = WideFromWindows1250(caption);
  const std::wstring wideText = WideFromWindows1250(text);
  if (ShowLongMessageBox(owner, wideCaption, wideText, SystemIcon(icon))) return;
  const BoxOverOwner place(owner);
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
