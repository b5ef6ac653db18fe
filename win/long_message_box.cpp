/*
 * Decides whether a text is too tall for an ordinary message box and, if so, shows it in a modal
 * dialog built in memory. ShowLongMessageBox gathers caption, text, icon and font in one LongBox
 * on its stack; LayOut measures the text and either declines or fills in the rectangles. The
 * dialog procedure gets the same LongBox through the init parameter and creates the controls from
 * it. Layout must come first, since the controls take their pixel places from it. PlaceOverOwner
 * also serves callers outside and shares the work area lookup with the layout.
 */
#include "win/long_message_box.h"

#include <algorithm>

namespace koravin::win {

namespace {

constexpr int kTextId = 0x0FFF;  // the text field; the button is IDOK
// Used both to measure the frame in LayOut and to create the dialog; if the two differed, the
// height limit would be worked out for another frame.
constexpr DWORD kBoxStyle = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;

// The font of the system's message boxes.
class MessageFont {
 public:
  MessageFont() {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
      font_ = ::CreateFontIndirectW(&metrics.lfMessageFont);
    }
  }
  // Deletes just the font created here; the stock font that get() falls back to belongs to the
  // system. Controls do not own a font set by WM_SETFONT, so this object must outlive the dialog.
  ~MessageFont() {
    if (font_ != nullptr) ::DeleteObject(font_);
  }
  MessageFont(const MessageFont&) = delete;
  MessageFont& operator=(const MessageFont&) = delete;
  HFONT get() const {
    return font_ != nullptr ? font_ : static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
  }

