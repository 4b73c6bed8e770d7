# SPDX-FileCopyrightText: 2026 The nodechain developers
#
# SPDX-License-Identifier: MIT

# nodechain_check(NAME LABEL KIND [LABELS FILTER...] [REQUIRES NEED...]
#                 [FIXTURE SETUP|CLEANUP]
#                 COMMAND COMMAND... [ENVIRONMENT NAME=VALUE...])
# nodechain_check(NAME LABEL KIND [LABELS FILTER...] SKIP REASON)
# nodechain_check(NAME LABEL KIND [LABELS FILTER...] GTEST TARGET)
#   The one way the suite registers a test. KIND is the label, what the test
#   judges (docs/testing.md): unit, programs, browser, binaries, consumers,
#   packages, docs or build; `ctest -L KIND` runs that kind. LABELS adds the
#   labels by which presets and package builds leave tests out (FILTER, one
#   of nodechain_filter_labels below). REQUIRES says what the test needs of
#   the build (NEED, one of nodechain_needs below); where a need is unmet,
#   the test is registered skipped, saying which and why. A COMMAND check
#   runs with the check scripts' settings (nodechain_check_environment) and ENVIRONMENT;
#   it skips by exiting with 77 (checks.sh `skip`), and a line of its output
#   that begins with "FAIL " fails it whatever its exit status but 77: a
#   script that says FAIL and forgets to end with its failure status still
#   fails. (ctest puts the skip status first, so checks.sh's `skip` fails
#   instead once a case has failed.) (The
#   checks of the checks show a wrong input's FAIL line inside their own "ok"
#   line, and a log indented, so neither matches.) SKIP registers a test
#   that cannot judge this build, reported skipped with REASON. GTEST
#   registers TARGET's GoogleTest cases, each a test, and NAME.discovery,
#   which fails when TARGET lists none; or NAME skipped when GoogleTest
#   cannot be used (NODECHAIN_NO_GTEST says why). Every test requires the
#   platform's fixture, where it has one (nodechain_platform_test_fixture,
#   cmake/platform/); FIXTURE SETUP or CLEANUP registers the test that sets
#   it up or cleans it up, which ctest then runs first or last, whichever
#   tests it chose.

# The labels that choose tests beside their kind (docs/testing.md):
#   builds-packages  builds the packages or release files, which the package
#                    builds' own runs of the suite and most presets leave out
#   fixed-compilers  names its compilers itself, whatever this build's
#   from-source      builds the project again from its source with this
#                    build's compilers and nothing else of it
#   emulators        runs programs under each emulator the suite knows,
#                    which a package build does not use
#   dpkg             reads the Debian packaging with dpkg's tools
#   cmake-package    finds the installed CMake package through
#                    CMAKE_PREFIX_PATH, in whatever library directory the
#                    install has (Debian's CMake never looks in lib64)
#   glibc-abi        compares the library with a stand-in linked as glibc
#                    links it (musl's library lacks its _init and _fini)
set(nodechain_filter_labels builds-packages fixed-compilers from-source emulators dpkg cmake-package glibc-abi)

# The needs a test may declare, each with the condition that meets it and
# why a test is skipped without it.
set(nodechain_needs host loads-modules shared-libraries install stack-protector)
set(nodechain_need_host_met "NOT CMAKE_CROSSCOMPILING")
set(nodechain_need_host_why "it builds or reads with the host's tools, which a cross build leaves to the native one")
set(nodechain_need_loads-modules_met "nodechain_platform_loads_modules")
set(nodechain_need_loads-modules_why "the target's programs load no modules")
set(nodechain_need_shared-libraries_met "NODECHAIN_HAS_SHARED_LIBRARIES")
set(nodechain_need_shared-libraries_why "the target has no shared libraries")
set(nodechain_need_install_met "NODECHAIN_INSTALL")
set(nodechain_need_install_why "it reads the installed files, and NODECHAIN_INSTALL is off")
set(nodechain_need_stack-protector_met "NODECHAIN_ACCEPTS__fstack_protector_strong")
set(nodechain_need_stack-protector_why "the compiler has no stack protector")

# nodechain_mode_name(OUT MODE CHECK_NAME CAN_FAIL_NAME): the name of the
# test that runs a check script in MODE: CAN_FAIL_NAME for can-fail, the
# check of the check, else CHECK_NAME.
function(nodechain_mode_name out mode check_name can_fail_name)
  if(mode STREQUAL "can-fail")
    set(${out} ${can_fail_name} PARENT_SCOPE)
  else()
    set(${out} ${check_name} PARENT_SCOPE)
  endif()
endfunction()

