#include "platform/shared_library.h"

namespace koravin {

// No such library is shipped with the Windows build: the callers' own code serves.
void* SharedLibrarySymbol(const char* /*library*/, const char* /*symbol*/) { return nullptr; }

}  // namespace koravin
