# SPDX-FileCopyrightText: 2026 The nodechain developers
# SPDX-License-Identifier: MIT
#
# The Linux cross targets are one list, cmake/cross-targets.txt, and one
# route to each, the cross-linux presets:
# - the table is sound: rows of architecture, triplet and qemu-user program,
#   no architecture twice;
# - the toolchain file (cmake/cross-linux-gnu.cmake) makes of each row its
#   compilers <triplet>-gcc and <triplet>-g++, the sysroot /usr/<triplet>
#   and the row's emulator, and refuses an architecture the table lacks;
# - a configure, build, test and workflow preset cross-linux: the configure
#   preset uses that toolchain file and takes NODECHAIN_CROSS_ARCH from the
#   environment, building each target in a directory of its own (so that
#   targets build side by side); the others build, test and chain that one;
# - no cross-<architecture> preset of any kind: that would be a second list.
#
#   cmake [-DSOURCE_DIR=DIR] -P tests/check_cross_targets.cmake
#   cmake -P tests/check_cross_targets.cmake can-fail
#   cmake -DNODECHAIN_CROSS_ARCH=ARCH -P tests/check_cross_targets.cmake toolchain
#
# The first checks the tree it is in, or the one given (its
# cmake/cross-targets.txt, cmake/cross-linux-gnu.cmake, cmake/CrossTargets.cmake
# and CMakePresets.json); the second runs the first on wrong copies of them,
# each of which it must fail on, for its own reason; the third reads the
# toolchain file alone for one architecture, as the first does for sh4.
cmake_minimum_required(VERSION 3.25)
if(NOT DEFINED SOURCE_DIR)
  cmake_path(GET CMAKE_CURRENT_LIST_DIR PARENT_PATH SOURCE_DIR)
endif()
set(TABLE ${SOURCE_DIR}/cmake/cross-targets.txt)
set(TOOLCHAIN ${SOURCE_DIR}/cmake/cross-linux-gnu.cmake)
set(PRESETS ${SOURCE_DIR}/CMakePresets.json)
# The mode, as the shell checks take theirs: the first argument after the
# script (the one after -P), check when there is none.
set(MODE check)
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(i RANGE 1 ${last})
  if(CMAKE_ARGV${i} STREQUAL "-P")
    math(EXPR i "${i} + 2")
    if(i LESS CMAKE_ARGC)
      set(MODE ${CMAKE_ARGV${i}})
    endif()
    break()
  endif()
endforeach()

set(failed FALSE)
function(fail message)
  message(NOTICE "FAIL ${message}")
  set(failed TRUE PARENT_SCOPE)
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/json.cmake)

# check_row(ARCH): what the toolchain file makes of the row of ARCH. Its
# settings stay in this function's scope.
function(check_row arch)
  set(NODECHAIN_CROSS_ARCH ${arch})
  include(${TOOLCHAIN})
  set(triplet ${nodechain_cross_${arch}_triplet})
  set(found "${CMAKE_C_COMPILER} ${CMAKE_CXX_COMPILER} ${CMAKE_FIND_ROOT_PATH} ${CMAKE_CROSSCOMPILING_EMULATOR}")
  set(expected "${triplet}-gcc ${triplet}-g++ /usr/${triplet} ${nodechain_cross_${arch}_emulator};-L;/usr/${triplet}")
  if(NOT found STREQUAL expected)
    fail("${TOOLCHAIN} for ${arch}: compilers, root and emulator are \"${found}\", not \"${expected}\"")
  endif()
  set(failed ${failed} PARENT_SCOPE)
endfunction()

