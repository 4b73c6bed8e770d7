# SPDX-FileCopyrightText: 2026 The nodechain developers
# SPDX-License-Identifier: MIT
#
# The build on a target whose programs and libraries are PE files (Windows);
# chosen by cmake/BuildFlags.cmake, which includes it before it checks the
# compiler's flags. It defines what cmake/platform/ELF.cmake defines, with
# PE bodies (the list there), and beside them the PE parts they use:
#   nodechain_pe_link(TARGET)      links a deliverable: ASLR and DEP,
#                                  nothing of MinGW's runtime DLLs, no link
#                                  time; the DLL and the programs also get
#                                  their version resource;
#   nodechain_pe_dll(TARGET)       names the DLL libnodechain-<ABI>.dll and
#                                  exports what list/exports.def lists;
#   nodechain_pe_delay_load(TARGET DLL)
#                                  TARGET imports DLL's functions through a
#                                  delay-import library: the DLL is loaded
#                                  at the first call, not when TARGET starts.

# Flags of the ELF targets that a PE target goes without: the ELF linker's
# option, and stack-clash protection, which gcc 12 cannot combine with the
# unwind information of 64-bit Windows (an internal compiler error); there
# a frame of a page or more is probed page by page anyway (___chkstk_ms).
set(nodechain_pe_not_wanted -fstack-clash-protection LINKER:--no-copy-dt-needed-entries)

set(nodechain_exports_def ${PROJECT_SOURCE_DIR}/list/exports.def)
set(NODECHAIN_DLL_NAME libnodechain-${PROJECT_VERSION_MAJOR}.dll)

# The module-definition file installed for users of other toolchains (MSVC's
# lib /def:, llvm-dlltool), who make their own import library from it: the
# exports of list/exports.def under a LIBRARY line that names the DLL, so the
# name stays derived from the ABI version in one place.
string(REGEX REPLACE "\\.dll$" ".def" NODECHAIN_DEF_NAME ${NODECHAIN_DLL_NAME})
set(NODECHAIN_DEF_FILE ${PROJECT_BINARY_DIR}/list/${NODECHAIN_DEF_NAME})
list(JOIN nodechain_functions "\n  " nodechain_exports)
file(CONFIGURE OUTPUT ${NODECHAIN_DEF_FILE} CONTENT
  "; The exports of ${NODECHAIN_DLL_NAME}, for making its import library\nLIBRARY ${NODECHAIN_DLL_NAME}\nEXPORTS\n  ${nodechain_exports}\n")

# The tests too run with no MinGW runtime DLL on wine's search path.
if(PROJECT_IS_TOP_LEVEL)
  add_link_options(-static)
endif()

# ASLR and DEP: a PE32+ file (64-bit) is also marked for addresses above
# 4 GiB, which PE32 has no mark for (ld rejects --high-entropy-va there); a
# PE32 file (32-bit) is marked as handling addresses above 2 GiB, which
# gives it 4 GiB on 64-bit Windows.
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(nodechain_pe_address_flags LINKER:--high-entropy-va)
else()
  set(nodechain_pe_address_flags LINKER:--large-address-aware)
endif()

# Version resources. Each file that gets one has its description here; the
# rest of it is the project's version and name, the file's own name, and the
# copyright line of LICENSE.
set(nodechain_pe_description_nodechain "Doubly linked list of caller-owned items (shared library)")
set(nodechain_pe_description_person_db "Person report, with the list compiled in")
set(nodechain_pe_description_person_db_shared "Person report, with the list from ${NODECHAIN_DLL_NAME}")
set(nodechain_pe_description_endian_probe "Byte-order probe")
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE NODECHAIN_COPYRIGHT REGEX "^Copyright " LIMIT_COUNT 1)
string(APPEND NODECHAIN_COPYRIGHT " (MIT License)")
set(nodechain_version_rc_template ${PROJECT_SOURCE_DIR}/cmake/version.rc.in)

