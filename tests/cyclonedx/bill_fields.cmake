# SPDX-FileCopyrightText: 2026 The nodechain developers
#
# SPDX-License-Identifier: MIT

# The fields of a CycloneDX bill of materials that the dist check judges, in
# OUTPUT, one "NAME VALUE..." line each:
#   format BOMFORMAT SPECVERSION
#   name, version, purl: those of the bill's own component (metadata)
#   licence ID-OR-EXPRESSION, hash ALG CONTENT: one line for each of its own
#   component BOM-REF NAME: one for each component it lists
#   depends REF DEPENDSON...: one for each entry of its dependency graph
# A field the bill lacks gives no line; a file that is not JSON fails.
#   cmake -DBILL=FILE -DOUTPUT=FILE -P bill_fields.cmake
cmake_minimum_required(VERSION 3.25)
file(READ ${BILL} bill)
string(JSON type ERROR_VARIABLE error TYPE "${bill}")
if(error OR NOT type STREQUAL "OBJECT")
  message(FATAL_ERROR "${BILL} is not a JSON object: ${error}")
endif()
set(lines "")
include(${CMAKE_CURRENT_LIST_DIR}/../json.cmake)
# get(VARIABLE MEMBER...): the bill's member at the path, or "".
macro(get variable)
  json_get(${variable} "${bill}" ${ARGN})
endmacro()
# indices(VARIABLE MEMBER...): the indices of the array at the path, none
# when there is no array there.
function(indices variable)
  string(JSON length ERROR_VARIABLE error LENGTH "${bill}" ${ARGN})
  set(value "")
  if(NOT error AND length GREATER 0)
    math(EXPR last "${length} - 1")
    foreach(i RANGE ${last})
      list(APPEND value ${i})
    endforeach()
  endif()
  set(${variable} ${value} PARENT_SCOPE)
endfunction()
function(line)
  list(JOIN ARGN " " joined)
  set(lines "${lines}${joined}\n" PARENT_SCOPE)
endfunction()

get(format bomFormat)
get(format_version specVersion)
line(format ${format} ${format_version})
foreach(field name version purl)
  get(value metadata component ${field})
  if(NOT value STREQUAL "")
    line(${field} ${value})
  endif()
endforeach()
indices(licences metadata component licenses)
foreach(i IN LISTS licences)
  get(id metadata component licenses ${i} license id)
  get(expression metadata component licenses ${i} expression)
  line(licence ${id} ${expression})
endforeach()
indices(hashes metadata component hashes)
foreach(i IN LISTS hashes)
  get(alg metadata component hashes ${i} alg)
  get(content metadata component hashes ${i} content)
  line(hash ${alg} ${content})
endforeach()
indices(components components)
foreach(i IN LISTS components)
  get(ref components ${i} bom-ref)
  get(name components ${i} name)
  line(component ${ref} ${name})
endforeach()
indices(dependencies dependencies)
foreach(i IN LISTS dependencies)
  get(ref dependencies ${i} ref)
  indices(targets dependencies ${i} dependsOn)
  set(on "")
  foreach(j IN LISTS targets)
    get(target dependencies ${i} dependsOn ${j})
    list(APPEND on ${target})
  endforeach()
  line(depends ${ref} ${on})
endforeach()
file(WRITE ${OUTPUT} "${lines}")
