# SPDX-FileCopyrightText: 2026 The nodechain developers
# SPDX-License-Identifier: MIT
#
# The build on a target whose programs and libraries are ELF files (Linux,
# glibc or musl); chosen by cmake/BuildFlags.cmake, which includes it before
# it checks the compiler's flags. Every file of cmake/platform/ defines the
# same names, each with the body its format needs:
#   nodechain_platform_not_wanted    flags of the hardening lists that the
#                                    format goes without;
#   nodechain_platform_loads_modules whether its programs load modules
#                                    (ON: the tests build the preloaded
#                                    ones and the hardening probe);
#   nodechain_platform_no_undefined  the link option that makes a symbol
#                                    the shared library's own libraries do
#                                    not define an error (list/);
#   nodechain_platform_development_files
#                                    files of the format installed beside
#                                    the library for builds against it;
#   nodechain_platform_deliverable_link(TARGET [LAZY])
#                                    how a deliverable is linked; LAZY for
#                                    the one program whose calls into
#                                    libnodechain bind at first call;
#   nodechain_platform_test_link(TARGET)
#                                    how a test's program or module is linked;
#   nodechain_platform_shared_library(TARGET)
#                                    the shared library's file name and
#                                    exports;
#   nodechain_platform_link_at_first_call(TARGET LIBRARY FAILURE_SOURCE)
#                                    TARGET takes its calls of LIBRARY's
#                                    functions from it when each is first
#                                    called; FAILURE_SOURCE is the program's
#                                    own report of a failure, where the
#                                    format's loader makes none;
#   nodechain_platform_stand_in(TARGET DIR)
#                                    a shared library TARGET named as the
#                                    loader looks for libnodechain, in DIR;
#   nodechain_platform_install_programs(COMPONENT PROGRAM...)
#                                    the install rules of the programs;
#   nodechain_platform_test_fixture  the CTest fixture every test requires,
#                                    which tests/platform/FORMAT.cmake sets
#                                    up and cleans up; none where the
#                                    target's programs need nothing running.

set(nodechain_platform_not_wanted "")
set(nodechain_platform_loads_modules ON)
set(nodechain_platform_no_undefined LINKER:--no-undefined)
set(nodechain_platform_development_files "")
set(nodechain_platform_test_fixture "")

function(nodechain_platform_deliverable_link target)
  cmake_parse_arguments(PARSE_ARGV 1 arg LAZY "" "")
  target_link_options(${target} PRIVATE
    ${nodechain_link_hardening}
    # The C++ driver still names libstdc++ and libm on the link line; with
    # --as-needed the linker records only the libraries actually used.
    LINKER:--as-needed
    LINKER:-z,relro
    LINKER:-z,noexecstack)
  if(arg_LAZY)
    # Binding at first call is how person_db_shared takes its two list
    # calls; this overrides a distribution's -z now for this program only.
    target_compile_options(${target} PRIVATE $<$<BOOL:${NODECHAIN_HAS_FPLT}>:-fplt>)
    target_link_options(${target} PRIVATE LINKER:-z,lazy)
  else()
    # Everything else binds at load time, so the GOT is read-only too (full
    # RELRO).
    target_link_options(${target} PRIVATE LINKER:-z,now)
  endif()
endfunction()

# A build log shows every link, the tests' too, and Debian's checker of
# build logs (blhc) asks each for -z now: only person_db_shared goes without.
function(nodechain_platform_test_link target)
  target_link_options(${target} PRIVATE LINKER:-z,now)
endfunction()

# The two functions and nothing else: musl's crti.o leaves _init and _fini
# global, where glibc's hides them.
function(nodechain_platform_shared_library target)
  target_link_options(${target} PRIVATE LINKER:--version-script=${PROJECT_SOURCE_DIR}/list/exports.map)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${PROJECT_SOURCE_DIR}/list/exports.map)
endfunction()

# The loader binds the calls lazily, through the PLT (the deliverable's LAZY
# link), and reports a missing library or function itself.
function(nodechain_platform_link_at_first_call target library failure_source)
  target_link_libraries(${target} PRIVATE ${library})
endfunction()

# The loader looks for the SONAME, libnodechain.so.1.
function(nodechain_platform_stand_in target dir)
  set_target_properties(${target} PROPERTIES
    OUTPUT_NAME nodechain SOVERSION ${PROJECT_VERSION_MAJOR} LIBRARY_OUTPUT_DIRECTORY ${dir})
endfunction()

# The programs' files, into the directory of programs.
function(nodechain_platform_install_programs component)
  install(TARGETS ${ARGN} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT ${component})
endfunction()