# nodechain_pe_version_resource(TARGET): TARGET's version resource, compiled
# by windres (CMAKE_RC_COMPILER) from the template filled in for it, and
# linked in as one more object. It is compiled apart from TARGET's sources:
# the compile options of a target would go to windres as well.
function(nodechain_pe_version_resource target)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "SHARED_LIBRARY")
    set(nodechain_file_type 0x2) # VFT_DLL
  else()
    set(nodechain_file_type 0x1) # VFT_APP
  endif()
  set(nodechain_description "${nodechain_pe_description_${target}}")
  set(nodechain_internal_name ${target})
  set(nodechain_file_name "$<TARGET_FILE_NAME:${target}>")
  file(READ ${nodechain_version_rc_template} template)
  string(CONFIGURE "${template}" resource @ONLY)
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}.version.rc)
  set(object ${CMAKE_CURRENT_BINARY_DIR}/${target}.version.res.o)
  file(GENERATE OUTPUT ${rc} CONTENT "${resource}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${nodechain_version_rc_template})
  add_custom_command(OUTPUT ${object}
    COMMAND ${CMAKE_RC_COMPILER} --input-format=rc --output-format=coff --input=${rc} --output=${object}
    DEPENDS ${rc}
    COMMENT "Version resource of ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE ${object})
endfunction()

function(nodechain_pe_link target)
  if(PROJECT_IS_TOP_LEVEL AND DEFINED nodechain_pe_description_${target})
    nodechain_pe_version_resource(${target})
  endif()
  target_link_options(${target} PRIVATE
    LINKER:--dynamicbase ${nodechain_pe_address_flags} LINKER:--nxcompat
    # No link time in the file header: a build gives the same bytes whenever
    # it runs.
    LINKER:--no-insert-timestamp
    # libgcc, libstdc++, libssp (the stack protector's) and winpthread from
    # their archives: each program and the DLL run with only the system's
    # DLLs and libnodechain's.
    -static)
  # MinGW's driver leaves the stack protector's library out of the link.
  if(NODECHAIN_ACCEPTS__fstack_protector_strong)
    target_link_libraries(${target} PRIVATE ssp)
  endif()
endfunction()

function(nodechain_pe_dll target)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_NAME nodechain-${PROJECT_VERSION_MAJOR})
  target_sources(${target} PRIVATE ${nodechain_exports_def})
endfunction()

# The delay-import library, made from exports.def for the DLL's name.
set(NODECHAIN_DELAY_LIBRARY ${PROJECT_BINARY_DIR}/list/libnodechain.delay.a)
# The delay-load helper writes each function's address into the delay-import
# address table (IAT) at the function's first call: the table must lie in a
# writable section. The newer binutils (Debian unstable's 2.47) give it one:
# dlltool puts it in .didat$5 and ld's default script gathers those into
# .didat, writable, after .idata. The older ones (Debian 12's 2.40, 13's
# 2.44) have dlltool put it in .idata$5, in the import section, which ld 2.44
# makes read-only; MinGW-w64 12's helper writes there as it is, and the
# program faults at its first call into the DLL. For such a linker, known by
# a default script without .didat$5, the table's sections are renamed
# .didat$5 and a script added to the default one places them as the newer
# linker does: sorted by file, as .idata$4's names are, which the table
# parallels. NODECHAIN_DELAY_LINK_OPTIONS is what every link against the
# delay-import library needs with it: without the script, such a linker
# stops ("relocation truncated to fit" against the __imp_ symbols).
execute_process(COMMAND ${CMAKE_C_COMPILER} -print-prog-name=ld
  OUTPUT_VARIABLE nodechain_pe_ld OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE nodechain_ld_result)
if(nodechain_ld_result EQUAL 0)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C ${nodechain_pe_ld} --verbose
    OUTPUT_VARIABLE nodechain_ld_script ERROR_QUIET RESULT_VARIABLE nodechain_ld_result)
endif()
if(NOT nodechain_ld_result EQUAL 0 OR NOT nodechain_ld_script MATCHES "SECTIONS")
  message(FATAL_ERROR "cannot read the default linker script of ${CMAKE_C_COMPILER}'s linker "
    "(${nodechain_pe_ld} --verbose: ${nodechain_ld_result})")
endif()
set(NODECHAIN_DELAY_LINK_OPTIONS "")
set(nodechain_delay_iat_commands "")
set(nodechain_delay_script "")
string(FIND "${nodechain_ld_script}" "(.didat$5)" nodechain_ld_places_didat)
if(nodechain_ld_places_didat EQUAL -1)
  if(NOT CMAKE_OBJCOPY)
    message(FATAL_ERROR "no objcopy for ${NODECHAIN_CROSS_TRIPLET}: the delay-import table is moved with it")
  endif()
  set(nodechain_delay_script ${PROJECT_BINARY_DIR}/list/delay-import-table.ld)
  file(CONFIGURE OUTPUT ${nodechain_delay_script} CONTENT [=[
/* The delay-import address table, written by the delay-load helper. */
SECTIONS
{
  .didat BLOCK(__section_alignment__) :
  {
    SORT(*)(.didat$5)
  }
}
INSERT AFTER .idata;
]=] @ONLY)
  set(NODECHAIN_DELAY_LINK_OPTIONS -Wl,-T,${nodechain_delay_script})
  set(nodechain_delay_iat_commands COMMAND ${CMAKE_OBJCOPY} --rename-section .idata$5=.didat$5 ${NODECHAIN_DELAY_LIBRARY})
