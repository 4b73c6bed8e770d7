# SPDX-FileCopyrightText: 2026 The nodechain developers
# SPDX-License-Identifier: MIT
#
# The WASI platform, for a CMake that has none (before 3.31; a newer one
# prefers its own): cmake/cross-wasm32-wasi.cmake puts cmake/modules on its
# module path. What the build needs of WASI whichever file CMake takes is set
# in cmake/platform/WASM.cmake.

# A Unix-like C library, wasi-libc: object files are .o.
set(WASI 1)
set(UNIX 1)
set(CMAKE_STATIC_LIBRARY_PREFIX lib)
set(CMAKE_STATIC_LIBRARY_SUFFIX .a)