# check_presets(): the cross-linux route, and no preset per architecture.
function(check_presets)
  file(READ ${PRESETS} presets)
  string(JSON kinds ERROR_VARIABLE error LENGTH "${presets}" configurePresets)
  if(error)
    fail("${PRESETS} is no JSON with configurePresets: ${error}")
    set(failed ${failed} PARENT_SCOPE)
    return()
  endif()
  foreach(kind configurePresets buildPresets testPresets workflowPresets)
    string(JSON count ERROR_VARIABLE error LENGTH "${presets}" ${kind})
    if(error)
      fail("${PRESETS} has no ${kind}: ${error}")
      continue()
    endif()
    set(route "")
    math(EXPR last "${count} - 1")
    foreach(index RANGE ${last})
      string(JSON preset GET "${presets}" ${kind} ${index})
      json_get(name "${preset}" name)
      if(name STREQUAL "cross-linux")
        set(route "${preset}")
      elseif(name MATCHES "^cross-(.+)$" AND NOT name MATCHES "^cross-(windows|wasm32)-")
        # The Windows and WebAssembly targets are no rows of the table: their
        # presets name their own toolchain files.
        fail("${kind} has ${name}: the Linux targets are the rows of ${TABLE}, reached through cross-linux")
      endif()
    endforeach()
    if(NOT route)
      fail("${kind} has no cross-linux")
      continue()
    endif()
    if(kind STREQUAL "configurePresets")
      json_get(toolchain "${route}" toolchainFile)
      json_get(arch "${route}" cacheVariables NODECHAIN_CROSS_ARCH)
      json_get(binary_dir "${route}" binaryDir)
      if(NOT toolchain STREQUAL "\${sourceDir}/cmake/cross-linux-gnu.cmake")
        fail("${kind}: cross-linux uses the toolchain file \"${toolchain}\", not \${sourceDir}/cmake/cross-linux-gnu.cmake")
      endif()
      if(NOT arch STREQUAL "\$env{NODECHAIN_CROSS_ARCH}")
        fail("${kind}: cross-linux sets NODECHAIN_CROSS_ARCH to \"${arch}\", not \$env{NODECHAIN_CROSS_ARCH}")
      endif()
      string(FIND "${binary_dir}" "\$env{NODECHAIN_CROSS_ARCH}" at)
      if(at EQUAL -1)
        fail("${kind}: cross-linux builds every target in \"${binary_dir}\", a directory that does not name the architecture")
      endif()
    elseif(kind STREQUAL "workflowPresets")
      set(steps "")
      foreach(step 0 1 2 3)
        json_get(type "${route}" steps ${step} type)
        json_get(step_name "${route}" steps ${step} name)
        if(type)
          list(APPEND steps "${type} ${step_name}")
        endif()
      endforeach()
      set(expected "configure cross-linux" "build cross-linux" "test cross-linux")
      if(NOT steps STREQUAL expected)
        fail("${kind}: the steps of cross-linux are \"${steps}\", not \"${expected}\"")
      endif()
    else()
      json_get(configure "${route}" configurePreset)
      if(NOT configure STREQUAL "cross-linux")
        fail("${kind}: cross-linux builds on configure preset \"${configure}\", not \"cross-linux\"")
      endif()
    endif()
  endforeach()
  set(failed ${failed} PARENT_SCOPE)
endfunction()

if(MODE STREQUAL "check")
  include(${SOURCE_DIR}/cmake/CrossTargets.cmake)
  nodechain_read_cross_targets(${TABLE})
  foreach(arch IN LISTS nodechain_cross_architectures)
    check_row(${arch})
  endforeach()
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${SOURCE_DIR} -DNODECHAIN_CROSS_ARCH=sh4
    -P ${CMAKE_CURRENT_LIST_FILE} toolchain
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  string(REGEX REPLACE "[ \t\n]+" " " out "${out}")
  if(status EQUAL 0 OR NOT out MATCHES "NODECHAIN_CROSS_ARCH is \"sh4\"; set it to one of the architectures")
    fail("${TOOLCHAIN} takes sh4, which ${TABLE} does not list (status ${status}): ${out}")
  endif()
  check_presets()
  if(failed)
    message(FATAL_ERROR "The cross targets of ${TABLE} and their route through the cross-linux presets disagree")
  endif()
  list(JOIN nodechain_cross_architectures " " architectures)
  message(NOTICE "ok   one route, the cross-linux presets, to exactly the targets of ${TABLE}: ${architectures}")

