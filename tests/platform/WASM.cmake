# SPDX-FileCopyrightText: 2026 The nodechain developers
# SPDX-License-Identifier: MIT
#
# The checks of a WebAssembly build (included by tests/CMakeLists.txt for the
# target's binary format, as cmake/platform/WASM.cmake is for the build):
# those of tests/platform/ELF.cmake that have a WebAssembly form, read with
# wabt's wasm-objdump or run under node (tests/check_wasm.sh), and the
# programs as a user runs them (tests/check_program.sh). A module links no
# loader, imports only the engine's WASI functions and holds no search path
# or ELF hardening, so the ELF checks of those are not registered:
# docs/testing.md's table says why.

set(check_wasm bash ${PROJECT_SOURCE_DIR}/tests/check_wasm.sh)
# What the compiler is given for the target, for the check scripts' own
# builds of wrong modules and of a user's program.
set(target_flags --target=${CMAKE_C_COMPILER_TARGET} --sysroot=${CMAKE_SYSROOT})
list(JOIN target_flags " " target_flags)
set(wasm_environment AR=${CMAKE_AR})

# check_wasm(NAME CHECK FILE ARGS...): wasm.NAME, what tests/check_wasm.sh's
# CHECK reads in FILE.
function(check_wasm name check file)
  nodechain_check(wasm.${name} LABEL binaries COMMAND ${check_wasm} ${check} ${file} ${ARGN}
    ENVIRONMENT ${wasm_environment})
endfunction()

# The library's exports: the archive's objects define the two operations and
# nothing else that is not hidden.
check_wasm(nodechain.exports exports $<TARGET_FILE:nodechain> add_data_to_dll get_new_dll)

# The probe's answer is computed while it runs: WebAssembly is little-endian
# by definition, so a compiler may answer from that; its test function (or
# main, where it went inlined: __original_main, as WASI's start code calls
# it) stores, loads a byte back and compares it.
check_wasm(endian_probe.runtime_test runtime-test $<TARGET_FILE:endian_probe> machine_endianness_type
  __original_main main)

# The checks themselves, on modules made to be wrong: each must fail.
nodechain_check(wasm.checks_can_fail LABEL binaries
  COMMAND ${check_wasm} can-fail ${CMAKE_C_COMPILER} ${target_flags} ENVIRONMENT ${wasm_environment})

# nodechain_program_checks(PROGRAM EXPECTED [ALLOCATIONS N]): PROGRAM as a
# user runs it, under node (PROGRAM.as_user): bytes, status, arguments, a
# full device. A module can be given no preloaded module, so there is no
# line-buffered case and no failing calloc: ALLOCATIONS is not used.
function(nodechain_program_checks program expected)
  nodechain_check(${program}.as_user LABEL programs
    COMMAND bash ${PROJECT_SOURCE_DIR}/tests/check_program.sh output $<TARGET_FILE:${program}> ${expected})
endfunction()

# The installed tree, and programs of a user built against it.
nodechain_check(install.consumers LABEL consumers
  COMMAND ${check_wasm} install ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR} ${CMAKE_COMMAND} ${CMAKE_GENERATOR}
          ${CMAKE_TOOLCHAIN_FILE} ${CMAKE_C_COMPILER} ${target_flags})
