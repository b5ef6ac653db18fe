// The templates and the rules agree: every option button has its rule, every date field
// its field of the time, identifiers are unique and every control lies inside its dialog.
#include <gtest/gtest.h>

#include <set>

#include "dialog/choices.h"
#include "dialog/controls.h"
#include "dialog/layout.h"

namespace koravin::dialog {
namespace {

TEST(Templates, ControlsAreUniqueAndInsideTheirDialog) {
  for (const DialogTemplate* dialog : {&MainDialogTemplate(), &AboutBoxTemplate()}) {
    SCOPED_TRACE(dialog->id);
    std::set<int> ids;
    for (const ControlTemplate& c : dialog->controls) {
      if (c.id != kIdNone) {
        EXPECT_TRUE(ids.insert(c.id).second) << "twice: " << c.id;
      } else {
        EXPECT_STRNE(c.name, "") << "a control without id needs a name";
      }
      EXPECT_GE(c.x, 0) << c.text;
      EXPECT_GE(c.y, 0) << c.text;
      EXPECT_LE(c.x + c.width, dialog->width) << c.id << " " << c.text;
      EXPECT_LE(c.y + c.height, dialog->height) << c.id << " " << c.text;
    }
  }
}

TEST(Templates, EveryOptionButtonHasItsRuleAndEveryRuleItsButton) {
  std::set<int> buttons;
  for (const ControlTemplate& c : MainDialogTemplate().controls) {
    if (c.kind == ControlKind::OptionButton) buttons.insert(c.id);
  }
  std::set<int> rules;
  for (const OptionRule& rule : OptionRules()) rules.insert(rule.id);
  EXPECT_EQ(buttons, rules);
  // Each code of a choice belongs to one button only.
  std::set<std::pair<Choice, int>> codes;
  for (const OptionRule& rule : OptionRules()) {
    EXPECT_TRUE(codes.insert({rule.choice, rule.code}).second) << rule.id;
  }
}

TEST(Templates, DateFieldsAreDigitsOnlyEditsWithTheirLimits) {
  for (const DateField& field : DateFields()) {
    const ControlTemplate* c = FindControl(MainDialogTemplate(), field.id);
    ASSERT_NE(c, nullptr) << field.id;
    EXPECT_EQ(c->kind, ControlKind::Edit);
    EXPECT_NE(c->styles & kDigitsOnly, 0u) << field.id;
    EXPECT_NE(c->styles & kTabStop, 0u) << field.id;
    EXPECT_EQ(c->maxChars, field.id == kIdYear ? 4 : 2) << field.id;
  }
}

TEST(Templates, ChoosingACodeReadsItBack) {
  RunSettings settings;
  for (const OptionRule& rule : OptionRules()) {
    Choose(settings, rule.choice, rule.code);
    EXPECT_EQ(ChosenCode(settings, rule.choice), rule.code) << rule.id;
  }
}

}  // namespace
}  // namespace koravin::dialog
