# SPDX-FileCopyrightText: 2026 The nodechain developers
# SPDX-License-Identifier: MIT
#
# The WASI platform, for CMake (cmake/cross-wasm32-wasi.cmake puts this
# directory on its module path): programs are .wasm modules, linked
# statically; there are no shared libraries.

# A Unix-like C library, wasi-libc: object files are .o.
set(WASI 1)
set(UNIX 1)
set(CMAKE_EXECUTABLE_SUFFIX .wasm)
set(CMAKE_STATIC_LIBRARY_PREFIX lib)
set(CMAKE_STATIC_LIBRARY_SUFFIX .a)
set_property(GLOBAL PROPERTY TARGET_SUPPORTS_SHARED_LIBS FALSE)

# A program is linked from its objects by clang and wasm-ld alone. Given an
# optimisation level at link time, clang also runs binaryen's wasm-opt on the
# module where one is on PATH, which drops the function names; so the link
# line takes the link flags (with the target and root CMake adds), not the
# compile flags.
foreach(lang C CXX)
  set(CMAKE_${lang}_LINK_EXECUTABLE
    "<CMAKE_${lang}_COMPILER> <CMAKE_${lang}_LINK_FLAGS> <LINK_FLAGS> <OBJECTS> -o <TARGET> <LINK_LIBRARIES>")
endforeach()
