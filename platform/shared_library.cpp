#include "platform/shared_library.h"

#ifndef _WIN32
#include <dlfcn.h>
#endif

namespace koravin {

#ifdef _WIN32

void* SharedLibrarySymbol(const char* /*library*/, const char* /*symbol*/) { return nullptr; }

#else

void* SharedLibrarySymbol(const char* library, const char* symbol) {
  // Loaded once and never closed (dlopen counts references: a second call finds it loaded).
  void* handle = dlopen(library, RTLD_NOW | RTLD_LOCAL);
  return handle == nullptr ? nullptr : dlsym(handle, symbol);
}

#endif

}  // namespace koravin
