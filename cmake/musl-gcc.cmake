# SPDX-FileCopyrightText: 2026 The nodechain developers
# SPDX-License-Identifier: MIT
#
# Native build against musl rather than glibc, with Debian's musl-tools:
# musl-gcc is gcc with musl's headers, start files, libc.so and loader
# (/lib/ld-musl-<arch>.so.1). The programs it builds run on this machine.
#
#   cmake --toolchain cmake/musl-gcc.cmake
#
# musl-gcc also compiles the C++ sources: gcc's driver runs the C++ compiler
# for them, and unlike g++ links no libstdc++, which the deliverables do not
# use and Debian does not build for musl.

find_program(NODECHAIN_MUSL_GCC musl-gcc)
if(NOT NODECHAIN_MUSL_GCC)
  message(FATAL_ERROR "musl-gcc not found: install Debian's musl-tools")
endif()
set(CMAKE_C_COMPILER ${NODECHAIN_MUSL_GCC})
set(CMAKE_CXX_COMPILER ${NODECHAIN_MUSL_GCC})

# GoogleTest is C++ and needs libstdc++: the unit tests are left out, each
# module's reported skipped with this reason.
set(NODECHAIN_NO_GTEST "GoogleTest needs libstdc++, and Debian has none built for musl")

# The libc.so the programs link with, in the directory of the wrapper's specs
# file; the checks read from it the name programs record as NEEDED.
file(STRINGS ${NODECHAIN_MUSL_GCC} nodechain_musl_specs REGEX "-specs")
string(REGEX MATCH "-specs \"?([^\" ]+)" nodechain_musl_specs "${nodechain_musl_specs}")
if(NOT CMAKE_MATCH_1)
  message(FATAL_ERROR "${NODECHAIN_MUSL_GCC} names no specs file; cannot tell where musl's libc.so is")
endif()
get_filename_component(nodechain_musl_libdir ${CMAKE_MATCH_1} DIRECTORY)
set(NODECHAIN_LIBC_FILE ${nodechain_musl_libdir}/libc.so)
