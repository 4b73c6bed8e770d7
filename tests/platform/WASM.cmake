# SPDX-FileCopyrightText: 2026 The nodechain developers
# SPDX-License-Identifier: MIT
#
# The checks of a WebAssembly build (included by tests/CMakeLists.txt for the
# target's binary format, as cmake/platform/WASM.cmake is for the build):
# those of tests/platform/ELF.cmake that have a WebAssembly form, read with
# wabt's wasm-objdump or run under node (tests/check_binary.sh with its
# WebAssembly part, tests/format/WASM.sh, registered with check_binary), the
# programs as a user runs them (tests/check_program.sh), and the installed
# tree (tests/check_install.sh with tests/install/WASM.sh). A module links no
# loader, imports only the engine's WASI functions and holds no search path
# or ELF hardening, so the ELF checks of those are not registered:
# docs/testing.md's table says why.

set(check_binary_script bash ${PROJECT_SOURCE_DIR}/tests/check_binary.sh WASM)
# What the compiler is given for the target, for the check scripts' own
# builds of wrong modules and of a user's program (NODECHAIN_TARGET_FLAGS).
# (emcc needs none.)
set(target_flags "")
if(CMAKE_C_COMPILER_TARGET)
  set(target_flags "--target=${CMAKE_C_COMPILER_TARGET} --sysroot=${CMAKE_SYSROOT}")
endif()
# A program of a user's is linked for node as ours are
# (cmake/platform/WASM.cmake; NODECHAIN_PROGRAM_FLAGS).
list(JOIN nodechain_emscripten_program_flags " " program_flags)
set(wasm_environment AR=${CMAKE_AR} "NODECHAIN_TARGET_FLAGS=${target_flags}" "NODECHAIN_PROGRAM_FLAGS=${program_flags}")

# The library's exports: the archive's objects define the two operations and
# nothing else that is not hidden; the side module exports them and nothing
# else but the engine's hooks.
# (The library's targets are defined after the tests': list/.)
set(libraries nodechain)
if(NODECHAIN_HAS_SHARED_LIBRARIES)
  list(APPEND libraries nodechain_static)
endif()
foreach(library IN LISTS libraries)
  check_binary(${library}.exports exports $<TARGET_FILE:${library}> ${nodechain_functions}
    ENVIRONMENT ${wasm_environment})
endforeach()

# The probe's answer is computed while it runs: WebAssembly is little-endian
# by definition, so a compiler may answer from that; its test function (or
# main, where it went inlined: __original_main, as WASI's start code calls
# it) stores, loads a byte back and compares it.
# Under Emscripten the program is a JavaScript file, its code the module
# beside it.
if(EMSCRIPTEN)
  set(probe_module $<TARGET_FILE_DIR:endian_probe>/$<TARGET_FILE_BASE_NAME:endian_probe>.wasm)
else()
  set(probe_module $<TARGET_FILE:endian_probe>)
endif()
check_binary(endian_probe.runtime_test stores-and-loads ${probe_module} machine_endianness_type __original_main main
  ENVIRONMENT ${wasm_environment})

# The checks themselves, on modules made to be wrong, and with Emscripten on
# copies of person_db_shared whose loader is changed: each must fail.
# The stand-ins for the side module, each with one function only.
set(loader_mutants "")
if(NODECHAIN_HAS_SHARED_LIBRARIES)
  nodechain_stand_ins()
  set(loader_mutants $<TARGET_FILE:person_db_shared> $<TARGET_FILE_NAME:nodechain> $<TARGET_FILE_DIR:nodechain>
    ${nodechain_stand_in_dirs} ${PROJECT_SOURCE_DIR}/people/tests/report.txt)
endif()
nodechain_check(wasm.checks_can_fail LABEL binaries
  COMMAND ${check_binary_script} can-fail ${CMAKE_C_COMPILER} ${loader_mutants} ENVIRONMENT ${wasm_environment})

# nodechain_gtest_program(TARGET): what a GoogleTest program links besides
# GoogleTest: nothing here.
function(nodechain_gtest_program target)
endfunction()

