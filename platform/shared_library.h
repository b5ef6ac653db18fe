// A shared library loaded while the program runs, for a dependency the program can do
// without (the system's OpenBLAS): a process that never needs it never maps it, and one
// that runs without it falls back on code of its own.
#pragma once

namespace koravin {

// The address of the function `symbol` in the shared library `library` (a file name the
// system's loader finds, such as "libopenblas.so.0"), which is loaded the first time and
// stays loaded; null when the library or the function is missing. On Windows always null:
// no such library is shipped there.
void* SharedLibrarySymbol(const char* library, const char* symbol);

}  // namespace koravin
