// The console on Windows: the arguments from the wide command line, the standard streams in
// binary mode, and a console window written in UTF-16.
#include "platform/console.h"

#include <fcntl.h>
#include <io.h>

#include "platform/file_path.h"
#include "platform/windows_api.h"
// after windows.h, whose types it uses
#include <shellapi.h>

namespace koravin {
namespace {

// The console behind a stream, or nothing when the stream goes to a file, a pipe or NUL.
HANDLE ConsoleOf(std::FILE* stream) {
  const intptr_t handle = ::_get_osfhandle(::_fileno(stream));
  if (handle == -1) return nullptr;
  DWORD mode = 0;
  return ::GetConsoleMode(reinterpret_cast<HANDLE>(handle), &mode)
             ? reinterpret_cast<HANDLE>(handle)
             : nullptr;
}

}  // namespace

std::vector<std::string> Utf8Arguments(int argc, char** argv) {
  int count = 0;
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (wide == nullptr) return std::vector<std::string>(argv, argv + argc);
  std::vector<std::string> arguments;
  arguments.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) arguments.push_back(Utf8FromWide(wide[i]));
  ::LocalFree(wide);
  return arguments;
}

void PrepareStandardStreams() {
  for (std::FILE* stream : {stdin, stdout, stderr}) ::_setmode(::_fileno(stream), _O_BINARY);
  // Windows 10 consoles interpret "\r" and "erase to end of line" once asked to; older
  // ones keep the mode as it was.
  if (const HANDLE console = ConsoleOf(stderr)) {
    DWORD mode = 0;
    if (::GetConsoleMode(console, &mode)) {
      ::SetConsoleMode(console, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
    }
  }
}

void WriteText(std::FILE* stream, std::string_view utf8) {
  if (const HANDLE console = ConsoleOf(stream)) {
    std::fflush(stream);
    const std::wstring wide = WideFromUtf8(utf8);
    DWORD written = 0;
    ::WriteConsoleW(console, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
    return;
  }
  std::fwrite(utf8.data(), 1, utf8.size(), stream);
}

bool IsTerminal(std::FILE* stream) { return ConsoleOf(stream) != nullptr; }

}  // namespace koravin
