# SPDX-FileCopyrightText: 2026 The nodechain developers
# SPDX-License-Identifier: MIT
#
# Cross build for WebAssembly under WASI (preview 1) with clang, lld and
# Debian's wasi-libc (packages clang, lld, wasi-libc,
# libclang-rt-14-dev-wasm32, or the clang-N one of the release), and node
# to run what is built: ctest runs every program of the target under node
# (cmake/run_wasi.mjs), as the Linux cross builds run theirs under qemu-user.
#
#   cmake --toolchain cmake/cross-wasm32-wasi.cmake
#
# The programs and the archive libnodechain.a are built; WASI has no shared
# libraries, and Debian has no C++ runtime for it, which the deliverables do
# without (-nostdlib++). The platform's settings are in cmake/platform/WASM.cmake
# (and cmake/modules/Platform/WASI.cmake, for a CMake that knows no WASI:
# apart from cmake/platform/, which a case-insensitive checkout would take
# for the same directory).

set(CMAKE_SYSTEM_NAME WASI)
set(CMAKE_SYSTEM_PROCESSOR wasm32)
list(APPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR}/modules)
set(NODECHAIN_CROSS_TRIPLET wasm32-wasi)

set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_COMPILER_TARGET ${NODECHAIN_CROSS_TRIPLET})
set(CMAKE_CXX_COMPILER_TARGET ${NODECHAIN_CROSS_TRIPLET})
find_program(NODECHAIN_WASM_AR NAMES llvm-ar llvm-ar-19 llvm-ar-18 llvm-ar-17 llvm-ar-16 llvm-ar-15 llvm-ar-14 NO_CACHE)
if(NODECHAIN_WASM_AR)
  set(CMAKE_AR ${NODECHAIN_WASM_AR})
endif()
# wasi-libc's headers and libraries: with /usr as its root, clang looks in
# /usr/include/wasm32-wasi (ahead of /usr/include) and /usr/lib/wasm32-wasi.
set(CMAKE_SYSROOT /usr)
# The programs link no C++ runtime.
set(CMAKE_CXX_LINK_FLAGS -nostdlib++)

set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# node's WASI prints a warning that it is experimental on stderr, which the
# checks compare byte for byte.
find_program(NODECHAIN_NODE NAMES node nodejs NO_CACHE)
if(NOT NODECHAIN_NODE)
  set(NODECHAIN_NODE node)
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR ${NODECHAIN_NODE} --no-warnings ${CMAKE_CURRENT_LIST_DIR}/run_wasi.mjs)
