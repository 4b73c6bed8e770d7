# SPDX-FileCopyrightText: 2026 The nodechain developers
# SPDX-License-Identifier: MIT
#
# Prints the names of the tests that ctest defines in a build directory, one
# a line, from its machine-readable listing (ctest --show-only=json-v1), not
# from its text. A listing that is not version 1 of ctest's JSON, or whose
# tests lack names, is an error: an unreadable listing is never "no tests".
#
#   cmake -DCTEST=ctest -DDIR=BUILD_DIR [-DCONFIG=Debug] -P tests/ctest_tests.cmake
cmake_minimum_required(VERSION 3.25)
# fail(MESSAGE): a FAIL line, and the script's failure.
function(fail message)
  message(NOTICE "FAIL ${message}")
  message(FATAL_ERROR "the tests that ctest defines in ${DIR} could not be read")
endfunction()
foreach(required CTEST DIR)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "${required} is not given")
  endif()
endforeach()
set(config "")
if(CONFIG)
  set(config -C ${CONFIG})
elseif(EXISTS ${DIR}/CMakeCache.txt)
  # A multi-config build's listing holds no test unless it names a
  # configuration: any of the build's serves, as the names are the same.
  load_cache(${DIR} READ_WITH_PREFIX build_ CMAKE_CONFIGURATION_TYPES)
  if(build_CMAKE_CONFIGURATION_TYPES)
    list(GET build_CMAKE_CONFIGURATION_TYPES 0 first)
    set(config -C ${first})
  endif()
endif()
execute_process(COMMAND ${CTEST} --show-only=json-v1 ${config} WORKING_DIRECTORY ${DIR}
  RESULT_VARIABLE status OUTPUT_VARIABLE listing ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  fail("${CTEST} --show-only=json-v1 in ${DIR} ended with status ${status}: ${errors}")
endif()
string(JSON kind ERROR_VARIABLE error GET "${listing}" kind)
if(error OR NOT kind STREQUAL "ctestInfo")
  fail("${CTEST} --show-only=json-v1 in ${DIR} gave no ctestInfo listing (${error}): ${listing}")
endif()
string(JSON major ERROR_VARIABLE error GET "${listing}" version major)
if(error OR NOT major EQUAL 1)
  fail("${CTEST}'s listing in ${DIR} is version \"${major}\" of its format, not 1 (${error})")
endif()
string(JSON count ERROR_VARIABLE error LENGTH "${listing}" tests)
if(error)
  fail("${CTEST}'s listing in ${DIR} has no list of tests: ${error}")
endif()
set(names "")
if(count GREATER 0)
  math(EXPR last "${count} - 1")
  foreach(index RANGE ${last})
    string(JSON name ERROR_VARIABLE error GET "${listing}" tests ${index} name)
    if(error OR name STREQUAL "")
      fail("${CTEST}'s listing in ${DIR}: test ${index} has no name (${error})")
    endif()
    string(APPEND names "${name}\n")
  endforeach()
endif()
# On stdout, as the caller reads it (message() writes to stderr).
execute_process(COMMAND ${CMAKE_COMMAND} -E echo_append "${names}")
