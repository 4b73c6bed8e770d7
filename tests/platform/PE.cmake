# SPDX-FileCopyrightText: 2026 The nodechain developers
# SPDX-License-Identifier: MIT
#
# The checks of a Windows build (included by tests/CMakeLists.txt for the
# target's binary format, as cmake/platform/PE.cmake is for the build): the
# checks of tests/platform/ELF.cmake in their PE form, read with MinGW's
# objdump and nm or run under wine (tests/check_binary.sh with its PE part,
# tests/format/PE.sh, registered with check_binary). Those with no PE form are not registered: docs/testing.md's
# table says why. The unit tests run under wine as they run natively.

# wine's server and its programs, kept running while ctest runs the suite's
# programs (cmake/platform/PE.cmake's fixture), and ended after.
if(nodechain_platform_test_fixture)
  nodechain_check(wine.server_start LABEL programs FIXTURE SETUP
    COMMAND bash ${PROJECT_SOURCE_DIR}/tests/wine_server.sh start ${NODECHAIN_WINESERVER} ${CMAKE_BINARY_DIR}/wine-logs)
  nodechain_check(wine.server_stop LABEL programs FIXTURE CLEANUP
    COMMAND bash ${PROJECT_SOURCE_DIR}/tests/wine_server.sh stop ${NODECHAIN_WINESERVER})
endif()

# The system DLLs a program or the DLL may import at start: none of MinGW's
# runtime (libstdc++, libgcc, winpthread, libssp) is among them.
set(system_dlls KERNEL32.dll msvcrt.dll ADVAPI32.dll)

foreach(program person_db endian_probe nodechain)
  check_binary(${program}.imports imports $<TARGET_FILE:${program}> ${system_dlls})
endforeach()
foreach(deliverable person_db person_db_shared endian_probe nodechain)
  check_binary(${deliverable}.hardened hardened $<TARGET_FILE:${deliverable}> ${CMAKE_SYSTEM_PROCESSOR})
endforeach()
# Each file's version resource, against the project's version and name, the
# file's own name and LICENSE's copyright line.
foreach(deliverable person_db person_db_shared endian_probe nodechain)
  check_binary(${deliverable}.version_info version-info $<TARGET_FILE:${deliverable}> ${CMAKE_RC_COMPILER}
    ${PROJECT_VERSION} "${nodechain_pe_description_${deliverable}}" ${PROJECT_NAME} "${NODECHAIN_COPYRIGHT}")
endforeach()
foreach(deliverable person_db person_db_shared endian_probe nodechain nodechain_static)
  check_binary(${deliverable}.no_build_path no-build-path $<TARGET_FILE:${deliverable}>
    ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR})
endforeach()

# The hardening probe's checks (tests/CMakeLists.txt): each person program
# calls the fortified memcpy, the stack guard is libssp's, linked in, and
# every frame of a page or more is probed (___chkstk_ms), whatever the
# flags.
set(nodechain_fortified person_db=memcpy person_db_shared=memcpy)
set(nodechain_stack_probes 1)

# The DLL and the program that delay-loads it.
check_binary(nodechain.dll_name dll-name $<TARGET_FILE:nodechain> ${NODECHAIN_DLL_NAME})
check_binary(nodechain.exports exports $<TARGET_FILE:nodechain> ${nodechain_functions})
check_binary(person_db_shared.imports imports $<TARGET_FILE:person_db_shared> ${system_dlls})
check_binary(person_db_shared.delay_loaded delay-loaded $<TARGET_FILE:person_db_shared> ${NODECHAIN_DLL_NAME}
  ${nodechain_functions})

# dll_on_path_check(NAME ARGS...): nodechain_check(NAME ARGS...) with the
# DLL's directory on the programs' PATH: wine puts WINEPATH ahead of the
# system's directories, and person_db_shared takes the DLL only from an
# absolute one, which a Unix directory is on wine's drive Z: (the Unix
# root).
function(dll_on_path_check name)
  nodechain_check(${name} ${ARGN} ENVIRONMENT WINEPATH=Z:$<TARGET_FILE_DIR:nodechain>)
endfunction()

# The DLL's memory is its C runtime's (msvcrt.dll, the one it imports): a
# caller of another runtime releases it through msvcrt.dll's free, which the
# pages advise; pe.checks_can_fail shows that ucrtbase.dll's heap does not
# hold it.
add_executable(nodechain_release_list support/release_list.c)
target_link_libraries(nodechain_release_list PRIVATE nodechain)
nodechain_test_only(nodechain_release_list)
dll_on_path_check(pe.nodechain.release_through_msvcrt LABEL programs
  COMMAND bash ${PROJECT_SOURCE_DIR}/tests/check_program.sh runs $<TARGET_FILE:nodechain_release_list>
          "^released 3 nodes and the handle through msvcrt.dll$" msvcrt.dll)

