# Cross build for one Linux target with Debian's cross compiler
# (g++-TRIPLET), its sysroot /usr/TRIPLET, and qemu-user to run what is
# built: ctest runs every program of the target under the emulator.
#
#   cmake --toolchain cmake/cross-linux-gnu.cmake -DNODECHAIN_CROSS_TRIPLET=aarch64-linux-gnu
#
# The cross-<architecture> presets set the triplet. CMake reads this file
# again for each compile check, which gets the triplet through
# CMAKE_TRY_COMPILE_PLATFORM_VARIABLES.

# triplet, then the qemu-user program that runs its code.
set(nodechain_cross_emulators
  i686-linux-gnu qemu-i386
  arm-linux-gnueabihf qemu-arm
  aarch64-linux-gnu qemu-aarch64
  riscv64-linux-gnu qemu-riscv64
  powerpc64le-linux-gnu qemu-ppc64le
  powerpc64-linux-gnu qemu-ppc64
  powerpc-linux-gnu qemu-ppc
  mips-linux-gnu qemu-mips
  mipsel-linux-gnu qemu-mipsel
  mips64el-linux-gnuabi64 qemu-mips64el
  sparc64-linux-gnu qemu-sparc64
  m68k-linux-gnu qemu-m68k
  s390x-linux-gnu qemu-s390x
  alpha-linux-gnu qemu-alpha
  hppa-linux-gnu qemu-hppa)

list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES NODECHAIN_CROSS_TRIPLET)
set(emulator "")
while(nodechain_cross_emulators)
  list(POP_FRONT nodechain_cross_emulators triplet qemu)
  if(triplet STREQUAL "${NODECHAIN_CROSS_TRIPLET}")
    set(emulator ${qemu})
  endif()
endwhile()
if(NOT emulator)
  message(FATAL_ERROR "Set NODECHAIN_CROSS_TRIPLET to one of the triplets in ${CMAKE_CURRENT_LIST_FILE}")
endif()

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
set(CMAKE_CROSSCOMPILING_EMULATOR ${emulator} -L ${NODECHAIN_CROSS_SYSROOT})
