# SPDX-FileCopyrightText: 2026 The nodechain developers
# SPDX-License-Identifier: MIT
#
# The checks of an ELF build (included by tests/CMakeLists.txt for the
# target's binary format, as cmake/platform/ELF.cmake is for the build):
# what the linker recorded in the files, read with the target's binutils
# (tests/check_binary.sh with its ELF part, tests/format/ELF.sh, registered
# with check_binary), the programs as a user runs them
# (tests/check_program.sh), the loader's reports, the installed tree, the
# binary interface and Debian's symbols file. Every file of tests/platform/
# defines nodechain_program_checks() and nodechain_gtest_program() for the
# modules' tests.

# The C library's SONAME on this target (libc.so.6; libc.so.6.1 on Alpha),
# from the linker script libc.so that the compiler links with. A toolchain
# that links another libc.so names it (NODECHAIN_LIBC_FILE); musl's is the
# library itself, without a SONAME, so programs need "libc.so".
if(NODECHAIN_LIBC_FILE)
  set(libc_script ${NODECHAIN_LIBC_FILE})
else()
  execute_process(COMMAND ${CMAKE_C_COMPILER} -print-file-name=libc.so
    OUTPUT_VARIABLE libc_script OUTPUT_STRIP_TRAILING_WHITESPACE)
endif()
file(READ ${libc_script} libc_magic LIMIT 4 HEX)
if(libc_magic STREQUAL "7f454c46")
  # The library itself: the linker records its SONAME, or its file name.
  execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C ${CMAKE_READELF} -d ${libc_script}
    OUTPUT_VARIABLE libc_dynamic COMMAND_ERROR_IS_FATAL ANY)
  get_filename_component(libc ${libc_script} NAME)
  if(libc_dynamic MATCHES "\\(SONAME\\)[^\n]*\\[([^\n]*)\\]")
    set(libc ${CMAKE_MATCH_1})
  endif()
else()
  file(STRINGS ${libc_script} libc_group REGEX "GROUP")
  string(REGEX MATCH "libc\\.so\\.[0-9]+(\\.[0-9]+)*" libc ${libc_group})
endif()
if(NOT libc)
  message(FATAL_ERROR "No C library named in ${libc_script}")
endif()

foreach(program person_db endian_probe)
  check_binary(${program}.needed needed $<TARGET_FILE:${program}> ${libc})
  check_binary(${program}.hardened hardened $<TARGET_FILE:${program}> now)
  check_binary(${program}.no_runpath no-runpath $<TARGET_FILE:${program}>)
endforeach()
# The hardening probe's checks (tests/CMakeLists.txt): each program calls
# the fortified form of the printf family, the stack guard is the C
# library's (an import), and stack-clash protection is there where the
# compiler took its flag.
set(nodechain_fortified person_db=printf person_db_shared=printf endian_probe=fprintf)
set(nodechain_stack_probes $<BOOL:${NODECHAIN_ACCEPTS__fstack_clash_protection}>)
# Landing pads for indirect branches begin every function: the first named
# must be in the file, the others wherever the optimiser kept them as
# functions of their own.
set(landing_pads $<OR:$<BOOL:${NODECHAIN_ACCEPTS__fcf_protection_full}>,$<BOOL:${NODECHAIN_ACCEPTS__mbranch_protection_standard}>>)
check_binary(person_db.landing_pads landing-pads $<TARGET_FILE:person_db> ${landing_pads} main ${nodechain_functions})
check_binary(person_db_shared.landing_pads landing-pads $<TARGET_FILE:person_db_shared> ${landing_pads} main)
check_binary(nodechain.landing_pads landing-pads $<TARGET_FILE:nodechain> ${landing_pads} ${nodechain_functions})
check_binary(endian_probe.landing_pads landing-pads $<TARGET_FILE:endian_probe> ${landing_pads} main machine_endianness_type)

# No deliverable names the tree it was built from or in; a coverage build's
# must, as its programs write their counters there.
foreach(deliverable person_db person_db_shared endian_probe nodechain nodechain_static)
  if(NODECHAIN_COVERAGE)
    nodechain_check(${binary_prefix}.${deliverable}.no_build_path LABEL binaries
      SKIP "a --coverage build names its build tree, where the programs write their counters (.gcda files)")
  else()
    check_binary(${deliverable}.no_build_path no-build-path $<TARGET_FILE:${deliverable}>
      ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR})
  endif()
endforeach()

# The shared library and the program that loads it.
check_binary(nodechain.soname soname $<TARGET_FILE:nodechain> libnodechain.so.1)
check_binary(nodechain.exports exports $<TARGET_FILE:nodechain> ${nodechain_functions})
check_binary(nodechain.needed needed $<TARGET_FILE:nodechain> ${libc})
check_binary(nodechain.hardened hardened $<TARGET_FILE:nodechain> now)
check_binary(nodechain.no_runpath no-runpath $<TARGET_FILE:nodechain>)
check_binary(person_db_shared.needed needed $<TARGET_FILE:person_db_shared> libnodechain.so.1 ${libc})
# Only the program that takes its list calls from the library binds lazily,
# as its ELF asks; musl's loader binds at load time all the same (see
# person_db_shared.loader_failures).
check_binary(person_db_shared.hardened hardened $<TARGET_FILE:person_db_shared> lazy)
check_binary(person_db_shared.no_runpath no-runpath $<TARGET_FILE:person_db_shared>)
check_binary(person_db_shared.plt_calls plt-calls $<TARGET_FILE:person_db_shared> ${nodechain_functions})
check_binary(person_db_shared.imports imports $<TARGET_FILE:person_db_shared> ${nodechain_functions})

