// The format help, the About box from the system menu with its explanation, the real
// message boxes of the Win32 host, the start of the program, and the resources.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "dialog/layout.h"
#include "dialog/texts.h"
#include "win/koravin_app.h"
#include "tests/dialog/view_cases.h"
#include "win_fixture.h"

namespace koravin::win::testing {
namespace {

const char* const kExplanation =
    "Program KORAVIN omogoča časovno odvisne transformacije koordinat med aktualno slovensko "
    "realizacijo ETRS89 (D17, ki je potrjena s strani EUREF, oziroma D96-17, ki je v praksi "
    "uveljavljena pragmatična rešitev) in izbrano realizacijo ITRS (ITRF2000, ITRF2005, ITRF2008, "
    "ITRF2014 ali ITRF2020).";

TEST_F(WinDialogTest, FormatHelpShowsItsTextAndChangesNothing) {
  Click(kIdFormatsHelp);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].caption, W(" Podprti formati datotek"));
  EXPECT_EQ(host.messages[0].text, dialog::FormatsHelpText());
  EXPECT_EQ(host.messages[0].icon, MessageIcon::Information);
  // The help must leave the options as they were at the start, and the file name below too.
  EXPECT_EQ(CheckedOptions(),
            dialog::testing::kStartChecks);
  EXPECT_EQ(Text(kIdFileName), "< -- izberi datoteko");
}

TEST_F(WinDialogTest, TheSystemMenuEndsWithTheAboutItem) {
  // FALSE asks for the window's own copy of the menu, the one to which the item was added; TRUE
  // would reset it to the standard menu.
  HMENU menu = ::GetSystemMenu(window(), FALSE);
  ASSERT_NE(menu, nullptr);
  const int count = ::GetMenuItemCount(menu);
  // The checks below count from the end, at count - 2 and count - 1, so two items must exist.
  ASSERT_GE(count, 2);
  EXPECT_EQ(::GetMenuState(menu, count - 2, MF_BYPOSITION) & MF_SEPARATOR, MF_SEPARATOR);
  EXPECT_EQ(::GetMenuItemID(menu, count - 1), static_cast<UINT>(kIdmAboutBox));
  wchar_t text[64] = {};
  ::GetMenuStringW(menu, count - 1, text, 64, MF_BYPOSITION);
  EXPECT_EQ(Utf8FromWide(text), "&O programu KORAVIN ...");
}

TEST_F(WinDialogTest, AboutBoxExplainsOnQuestionMarkAndOnEscape) {
  bool seen = false;
  // The results are kept in flags and asserted after the box has closed: a fatal assertion inside
  // the callback would leave only the callback, with the box still open.
  bool stillOpenAfterEscape = false;
  bool closedByOk = false;
  // The first callback opens the box and returns only when it is closed; the second works on the
  // open box and so has to close it.
  WhileModal([&] { ::SendMessageW(window(), WM_SYSCOMMAND, kIdmAboutBox, 0); },
             [&] {
               HWND about = FindDialogOfThread(" O programu ...");
               seen = about != nullptr;
               if (!seen) return;
               EXPECT_EQ(::GetWindow(about, GW_OWNER), window());
               EXPECT_EQ(::GetFocus(), ::GetDlgItem(about, kIdOk));
               ::SendMessageW(::GetDlgItem(about, kIdCancel), BM_CLICK, 0, 0);  // "?"
               ::SetFocus(::GetDlgItem(about, kIdOk));
               ::PostMessageW(::GetFocus(), WM_KEYDOWN, VK_ESCAPE, 1);
               // The Escape was posted, not sent, so it takes effect only here, when the dialog's
               // keyboard handling gets it from the queue. That handling turns it into the Cancel
               // command, which in this box explains instead of closing.
               PumpMessages(about);
               stillOpenAfterEscape = ::IsWindowVisible(about) != FALSE;
               ::SendMessageW(::GetDlgItem(about, kIdOk), BM_CLICK, 0, 0);
               PumpMessages(about);
               // Ending a modal dialog hides it first and destroys it when its loop returns, so
               // either state counts as closed.
               closedByOk = !::IsWindowVisible(about) || !::IsWindow(about);
             });
  ASSERT_TRUE(seen);
  EXPECT_TRUE(stillOpenAfterEscape);
  EXPECT_TRUE(closedByOk);
  // One message from the click on "?" and one from Escape.
  ASSERT_EQ(host.messages.size(), 2u);
  for (const auto& message : host.messages) {
    EXPECT_EQ(message.caption, W(" Pojasnilo"));
    EXPECT_EQ(message.text, W(kExplanation));
    EXPECT_EQ(message.icon, MessageIcon::Information);
  }
  EXPECT_TRUE(::IsWindow(window()));
}

