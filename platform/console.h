// The command line and the standard streams, in UTF-8 on every platform. On Windows the
// arguments come from the wide command line, and a console is written in UTF-16, so that
// names and messages with č, š and ž survive whatever the console's code page.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace koravin {

// The program's arguments (argv[0] included) in UTF-8: argv itself on POSIX, the wide
// command line (GetCommandLineW) converted on Windows, never the ANSI code page.
std::vector<std::string> Utf8Arguments(int argc, char** argv);

// Standard input, output and error carry bytes as they are: no CR LF translation on
// Windows (a redirected output holds what the Linux build writes), and a Windows console
// takes the progress line's control sequences.
void PrepareStandardStreams();

// Writes UTF-8 text to a standard stream: to a Windows console as UTF-16 (WriteConsoleW),
// elsewhere (files, pipes, POSIX terminals) as the UTF-8 bytes.
void WriteText(std::FILE* stream, std::string_view utf8);

// True when the stream is a terminal (a console window on Windows; the NUL device is not).
bool IsTerminal(std::FILE* stream);

}  // namespace koravin
