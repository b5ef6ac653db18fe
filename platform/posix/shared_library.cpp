#include "platform/shared_library.h"

#include <dlfcn.h>

namespace koravin {

void* SharedLibrarySymbol(const char* library, const char* symbol) {
  // Loaded once and never closed (dlopen counts references: a second call finds it loaded).
  void* handle = dlopen(library, RTLD_NOW | RTLD_LOCAL);
  return handle == nullptr ? nullptr : dlsym(handle, symbol);
}

}  // namespace koravin
