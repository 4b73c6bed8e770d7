# SPDX-FileCopyrightText: 2026 The nodechain developers
# SPDX-License-Identifier: MIT
#
# The build on a target whose programs and libraries are PE files (Windows);
# chosen by cmake/BuildFlags.cmake, which includes it before it checks the
# compiler's flags. It defines what cmake/platform/ELF.cmake defines, with
# PE bodies (the list there), and beside them the PE parts they use:
#   nodechain_pe_link(TARGET)      links a deliverable: ASLR (64-bit) and DEP,
#                                  and nothing of MinGW's runtime DLLs;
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

# The tests too run with no MinGW runtime DLL on wine's search path.
if(PROJECT_IS_TOP_LEVEL)
  add_link_options(-static)
endif()

function(nodechain_pe_link target)
  target_link_options(${target} PRIVATE
    LINKER:--dynamicbase LINKER:--high-entropy-va LINKER:--nxcompat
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
function(nodechain_pe_delay_load target dll)
  find_program(NODECHAIN_DLLTOOL NAMES ${NODECHAIN_CROSS_TRIPLET}-dlltool x86_64-w64-mingw32-dlltool dlltool REQUIRED)
  set(library ${NODECHAIN_DELAY_LIBRARY})
  add_custom_command(OUTPUT ${library}
    COMMAND ${NODECHAIN_DLLTOOL} --input-def ${nodechain_exports_def} --dllname ${NODECHAIN_DLL_NAME}
            --output-delaylib ${library}
    DEPENDS ${nodechain_exports_def}
    COMMENT "Delay-import library for ${NODECHAIN_DLL_NAME}"
    VERBATIM)
  add_custom_target(${target}_delaylib DEPENDS ${library})
  add_dependencies(${target} ${target}_delaylib ${dll})
  target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:${dll},INTERFACE_INCLUDE_DIRECTORIES>)
  # The delay-load helper, __delayLoadHelper2, is libmingwex's.
  target_link_libraries(${target} PRIVATE ${library})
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
