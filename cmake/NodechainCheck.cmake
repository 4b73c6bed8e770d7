# SPDX-FileCopyrightText: 2026 The nodechain developers
#
# SPDX-License-Identifier: MIT

# nodechain_check(NAME LABEL KIND COMMAND COMMAND... [ENVIRONMENT NAME=VALUE...])
# nodechain_check(NAME LABEL KIND SKIP REASON)
# nodechain_check(NAME LABEL KIND GTEST TARGET)
#   The one way the suite registers a test. KIND is the label, what the test
#   judges (docs/testing.md): unit, programs, binaries, consumers, packages,
#   docs or build; `ctest -L KIND` runs that kind. A COMMAND check runs with
#   the check scripts' settings (NODECHAIN_PROGRAM_TEST_ENV) and ENVIRONMENT;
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
#   cannot be used (NODECHAIN_NO_GTEST says why).
#   Where a kind does not apply to a target, its checks are not registered
#   there, and docs/testing.md's table says why.
function(nodechain_check name)
  set(fail_line "(^|\n)FAIL ")
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "LABEL;SKIP;GTEST" "COMMAND;ENVIRONMENT")
  if(NOT arg_LABEL MATCHES "^(unit|programs|binaries|consumers|packages|docs|build)$")
    message(FATAL_ERROR "nodechain_check(${name}): LABEL is '${arg_LABEL}', not one of the kinds of docs/testing.md")
  endif()
  if(arg_GTEST AND NOT NODECHAIN_NO_GTEST)
    gtest_discover_tests(${arg_GTEST} TEST_LIST ${arg_GTEST}_cases PROPERTIES LABELS ${arg_LABEL})
    # NAME.discovery fails when the list is empty: a program that did not run
    # (a wine that starts nothing and exits 0, say) lists no cases, and the
    # run would otherwise lack them without a failure. ctest reads this file
    # after gtest_discover_tests's own, which sets the list.
    set(target ${arg_GTEST})
    set(label ${arg_LABEL})
    set(check ${CMAKE_CURRENT_BINARY_DIR}/${target}_discovery.cmake)
    file(CONFIGURE OUTPUT ${check} @ONLY CONTENT [[
if(@target@_cases)
  list(LENGTH @target@_cases count)
  add_test([=[@name@.discovery]=] "@CMAKE_COMMAND@" -E echo "@target@ lists ${count} tests")
else()
  add_test([=[@name@.discovery]=] bash -c "echo 'FAIL @target@ lists no tests: it did not run, or has none'; exit 1")
endif()
set_tests_properties([=[@name@.discovery]=] PROPERTIES LABELS @label@)
]])
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${check})
    return()
  endif()
  if(arg_GTEST)
    set(arg_SKIP "${NODECHAIN_NO_GTEST}")
  endif()
  if(DEFINED arg_SKIP)
    add_test(NAME ${name} COMMAND bash -c "echo \"skipped: $1\"; exit 77" _ ${arg_SKIP})
  else()
    add_test(NAME ${name} COMMAND ${arg_COMMAND})
  endif()
  set(environment ${NODECHAIN_PROGRAM_TEST_ENV} ${arg_ENVIRONMENT})
  set_tests_properties(${name} PROPERTIES LABELS ${arg_LABEL} SKIP_RETURN_CODE 77
    FAIL_REGULAR_EXPRESSION "${fail_line}" ENVIRONMENT "${environment}")
endfunction()
