// Readable names of parameterised test cases, for the fourth argument of
// INSTANTIATE_TEST_SUITE_P: test lists, ctest and failures then say which case it is.
// (The cases themselves print with a PrintTo of their own, never as a dump of bytes.)
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace koravin::testing {

// A test name from any text: ASCII letters and digits kept, every run of other bytes as
// one '_', none at either end; at most 40 characters. With `spellNumberMarks` the signs and
// decimal marks of numbers are words ("-1,5" as "minus_1_comma_5").
inline std::string NameFromText(std::string_view text, bool spellNumberMarks = false) {
  std::string name;
  const auto separate = [&name] {
    if (!name.empty() && name.back() != '_') name += '_';
  };
  for (const char c : text) {
    const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    const char* word = c == '+' ? "plus" : c == '-' ? "minus" : c == '.' ? "point" : "comma";
    if (kept) {
      name += c;
    } else if (spellNumberMarks && (c == '+' || c == '-' || c == '.' || c == ',')) {
      separate();
      name += word;
      name += '_';
    } else {
      separate();
    }
    if (name.size() >= 40) break;
  }
  while (!name.empty() && name.back() == '_') name.pop_back();
  return name;
}

// The name of a case without a `name` member: its number, then a text that shows it, such
// as its input (the number keeps names apart that the text alone would not).
inline std::string NumberedName(std::size_t index, std::string_view text,
                                bool spellNumberMarks = false) {
  const std::string shown = NameFromText(text, spellNumberMarks);
  return shown.empty() ? std::to_string(index) : std::to_string(index) + "_" + shown;
}

// Cases with a `name` member go by that name.
struct ByCaseName {
  template <typename Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
    return NameFromText(info.param.name);
  }
};

}  // namespace koravin::testing
