# SPDX-FileCopyrightText: 2026 The nodechain developers
# SPDX-License-Identifier: MIT
#
# Cross build for 64-bit Windows with Debian's MinGW-w64 (g++-mingw-w64-
# x86-64-posix), and wine (wine64) to run what is built: ctest runs every
# program of the target under wine, as the Linux cross builds run theirs
# under qemu-user.
#
#   cmake --toolchain cmake/cross-windows-x86_64.cmake
#
# wine keeps its Windows tree (the prefix) in the build directory, made at
# the first configure (cmake/platform/PE.cmake); it runs quietly and lets an
# unhandled exception end the program rather than start a debugger.
# Checked with Debian 12's MinGW-w64 (gcc 12) and wine 8, and unstable's
# (gcc 16, wine 10).

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(NODECHAIN_CROSS_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${NODECHAIN_CROSS_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${NODECHAIN_CROSS_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${NODECHAIN_CROSS_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${NODECHAIN_CROSS_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Debian's /usr/bin/wine runs wine64 for a 64-bit program, after a word on
# stderr about the missing 32-bit wine: the suite calls wine64 itself.
find_program(NODECHAIN_WINE NAMES wine64 PATHS /usr/lib/wine NO_CACHE)
if(NOT NODECHAIN_WINE)
  set(NODECHAIN_WINE wine64)
endif()
set(NODECHAIN_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix)
# No display driver either: wine 10's Wayland driver, started for nothing a
# console program needs, says on stderr that it finds no Wayland display.
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/env WINEPREFIX=${NODECHAIN_WINE_PREFIX} WINEDEBUG=-all
  WINEDLLOVERRIDES=winedbg.exe,winewayland.drv=d ${NODECHAIN_WINE})
