// The dialog of template 102 as the dialog manager makes it: its controls against the
// template table, its start, the tab order and the keys.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "dialog/layout.h"
#include "tests/dialog/view_cases.h"
#include "win_fixture.h"

namespace koravin::win::testing {
namespace {

using dialog::testing::kStartChecks;

std::string ClassOf(HWND window) {
  wchar_t name[64] = {};
  ::GetClassNameW(window, name, 64);
  return Utf8FromWide(name);
}

// The window class and style bits that stand for a template row.
struct Expected {
  const char* className;
  LONG type;      // the bits of BS_TYPEMASK (buttons) or SS_TYPEMASK (texts); 0 for edits
  LONG style;     // the other bits that must be set
  LONG exStyle;
};

Expected ExpectedFor(const ControlTemplate& c) {
  Expected e{"", 0, WS_CHILD | WS_VISIBLE, 0};
  const auto has = [&](std::uint32_t flag) { return (c.styles & flag) != 0; };
  switch (c.kind) {
    case ControlKind::OptionButton:
      e = {"Button", BS_AUTORADIOBUTTON, e.style, 0};
      break;
    case ControlKind::PushButton:
      e = {"Button", has(kDefault) ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, e.style, 0};
      if (has(kCentred)) e.style |= BS_CENTER;
      break;
    case ControlKind::GroupBox:
      e = {"Button", BS_GROUPBOX, e.style, 0};
      break;
    case ControlKind::Edit:
      e = {"Edit", 0, e.style, 0};
      if (has(kCentred)) e.style |= ES_CENTER;
      if (has(kDigitsOnly)) e.style |= ES_NUMBER;
      if (has(kAutoHScroll)) e.style |= ES_AUTOHSCROLL;
      if (has(kReadOnly)) e.style |= ES_READONLY;
      break;
    case ControlKind::Text:
      e = {"Static", SS_LEFT, e.style, 0};
      if (has(kNoPrefix)) e.style |= SS_NOPREFIX;
      break;
    case ControlKind::Icon:
      e = {"Static", SS_ICON, e.style, 0};
      break;
  }
  if (has(kTabStop)) e.style |= WS_TABSTOP;
  if (has(kGroup)) e.style |= WS_GROUP;
  if (has(kDisabled)) e.style |= WS_DISABLED;
  if (has(kTransparent)) e.exStyle |= WS_EX_TRANSPARENT;
  return e;
}

// Every child of `window`, in the order of the template, against the table: class, id,
// styles, text and place in dialog units.
void ExpectTemplate(HWND window, const DialogTemplate& layout) {
  EXPECT_EQ(WindowText(window), layout.caption);
  RECT size{0, 0, layout.width, layout.height};
  ::MapDialogRect(window, &size);
  RECT client;
  ::GetClientRect(window, &client);
  EXPECT_EQ(client.right, size.right);
  EXPECT_EQ(client.bottom, size.bottom);
  const LONG style = ::GetWindowLongW(window, GWL_STYLE);
  EXPECT_EQ(style & WS_CAPTION, WS_CAPTION);
  EXPECT_EQ((style & WS_SYSMENU) != 0, layout.systemMenu);
  EXPECT_EQ(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX), 0);
  EXPECT_NE(::GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_DLGMODALFRAME, 0);

  LOGFONTW font{};
  ::GetObjectW(reinterpret_cast<HFONT>(::SendMessageW(window, WM_GETFONT, 0, 0)), sizeof font,
               &font);
  EXPECT_EQ(Utf8FromWide(font.lfFaceName), layout.fontName);
  HDC screen = ::GetDC(nullptr);
  EXPECT_EQ(font.lfHeight, -::MulDiv(layout.fontPoints, ::GetDeviceCaps(screen, LOGPIXELSY), 72));
  ::ReleaseDC(nullptr, screen);

