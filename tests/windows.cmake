# SPDX-FileCopyrightText: 2026 The nodechain developers
# SPDX-License-Identifier: MIT
#
# The checks of a Windows build (included by tests/CMakeLists.txt in place of
# the ELF ones): each check of the ELF suite in its PE form, read with
# MinGW's objdump and nm or run under wine (tests/check_pe.sh), or left out
# with the reason. The unit tests and the programs' own checks (people/,
# probe/, list/) run under wine as they run natively.

# The system DLLs a program or the DLL may import at start: none of MinGW's
# runtime (libstdc++, libgcc, winpthread, libssp) is among them.
set(system_dlls KERNEL32.dll msvcrt.dll ADVAPI32.dll)

# check_pe(NAME CHECK FILE ARGS...)
function(check_pe name check file)
  add_test(NAME pe.${name} COMMAND bash ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/check_pe.sh ${check} ${file} ${ARGN})
  set_tests_properties(pe.${name} PROPERTIES SKIP_RETURN_CODE 77 ENVIRONMENT "${NODECHAIN_PROGRAM_TEST_ENV}")
endfunction()

foreach(program person_db endian_probe nodechain)
  check_pe(${program}.imports imports $<TARGET_FILE:${program}> ${system_dlls})
endforeach()
foreach(deliverable person_db person_db_shared endian_probe nodechain)
  check_pe(${deliverable}.hardened hardened $<TARGET_FILE:${deliverable}>)
  nodechain_skipped_test(pe.${deliverable}.no_runpath
    "a PE file holds no library search path: Windows looks beside the program, then in the system's directories and PATH")
  nodechain_skipped_test(pe.${deliverable}.landing_pads
    "Windows uses no endbr64 landing pads (its indirect-branch guard is Control Flow Guard, which gcc does not emit)")
endforeach()
foreach(deliverable person_db person_db_shared endian_probe nodechain nodechain_static)
  check_pe(${deliverable}.no_build_path no-build-path $<TARGET_FILE:${deliverable}>
    ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR})
endforeach()

# Compile-time hardening, from the probe built as the deliverables are.
if(NODECHAIN_ACCEPTS__fstack_protector_strong)
  check_pe(hardening_probe.stack_protector stack-protector ${hardening_probe})
else()
  nodechain_skipped_test(pe.hardening_probe.stack_protector "the compiler has no stack protector")
endif()
foreach(program person_db person_db_shared)
  check_pe(${program}.fortified fortified $<TARGET_FILE:${program}> ${hardening_probe} memcpy)
endforeach()
nodechain_skipped_test(pe.endian_probe.fortified
  "MinGW-w64's headers fortify the string functions, not the printf family, the one endian_probe calls")
check_pe(hardening_probe.stack_probes stack-probes ${hardening_probe} nodechain_big_frame_probe)
nodechain_skipped_test(pe.endian_probe.runtime_test
  "the disassembly of machine_endianness_type is judged in the ELF builds; unit.endian checks its answer here")

# The DLL and the program that delay-loads it.
check_pe(nodechain.dll_name dll-name $<TARGET_FILE:nodechain> ${NODECHAIN_DLL_NAME})
check_pe(nodechain.exports exports $<TARGET_FILE:nodechain> add_data_to_dll get_new_dll)
check_pe(person_db_shared.imports imports $<TARGET_FILE:person_db_shared> ${system_dlls})
check_pe(person_db_shared.delay_loaded delay-loaded $<TARGET_FILE:person_db_shared> ${NODECHAIN_DLL_NAME}
  get_new_dll add_data_to_dll)

# Stand-ins for the DLL that lack one function each, for the delay-load
# helper's failures.
nodechain_stand_ins()
check_pe(person_db_shared.delay_load_failures delay-load-failures $<TARGET_FILE:person_db_shared>
  ${NODECHAIN_DLL_NAME} $<TARGET_FILE_DIR:nodechain_only_add_data_to_dll> $<TARGET_FILE_DIR:nodechain_only_get_new_dll>)

# Checks of the ELF suite with no PE form, and those that judge files or
# tools of the host, which the native suite runs.

# The checks themselves, on files made to be wrong: each must fail.
add_test(NAME pe.checks_can_fail
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/check_pe_fails.sh ${CMAKE_C_COMPILER} ${NODECHAIN_DELAY_LIBRARY}
          $<TARGET_LINKER_FILE:nodechain> $<TARGET_FILE:person_db_shared> $<TARGET_FILE:nodechain> ${hardening_probe}
          ${PROJECT_SOURCE_DIR}/people/application.cpp ${NODECHAIN_DLL_NAME}
          $<TARGET_FILE_DIR:nodechain_only_add_data_to_dll> $<TARGET_FILE_DIR:nodechain_only_get_new_dll>
          ${NODECHAIN_DELAY_LINK_OPTIONS})
set_tests_properties(pe.checks_can_fail PROPERTIES ENVIRONMENT "${NODECHAIN_PROGRAM_TEST_ENV}")
foreach(test nodechain.abi nodechain.abi_check_can_fail)
  nodechain_skipped_test(${test}
    "abidiff reads ELF and DWARF; the binary interface is the header's, judged by the native suite")
endforeach()
foreach(test symbols.libnodechain1 symbols.check_can_fail)
  nodechain_skipped_test(${test} "Debian's symbols file is of the ELF library; the native suite checks it")
endforeach()
foreach(test packages.debian packages.check_can_fail packages.rpm packages.rpm_check_can_fail)
  nodechain_skipped_test(${test} "the packages are built for the host; the native suite checks them")
endforeach()
set(subproject_tests add_subdirectory FetchContent shared_libs_off shared_libs_on
  parent_flags.clang.lto_in_cxx_flags parent_flags.gcc.coverage_in_cxx_flags)
foreach(compiler gcc clang)
  list(APPEND subproject_tests parent_flags.${compiler}.address_undefined parent_flags.${compiler}.thread)
endforeach()
foreach(test IN LISTS subproject_tests)
  nodechain_skipped_test(subproject.${test} "the subproject builds are of the host's compilers; the native suite runs them")
endforeach()
foreach(test presets.cross_targets presets.check_can_fail)
  nodechain_skipped_test(${test} "the presets are read on the host, whatever the target; the native suite checks them")
endforeach()
nodechain_skipped_test(configure.conventions
  "it configures the project with the host's compilers; the native suite runs it")
foreach(test docs.links docs.links_check_can_fail)
  nodechain_skipped_test(${test} "the pages are read on the host, whatever the target; the native suite checks them")
endforeach()
foreach(page person_db.1 person_db_shared.1 endian_probe.1 nodechain.3 get_new_dll.3 add_data_to_dll.3)
  nodechain_skipped_test(man.${page} "the manual pages are rendered on the host; the native suite checks them")
endforeach()

# The installed tree, and programs of a user built against it.
add_test(NAME install.consumers
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/check_pe_install.sh ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}
          ${CMAKE_COMMAND} ${CMAKE_GENERATOR} ${CMAKE_TOOLCHAIN_FILE} ${CMAKE_C_COMPILER} ${NODECHAIN_DLL_NAME})
set_tests_properties(install.consumers PROPERTIES SKIP_RETURN_CODE 77 ENVIRONMENT "${NODECHAIN_PROGRAM_TEST_ENV}")
