# SPDX-FileCopyrightText: 2026 The nodechain developers
#
# SPDX-License-Identifier: MIT

# The workflow presets of a presets file, for .ci/run, which needs no other
# tool than cmake to read them:
#
#   cmake -DPRESETS=FILE -P .ci/workflow_presets.cmake
#     prints the name of each workflow preset of FILE, one a line;
#   cmake -DPRESETS=FILE -DOUT=COPY -DADD=NAME -P .ci/workflow_presets.cmake
#   cmake -DPRESETS=FILE -DOUT=COPY -DREMOVE=NAME -P .ci/workflow_presets.cmake
#     writes COPY, FILE with a workflow preset NAME more, or without its
#     workflow preset NAME: the wrong inputs of .ci/run's own check.
#
# A file it cannot read fails, and so does one that includes others, whose
# presets it would miss. CMakeUserPresets.json, a user's own, is not read.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../tests/json.cmake)
if(NOT DEFINED PRESETS)
  message(FATAL_ERROR "FAIL no presets file given (-DPRESETS=FILE)")
endif()
file(READ "${PRESETS}" json)
string(JSON count ERROR_VARIABLE error LENGTH "${json}" workflowPresets)
if(error)
  message(FATAL_ERROR "FAIL ${PRESETS} has no list of workflow presets that can be read: ${error}")
endif()
json_get(included "${json}" include)
if(NOT included STREQUAL "")
  message(FATAL_ERROR "FAIL ${PRESETS} includes other files, whose presets this script does not read")
endif()

set(names "")
set(found -1)
if(count GREATER 0)
  math(EXPR last "${count} - 1")
  foreach(i RANGE ${last})
    string(JSON name ERROR_VARIABLE error GET "${json}" workflowPresets ${i} name)
    if(error OR name STREQUAL "")
      message(FATAL_ERROR "FAIL workflow preset ${i} of ${PRESETS} has no name: ${error}")
    endif()
    list(APPEND names "${name}")
    if(DEFINED REMOVE AND name STREQUAL REMOVE)
      set(found ${i})
    endif()
  endforeach()
endif()

if(DEFINED ADD)
  string(JSON json SET "${json}" workflowPresets ${count}
    "{\"name\": \"${ADD}\", \"steps\": [{\"type\": \"configure\", \"name\": \"test\"}]}")
  file(WRITE "${OUT}" "${json}")
elseif(DEFINED REMOVE)
  if(found EQUAL -1)
    message(FATAL_ERROR "FAIL ${PRESETS} has no workflow preset ${REMOVE} to remove")
  endif()
  string(JSON json REMOVE "${json}" workflowPresets ${found})
  file(WRITE "${OUT}" "${json}")
else()
  list(JOIN names "\n" text)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E echo "${text}" COMMAND_ERROR_IS_FATAL ANY)
endif()
