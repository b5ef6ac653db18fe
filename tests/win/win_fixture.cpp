/*
 * Lets a test act while a modal call blocks its thread: the modal loop still dispatches timer
 * messages, so a thread timer runs the callback. A timer procedure gets no pointer of the
 * caller's, so the callback and its timer are passed through globals, which tie this to one thread
 * at a time.
 */
#include "win_fixture.h"

namespace koravin::win::testing {

namespace {

std::function<void()>* g_inside = nullptr;
UINT_PTR g_insideTimer = 0;

BOOL CALLBACK CloseModal(HWND window, LPARAM) {
  wchar_t className[16] = {};
  ::GetClassNameW(window, className, 16);
  // Boxes and the About box have an owner; the main dialog has none.
  if (::GetWindow(window, GW_OWNER) != nullptr && std::wstring_view(className) == L"#32770") {
    ::PostMessageW(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  }
  return TRUE;
}

void CALLBACK RunInside(HWND, UINT, UINT_PTR, DWORD) {
  ::KillTimer(nullptr, g_insideTimer);
  // Cleared before the callback runs, since that may call WhileModal again and store a timer of
  // its own here.
  g_insideTimer = 0;
  if (g_inside != nullptr) (*g_inside)();
}

void CALLBACK CloseWhatIsLeft(HWND, UINT, UINT_PTR, DWORD) {
  ::EnumThreadWindows(::GetCurrentThreadId(), &CloseModal, 0);
}

struct Found {
  std::wstring caption;
  HWND window = nullptr;
};

BOOL CALLBACK FindByCaption(HWND window, LPARAM data) {
  auto* found = reinterpret_cast<Found*>(data);
  wchar_t className[16] = {};
  ::GetClassNameW(window, className, 16);
  if (std::wstring_view(className) == L"#32770" && ::IsWindowVisible(window)) {
    wchar_t caption[256] = {};
    ::GetWindowTextW(window, caption, 256);
    if (found->caption == caption) {
      found->window = window;
      // Ends the enumeration at the first match.
      return FALSE;
    }
  }
  return TRUE;
}

}  // namespace

void WhileModal(const std::function<void()>& open, const std::function<void()>& inside) {
  std::function<void()> copy = inside;
  std::function<void()>* const outer = g_inside;  // a box opened from within another's
  g_inside = &copy;
  g_insideTimer = ::SetTimer(nullptr, 0, 100, &RunInside);
  const UINT_PTR safety = ::SetTimer(nullptr, 0, 20000, &CloseWhatIsLeft);
  open();
  ::KillTimer(nullptr, safety);
  // Still set if `open` returned before the 100 ms were up; a late tick must not find the pointer
  // to the local `copy`.
  if (g_insideTimer != 0) ::KillTimer(nullptr, g_insideTimer);
  g_insideTimer = 0;
  g_inside = outer;
}

HWND FindDialogOfThread(std::string_view caption) {
  Found found{WideFromUtf8(caption)};
  ::EnumThreadWindows(::GetCurrentThreadId(), &FindByCaption, reinterpret_cast<LPARAM>(&found));
  return found.window;
}

}  // namespace koravin::win::testing