# Stand-ins for the DLL that lack one function each, for the delay-load
# helper's failures; and for one planted where a user starts the program,
# or on PATH, which it must never load but from an absolute directory of
# PATH.
nodechain_stand_ins()
nodechain_check(person_db_shared.loader_failures LABEL programs
  COMMAND bash ${PROJECT_SOURCE_DIR}/tests/check_binary.sh PE loader-failures $<TARGET_FILE:person_db_shared>
          ${NODECHAIN_DLL_NAME} ${nodechain_stand_in_dirs})
nodechain_check(person_db_shared.library_search LABEL programs
  COMMAND bash ${PROJECT_SOURCE_DIR}/tests/check_binary.sh PE library-search $<TARGET_FILE:person_db_shared>
          ${NODECHAIN_DLL_NAME} $<TARGET_FILE_DIR:nodechain> ${nodechain_stand_in_dirs}
          ${PROJECT_SOURCE_DIR}/people/tests/report.txt)

# The checks themselves, on files made to be wrong: each must fail.
dll_on_path_check(pe.checks_can_fail LABEL binaries
  COMMAND bash ${PROJECT_SOURCE_DIR}/tests/check_binary.sh PE can-fail ${CMAKE_SYSTEM_PROCESSOR} ${CMAKE_C_COMPILER} ${NODECHAIN_DELAY_LIBRARY}
          $<TARGET_LINKER_FILE:nodechain> $<TARGET_FILE:person_db_shared> $<TARGET_FILE:nodechain> ${hardening_probe}
          ${PROJECT_SOURCE_DIR}/people/application.cpp ${NODECHAIN_DLL_NAME}
          ${nodechain_stand_in_dirs} $<TARGET_FILE:nodechain_release_list>
          ${CMAKE_RC_COMPILER} ${PROJECT_VERSION} "${nodechain_pe_description_nodechain}" ${PROJECT_NAME}
          "${NODECHAIN_COPYRIGHT}"
          ${NODECHAIN_DELAY_LINK_OPTIONS})

# nodechain_gtest_program(TARGET): what a GoogleTest program links besides
# GoogleTest: before its first test, it starts GoogleTest's thread watcher
# and waits until that thread runs, as 32-bit wine dies when a process ends
# while one of its threads starts (tests/support/gtest_thread_started.cpp).
if(NOT NODECHAIN_NO_GTEST)
  add_library(nodechain_gtest_thread_started OBJECT support/gtest_thread_started.cpp)
  target_link_libraries(nodechain_gtest_thread_started PRIVATE GTest::gtest)
  nodechain_test_only(nodechain_gtest_thread_started)
endif()
function(nodechain_gtest_program target)
  target_link_libraries(${target} PRIVATE nodechain_gtest_thread_started)
endfunction()

# nodechain_program_checks(PROGRAM EXPECTED [ALLOCATIONS N]): PROGRAM as a
# user runs it, under wine (PROGRAM.as_user), with the DLL found on PATH
# (dll_on_path_check). A Windows program cannot be given a preloaded
# module, so there is no line-buffered case and no failing calloc:
# ALLOCATIONS is not used (unit.dll, with the failing calloc linked in,
# fails each allocation of the list).
function(nodechain_program_checks program expected)
  dll_on_path_check(${program}.as_user LABEL programs
    COMMAND bash ${PROJECT_SOURCE_DIR}/tests/check_program.sh output $<TARGET_FILE:${program}> ${expected} PE)
endfunction()

# The installed tree, and programs of a user built against it, with this
# build's toolchain: the toolchain file for this build's processor.
set(consumer_toolchain ${CMAKE_CURRENT_BINARY_DIR}/consumer-toolchain.cmake)
file(CONFIGURE OUTPUT ${consumer_toolchain} CONTENT
  "set(NODECHAIN_CROSS_TARGET \"@NODECHAIN_CROSS_TARGET@\")\ninclude(\"@CMAKE_TOOLCHAIN_FILE@\")\n" @ONLY)
nodechain_check(install.consumers LABEL consumers REQUIRES install
  COMMAND bash ${PROJECT_SOURCE_DIR}/tests/check_install.sh PE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}
          ${CMAKE_COMMAND} ${CMAKE_GENERATOR} ${CMAKE_C_COMPILER} ${consumer_toolchain} ${NODECHAIN_DLL_NAME}
          ${NODECHAIN_DEF_NAME}
  ENVIRONMENT NODECHAIN_CONFIG=$<CONFIG>)
