# SPDX-FileCopyrightText: 2026 The nodechain developers
#
# SPDX-License-Identifier: MIT

# Every install rule of the project: the shared library and its links, the
# header as include/nodechain/dll.h, a CMake package (nodechain::nodechain),
# a pkg-config file and the manual pages of section 3, and the files of the
# target's format for builds against it (cmake/platform/); and the programs with their pages, where they
# are built. Included from the top level when NODECHAIN_INSTALL is on.
# Components, as a distribution splits a shared library (docs/embedding.md):
# nodechain_runtime (what programs load), nodechain_development (what a build
# against it needs) and nodechain_programs. The header's directory is also
# given as the targets' include directory, for the tools that read that rather
# than file sets.
include(CMakePackageConfigHelpers)

set(nodechain_package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/nodechain)
set(nodechain_static_targets "")
if(TARGET nodechain_static)
  set(nodechain_static_targets nodechain_static)
endif()
install(TARGETS nodechain EXPORT nodechainTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
    COMPONENT nodechain_runtime
    NAMELINK_COMPONENT nodechain_development
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT nodechain_development
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT nodechain_runtime
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
  FILE_SET HEADERS DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT nodechain_development)
# The static library's header set is the same header, which the rule above
# installs: its rule gives the export the header's place, and installs it
# only when asked for its own component, so that an install writes it once.
if(nodechain_static_targets)
  install(TARGETS nodechain_static EXPORT nodechainTargets
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT nodechain_development
    INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
    FILE_SET HEADERS DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT nodechain_static_header EXCLUDE_FROM_ALL)
endif()
# The files of the target's format for builds against the library
# (cmake/platform/: on Windows the DLL's module-definition file).
if(nodechain_platform_development_files)
  install(FILES ${nodechain_platform_development_files} DESTINATION ${CMAKE_INSTALL_LIBDIR}
    COMPONENT nodechain_development)
endif()
# The overview's page and each function's (man/FUNCTION.3).
set(function_pages ${nodechain_functions})
list(TRANSFORM function_pages PREPEND ${PROJECT_SOURCE_DIR}/man/)
list(TRANSFORM function_pages APPEND .3)
install(FILES ${PROJECT_SOURCE_DIR}/man/nodechain.3 ${function_pages}
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man3 COMPONENT nodechain_development)
install(EXPORT nodechainTargets NAMESPACE nodechain:: DESTINATION ${nodechain_package_dir}
  COMPONENT nodechain_development)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/nodechainConfig.cmake.in
  ${PROJECT_BINARY_DIR}/nodechainConfig.cmake INSTALL_DESTINATION ${nodechain_package_dir})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/nodechainConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/nodechainConfig.cmake
  ${PROJECT_BINARY_DIR}/nodechainConfigVersion.cmake DESTINATION ${nodechain_package_dir}
  COMPONENT nodechain_development)

# The .pc file names the prefix installed to, found when installing (a
# `cmake --install --prefix` may differ from the configured one), and the
# directories below it: pkgconf recognises the system's own (/usr/include,
# /usr/lib/<multiarch>) and leaves them out of what it prints. A tree moved
# elsewhere is found again with `pkg-config --define-prefix`. Spaces in
# paths are escaped, as pkg-config reads them.
function(nodechain_pc_dir out dir)
  if(IS_ABSOLUTE "${dir}")
    string(REPLACE " " "\\ " dir "${dir}")
    set(${out} "${dir}" PARENT_SCOPE)
  else()
    set(${out} "\${prefix}/${dir}" PARENT_SCOPE)
  endif()
endfunction()
nodechain_pc_dir(pc_libdir "${CMAKE_INSTALL_LIBDIR}")
nodechain_pc_dir(pc_includedir "${CMAKE_INSTALL_INCLUDEDIR}")
set(pc_prefix "@NODECHAIN_PC_PREFIX@") # filled in at install time
configure_file(${PROJECT_SOURCE_DIR}/cmake/nodechain.pc.in ${PROJECT_BINARY_DIR}/nodechain.pc.in @ONLY)
install(CODE "set(nodechain_pc_template [[${PROJECT_BINARY_DIR}/nodechain.pc.in]])
set(nodechain_pc_destination [[${CMAKE_INSTALL_LIBDIR}/pkgconfig]])" COMPONENT nodechain_development)
install(SCRIPT ${PROJECT_SOURCE_DIR}/cmake/NodechainPkgConfig.cmake COMPONENT nodechain_development)

if(TARGET person_db)
  # person_db_shared where the target has shared libraries (not WASI).
  set(programs person_db endian_probe)
  if(TARGET person_db_shared)
    list(APPEND programs person_db_shared)
  endif()
  # As the target's format has them (cmake/platform/).
  nodechain_platform_install_programs(nodechain_programs ${programs})
  list(TRANSFORM programs REPLACE "(.+)" "${PROJECT_SOURCE_DIR}/man/\\1.1")
  install(FILES ${programs} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT nodechain_programs)
endif()