TEST_F(WinDialogTest, OtherSystemCommandsOpenNoAboutBox) {
  bool seen = false;
  // A system command other than the About item must go on to the default handling.
  WhileModal([&] { ::SendMessageW(window(), WM_SYSCOMMAND, SC_RESTORE, 0); },
             [&] { seen = FindDialogOfThread(" O programu ...") != nullptr; });
  Pump();
  EXPECT_FALSE(seen);
}

// What a real message box of the Win32 host shows.
struct SeenBox {
  bool seen = false;
  HWND owner = nullptr;
  std::string caption;
  std::string text;
  HICON icon = nullptr;
  // Counts the visible buttons only.
  int buttons = 0;
  POINT middle{};       // of the box
  POINT ownerMiddle{};  // of its owner
  RECT place{};         // of the box, on the screen
  RECT okPlace{};       // of its button
  RECT workArea{};      // of the screen
  bool scrolls = false;  // the text is in a field that scrolls, and there is more than it shows
};

POINT MiddleOf(HWND window) {
  RECT place{};
  ::GetWindowRect(window, &place);
  // The division drops half a pixel: edges at 0 and 301 give 150.
  return {(place.left + place.right) / 2, (place.top + place.bottom) / 2};
}

// Called by EnumChildWindows for each child of a box; `data` carries the SeenBox to fill in. It
// knows both forms of box: text in a static control, or in a scrolling edit.
BOOL CALLBACK LookAtChild(HWND child, LPARAM data) {
  auto* box = reinterpret_cast<SeenBox*>(data);
  wchar_t className[16] = {};
  ::GetClassNameW(child, className, 16);
  const std::wstring_view name(className);
  const LONG style = ::GetWindowLongW(child, GWL_STYLE);
  // okPlace ends up as the place of the last visible button, which is the only one when `buttons`
  // is 1.
  if (name == L"Button" && ::IsWindowVisible(child)) {
    ++box->buttons;
    ::GetWindowRect(child, &box->okPlace);
  }
  // The type is a number within the style bits, not a flag of its own, so it is masked out and
  // compared whole.
  if (name == L"Static" && (style & SS_TYPEMASK) == SS_ICON) {
    box->icon = reinterpret_cast<HICON>(::SendMessageW(child, STM_GETICON, 0, 0));
  } else if (name == L"Static" && ::GetWindowTextLengthW(child) > 0) {
    // Statics without text are passed over, so that they don't wipe out a text already found.
    box->text = WindowText(child);
  } else if (name == L"Edit") {
    std::string text = WindowText(child);  // CR LF between the lines, as an edit has them
    // Leaves the bare line feeds of the program's own texts, so that the two can be compared.
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    box->text = text;
    SCROLLINFO range{};
    range.cbSize = sizeof range;
    range.fMask = SIF_RANGE | SIF_PAGE;
    // The range counts both its ends: 0 to 39 is 40 lines, more than a page of 20, so it scrolls;
    // 0 to 19 is 20 and does not.
    box->scrolls = (style & WS_VSCROLL) != 0 && (style & ES_READONLY) != 0 &&
                   ::GetScrollInfo(child, SB_VERT, &range) &&
                   range.nMax - range.nMin + 1 > static_cast<int>(range.nPage);
  }
  // TRUE goes on to the next child; FALSE would end the enumeration.
  return TRUE;
}