 private:
  HFONT font_ = nullptr;
};

// What the box shows, and where (client pixels).
struct LongBox {
  // Borrowed from the caller, which is enough because the dialog is modal and ends before the call
  // returns.
  const std::wstring* caption = nullptr;
  std::wstring text;  // CR LF between the lines, as an edit field wants them
  HICON icon = nullptr;
  HWND owner = nullptr;
  HFONT font = nullptr;
  RECT iconPlace{};
  RECT textPlace{};
  RECT buttonPlace{};
  SIZE client{};
};

RECT WorkAreaOf(HWND window) {
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  if (::GetMonitorInfoW(::MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor)) {
    return monitor.rcWork;
  }
  // Fallback when the monitor cannot be queried: the work area of the primary monitor.
  RECT work{};
  ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  return work;
}

// The places of icon, text and button in dialog units of the message font (margins of 7,
// a button of 50 × 14, as the Windows layout guidelines have them), the text as wide as 80
// average characters or three quarters of the work area. False when the whole text fits.
bool LayOut(LongBox& box) {
  HDC dc = ::GetDC(nullptr);
  HGDIOBJ previous = ::SelectObject(dc, box.font);
  TEXTMETRICW metrics{};
  ::GetTextMetricsW(dc, &metrics);
  // MulDiv rounds to nearest: with an average width of 6 pixels, 7 units are 42 / 4, so 11 pixels.
  const auto unitsX = [&](int units) { return ::MulDiv(units, metrics.tmAveCharWidth, 4); };
  const auto unitsY = [&](int units) { return ::MulDiv(units, metrics.tmHeight, 8); };
  const int margin = unitsX(7);
  const int iconSize = ::GetSystemMetrics(SM_CXICON);
  const SIZE button{unitsX(50), unitsY(14)};

  const RECT work = WorkAreaOf(box.owner);
  // Adjusting an empty rectangle leaves just the borders and caption, so its width and height are
  // what the frame adds to a client area.
  RECT frame{0, 0, 0, 0};
  ::AdjustWindowRectEx(&frame, kBoxStyle, FALSE, WS_EX_DLGMODALFRAME);
  const int workWidth = static_cast<int>(work.right - work.left);
  const int workHeight = static_cast<int>(work.bottom - work.top);
  const int mostHeight = workHeight * 3 / 4 - static_cast<int>(frame.bottom - frame.top);
  const int mostTextWidth =
      workWidth * 3 / 4 - static_cast<int>(frame.right - frame.left) - iconSize - 3 * margin;
  const int textWidth = std::min(unitsX(4 * 80), mostTextWidth);
  // The scroll bar takes its width from the field, so the text is wrapped at the narrower width;
  // otherwise the measured height could come out too small.
  RECT measured{0, 0, textWidth - ::GetSystemMetrics(SM_CXVSCROLL), 0};
  ::DrawTextW(dc, box.text.c_str(), static_cast<int>(box.text.size()), &measured,
              DT_CALCRECT | DT_WORDBREAK | DT_EDITCONTROL | DT_EXPANDTABS | DT_NOPREFIX);
  ::SelectObject(dc, previous);
  ::ReleaseDC(nullptr, dc);

  const int rest = 3 * margin + button.cy;  // above and below the text, and the button
  // With a limit of 514 and a rest of 59, a text 455 pixels high is left to the system's box and
  // one of 456 gets the scrolling box, whose field is then 455 high.
  if (measured.bottom + rest <= mostHeight) return false;
  // At least four lines stay readable on a very low work area, even if the box then exceeds the
  // limit.
  const int textHeight = std::max(mostHeight - rest, 4 * static_cast<int>(metrics.tmHeight));

  const int textLeft = 2 * margin + iconSize;
  box.client = {textLeft + textWidth + margin, textHeight + rest};
  box.iconPlace = {margin, margin, margin + iconSize, margin + iconSize};
  box.textPlace = {textLeft, margin, textLeft + textWidth, margin + textHeight};
  const int buttonTop = margin + textHeight + margin;
  // The button's right edge lines up with that of the text field.
  box.buttonPlace = {box.client.cx - margin - button.cx, buttonTop, box.client.cx - margin,
                     buttonTop + button.cy};
  return true;
}

HWND CreateChild(HWND box, const wchar_t* windowClass, const wchar_t* text, DWORD style, int id,
                 const RECT& place, HFONT font) {
  HWND child = ::CreateWindowExW(0, windowClass, text, WS_CHILD | WS_VISIBLE | style, place.left,
                                 place.top, place.right - place.left, place.bottom - place.top, box,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                 ::GetModuleHandleW(nullptr), nullptr);
  ::SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  return child;
}

void OnInitDialog(HWND window, const LongBox& box) {
  ::SetWindowTextW(window, box.caption->c_str());
  // The layout gives the client size, while SetWindowPos wants the outer size. The size must be
  // set before PlaceOverOwner, which centres by the window's current rectangle.
  RECT outer{0, 0, box.client.cx, box.client.cy};
  ::AdjustWindowRectEx(&outer, static_cast<DWORD>(::GetWindowLongW(window, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(::GetWindowLongW(window, GWL_EXSTYLE)));
  ::SetWindowPos(window, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);

  HWND icon = CreateChild(window, L"STATIC", nullptr, SS_ICON, -1, box.iconPlace, box.font);
  ::SendMessageW(icon, STM_SETICON, reinterpret_cast<WPARAM>(box.icon), 0);
  // Without ES_WANTRETURN, Enter in this field presses the default button instead of being taken
  // by the text.
  CreateChild(window, L"EDIT", box.text.c_str(),
              WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL, kTextId,
              box.textPlace, box.font);
  HWND ok = CreateChild(window, L"BUTTON", L"V redu", WS_TABSTOP | BS_DEFPUSHBUTTON, IDOK,
                        box.buttonPlace, box.font);
  ::SendMessageW(window, DM_SETDEFID, IDOK, 0);
  PlaceOverOwner(window, box.owner);
  ::SetFocus(ok);
}

INT_PTR CALLBACK LongBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      // The pointer is needed during this message alone, so it is not stored with the window.
      OnInitDialog(window, *reinterpret_cast<const LongBox*>(lParam));
      return FALSE;  // the focus is on "V redu"
    case WM_COMMAND:
      // "V redu", Enter, Escape and the close box.
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
        ::EndDialog(window, IDOK);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace

bool ShowLongMessageBox(HWND owner, const std::wstring& caption, const std::wstring& text,
                        LPCWSTR icon) {
  const MessageFont font;
  LongBox box;
  box.caption = &caption;
  box.owner = owner;
  box.font = font.get();
  box.icon = ::LoadIconW(nullptr, icon);
  // Room for one added CR per 16 characters; a text with more line breaks just makes the string
  // grow.
  box.text.reserve(text.size() + text.size() / 16);
  for (const wchar_t c : text) {
    if (c == L'\n') box.text += L'\r';
    box.text += c;
  }
  if (!LayOut(box)) return false;

  // A template without controls: they are made at WM_INITDIALOG, in pixels of the layout.
  struct alignas(DWORD) EmptyTemplate {
    // The zeroed fields after the header mean no menu, the standard dialog class and an empty
    // title; the zero control count means that nothing follows them. The system requires the
    // template to be DWORD-aligned.
    DLGTEMPLATE header;
    WORD menu;
    WORD windowClass;
    WORD title;
  };
  EmptyTemplate dialog{};
  dialog.header.style = kBoxStyle;
  dialog.header.dwExtendedStyle = WS_EX_DLGMODALFRAME;
  ::DialogBoxIndirectParamW(::GetModuleHandleW(nullptr), &dialog.header, owner, &LongBoxProc,
                            reinterpret_cast<LPARAM>(&box));
  return true;
}

void PlaceOverOwner(HWND window, HWND owner) {
  RECT place;
  RECT ownerPlace;
  // Without an owner, or if either rectangle cannot be read, the window stays where it is.
  if (owner == nullptr || !::GetWindowRect(window, &place) ||
      !::GetWindowRect(owner, &ownerPlace)) {
    return;
  }
  const LONG width = place.right - place.left;
  const LONG height = place.bottom - place.top;
  const RECT work = WorkAreaOf(owner);
  // For a work area from 0 to 1024, an owner from 900 to 1100 and a width of 300, the centred 850
  // is pulled back to 724. The outer max makes the left edge win when the window is wider than the
  // work area; the top edge wins likewise below.
  const LONG x = std::max(
      work.left, std::min((ownerPlace.left + ownerPlace.right - width) / 2, work.right - width));
  const LONG y = std::max(
      work.top, std::min((ownerPlace.top + ownerPlace.bottom - height) / 2, work.bottom - height));
  ::SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace koravin::win
