/*
 * Asks the user for an input file through the system's dialog, converting title and filter from
 * UTF-8 to UTF-16 and the chosen path back.
 */
#include "win/file_chooser.h"

#include <commdlg.h>

#include <vector>

#include "platform/file_path.h"

namespace koravin::win {

std::wstring FilterForCommonDialog(std::string_view filter) {
  std::wstring wide = WideFromUtf8(filter);
  for (wchar_t& c : wide) {
    // "a|*.a||" becomes two zero-terminated items and an extra zero that ends the list.
    if (c == L'|') c = L'\0';
  }
  return wide;
}

std::string SystemFileChooser::ChooseInputFile(std::string_view title, std::string_view filter) {
  const std::wstring wideFilter = FilterForCommonDialog(filter);
  const std::wstring wideTitle = WideFromUtf8(title);
  // The zero at the start means that no file name is proposed.
  std::vector<wchar_t> path(32768, L'\0');  // the longest path the wide calls take

  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = owner_;
  dialog.lpstrFilter = wideFilter.c_str();
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = path.data();
  dialog.nMaxFile = static_cast<DWORD>(path.size());
  dialog.lpstrTitle = wideTitle.c_str();
  // The explorer style without hook or template: the system's modern dialog.
  dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_ENABLESIZING;
  if (!::GetOpenFileNameW(&dialog)) return std::string();  // cancelled
  // Reads up to the first zero, not the whole buffer.
  return Utf8FromWide(path.data());
}

}  // namespace koravin::win