  HWND child = ::GetWindow(window, GW_CHILD);
  for (const ControlTemplate& c : layout.controls) {
    SCOPED_TRACE(std::to_string(c.id) + " " + c.text + c.name);
    ASSERT_NE(child, nullptr) << "fewer controls than the template";
    const Expected e = ExpectedFor(c);
    EXPECT_EQ(::GetDlgCtrlID(child), c.id);
    EXPECT_EQ(ClassOf(child), e.className);
    const LONG childStyle = ::GetWindowLongW(child, GWL_STYLE);
    const LONG childExStyle = ::GetWindowLongW(child, GWL_EXSTYLE);
    if (c.kind == ControlKind::Edit) {
      // The dialog manager draws a bordered edit with the sunken edge of its time.
      const bool border = (childStyle & WS_BORDER) != 0 || (childExStyle & WS_EX_CLIENTEDGE) != 0;
      EXPECT_EQ(border, (c.styles & kBorder) != 0);
    } else if (c.kind == ControlKind::Text || c.kind == ControlKind::Icon) {
      EXPECT_EQ(childStyle & SS_TYPEMASK, e.type);
    } else {
      EXPECT_EQ(childStyle & BS_TYPEMASK, e.type);
    }
    // An option button's tab stop follows its check mark (the button moves it itself, so
    // that Tab enters a group at its checked button); the others keep the template's.
    const LONG tabStop = c.kind == ControlKind::OptionButton ? 0 : WS_TABSTOP;
    const LONG required = e.style & ~(WS_TABSTOP & ~tabStop);
    EXPECT_EQ(childStyle & required, required);
    const LONG optional = tabStop | WS_GROUP | WS_DISABLED;
    EXPECT_EQ(childStyle & optional, e.style & optional) << "tab stop, group, disabled";
    EXPECT_EQ(childExStyle & WS_EX_TRANSPARENT, e.exStyle & WS_EX_TRANSPARENT);
    if (c.kind != ControlKind::Edit && c.kind != ControlKind::Icon) {
      EXPECT_EQ(WindowText(child), c.text);
    }
    if (c.kind != ControlKind::Icon) {  // an icon control takes its icon's size
      // Place and size are converted each on its own, as the dialog manager does.
      RECT place{c.x, c.y, c.width, c.height};
      ::MapDialogRect(window, &place);
      RECT actual;
      ::GetWindowRect(child, &actual);
      ::MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&actual), 2);
      EXPECT_EQ(actual.left, place.left);
      EXPECT_EQ(actual.top, place.top);
      EXPECT_EQ(actual.right - actual.left, place.right);
      EXPECT_EQ(actual.bottom - actual.top, place.bottom);
    }
    child = ::GetWindow(child, GW_HWNDNEXT);
  }
  EXPECT_EQ(child, nullptr) << "more controls than the template";
}

TEST_F(WinDialogTest, TheResourceTemplateIsTheTable) {
  ExpectTemplate(window(), MainDialogTemplate());
  EXPECT_NE(::GetWindowLongW(window(), GWL_EXSTYLE) & WS_EX_APPWINDOW, 0);  // a taskbar button
}

TEST_F(WinDialogTest, TheAboutBoxTemplateIsTheTable) {
  bool seen = false;
  WhileModal([&] { ::SendMessageW(window(), WM_SYSCOMMAND, kIdmAboutBox, 0); },
             [&] {
               HWND about = FindDialogOfThread(AboutBoxTemplate().caption);
               seen = about != nullptr;
               if (!seen) return;
               ExpectTemplate(about, AboutBoxTemplate());
               ::SendMessageW(::GetDlgItem(about, kIdOk), BM_CLICK, 0, 0);
             });
  EXPECT_TRUE(seen);
}