elseif(MODE STREQUAL "can-fail")
  # The wrong copies go to a tree of their own under TMPDIR.
  set(tmp $ENV{TMPDIR})
  if(NOT tmp)
    set(tmp /tmp)
  endif()
  string(RANDOM LENGTH 12 suffix)
  set(work ${tmp}/check_cross_targets.${suffix})
  file(READ ${TABLE} table)
  file(READ ${TOOLCHAIN} toolchain)
  file(READ ${PRESETS} presets)

  # check_tree(TABLE_TEXT TOOLCHAIN_TEXT PRESETS_TEXT): the check, run on a
  # tree of these contents; sets status and out, what it said.
  function(check_tree table_text toolchain_text presets_text)
    file(REMOVE_RECURSE ${work})
    file(COPY ${SOURCE_DIR}/cmake/CrossTargets.cmake DESTINATION ${work}/cmake)
    file(WRITE ${work}/cmake/cross-targets.txt "${table_text}")
    file(WRITE ${work}/cmake/cross-linux-gnu.cmake "${toolchain_text}")
    file(WRITE ${work}/CMakePresets.json "${presets_text}")
    execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${work} -P ${CMAKE_CURRENT_LIST_FILE}
      RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
    set(status ${status} PARENT_SCOPE)
    set(out "${out}" PARENT_SCOPE)
  endfunction()

  # fails(LABEL TABLE_TEXT TOOLCHAIN_TEXT PRESETS_TEXT PATTERN): the check,
  # run on a tree of these contents, must fail and say PATTERN.
  function(fails label table_text toolchain_text presets_text pattern)
    check_tree("${table_text}" "${toolchain_text}" "${presets_text}")
    # CMake wraps the text of its errors: the verdict reads it as one line.
    string(REGEX REPLACE "[ \t\n]+" " " flat "${out}")
    string(REGEX MATCH "FAIL [^\n]*" said "${out}")
    if(NOT said)
      string(REGEX MATCH "CMake Error.* Call Stack" said "${flat}")
    endif()
    if(status EQUAL 0)
      fail("${label}: the check passed")
    elseif(NOT flat MATCHES "${pattern}")
      fail("${label}: the check failed (status ${status}) without saying \"${pattern}\":\n${out}")
    else()
      message(NOTICE "ok   ${label} fails (status ${status}): ${said}")
    endif()
    set(failed ${failed} PARENT_SCOPE)
  endfunction()

  # The right tree passes: the wrong copies below fail for what is wrong in
  # them, not for being copies.
  check_tree("${table}" "${toolchain}" "${presets}")
  if(NOT status EQUAL 0)
    fail("an unchanged copy of the tree fails the check (status ${status}):\n${out}")
  endif()

  # The table: a row of two columns, an architecture in two rows.
  fails("a row of two columns" "${table}sh4 sh4-linux-gnu\n" "${toolchain}" "${presets}"
    "not a row of architecture, triplet and qemu-user program")
  fails("an architecture in two rows" "${table}hppa hppa-linux-gnu qemu-hppa\n" "${toolchain}" "${presets}"
    "hppa has two rows")

  # The toolchain file: the triplet's column read as the emulator's, and the
  # check of the architecture gone.
  string(REPLACE "_emulator}" "_triplet}" wrong "${toolchain}")
  fails("a toolchain file that runs the triplet as the emulator" "${table}" "${wrong}" "${presets}"
    "for hppa: compilers, root and emulator are .*hppa-linux-gnu;-L")
  string(REGEX REPLACE "message\\(FATAL_ERROR \"NODECHAIN_CROSS_ARCH is" "message(NOTICE \"" wrong "${toolchain}")
  fails("a toolchain file that takes any architecture" "${table}" "${wrong}" "${presets}" "takes sh4, which .* does not list")

  # The presets: a second list (a preset per architecture), each preset of
  # the route missing or pointing elsewhere, a configure preset that builds
  # every target in one directory, and presets that are not JSON.
  function(find_preset out kind name)
    string(JSON count LENGTH "${presets}" ${kind})
    math(EXPR last "${count} - 1")
    foreach(index RANGE ${last})
      string(JSON preset_name GET "${presets}" ${kind} ${index} name)
      if(preset_name STREQUAL name)
        set(${out} ${index} PARENT_SCOPE)
        return()
      endif()
    endforeach()
    message(FATAL_ERROR "FAIL no ${kind} ${name} in ${PRESETS} to make a wrong copy of")
  endfunction()
  string(JSON count LENGTH "${presets}" testPresets)
  string(JSON wrong SET "${presets}" testPresets ${count} "{\"name\": \"cross-hppa\", \"configurePreset\": \"cross-linux\"}")
  fails("a test preset cross-hppa beside the route" "${table}" "${toolchain}" "${wrong}"
    "testPresets has cross-hppa: the Linux targets are the rows")
  find_preset(index buildPresets cross-linux)
  string(JSON wrong REMOVE "${presets}" buildPresets ${index})
  fails("no build preset cross-linux" "${table}" "${toolchain}" "${wrong}" "buildPresets has no cross-linux")
  find_preset(index testPresets cross-linux)
  string(JSON wrong SET "${presets}" testPresets ${index} configurePreset "\"test\"")
  fails("a test preset cross-linux of the native build" "${table}" "${toolchain}" "${wrong}"
    "cross-linux builds on configure preset \"test\"")
  find_preset(index workflowPresets cross-linux)
  string(JSON wrong REMOVE "${presets}" workflowPresets ${index} steps 2)
  fails("a workflow cross-linux without its test step" "${table}" "${toolchain}" "${wrong}" "the steps of cross-linux are")
  find_preset(index configurePresets cross-linux)
  string(JSON wrong SET "${presets}" configurePresets ${index} toolchainFile "\"\${sourceDir}/cmake/musl-gcc.cmake\"")
  fails("a configure preset cross-linux that is not a cross build" "${table}" "${toolchain}" "${wrong}"
    "cross-linux uses the toolchain file .*musl-gcc.cmake")
  string(JSON wrong SET "${presets}" configurePresets ${index} cacheVariables NODECHAIN_CROSS_ARCH "\"arm64\"")
  fails("a configure preset cross-linux fixed on arm64" "${table}" "${toolchain}" "${wrong}"
    "cross-linux sets NODECHAIN_CROSS_ARCH to \"arm64\"")
  string(JSON wrong SET "${presets}" configurePresets ${index} binaryDir "\"\${sourceDir}/build/\${presetName}\"")
  fails("a configure preset cross-linux building every target in one directory" "${table}" "${toolchain}" "${wrong}"
    "cross-linux builds every target in .* a directory that does not name the architecture")
  fails("presets that are not JSON" "${table}" "${toolchain}" "{\"configurePresets\": [" "is no JSON")

  file(REMOVE_RECURSE ${work})
  if(failed)
    message(FATAL_ERROR "The check of the cross targets passed or failed wrongly on a wrong copy")
  endif()
elseif(MODE STREQUAL "toolchain")
  # The toolchain file alone, for the NODECHAIN_CROSS_ARCH given.
  include(${TOOLCHAIN})
else()
  message(FATAL_ERROR "The mode is \"${MODE}\"; it is check, can-fail or toolchain")
endif()
