# SPDX-FileCopyrightText: 2026 The nodechain developers
# SPDX-License-Identifier: MIT
#
# The build on a target whose programs are WebAssembly modules: WASI
# (cmake/cross-wasm32-wasi.cmake) and Emscripten (its own toolchain file,
# through cmake/cross-wasm32-emscripten.cmake); chosen by
# cmake/BuildFlags.cmake, which includes it before it checks the compiler's
# flags. It defines what cmake/platform/ELF.cmake defines (the list there),
# with WebAssembly's bodies. A module is linked whole, with no loader to
# bind it lazily or to harden: nothing of RELRO, -z or a PLT applies.
#   WASI has no shared libraries (the library is libnodechain.a alone, and
#   person_db_shared is not built).
#   Emscripten has: a side module, libnodechain.so, that a main module
#   loads when it starts.

# Flags of the ELF targets that WebAssembly goes without: the ELF linker's
# option; the stack protector and stack-clash protection, as the return
# addresses and the call stack are the engine's, out of reach of the
# program's memory (and wasi-libc has no __stack_chk_guard).
set(nodechain_platform_not_wanted LINKER:--no-copy-dt-needed-entries -fstack-protector-strong
  -fstack-clash-protection)
# A WASI module is linked whole and loaded at no address to randomise: its
# code is not position-independent (clang takes -pie for it, and drops it).
if(NOT EMSCRIPTEN)
  unset(CMAKE_POSITION_INDEPENDENT_CODE)
endif()
# A module is given nothing to load beside it: no preloading.
set(nodechain_platform_loads_modules OFF)

function(nodechain_platform_deliverable_link target)
endfunction()
function(nodechain_platform_test_link target)
endfunction()

function(nodechain_platform_shared_library target)
endfunction()

function(nodechain_platform_link_at_first_call target library failure_source)
  message(FATAL_ERROR "${CMAKE_SYSTEM_NAME} has no shared libraries for ${target} to take its calls from")
endfunction()

function(nodechain_platform_stand_in target dir)
  message(FATAL_ERROR "${CMAKE_SYSTEM_NAME} has no shared libraries to stand in for")
endfunction()
