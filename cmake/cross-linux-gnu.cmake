# SPDX-FileCopyrightText: 2026 The nodechain developers
#
# SPDX-License-Identifier: MIT

# Cross build for one Linux target of cmake/cross-targets.txt with Debian's
# cross compiler (g++-TRIPLET), its sysroot /usr/TRIPLET, and qemu-user to
# run what is built: ctest runs every program of the target under the
# emulator. NODECHAIN_CROSS_ARCH is the target's architecture, the first
# column of its row; the cross-linux preset takes it from the environment,
# and builds in build/cross-<architecture>:
#
#   NODECHAIN_CROSS_ARCH=arm64 cmake --workflow --preset cross-linux
#   cmake -S . -B build/arm64 --toolchain cmake/cross-linux-gnu.cmake -DNODECHAIN_CROSS_ARCH=arm64
#
# CMake reads this file again for each compile check, which gets the target
# through CMAKE_TRY_COMPILE_PLATFORM_VARIABLES.

include(${CMAKE_CURRENT_LIST_DIR}/CrossTargets.cmake)
nodechain_read_cross_targets(${CMAKE_CURRENT_LIST_DIR}/cross-targets.txt)

list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES NODECHAIN_CROSS_ARCH)
if(NOT NODECHAIN_CROSS_ARCH IN_LIST nodechain_cross_architectures)
  list(JOIN nodechain_cross_architectures " " nodechain_cross_known)
  message(FATAL_ERROR "NODECHAIN_CROSS_ARCH is \"${NODECHAIN_CROSS_ARCH}\"; "
    "set it to one of the architectures of ${CMAKE_CURRENT_LIST_DIR}/cross-targets.txt: ${nodechain_cross_known}")
endif()
set(NODECHAIN_CROSS_TRIPLET ${nodechain_cross_${NODECHAIN_CROSS_ARCH}_triplet})

set(CMAKE_SYSTEM_NAME Linux)
string(REGEX REPLACE "-.*" "" CMAKE_SYSTEM_PROCESSOR "${NODECHAIN_CROSS_TRIPLET}")
set(CMAKE_C_COMPILER ${NODECHAIN_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${NODECHAIN_CROSS_TRIPLET}-g++)

# The compiler finds the target's headers and libraries by itself; CMake
# looks for packages and libraries in the target's tree only.
set(CMAKE_FIND_ROOT_PATH /usr/${NODECHAIN_CROSS_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The guest's / is the sysroot, for its loader and libraries.
set(NODECHAIN_CROSS_SYSROOT /usr/${NODECHAIN_CROSS_TRIPLET})
set(CMAKE_CROSSCOMPILING_EMULATOR ${nodechain_cross_${NODECHAIN_CROSS_ARCH}_emulator} -L ${NODECHAIN_CROSS_SYSROOT})
