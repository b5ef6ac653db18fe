// The date and time fields: typing gives digits only, pasting any text; every user edit
// sets its field of the time of determination by the text-to-integer rule.
#include <QClipboard>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include "app/digits_edit.h"
#include "dialog_fixture.h"
#include "tests/dialog/view_cases.h"

namespace koravin::app::testing {
namespace {

// Empties a field by the keyboard, as a user would.
void Clear(QLineEdit* edit) {
  // Setting the text from code would not count as a user's edit in Qt (textEdited stays silent),
  // so the field is emptied through key events. Ctrl+A selects everything first, so the single
  // Backspace removes the whole text wherever the caret stands.
  edit->setFocus();
  QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(edit, Qt::Key_Backspace);
}

TEST_F(DialogTest, TypingAYearPassesThroughEveryIntermediateValue) {
  QLineEdit* year = Control<QLineEdit>(kIdYear);
  Clear(year);
  // An emptied field reads as 0; it does not keep the last year.
  EXPECT_EQ(time().year, 0);
  std::vector<int> seen;
  // The value is read after each key, so a half-typed year is stored as it stands: 2, then 20,
  // then 202. No range is enforced while typing.
  for (const char key : std::string("2021")) {
    QTest::keyClick(year, key);
    seen.push_back(time().year);
  }
  EXPECT_EQ(seen, (std::vector<int>{2, 20, 202, 2021}));
  EXPECT_EQ(year->text(), "2021");
  EXPECT_EQ(year->cursorPosition(), 4);  // the handler's write-back left the caret alone
}

using dialog::testing::FieldTextCase;
using dialog::testing::kPastedTexts;
using dialog::testing::kTypedTexts;

TEST_F(DialogTest, TypingKeepsDigitsWithinTheLimit) {
  for (const FieldTextCase& c : kTypedTexts) {
    SCOPED_TRACE(c.typed);
    QLineEdit* edit = Control<QLineEdit>(c.field);
    // The start value has to go first, or its digits would use up part of the limit under test.
    Clear(edit);
    QTest::keyClicks(edit, QString::fromUtf8(c.typed));
    EXPECT_EQ(edit->text(), QString::fromUtf8(c.text));
    EXPECT_EQ(time().*c.member, c.value);
  }
}

TEST_F(DialogTest, PastedTextStaysAndIsReadByTheRule) {
  for (const FieldTextCase& c : kPastedTexts) {
    SCOPED_TRACE(c.typed);
    // The paste below takes its text from the application's clipboard, so each case fills it anew.
    // Ctrl+A before Ctrl+V makes the pasted text replace the field's content instead of being
    // inserted into it.
    QGuiApplication::clipboard()->setText(QString::fromUtf8(c.typed));
    QLineEdit* edit = Control<QLineEdit>(c.field);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), QString::fromUtf8(c.text));
    EXPECT_EQ(time().*c.member, c.value);
  }
}

// The year 2021 and day 5 are those of the fixture's fixed clock; the hour 12 is not, as that
// clock stands at 9. The day's field shows two digits, "05", for the value 5.
TEST_F(DialogTest, AnEditChangesNothingButItsOwnField) {
  Click(kIdD17);
  Clear(Control<QLineEdit>(kIdMonth));
  EXPECT_EQ(time().month, 0);
  EXPECT_EQ(time().year, 2021);
  EXPECT_EQ(time().day, 5);
  EXPECT_EQ(time().hour, 12);
  EXPECT_EQ(Text(kIdYear), "2021");
  EXPECT_EQ(Text(kIdDay), "05");
  EXPECT_EQ(settings().etrsRealization, EtrsRealization::D17);
  EXPECT_EQ(Text(kIdFileName), "< -- izberi datoteko");
}

// An empty month is 0 and so outside 1 to 12. No file has been chosen either, yet the month's
// message is the only one, so the time is checked before the file and the first refusal ends the
// run.
TEST_F(DialogTest, AnEmptiedMonthRefusesTheRun) {
  Clear(Control<QLineEdit>(kIdMonth));
  Click(kIdOk);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].caption, W(" Napaka"));
  EXPECT_EQ(host.messages[0].text,
            W("Neustrezen izbor meseca določitve koordinat; ta je lahko med 1 in 12.   \n"
              "Popravi mesec določitve koordinat!"));
  EXPECT_EQ(host.messages[0].icon, MessageIcon::Error);
}

TEST(DigitsOnlyLineEdit, WhatCountsAsTypingANonDigit) {
  struct Case {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* text;
    bool refused;
  };
  const Case cases[] = {
      {Qt::Key_7, Qt::NoModifier, "7", false},
      {Qt::Key_X, Qt::NoModifier, "x", true},
      {Qt::Key_Minus, Qt::NoModifier, "-", true},
      {Qt::Key_Space, Qt::NoModifier, " ", true},
      {Qt::Key_V, Qt::ControlModifier, "\x16", false},  // paste
      {Qt::Key_Z, Qt::ControlModifier, "\x1a", false},  // undo
      {Qt::Key_Backspace, Qt::NoModifier, "\b", false},
      {Qt::Key_Left, Qt::NoModifier, "", false},
      {Qt::Key_At, Qt::ControlModifier | Qt::AltModifier, "@", true},  // AltGr types
  };
  for (const Case& c : cases) {
    // A key event carries its text beside the key: Ctrl+V arrives as the single control character
    // 0x16, which is not a digit and still must pass, or pasting would stop working. Ctrl with Alt
    // is the opposite case, as it types a real "@".
    const QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers, QString::fromLatin1(c.text));
    EXPECT_EQ(DigitsOnlyLineEdit::IsTypedNonDigit(event), c.refused) << c.key;
  }
}

}  // namespace
}  // namespace koravin::app::testing
