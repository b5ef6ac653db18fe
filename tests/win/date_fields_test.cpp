// The date and time fields: typing gives digits only and no more than the limit, pasting
// any text; every edit of the user sets its field of the time by the text-to-integer rule.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/dialog/view_cases.h"
#include "win_fixture.h"

namespace koravin::win::testing {
namespace {

using dialog::testing::FieldTextCase;
using dialog::testing::kPastedTexts;
using dialog::testing::kTypedTexts;

// Returns false when the clipboard can't be opened or refuses the text, so that a caller can stop
// before pasting something else.
bool PutOnClipboard(HWND owner, std::string_view utf8) {
  const std::wstring text = WideFromUtf8(utf8);
  if (!::OpenClipboard(owner)) return false;
  ::EmptyClipboard();
  // CF_UNICODETEXT is read up to its terminating zero, so that is copied too: two digits take 3
  // units, 6 bytes on Windows.
  const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  // The clipboard wants movable memory, which has an address to copy to only while it is locked.
  HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, bytes);
  std::memcpy(::GlobalLock(memory), text.c_str(), bytes);
  ::GlobalUnlock(memory);
  // After success the system owns the memory, so it is not freed here.
  const bool put = ::SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
  ::CloseClipboard();
  return put;
}

TEST_F(WinDialogTest, TypingAYearPassesThroughEveryIntermediateValue) {
  Clear(kIdYear);
  EXPECT_EQ(time().year, 0);
  std::vector<int> seen;
  // One key at a time, so that the time can be read after each.
  for (const char key : std::string("2021")) {
    Type(kIdYear, std::string(1, key));
    seen.push_back(time().year);
  }
  EXPECT_EQ(seen, (std::vector<int>{2, 20, 202, 2021}));
  EXPECT_EQ(Text(kIdYear), "2021");
  DWORD start = 0;
  DWORD end = 0;
  ::SendMessageW(Control(kIdYear), EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                 reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(start, 4u);  // the caret stayed where the typing left it
}

TEST_F(WinDialogTest, TypingKeepsDigitsWithinTheLimit) {
  for (const FieldTextCase& c : kTypedTexts) {
    SCOPED_TRACE(c.typed);
    // Without this the digits would join those already in the field and could run into the limit.
    Clear(c.field);
    Type(c.field, c.typed);
    EXPECT_EQ(Text(c.field), c.text);
    // A case names its field twice: the control by its id, the part of the time by a pointer to
    // member.
    EXPECT_EQ(time().*c.member, c.value);
  }
}

TEST_F(WinDialogTest, PastedTextStaysAndIsReadByTheRule) {
  for (const FieldTextCase& c : kPastedTexts) {
    SCOPED_TRACE(c.typed);
    // Selecting from 0 to -1 takes in the whole old text, so that the paste replaces it instead of
    // adding to it.
    ASSERT_TRUE(PutOnClipboard(window(), c.typed));
    ::SetFocus(Control(c.field));
    ::SendMessageW(Control(c.field), EM_SETSEL, 0, -1);
    ::SendMessageW(Control(c.field), WM_PASTE, 0, 0);
    Pump();
    EXPECT_EQ(Text(c.field), c.text);
    EXPECT_EQ(time().*c.member, c.value);
  }
}

TEST_F(WinDialogTest, AnEditChangesNothingButItsOwnField) {
  // Moves the option off its starting value D96-17, so that an edit which reset the settings would
  // show.
  Click(kIdD17);
  Clear(kIdMonth);
  EXPECT_EQ(time().month, 0);
  EXPECT_EQ(time().year, 2021);
  EXPECT_EQ(time().day, 5);
  EXPECT_EQ(time().hour, 12);
  EXPECT_EQ(Text(kIdYear), "2021");
  EXPECT_EQ(Text(kIdDay), "05");
  EXPECT_EQ(settings().etrsRealization, EtrsRealization::D17);
  EXPECT_EQ(Text(kIdFileName), "< -- izberi datoteko");
}

TEST_F(WinDialogTest, AnEmptiedMonthRefusesTheRun) {
  Clear(kIdMonth);
  // No such file is expected to exist, yet the one message is about the month: that check has to
  // stop the run before the missing file is reported.
  files.answer = "Z:\\nonexistent\\tocke.xyz";
  Click(kIdFile);
  Click(kIdOk);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].caption, W(" Napaka"));
  EXPECT_EQ(host.messages[0].text,
            W("Neustrezen izbor meseca določitve koordinat; ta je lahko med 1 in 12.   \n"
              "Popravi mesec določitve koordinat!"));
  EXPECT_EQ(host.messages[0].icon, MessageIcon::Error);
}

}  // namespace
}  // namespace koravin::win::testing