# nodechain_check_environment(OUT): the settings every check script gets.
#  - They read files with GNU binutils: those on PATH in a native build (with
#    clang, CMake would name llvm's, whose options differ), the target's in a
#    cross build.
#  - In a cross build the programs run under the emulator, which finds the
#    target's loader and libraries under the sysroot
#    (cmake/cross-linux-gnu.cmake). Its command is written to a file, one
#    word a line, whose path is NODECHAIN_EMULATOR_FILE: a word with a space
#    (a path, say) stays one word.
#  - The programs never release what they allocate, so leak checking is off for
#    their runs (the unit tests keep it).
#  - A preloaded calloc comes ahead of the sanitizer runtime; that is the point.
#  - NODECHAIN_FUNCTIONS: the library's functions in the order a program
#    first calls them (nodechain_functions), separated by spaces.
function(nodechain_check_environment out)
  list(JOIN nodechain_functions " " functions)
  set(environment "NODECHAIN_SANITIZE=$<BOOL:${NODECHAIN_SANITIZE}>" "NODECHAIN_FUNCTIONS=${functions}")
  if(CMAKE_CROSSCOMPILING)
    set(emulator_file "${PROJECT_BINARY_DIR}/emulator.txt")
    list(JOIN CMAKE_CROSSCOMPILING_EMULATOR "\n" words)
    file(CONFIGURE OUTPUT "${emulator_file}" CONTENT "${words}\n" @ONLY)
    list(APPEND environment "READELF=${CMAKE_READELF}" "NM=${CMAKE_NM}" "OBJDUMP=${CMAKE_OBJDUMP}"
      "OBJCOPY=${CMAKE_OBJCOPY}" "NODECHAIN_EMULATOR_FILE=${emulator_file}" "NODECHAIN_SYSROOT=${NODECHAIN_CROSS_SYSROOT}")
  endif()
  if(NODECHAIN_SANITIZE)
    list(APPEND environment "ASAN_OPTIONS=detect_leaks=0:verify_asan_link_order=0")
  endif()
  set(${out} "${environment}" PARENT_SCOPE)
endfunction()

function(nodechain_check name)
  set(fail_line "(^|\n)FAIL ")
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "LABEL;SKIP;GTEST;FIXTURE" "COMMAND;ENVIRONMENT;LABELS;REQUIRES")
  if(NOT arg_LABEL MATCHES "^(unit|programs|browser|binaries|consumers|packages|docs|build)$")
    message(FATAL_ERROR "nodechain_check(${name}): LABEL is '${arg_LABEL}', not one of the kinds of docs/testing.md")
  endif()
  foreach(filter IN LISTS arg_LABELS)
    if(NOT filter IN_LIST nodechain_filter_labels)
      message(FATAL_ERROR "nodechain_check(${name}): LABELS has '${filter}', not one of ${nodechain_filter_labels}")
    endif()
  endforeach()
  set(unmet "")
  foreach(need IN LISTS arg_REQUIRES)
    if(NOT need IN_LIST nodechain_needs)
      message(FATAL_ERROR "nodechain_check(${name}): REQUIRES has '${need}', not one of ${nodechain_needs}")
    endif()
    cmake_language(EVAL CODE "if(NOT (${nodechain_need_${need}_met}))
      list(APPEND unmet \"needs ${need}: ${nodechain_need_${need}_why}\")
    endif()")
  endforeach()
  if(unmet)
    list(JOIN unmet ", and " arg_SKIP)
  endif()
  set(labels ${arg_LABEL} ${arg_LABELS})
  set(fixture "")
  if(DEFINED arg_FIXTURE AND NOT arg_FIXTURE MATCHES "^(SETUP|CLEANUP)$")
    message(FATAL_ERROR "nodechain_check(${name}): FIXTURE has '${arg_FIXTURE}', not SETUP or CLEANUP")
  elseif(DEFINED arg_FIXTURE AND NOT nodechain_platform_test_fixture)
    message(FATAL_ERROR "nodechain_check(${name}): FIXTURE ${arg_FIXTURE}, and the platform has no fixture")
  elseif(DEFINED arg_FIXTURE)
    set(fixture FIXTURES_${arg_FIXTURE} ${nodechain_platform_test_fixture})
  elseif(nodechain_platform_test_fixture)
    set(fixture FIXTURES_REQUIRED ${nodechain_platform_test_fixture})
  endif()
  if(arg_GTEST AND TARGET ${arg_GTEST})
    # What the target's format adds to a GoogleTest program (tests/platform/).
    nodechain_gtest_program(${arg_GTEST})
  endif()
  if(arg_GTEST AND NOT NODECHAIN_NO_GTEST AND NOT unmet)
    gtest_discover_tests(${arg_GTEST} TEST_LIST ${arg_GTEST}_cases PROPERTIES LABELS "${labels}" ${fixture})
    # NAME.discovery fails when the list is empty: a program that did not run
    # (a wine that starts nothing and exits 0, say) lists no cases, and the
    # run would otherwise lack them without a failure. ctest reads this file
    # after gtest_discover_tests's own, which sets the list.
    set(target ${arg_GTEST})
    set(label "${labels}")
    set(check ${CMAKE_CURRENT_BINARY_DIR}/${target}_discovery.cmake)
    file(CONFIGURE OUTPUT ${check} @ONLY CONTENT [[
if(@target@_cases)
  list(LENGTH @target@_cases count)
  add_test([=[@name@.discovery]=] "@CMAKE_COMMAND@" -E echo "@target@ lists ${count} tests")
else()
  add_test([=[@name@.discovery]=] bash -c "echo 'FAIL @target@ lists no tests: it did not run, or has none'; exit 1")
endif()
set_tests_properties([=[@name@.discovery]=] PROPERTIES LABELS [==[@label@]==])
]])
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${check})
    return()
  endif()
  if(arg_GTEST AND NOT unmet)
    set(arg_SKIP "${NODECHAIN_NO_GTEST}")
  endif()
  if(DEFINED arg_SKIP)
    add_test(NAME ${name} COMMAND bash -c "echo \"skipped: $1\"; exit 77" _ ${arg_SKIP})
  else()
    add_test(NAME ${name} COMMAND ${arg_COMMAND})
  endif()
  nodechain_check_environment(environment)
  list(APPEND environment ${arg_ENVIRONMENT})
  set_tests_properties(${name} PROPERTIES LABELS "${labels}" SKIP_RETURN_CODE 77
    FAIL_REGULAR_EXPRESSION "${fail_line}" ENVIRONMENT "${environment}" ${fixture})
endfunction()
