# SPDX-FileCopyrightText: 2026 The nodechain developers
#
# SPDX-License-Identifier: MIT

# Flags of the project's own targets, applied per target so that a parent
# project that embeds the library gets no targets or flags of ours:
#   nodechain_target_warnings(TARGET)  the warning set, for every target;
#   nodechain_deliverable(TARGET [LAZY]) what the shipped programs and
#                                      library are built and linked with;
#                                      LAZY for the one program whose calls
#                                      into libnodechain bind at first call;
#   nodechain_test_only(TARGET)        the warning set, and binding at load
#                                      time as the deliverables have it, for
#                                      the tests' programs and modules.

include(CheckCSourceCompiles)
include(CheckCompilerFlag)
include(CheckLinkerFlag)

# The shared library and the position-independent programs need it.
if(DEFINED CMAKE_POSITION_INDEPENDENT_CODE AND NOT CMAKE_POSITION_INDEPENDENT_CODE)
  message(STATUS "CMAKE_POSITION_INDEPENDENT_CODE is off: the project builds position-independent code anyway")
endif()
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
include(CheckPIESupported)
check_pie_supported(LANGUAGES C CXX)

# _FORTIFY_SOURCE=3 needs __builtin_dynamic_object_size; a compiler without it
# gets level 2. glibc fortifies only optimised code, whatever the level; the
# tests find out from a probe object what this compiler and these flags give.
check_c_source_compiles("int main(void) { return (int)__builtin_dynamic_object_size(\"\", 0); }"
  NODECHAIN_HAS_DYNAMIC_OBJECT_SIZE)
if(NODECHAIN_HAS_DYNAMIC_OBJECT_SIZE)
  set(nodechain_fortify_level 3)
else()
  set(nodechain_fortify_level 2)
endif()
# person_db_shared's calls into libnodechain go through the PLT, bound
# lazily; -fplt undoes a -fno-plt among the user's or a distribution's flags.
check_compiler_flag(C -fplt NODECHAIN_HAS_FPLT)

# nodechain_accepted_flags(OUT KIND FLAG...): the flags that both compilers
# (C and C++) take without a word, as compile flags (KIND COMPILE) or as
# linker flags (KIND LINK), beside any CMAKE_REQUIRED_FLAGS of the caller's.
# Each flag's answer is cached under its name. Each check is a build of its
# own, and the project is configured many times over by its tests, so
# compile flags are tried all at once first, by the C compiler and then by
# the C++ compiler: where a compiler takes them all, as it mostly does, one
# check stands for one per flag; where it does not, each is tried alone.
function(nodechain_accepted_flags out kind)
  set(CMAKE_REQUIRED_QUIET ON)
  if(kind STREQUAL "LINK")
    set(accepted "")
    foreach(flag IN LISTS ARGN)
      string(MAKE_C_IDENTIFIER "NODECHAIN_ACCEPTS_${flag}" result)
      check_linker_flag(C "${flag}" ${result})
      if(${result})
        list(APPEND accepted "${flag}")
      endif()
    endforeach()
    set(${out} "${accepted}" PARENT_SCOPE)
    return()
  endif()
  set(CMAKE_REQUIRED_FLAGS "-Werror ${CMAKE_REQUIRED_FLAGS}")
  set(accepted "${ARGN}")
  foreach(language C CXX)
    if(NOT accepted)
      break()
    endif()
    string(MAKE_C_IDENTIFIER "NODECHAIN_ACCEPTS_ALL_${language}_${accepted}" all)
    check_compiler_flag(${language} "${accepted}" ${all})
    if(NOT ${all})
      set(taken "")
      foreach(flag IN LISTS accepted)
        string(MAKE_C_IDENTIFIER "NODECHAIN_ACCEPTS_${flag}_${language}" result)
        check_compiler_flag(${language} "${flag}" ${result})
        if(${result})
          list(APPEND taken "${flag}")
        endif()
      endforeach()
      set(accepted "${taken}")
    endif()
  endforeach()
  foreach(flag IN LISTS ARGN)
    string(MAKE_C_IDENTIFIER "NODECHAIN_ACCEPTS_${flag}" result)
    if(flag IN_LIST accepted)
      set(${result} ON CACHE INTERNAL "${flag} taken by both compilers")
    else()
      set(${result} OFF CACHE INTERNAL "${flag} taken by both compilers")
    endif()
  endforeach()
  set(${out} "${accepted}" PARENT_SCOPE)
