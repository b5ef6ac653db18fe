// <windows.h> as the program uses it: without the min and max macros and the rarely used
// parts, and without the DeleteFile macro, which would rename any member of that name.
#pragma once

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#undef DeleteFile
#endif