// Runs `show`, which has to open a message box with this caption, reads the box while it is open
// and closes it with OK. The values are copied because the box is gone on return; without a box,
// `seen` stays false and the other fields keep their defaults.
SeenBox WatchMessageBox(const std::string& caption, const std::function<void()>& show) {
  SeenBox box;
  WhileModal(show, [&] {
    HWND shown = FindDialogOfThread(caption);
    if (shown == nullptr) return;
    box.seen = true;
    box.owner = ::GetWindow(shown, GW_OWNER);
    box.middle = MiddleOf(shown);
    // Measured while both windows are still on the screen.
    box.ownerMiddle = MiddleOf(box.owner);
    box.caption = WindowText(shown);
    ::GetWindowRect(shown, &box.place);
    MONITORINFO monitor{};
    // GetMonitorInfoW fails unless the size is set beforehand.
    monitor.cbSize = sizeof monitor;
    ::GetMonitorInfoW(::MonitorFromWindow(shown, MONITOR_DEFAULTTONEAREST), &monitor);
    // The work area leaves out the taskbar, so a box inside it is not covered by the bar.
    box.workArea = monitor.rcWork;
    ::EnumChildWindows(shown, &LookAtChild, reinterpret_cast<LPARAM>(&box));
    ::PostMessageW(shown, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  });
  return box;
}

// A box opens over the middle of its owner, not in the middle of the screen (the dialog
// stands in the screen's corner, and the box is smaller than the dialog).
void ExpectOverItsOwner(const SeenBox& box) {
  // One pixel of tolerance for the halves lost in MiddleOf and in the placing of the box.
  EXPECT_NEAR(box.middle.x, box.ownerMiddle.x, 1);
  EXPECT_NEAR(box.middle.y, box.ownerMiddle.y, 1);
}

TEST_F(WinDialogTest, RealMessageBoxesBelongToTheirWindowWithCaptionIconAndOneButton) {
  Open(/*realHost=*/true);
  ::SetWindowPos(window(), nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  // No file has been chosen, so the click on "Transformacija" brings up an error box.
  const SeenBox box = WatchMessageBox(" Napaka", [&] { Click(kIdOk); });
  ASSERT_TRUE(box.seen);
  EXPECT_EQ(box.owner, window());
  ExpectOverItsOwner(box);
  EXPECT_EQ(box.caption, " Napaka");
  EXPECT_EQ(box.text, "Izberi datoteko za transformacijo!   ");
  // The system's icons are shared and LoadIconW returns the same handle each time, so comparing
  // handles is enough.
  EXPECT_EQ(box.icon, ::LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_ERROR)));
  EXPECT_EQ(box.buttons, 1);

  // Slovenian letters arrive whole, through UTF-16.
  const SeenBox help = WatchMessageBox(" Podprti formati datotek", [&] { Click(kIdFormatsHelp); });
  ASSERT_TRUE(help.seen);
  EXPECT_NE(help.text.find("CSV-datoteke (MS DOS, ločeno z vejico ali s podpičjem)"),
            std::string::npos);
  EXPECT_EQ(help.icon, ::LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_INFORMATION)));
}

bool Inside(const RECT& inner, const RECT& outer) {
  // Touching edges count as inside.
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

// The system's box would stand taller than the 1024×768 screen with the format help: the
// text scrolls in a box that stays on the screen with its button, over the dialog.
TEST_F(WinDialogTest, TheFormatHelpScrollsInABoxThatFitsTheScreen) {
  Open(/*realHost=*/true);
  ::SetWindowPos(window(), nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  const SeenBox help = WatchMessageBox(" Podprti formati datotek", [&] { Click(kIdFormatsHelp); });
  ASSERT_TRUE(help.seen);
  EXPECT_EQ(help.owner, window());
  EXPECT_TRUE(Inside(help.place, help.workArea))
      << help.place.top << ' ' << help.place.bottom << ' ' << help.workArea.bottom;
  // The box may take three quarters of the work area's height, with one pixel for rounding: a
  // height of 730 gives 547 and allows 548.
  EXPECT_LE(help.place.bottom - help.place.top,
            (help.workArea.bottom - help.workArea.top) * 3 / 4 + 1);
  EXPECT_TRUE(Inside(help.okPlace, help.workArea));
  EXPECT_TRUE(help.scrolls);
  // The field must hold the whole text, not only the part in view; the program's text is
  // Windows-1250 and is converted for the comparison.
  EXPECT_EQ(help.text, Windows1250ToUtf8(dialog::FormatsHelpText()));  // every line
  EXPECT_EQ(help.icon, ::LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_INFORMATION)));
  EXPECT_EQ(help.buttons, 1);
  ExpectOverItsOwner(help);

  // "V redu" has the focus, and Escape closes the box as it closes the system's.
  bool focused = false;
  bool closedByEscape = false;
  // Opened again without WatchMessageBox, which would close the box with OK before Escape could be
  // tried.
  WhileModal([&] { Click(kIdFormatsHelp); }, [&] {
    HWND shown = FindDialogOfThread(" Podprti formati datotek");
    if (shown == nullptr) return;
    focused = ::GetFocus() == ::GetDlgItem(shown, IDOK);
    ::PostMessageW(::GetFocus(), WM_KEYDOWN, VK_ESCAPE, 1);
    PumpMessages(shown);
    // Read inside the callback, after the queue is emptied, to tell whether Escape alone closed
    // the box.
    closedByEscape = !::IsWindowVisible(shown);
  });
  EXPECT_TRUE(focused);
  EXPECT_TRUE(closedByEscape);

  // A short text stays in the system's box.
  const SeenBox box = WatchMessageBox(" Napaka", [&] { Click(kIdOk); });
  ASSERT_TRUE(box.seen);
  EXPECT_FALSE(box.scrolls);
  EXPECT_EQ(box.text, "Izberi datoteko za transformacijo!   ");
}

