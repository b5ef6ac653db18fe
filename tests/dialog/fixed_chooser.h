// The file choice of the dialog's tests: answers what it is told and records what it was asked.
#pragma once

#include <string>
#include <string_view>

#include "dialog/view.h"
#include "platform/text_encoding.h"

namespace koravin::dialog::testing {

class FixedChooser final : public FileChooser {
 public:
  std::string ChooseInputFile(std::string_view title, std::string_view filter) override {
    ++calls;
    lastTitle = std::string(title);
    lastFilter = std::string(filter);
    return answer;
  }

  std::string answer;  // empty: the user cancels
  int calls = 0;
  std::string lastTitle;
  std::string lastFilter;
};

// Windows-1250 bytes of a UTF-8 text, as the host records them.
inline std::string W(std::string_view utf8) { return Utf8ToWindows1250(utf8); }

}  // namespace koravin::dialog::testing