# nodechain_program_checks(PROGRAM EXPECTED [ALLOCATIONS N]): PROGRAM as a
# user runs it, under node (PROGRAM.as_user): bytes, status, arguments, a
# full device. A module can be given no preloaded module, so there is no
# line-buffered case and no failing calloc: ALLOCATIONS is not used.
# Under Emscripten, person_db_shared finds libnodechain.so through
# LD_LIBRARY_PATH (people/load_libraries.js.in).
# Under Emscripten, also PROGRAM's page in chromium (browser.PROGRAM.page):
# it shows exactly EXPECTED and the status 0.
function(nodechain_program_checks program expected)
  nodechain_check(${program}.as_user LABEL programs
    COMMAND bash ${PROJECT_SOURCE_DIR}/tests/check_program.sh output $<TARGET_FILE:${program}> ${expected} WASM
    ENVIRONMENT LD_LIBRARY_PATH=$<TARGET_FILE_DIR:nodechain>)
  if(EMSCRIPTEN)
    browser_check(${program}.page output $<TARGET_FILE_DIR:${program}_page>/${program}.html ${expected})
  endif()
endfunction()

# The programs' pages (Emscripten; cmake/platform/WASM.cmake), opened in
# headless chromium by tests/check_page.sh, which reads them with
# playwright-core: browser.driver installs it (npm ci) in the build tree,
# where it skips, saying why, when it cannot, and so then do the checks
# that need it; browser_check(NAME MODE ARGS...) registers browser.NAME,
# check_page.sh MODE with the driver (ARGS may end with
# ENVIRONMENT NAME=VALUE..., as for nodechain_check).
# (Called from the programs' directories too: it names its paths itself.)
function(browser_check name mode)
  nodechain_check(browser.${name} LABEL browser
    COMMAND bash ${PROJECT_SOURCE_DIR}/tests/check_page.sh ${mode} ${PROJECT_BINARY_DIR}/tests/browser ${ARGN})
  if(mode STREQUAL "driver")
    set_tests_properties(browser.${name} PROPERTIES FIXTURES_SETUP browser.driver TIMEOUT 300)
  else()
    set_tests_properties(browser.${name} PROPERTIES FIXTURES_REQUIRED browser.driver)
  endif()
endfunction()
if(EMSCRIPTEN)
  browser_check(driver driver)
endif()

# What a user sees when person_db_shared's side module is missing, or lacks
# a function: the stand-ins (above).
set(stand_ins $<TARGET_FILE_NAME:nodechain> ${nodechain_stand_in_dirs})
nodechain_check(person_db_shared.loader_failures LABEL programs REQUIRES shared-libraries
  COMMAND ${check_binary_script} loader-failures $<TARGET_FILE:person_db_shared> ${stand_ins})
# Where it looks for it: LD_LIBRARY_PATH's entries in order, then beside
# itself; never the current directory through an empty entry.
nodechain_check(person_db_shared.library_search LABEL programs REQUIRES shared-libraries
  COMMAND ${check_binary_script} library-search $<TARGET_FILE:person_db_shared> $<TARGET_FILE_NAME:nodechain>
          $<TARGET_FILE_DIR:nodechain> ${nodechain_stand_in_dirs} ${PROJECT_SOURCE_DIR}/people/tests/report.txt)
# The same in its page (Emscripten, whose programs all have pages), and the
# checks of the pages' checks.
if(EMSCRIPTEN)
  set(shared_page $<TARGET_FILE_DIR:person_db_shared_page>/person_db_shared.html)
  browser_check(person_db_shared.page_loader_failures loader-failures ${shared_page} ${stand_ins})
  list(JOIN nodechain_emscripten_page_flags " " page_flags)
  browser_check(checks_can_fail can-fail $<TARGET_FILE_DIR:person_db_shared_page> ${CMAKE_C_COMPILER}
    ${nodechain_emscripten_page_pre_js} ${PROJECT_SOURCE_DIR}/people/tests/report.txt ${stand_ins}
    ENVIRONMENT "NODECHAIN_PAGE_FLAGS=${page_flags}")
endif()

# The installed tree, and programs of a user built against it.
nodechain_check(install.consumers LABEL consumers REQUIRES install
  COMMAND bash ${PROJECT_SOURCE_DIR}/tests/check_install.sh WASM ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}
          ${CMAKE_COMMAND} ${CMAKE_GENERATOR} ${CMAKE_C_COMPILER} ${CMAKE_TOOLCHAIN_FILE} $<TARGET_FILE_SUFFIX:endian_probe>
          $<$<BOOL:${NODECHAIN_HAS_SHARED_LIBRARIES}>:$<TARGET_FILE_NAME:nodechain>>
  ENVIRONMENT ${wasm_environment})