# The probe's answer is computed while it runs: its test function stores to
# memory and loads a byte back, rather than returning a constant; where the
# optimiser inlined it, main does.
check_binary(endian_probe.runtime_test stores-and-loads $<TARGET_FILE:endian_probe> machine_endianness_type main)

# The checks themselves, on files made to be wrong: each must fail. Its
# wrong files are built by the host's compiler for the host: a cross build
# leaves it to the native one.
nodechain_stand_ins()
nodechain_check(elf.checks_can_fail LABEL binaries REQUIRES host
  COMMAND bash ${PROJECT_SOURCE_DIR}/tests/check_binary.sh ELF can-fail ${CMAKE_C_COMPILER}
          $<TARGET_FILE:person_db_shared> $<TARGET_FILE:nodechain> $<TARGET_FILE:endian_probe>
          ${nodechain_stand_in_dirs})

nodechain_check(person_db_shared.loader_failures LABEL programs
  COMMAND bash ${PROJECT_SOURCE_DIR}/tests/check_elf_loader_failures.sh $<TARGET_FILE:person_db_shared>
          ${nodechain_stand_in_dirs})

# nodechain_gtest_program(TARGET): what a GoogleTest program links besides
# GoogleTest: nothing here.
function(nodechain_gtest_program target)
endfunction()

# nodechain_program_checks(PROGRAM EXPECTED [ALLOCATIONS N]): PROGRAM as a
# user runs it (PROGRAM.as_user): the bytes EXPECTED, its status and
# failure handling, with stdout line buffered too (a preloaded module);
# with ALLOCATIONS, each of the at most N allocations that the program
# really makes failing in turn (PROGRAM.out_of_memory), through a preloaded
# calloc. It finds libnodechain through the loader's search path.
function(nodechain_program_checks program expected)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "ALLOCATIONS" "")
  set(check bash ${PROJECT_SOURCE_DIR}/tests/check_program.sh)
  set(library_path LD_LIBRARY_PATH=$<TARGET_FILE_DIR:nodechain>)
  nodechain_check(${program}.as_user LABEL programs
    COMMAND ${check} output $<TARGET_FILE:${program}> ${expected} ELF $<TARGET_FILE:nodechain_line_buffered_preload>
    ENVIRONMENT ${library_path})
  if(arg_ALLOCATIONS)
    nodechain_check(${program}.out_of_memory LABEL programs
      COMMAND ${check} out-of-memory $<TARGET_FILE:${program}> ${expected} ${arg_ALLOCATIONS}
              $<TARGET_FILE:nodechain_failing_calloc_preload>
      ENVIRONMENT ${library_path})
  endif()
endfunction()

# The library as other projects take it: installed (CMake package and
# pkg-config, for relative and absolute install directories). The consumers
# build for the host: a cross build leaves them to the native one.
# A consumer of a sanitized library is built with the sanitizers too: clang
# leaves their runtime to the program. Its find_package consumers look
# through CMAKE_PREFIX_PATH: label cmake-package.
set(consumer_flags "$<$<BOOL:${NODECHAIN_SANITIZE}>:-fsanitize=address,undefined>")
nodechain_check(install.consumers LABEL consumers LABELS cmake-package REQUIRES host install
  COMMAND bash ${PROJECT_SOURCE_DIR}/tests/check_install.sh ELF ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}
          ${CMAKE_COMMAND} ${CMAKE_GENERATOR} ${CMAKE_C_COMPILER} ${CMAKE_CXX_COMPILER}
  ENVIRONMENT NODECHAIN_CONSUMER_CFLAGS=${consumer_flags} NODECHAIN_CONFIG=$<CONFIG>)

# The library's binary interface against the reference committed in
# list/abi, and the same check on libraries made to differ from it. A
# deliberate, compatible change of the interface changes the reference with
# it; an incompatible one needs a new SONAME first. The stand-in is linked
# as glibc links a library: label glibc-abi, which the musl preset leaves
# out.
foreach(mode check can-fail)
  nodechain_mode_name(name ${mode} nodechain.abi nodechain.abi_check_can_fail)
  nodechain_check(${name} LABEL binaries LABELS glibc-abi
    COMMAND bash ${PROJECT_SOURCE_DIR}/tests/check_abi.sh ${mode} ${CMAKE_CXX_COMPILER} $<TARGET_FILE:nodechain>
            ${PROJECT_SOURCE_DIR}/list/abi/libnodechain.so.1.h)
endforeach()


# The symbols file libnodechain1 ships (debian/) lists exactly the library's
# exports, on every ELF target; the check also runs on inputs made to be
# wrong, and must fail on them. Both read the Debian packaging with dpkg's
# tools: label dpkg. dpkg-gensymbols reads the library as the target's
# Debian architecture (NODECHAIN_CROSS_ARCH, its name; none in a native
# build).
set(symbols_file ${PROJECT_SOURCE_DIR}/debian/libnodechain1.symbols)
nodechain_check(symbols.libnodechain1 LABEL packages LABELS dpkg
  COMMAND bash ${PROJECT_SOURCE_DIR}/tests/check_symbols.sh check $<TARGET_FILE:nodechain> ${symbols_file}
          ${debian_version}
  ENVIRONMENT NODECHAIN_DEBIAN_ARCH=${NODECHAIN_CROSS_ARCH})
nodechain_check(symbols.check_can_fail LABEL packages LABELS dpkg
  COMMAND bash ${PROJECT_SOURCE_DIR}/tests/check_symbols.sh can-fail ${CMAKE_C_COMPILER} ${symbols_file}
          ${debian_version}
  ENVIRONMENT NODECHAIN_DEBIAN_ARCH=${NODECHAIN_CROSS_ARCH})
