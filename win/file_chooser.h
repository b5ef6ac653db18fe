// The system's open-file dialog behind "Datoteka".
#pragma once

#include <string>
#include <string_view>

#include "dialog/view.h"
#include "platform/windows_api.h"

namespace koravin::win {

// The filter of the model ("desc|patterns|...||") as the common dialogs take it: the same
// items separated and closed by zero characters, UTF-16.
std::wstring FilterForCommonDialog(std::string_view filter);

// GetOpenFileNameW for one file, owned by the main dialog, the first file type selected, in
// the system's default folder, the read-only box hidden. The file need not exist: the run
// reports a missing one with its name. The path comes back as UTF-8, as the run opens it.
class SystemFileChooser final : public dialog::FileChooser {
 public:
  void SetOwner(HWND owner) { owner_ = owner; }
  std::string ChooseInputFile(std::string_view title, std::string_view filter) override;

 private:
  HWND owner_ = nullptr;
};

}  // namespace koravin::win