endfunction()

# The protections of the OpenSSF compiler-hardening guide (-z now is given
# per target below). Some exist only on some processors (-fcf-protection
# on x86, -mbranch-protection on arm64), asked for where the target's
# processor is theirs or is not named; others only with some compilers: the
# checks keep those this toolchain has.
set(nodechain_hardening_wanted -fstack-protector-strong -fstack-clash-protection)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|amd64|AMD64|i[3-6]86|x86)$" OR NOT CMAKE_SYSTEM_PROCESSOR)
  list(APPEND nodechain_hardening_wanted -fcf-protection=full)
endif()
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64|ARM64)$" OR NOT CMAKE_SYSTEM_PROCESSOR)
  list(APPEND nodechain_hardening_wanted -mbranch-protection=standard)
endif()
list(APPEND nodechain_hardening_wanted -ftrivial-auto-var-init=zero)
set(nodechain_format_warnings_wanted -Wformat=2 -Werror=format-security -Wtrampolines -Wbidi-chars=any)
set(nodechain_link_hardening_wanted LINKER:--no-copy-dt-needed-entries)
# The library's functions, in the order of list/exports.def: the one list
# the build and its checks take them from. The header declares them, and
# nodechain.exports_listed holds every hand-written list to it.
file(STRINGS ${PROJECT_SOURCE_DIR}/list/exports.def nodechain_functions REGEX "^[ \t]+[A-Za-z_]")
list(TRANSFORM nodechain_functions STRIP)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/list/exports.def)
# The target's binary format chooses the one file of cmake/platform/ that
# says how its files are linked and named: PE on Windows, WASM for
# WebAssembly (WASI, Emscripten), else the format CMake read from the
# compiler's own test program.
if(WIN32)
  set(NODECHAIN_BINARY_FORMAT PE)
elseif(CMAKE_SYSTEM_NAME MATCHES "^(WASI|Emscripten)$")
  set(NODECHAIN_BINARY_FORMAT WASM)
else()
  set(NODECHAIN_BINARY_FORMAT ${CMAKE_EXECUTABLE_FORMAT})
