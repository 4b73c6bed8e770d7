# SPDX-FileCopyrightText: 2026 The nodechain developers
# SPDX-License-Identifier: MIT
#
# Cross build for Windows with Debian's MinGW-w64 (g++-mingw-w64-x86-64-posix
# or g++-mingw-w64-i686-posix), and wine to run what is built: ctest runs
# every program of the target under wine, as the Linux cross builds run
# theirs under qemu-user.
#
#   cmake --toolchain cmake/cross-windows.cmake -DNODECHAIN_CROSS_TARGET=i686
#
# NODECHAIN_CROSS_TARGET is the processor, x86_64 (64-bit Windows, PE32+)
# or i686 (32-bit Windows, PE32), or the name of its cross-windows-<processor>
# preset, which is what the presets pass; CMake reads this file again for
# each compile check, which gets it through CMAKE_TRY_COMPILE_PLATFORM_VARIABLES.
#
# wine keeps its Windows tree (the prefix) in the build directory, made at
# the first configure (cmake/platform/PE.cmake); it runs quietly and lets an
# unhandled exception end the program rather than start a debugger.
# Checked with Debian 12's MinGW-w64 (gcc 12) and wine 8, and unstable's
# (gcc 16, wine 10).

# The processors, each with the wine loader that runs its programs: wine64
# for 64-bit ones; for 32-bit ones wine, which Debian's wine32 package
# brings (wine64 alone exits 0 on a 32-bit program without running it).
set(nodechain_windows_processors x86_64 i686)
set(nodechain_windows_x86_64_wine wine64)
set(nodechain_windows_i686_wine wine)

list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES NODECHAIN_CROSS_TARGET)
string(REGEX REPLACE "^cross-windows-" "" nodechain_windows_processor "${NODECHAIN_CROSS_TARGET}")
if(NOT nodechain_windows_processor IN_LIST nodechain_windows_processors)
  list(JOIN nodechain_windows_processors ", " nodechain_windows_known)
  message(FATAL_ERROR "NODECHAIN_CROSS_TARGET is \"${NODECHAIN_CROSS_TARGET}\"; "
    "set it to one of the Windows processors: ${nodechain_windows_known}")
endif()

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${nodechain_windows_processor})
set(NODECHAIN_CROSS_TRIPLET ${nodechain_windows_processor}-w64-mingw32)
set(CMAKE_C_COMPILER ${NODECHAIN_CROSS_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${NODECHAIN_CROSS_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${NODECHAIN_CROSS_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${NODECHAIN_CROSS_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Debian's /usr/bin/wine is a script that runs the 32-bit loader if it is
# installed, else wine64, after a word on stderr: the suite calls the loader
# itself, Debian's in /usr/lib/wine first, else one on PATH. -DNODECHAIN_WINE=
# names another.
set(nodechain_wine ${nodechain_windows_${nodechain_windows_processor}_wine})
find_program(NODECHAIN_WINE NAMES ${nodechain_wine} PATHS /usr/lib/wine NO_DEFAULT_PATH NO_CACHE)
find_program(NODECHAIN_WINE NAMES ${nodechain_wine} NO_CACHE)
if(NOT NODECHAIN_WINE)
  set(NODECHAIN_WINE ${nodechain_wine})
endif()
# Its server, which the suite keeps running while it runs
# (tests/wine_server.sh): beside the loader, in /usr/lib/wine (Debian 12's
# wrapper, which picks the 64-bit server), or in the host's
# /usr/lib/MULTIARCH/wine (unstable's, where /usr/bin/wine64 is a script
# that runs the loader there), else on PATH.
get_filename_component(nodechain_wine_dir "${NODECHAIN_WINE}" DIRECTORY)
file(GLOB nodechain_wine_dirs LIST_DIRECTORIES true /usr/lib/${CMAKE_HOST_SYSTEM_PROCESSOR}-*/wine)
find_program(NODECHAIN_WINESERVER NAMES wineserver PATHS ${nodechain_wine_dir} /usr/lib/wine ${nodechain_wine_dirs}
  NO_DEFAULT_PATH NO_CACHE)
find_program(NODECHAIN_WINESERVER NAMES wineserver NO_CACHE)
if(NOT NODECHAIN_WINESERVER)
  set(NODECHAIN_WINESERVER wineserver)
endif()
set(NODECHAIN_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix)
# No display driver either: wine 10's Wayland driver, started for nothing a
# console program needs, says on stderr that it finds no Wayland display.
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/env WINEPREFIX=${NODECHAIN_WINE_PREFIX} WINEDEBUG=-all
  WINEDLLOVERRIDES=winedbg.exe,winewayland.drv=d ${NODECHAIN_WINE})
