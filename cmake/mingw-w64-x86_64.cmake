# Cross build for 64-bit Windows with Debian's MinGW-w64 (posix thread model), the tests run
# under wine:  cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(koravin_mingw x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${koravin_mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${koravin_mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${koravin_mingw}-windres)

# Headers and libraries of the target only; programs (wine, the code generators) of the
# build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${koravin_mingw})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# One .exe that runs on its own: the C and C++ runtimes and winpthreads linked in.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Test programs run under wine, in a prefix of the build's own (created on first use;
# scripts/build-windows.sh initialises it once), quiet, without the Mono and Gecko installers,
# without menu entries and icons in the user's home (winemenubuilder), and in a UTF-8 locale,
# through which wine reads the arguments and the names on disk.
# Debian's `wine` launcher starts the 64-bit loader when only wine64 is installed.
find_program(KORAVIN_WINE NAMES wine wine64 wine-stable)
set(KORAVIN_WINEPREFIX "${CMAKE_BINARY_DIR}/wine-prefix" CACHE PATH "wine prefix of the tests")
if(KORAVIN_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR env WINEPREFIX=${KORAVIN_WINEPREFIX} WINEDEBUG=-all
      WINEDLLOVERRIDES=mscoree,mshtml,winemenubuilder.exe=d LC_ALL=C.UTF-8 ${KORAVIN_WINE})
endif()