TEST_F(WinDialogTest, TheExplanationBelongsToTheAboutBox) {
  Open(/*realHost=*/true);
  SeenBox box;
  WhileModal([&] { ::SendMessageW(window(), WM_SYSCOMMAND, kIdmAboutBox, 0); }, [&] {
    HWND about = FindDialogOfThread(" O programu ...");
    if (about == nullptr) return;
    // Two modal boxes are nested here: the explanation opens from the About box and is closed by
    // WatchMessageBox before the About box gets its own OK.
    box = WatchMessageBox(" Pojasnilo", [&] {
      ::SendMessageW(::GetDlgItem(about, kIdCancel), BM_CLICK, 0, 0);
    });
    // The owner must be the About box and not the main dialog, so that the window just below the
    // explanation is the one blocked.
    EXPECT_EQ(box.owner, about);
    ::PostMessageW(about, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  });
  // Also fails when the About box was not found, since `box` then keeps its defaults.
  ASSERT_TRUE(box.seen);
  EXPECT_EQ(box.text, kExplanation);
}

TEST_F(WinDialogTest, TheRunsStatusIsShownAtOnce) {
  // The dialog's host has to do two things: write the text into the control and pass it on to the
  // recording host. No messages are pumped before the checks, so the control must change within
  // the call.
  dialog->host().ShowStatus(W("1000 točk"));
  EXPECT_EQ(Text(kIdStatus), "1000 točk");
  EXPECT_EQ(host.status, W("1000 točk"));
  dialog->host().ShowFileName(W("< -- izberi datoteko"));
  EXPECT_EQ(Text(kIdFileName), "< -- izberi datoteko");
}

// Makes the start fail at the sockets, whatever the state of the system.
class FailingStart final : public CMyKOLMApp {
 public:
  using CMyKOLMApp::CMyKOLMApp;

 protected:
  bool InitializeSockets() override { return false; }
};

TEST(ApplicationStart, AFailedStartShowsString103AndEnds) {
  koravin::testing::RecordingHost host;
  FailingStart app(&host);
  // 1 is the result of a failed start; the test below expects 0 after a normal end.
  EXPECT_EQ(app.Run(), 1);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].caption, "KORAVIN");
  EXPECT_EQ(host.messages[0].text, "Windows sockets initialization failed.");
  EXPECT_EQ(host.messages[0].icon, MessageIcon::Warning);
}

TEST(ApplicationStart, TheProgramEndsWhenTheDialogCloses) {
  koravin::testing::RecordingHost host;
  FixedChooser files;
  CMyKOLMApp app(&host, &files);
  bool shown = false;
  // Run returns only when the main dialog closes, so the second callback has to find the dialog
  // and end it with its Cancel button.
  WhileModal([&] { EXPECT_EQ(app.Run(), 0); }, [&] {
    HWND main = FindDialogOfThread(dialog::MainDialogTemplate().caption);
    shown = main != nullptr;
    if (shown) ::SendMessageW(::GetDlgItem(main, kIdCancel), BM_CLICK, 0, 0);
  });
  EXPECT_TRUE(shown);
  // A normal start and end show no message.
  EXPECT_TRUE(host.messages.empty());
}

}  // namespace
}  // namespace koravin::win::testing