endif()
function(nodechain_pe_delay_load target dll)
  find_program(NODECHAIN_DLLTOOL NAMES ${NODECHAIN_CROSS_TRIPLET}-dlltool x86_64-w64-mingw32-dlltool dlltool REQUIRED)
  set(library ${NODECHAIN_DELAY_LIBRARY})
  # dlltool names the library's symbols after the output path it is given:
  # given the bare file name, they name no build directory.
  get_filename_component(library_name ${library} NAME)
  get_filename_component(library_dir ${library} DIRECTORY)
  add_custom_command(OUTPUT ${library}
    COMMAND ${NODECHAIN_DLLTOOL} --input-def ${nodechain_exports_def} --dllname ${NODECHAIN_DLL_NAME}
            --output-delaylib ${library_name}
    ${nodechain_delay_iat_commands}
    WORKING_DIRECTORY ${library_dir}
    DEPENDS ${nodechain_exports_def}
    COMMENT "Delay-import library for ${NODECHAIN_DLL_NAME}"
    VERBATIM)
  add_custom_target(${target}_delaylib DEPENDS ${library})
  add_dependencies(${target} ${target}_delaylib ${dll})
  target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:${dll},INTERFACE_INCLUDE_DIRECTORIES>)
  # The delay-load helper, __delayLoadHelper2, is libmingwex's.
  target_link_libraries(${target} PRIVATE ${library})
  target_link_options(${target} PRIVATE ${NODECHAIN_DELAY_LINK_OPTIONS})
  if(nodechain_delay_script)
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${nodechain_delay_script})
  endif()
endfunction()

# wine's prefix for the suite, made once per build directory: its first start
# takes seconds, which every later run of a program would otherwise pay.
if(NODECHAIN_BUILD_TESTS AND CMAKE_CROSSCOMPILING_EMULATOR AND NODECHAIN_WINE_PREFIX
   AND NOT EXISTS ${NODECHAIN_WINE_PREFIX}/system.reg)
  message(STATUS "Making wine's prefix ${NODECHAIN_WINE_PREFIX}")
  execute_process(COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} wineboot --init
    OUTPUT_QUIET ERROR_QUIET RESULT_VARIABLE wine_result)
  if(NOT wine_result EQUAL 0 OR NOT EXISTS ${NODECHAIN_WINE_PREFIX}/system.reg)
    message(FATAL_ERROR "wine could not make its prefix ${NODECHAIN_WINE_PREFIX} (status ${wine_result}); "
      "the suite runs the programs under wine64 (Debian packages wine64 and wine)")
  endif()
endif()

# The platform's part of the build (cmake/platform/ELF.cmake lists them).
set(nodechain_platform_not_wanted ${nodechain_pe_not_wanted})
set(nodechain_platform_loads_modules ON)
set(nodechain_platform_no_undefined LINKER:--no-undefined)
# The DLL's module-definition file, from which users of other toolchains
# make their own import library (docs/windows.md).
set(nodechain_platform_development_files ${NODECHAIN_DEF_FILE})
# Under wine, every test runs with wine's server kept running for the whole
# run (tests/platform/PE.cmake sets it up): one that ends with its last
# program kills a program started in that moment.
if(NODECHAIN_BUILD_TESTS AND CMAKE_CROSSCOMPILING_EMULATOR AND NODECHAIN_WINE_PREFIX)
  set(nodechain_platform_test_fixture wine_server)
else()
  set(nodechain_platform_test_fixture "")
endif()

# A PE file is bound when it is loaded: no RELRO, PLT or lazy binding, and
# its linker has no -z.
function(nodechain_platform_deliverable_link target)
  nodechain_pe_link(${target})
endfunction()
function(nodechain_platform_test_link target)
endfunction()

function(nodechain_platform_shared_library target)
  nodechain_pe_dll(${target})
endfunction()

# The DLL is loaded at the first list call; when it cannot be, or lacks the
# function, FAILURE_SOURCE (the delay-load helper's failure hook) says so and
# ends the program.
function(nodechain_platform_link_at_first_call target library failure_source)
  target_sources(${target} PRIVATE ${failure_source})
  nodechain_pe_delay_load(${target} ${library})
endfunction()

# A DLL is looked for under its file name, in the program's directory and
# then on the search path.
function(nodechain_platform_stand_in target dir)
  set_target_properties(${target} PROPERTIES
    RUNTIME_OUTPUT_NAME nodechain-${PROJECT_VERSION_MAJOR} RUNTIME_OUTPUT_DIRECTORY ${dir})
endfunction()

# The programs' files, into the directory of programs.
function(nodechain_platform_install_programs component)
  install(TARGETS ${ARGN} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT ${component})
endfunction()