endif()
if(NOT EXISTS ${CMAKE_CURRENT_LIST_DIR}/platform/${NODECHAIN_BINARY_FORMAT}.cmake)
  file(GLOB nodechain_formats RELATIVE ${CMAKE_CURRENT_LIST_DIR}/platform ${CMAKE_CURRENT_LIST_DIR}/platform/*.cmake)
  list(TRANSFORM nodechain_formats REPLACE "\\.cmake$" "")
  message(FATAL_ERROR "This target's programs are ${NODECHAIN_BINARY_FORMAT} files; nodechain builds "
    "${nodechain_formats} files (cmake/platform/)")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/platform/${NODECHAIN_BINARY_FORMAT}.cmake)
# Whether the target has shared libraries at all, as CMake's platform file
# (or cmake/platform/'s) says: without them (WASI) the library is the
# archive alone, and person_db_shared is not built.
get_property(NODECHAIN_HAS_SHARED_LIBRARIES GLOBAL PROPERTY TARGET_SUPPORTS_SHARED_LIBS)
list(REMOVE_ITEM nodechain_hardening_wanted ${nodechain_platform_not_wanted})
list(REMOVE_ITEM nodechain_link_hardening_wanted ${nodechain_platform_not_wanted})
nodechain_accepted_flags(nodechain_hardening COMPILE ${nodechain_hardening_wanted})
set(CMAKE_REQUIRED_FLAGS -Wformat) # what -Werror=format-security refines
nodechain_accepted_flags(nodechain_format_warnings COMPILE ${nodechain_format_warnings_wanted})
unset(CMAKE_REQUIRED_FLAGS)
nodechain_accepted_flags(nodechain_link_hardening LINK ${nodechain_link_hardening_wanted})
if(PROJECT_IS_TOP_LEVEL)
  set(lacking ${nodechain_hardening_wanted} ${nodechain_format_warnings_wanted} ${nodechain_link_hardening_wanted})
  list(REMOVE_ITEM lacking ${nodechain_hardening} ${nodechain_format_warnings} ${nodechain_link_hardening})
  set(with ${nodechain_hardening} ${nodechain_format_warnings} ${nodechain_link_hardening})
  list(JOIN with " " with)
  list(JOIN lacking " " without)
  message(STATUS "Hardening with: ${with} -D_FORTIFY_SOURCE=${nodechain_fortify_level}")
  if(without)
    message(STATUS "Hardening without (the toolchain does not take them): ${without}")
  endif()
endif()

# Built on its own, the project's debug information names no path of the
# machine it was built on (DW_AT_comp_dir, the line tables' directories):
# builds in different places give the same bytes and build-id. Embedded, the
# parent's flags decide. Of two maps that match a path gcc takes the one given
# last: the build directory's comes last, so a build directory inside the
# source tree is "build" too, as one elsewhere is. A coverage build names its
# tree anyway (where the counters go), and keeps the true paths for gcov:
# gcovr does not find every source through mapped ones.
check_compiler_flag(C -ffile-prefix-map=/source=. NODECHAIN_HAS_FILE_PREFIX_MAP)
if(PROJECT_IS_TOP_LEVEL AND NODECHAIN_HAS_FILE_PREFIX_MAP AND NOT NODECHAIN_COVERAGE)
  set(nodechain_prefix_maps -ffile-prefix-map=${PROJECT_SOURCE_DIR}=. -ffile-prefix-map=${PROJECT_BINARY_DIR}=build)
  add_compile_options(${nodechain_prefix_maps})
  # Under link-time optimisation the code, and its debug information, is
  # generated when linking.
  add_link_options(${nodechain_prefix_maps})
endif()

function(nodechain_target_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wconversion -Wshadow -Wsign-conversion ${nodechain_format_warnings})
endfunction()

function(nodechain_test_only target)
  nodechain_target_warnings(${target})
  nodechain_platform_test_link(${target})
endfunction()

function(nodechain_deliverable target)
  nodechain_target_warnings(${target})
  target_compile_options(${target} PRIVATE
    ${nodechain_hardening}
    # The deliverables use nothing of the C++ runtime.
    $<$<COMPILE_LANGUAGE:CXX>:-fno-exceptions -fno-rtti>
    # Replaces whatever level the compiler or the flags preset.
    -U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=${nodechain_fortify_level})
  # Linked as the target's format has it (cmake/platform/), LAZY passed on.
  nodechain_platform_deliverable_link(${target} ${ARGN})
endfunction()

# nodechain_cxx20(): the programs, tests and benchmarks of the calling
# directory (and those below it) are C++20, their C sources C11. The
# library's one source asks for no more than it needs (list/).
macro(nodechain_cxx20)
  set(CMAKE_CXX_STANDARD 20)
  set(CMAKE_CXX_STANDARD_REQUIRED ON)
  set(CMAKE_CXX_EXTENSIONS OFF)
  set(CMAKE_C_STANDARD 11)
  set(CMAKE_C_STANDARD_REQUIRED ON)
  set(CMAKE_C_EXTENSIONS OFF)
endmacro()

if(NODECHAIN_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
if(NODECHAIN_COVERAGE)
  add_compile_options(--coverage)
  add_link_options(--coverage)
endif()
