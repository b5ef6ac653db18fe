// koravin.exe itself, as a user meets it: started as a program of its own, its window found
// by the caption of template 102, driven from outside by window messages (the fields, the
// buttons, the system's open-file dialog, the message boxes), and its outputs compared with
// the golden files of the Linux dialog and of the run's tests (the run's date aside).
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "dialog/controls.h"
#include "dialog/layout.h"
#include "platform/file_path.h"
#include "platform/windows_api.h"
#include "tests/support/recording_host.h"

namespace koravin::win {
namespace {

using namespace koravin::dialog;
using koravin::testing::ReadBytes;
using koravin::testing::ScratchFolder;
using koravin::testing::WriteBytes;

constexpr auto kPatience = std::chrono::seconds(60);  // a fresh wine prefix is slow to start

std::string Text(HWND window) {
  wchar_t text[4096] = {};
  ::SendMessageTimeoutW(window, WM_GETTEXT, 4096, reinterpret_cast<LPARAM>(text),
                        SMTO_ABORTIFHUNG, 5000, nullptr);
  return Utf8FromWide(text);
}

// Waits until `find` gives a window.
HWND WaitFor(const std::function<HWND()>& find) {
  const auto end = std::chrono::steady_clock::now() + kPatience;
  while (std::chrono::steady_clock::now() < end) {
    if (HWND found = find(); found != nullptr && ::IsWindowVisible(found)) return found;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return nullptr;
}

// A dialog window of the process with this caption (UTF-8).
HWND FindDialog(DWORD process, std::string_view caption) {
  struct Search {
    DWORD process;
    std::wstring caption;
    HWND found = nullptr;
  } search{process, WideFromUtf8(caption)};
  ::EnumWindows(
      [](HWND window, LPARAM data) -> BOOL {
        auto* s = reinterpret_cast<Search*>(data);
        DWORD owner = 0;
        ::GetWindowThreadProcessId(window, &owner);
        wchar_t name[16] = {};
        ::GetClassNameW(window, name, 16);
        wchar_t caption[512] = {};
        ::GetWindowTextW(window, caption, 512);
        if (owner == s->process && std::wstring_view(name) == L"#32770" && s->caption == caption) {
          s->found = window;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// The text of a message box (its static text with something in it).
std::string MessageBoxText(HWND box) {
  std::string text;
  HWND child = nullptr;
  while ((child = ::FindWindowExW(box, child, L"Static", nullptr)) != nullptr) {
    const std::string line = Text(child);
    if (!line.empty()) text = line;
  }
  return text;
}

// The path of the file-name field of the open-file dialog: the edit of the file-name combo
// box of the explorer-style dialog, or its plain edit.
HWND FileNameField(HWND fileDialog) {
  constexpr int kFileNameCombo = 0x47c;  // cmb13
  constexpr int kFileNameEdit = 0x480;   // edt1
  if (HWND combo = ::GetDlgItem(fileDialog, kFileNameCombo); combo != nullptr) {
    if (HWND edit = ::FindWindowExW(combo, nullptr, L"Edit", nullptr)) return edit;
    return combo;
  }
  return ::GetDlgItem(fileDialog, kFileNameEdit);
}

std::string WithoutRunDate(std::string report) {
  const std::string key = "Izvedba: ";
  const std::size_t at = report.find(key);
  if (at != std::string::npos) {
    const std::size_t end = report.find('\r', at);
    report.replace(at, end - at, key + "(run date)");
  }
  return report;
}

class KoravinExe : public ::testing::Test {
 protected:
  void TearDown() override {
    if (process_.hProcess != nullptr) {
      if (::WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) {
        ::TerminateProcess(process_.hProcess, 99);
      }
      ::CloseHandle(process_.hProcess);
      ::CloseHandle(process_.hThread);
    }
  }

  HWND Start() {
    std::wstring command = L"\"" + WideFromUtf8(KORAVIN_EXE) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                          &startup, &process_)) {
      ADD_FAILURE() << "cannot start " << KORAVIN_EXE << ": " << ::GetLastError();
      return nullptr;
    }
    const std::string caption = MainDialogTemplate().caption;
    return WaitFor([&] { return FindDialog(process_.dwProcessId, caption); });
  }

  // Waits for the next box that the dialog owns, checks its caption and text, presses OK.
  void Acknowledge(std::string_view caption, std::string_view text) {
    HWND box = WaitFor([&] { return FindOwnedBox(); });
    ASSERT_NE(box, nullptr) << "no box " << caption;
    EXPECT_EQ(Text(box), caption);
    EXPECT_EQ(MessageBoxText(box), text);
    ::PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    WaitFor([&] { return ::IsWindow(box) ? nullptr : ::GetDesktopWindow(); });
  }

  // A dialog window of the program that has an owner (a message box, the About box).
  HWND FindOwnedBox() {
    struct Search {
      DWORD process;
      HWND found = nullptr;
    } search{process_.dwProcessId};
    ::EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
          auto* s = reinterpret_cast<Search*>(data);
          DWORD owner = 0;
          ::GetWindowThreadProcessId(window, &owner);
          wchar_t name[16] = {};
          ::GetClassNameW(window, name, 16);
          if (owner == s->process && std::wstring_view(name) == L"#32770" &&
              ::GetWindow(window, GW_OWNER) != nullptr && ::IsWindowVisible(window)) {
            s->found = window;
            return FALSE;
          }
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
  }

  DWORD ExitCode() {
    ::WaitForSingleObject(process_.hProcess, 30000);
    DWORD code = 0;
    ::GetExitCodeProcess(process_.hProcess, &code);
    return code;
  }

  PROCESS_INFORMATION process_{};
};

TEST_F(KoravinExe, OpensTheDialogAndEndsWithIzhod) {
  HWND dialog = Start();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(Text(::GetDlgItem(dialog, kIdFileName)), "< -- izberi datoteko");
  EXPECT_EQ(::SendMessageW(::GetDlgItem(dialog, kIdD9617), BM_GETCHECK, 0, 0), BST_CHECKED);

  // The About box from the system menu, closed with its "V redu".
  ::PostMessageW(dialog, WM_SYSCOMMAND, kIdmAboutBox, 0);
  HWND about = WaitFor([&] { return FindDialog(process_.dwProcessId, " O programu ..."); });
  ASSERT_NE(about, nullptr);
  EXPECT_EQ(::GetWindow(about, GW_OWNER), dialog);
  ::PostMessageW(::GetDlgItem(about, kIdOk), BM_CLICK, 0, 0);
  WaitFor([&] { return ::IsWindow(about) ? nullptr : ::GetDesktopWindow(); });

  ::PostMessageW(::GetDlgItem(dialog, kIdCancel), BM_CLICK, 0, 0);
  EXPECT_EQ(ExitCode(), 0u);
}

// A run chosen through the program's own controls and the system's open-file dialog writes
// the bytes that the Linux dialog writes.
TEST_F(KoravinExe, ARunWritesTheSameBytesAsTheLinuxDialog) {
  const ScratchFolder folder("koravin-exe");
  const std::string data = std::string(KORAVIN_TEST_DATA_DIR) + "/";
  WriteBytes(folder.File("tocke.xyz"), ReadBytes(data + "xyz/tocke.xyz"));

  HWND dialog = Start();
  ASSERT_NE(dialog, nullptr);
  for (const auto& [id, text] : {std::pair{kIdYear, L"2021"}, std::pair{kIdMonth, L"07"},
                                 std::pair{kIdDay, L"01"}}) {
    ::SendMessageW(::GetDlgItem(dialog, id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
  }

  ::PostMessageW(::GetDlgItem(dialog, kIdFile), BM_CLICK, 0, 0);
  HWND files = WaitFor([&] { return FindDialog(process_.dwProcessId, " Izbor datoteke"); });
  ASSERT_NE(files, nullptr) << "no open-file dialog";
  EXPECT_EQ(::GetWindow(files, GW_OWNER), dialog);
  HWND types = ::GetDlgItem(files, 0x470);  // cmb1: the file types, the first selected
  ASSERT_NE(types, nullptr);
  wchar_t first[128] = {};
  ::SendMessageW(types, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(first));
  EXPECT_EQ(Utf8FromWide(first), "CRD-datoteke (*.crd)");
  EXPECT_EQ(::SendMessageW(types, CB_GETCURSEL, 0, 0), 0);
  HWND name = FileNameField(files);
  ASSERT_NE(name, nullptr);
  const std::wstring path = WideFromUtf8(folder.File("tocke.xyz"));
  ::SendMessageW(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()));
  ::PostMessageW(files, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  WaitFor([&] { return ::IsWindow(files) ? nullptr : ::GetDesktopWindow(); });
  EXPECT_EQ(Text(::GetDlgItem(dialog, kIdFileName)), "TOCKE.XYZ");

  ::PostMessageW(::GetDlgItem(dialog, kIdOk), BM_CLICK, 0, 0);
  // Two lines of the file are no points, two points lie outside the domain; then the notice
  // of the output.
  Acknowledge(" Opozorilo", "V vhodni datoteki sta 2 vrstici z neustreznim številom elementov!   ");
  Acknowledge(" Obvestilo",
              "V vhodni datoteki sta 2 točki zunaj definicijskega območja transformacije. "
              "Glej datoteko TOCKE_ITRF2014.rep!   ");
  Acknowledge(" Obvestilo",
              "Transformirana datoteka TOCKE_ITRF2014.XYZ je v isti mapi kot izvorna datoteka.   ");
  EXPECT_EQ(ReadBytes(folder.File("tocke_ITRF2014.xyz")), ReadBytes(data + "xyz/tocke_ITRF2014.xyz"));
  EXPECT_EQ(WithoutRunDate(ReadBytes(folder.File("tocke_ITRF2014.rep"))),
            WithoutRunDate(ReadBytes(data + "report/tocke_ITRF2014.rep")));
  EXPECT_EQ(Text(::GetDlgItem(dialog, kIdFileName)), "< -- izberi datoteko");

  ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  EXPECT_EQ(ExitCode(), 0u);
}

}  // namespace
}  // namespace koravin::win