TEST_F(WinDialogTest, OpensWithTodayAtNoonAndTheSixDefaultOptions) {
  const std::pair<int, const char*> texts[] = {
      {kIdFileName, "< -- izberi datoteko"},
      {kIdYear, "2021"}, {kIdMonth, "03"}, {kIdDay, "05"},
      {kIdHour, "12"}, {kIdMinute, "00"}, {kIdSecond, "00"},
      {kIdYearLabel, "leto"}, {kIdMonthLabel, "mesec"}, {kIdDayLabel, "dan"},
      {kIdHourLabel, "ura"}, {kIdMinuteLabel, "minuta"}, {kIdSecondLabel, "sekunda"},
      {kIdStatus, ""},
  };
  for (const auto& [id, text] : texts) EXPECT_EQ(Text(id), text) << id;
  EXPECT_EQ(CheckedOptions(), kStartChecks);
  EXPECT_EQ(settings().etrsRealization, EtrsRealization::D96_17);
  EXPECT_EQ(settings().itrsRealization, ItrsRealization::Itrf2014);
  EXPECT_EQ(time().year, 2021);
  EXPECT_EQ(time().hour, 12);
  EXPECT_EQ(::GetFocus(), Control(kIdD9617));
  // The limits of what the user can type.
  EXPECT_EQ(::SendMessageW(Control(kIdYear), EM_GETLIMITTEXT, 0, 0), 4);
  EXPECT_EQ(::SendMessageW(Control(kIdSecond), EM_GETLIMITTEXT, 0, 0), 2);
  // The dialog's own writes into the fields are no edits of the user.
  EXPECT_TRUE(host.messages.empty());
  EXPECT_TRUE(host.statusHistory.empty());
}

class DecemberWinDialogTest : public WinDialogTest {
 protected:
  DecemberWinDialogTest() : WinDialogTest({2023, 12, 15, 23, 59, 59}) {}
};

TEST_F(DecemberWinDialogTest, TwoDigitMonthAndDayGetNoLeadingZero) {
  EXPECT_EQ(Text(kIdMonth), "12");
  EXPECT_EQ(Text(kIdDay), "15");
  EXPECT_EQ(Text(kIdHour), "12");
}

// Tab goes in template order; of the option buttons it visits the checked ones, as the
// dialog manager enters a group of option buttons at its mark, and none that is greyed out
// (the heights beside X, Y, Z).
TEST_F(WinDialogTest, TabVisitsTheControlsInTemplateOrder) {
  Click(kIdItrsToEtrs);
  std::vector<int> visited;
  ::SetFocus(Control(kIdD9617));
  for (int i = 0; i < 16; ++i) {
    visited.push_back(::GetDlgCtrlID(::GetFocus()));
    Key(VK_TAB);
  }
  const std::vector<int> expected = {1006, 1015, 1029, 1004, 1005, 1010, 1011, 1012,
                                     1013, 1009, 1020, 1000, 1,    2,    1001, 1006};
  EXPECT_EQ(visited, expected);
}

TEST_F(WinDialogTest, EnterStartsARunAndKeepsTheDialogOpen) {
  ::SetFocus(Control(kIdD9617));
  Key(VK_RETURN);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text, W("Izberi datoteko za transformacijo!   "));
  EXPECT_TRUE(::IsWindow(window()));
}

TEST_F(WinDialogTest, EscapeIzhodAndTheCloseBoxCloseTheDialog) {
  ::SetFocus(Control(kIdD9617));
  Key(VK_ESCAPE);
  EXPECT_EQ(window(), nullptr);

  Open();
  Click(kIdCancel);
  EXPECT_EQ(window(), nullptr);

  Open();
  ::SendMessageW(window(), WM_SYSCOMMAND, SC_CLOSE, 0);
  Pump();
  EXPECT_EQ(window(), nullptr);
  EXPECT_TRUE(host.messages.empty());
}

TEST_F(WinDialogTest, TheMinimizedDialogShowsItsIcon) {
  const auto big = reinterpret_cast<HICON>(::SendMessageW(window(), WM_GETICON, ICON_BIG, 0));
  EXPECT_NE(big, nullptr);
  EXPECT_NE(::SendMessageW(window(), WM_GETICON, ICON_SMALL, 0), 0);
  EXPECT_EQ(reinterpret_cast<HICON>(::SendMessageW(window(), WM_QUERYDRAGICON, 0, 0)), big);
}

}  // namespace
}  // namespace koravin::win::testing
