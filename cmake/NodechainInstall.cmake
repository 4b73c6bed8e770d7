# Install rules of the library: the shared library and its links, the header
# as include/nodechain/dll.h, a CMake package (nodechain::nodechain), a
# pkg-config file and the manual pages of section 3. Included from list/ when
# NODECHAIN_INSTALL is on. Components, as a distribution splits a shared
# library: nodechain_runtime (what programs load) and nodechain_development
# (what a build against it needs).
include(CMakePackageConfigHelpers)

set(nodechain_package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/nodechain)
install(TARGETS nodechain EXPORT nodechainTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
    COMPONENT nodechain_runtime
    NAMELINK_COMPONENT nodechain_development)
install(FILES ${PROJECT_SOURCE_DIR}/list/nodechain/dll.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/nodechain COMPONENT nodechain_development)
install(FILES ${PROJECT_SOURCE_DIR}/man/nodechain.3 ${PROJECT_SOURCE_DIR}/man/get_new_dll.3
  ${PROJECT_SOURCE_DIR}/man/add_data_to_dll.3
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

# With relative install directories the .pc file finds the prefix from its own
# place, so an installed tree can move. Absolute ones (a distribution's
# /usr/lib64, say) are written as they are.
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}" OR IS_ABSOLUTE "${CMAKE_INSTALL_INCLUDEDIR}")
  set(pc_prefix "${CMAKE_INSTALL_PREFIX}")
  set(pc_libdir "${CMAKE_INSTALL_FULL_LIBDIR}")
  set(pc_includedir "${CMAKE_INSTALL_FULL_INCLUDEDIR}")
else()
  file(RELATIVE_PATH pc_prefix_from_pcdir /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
  set(pc_prefix "\${pcfiledir}/${pc_prefix_from_pcdir}")
  set(pc_libdir "\${prefix}/${CMAKE_INSTALL_LIBDIR}")
  set(pc_includedir "\${prefix}/${CMAKE_INSTALL_INCLUDEDIR}")
endif()
configure_file(${PROJECT_SOURCE_DIR}/cmake/nodechain.pc.in ${PROJECT_BINARY_DIR}/nodechain.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/nodechain.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
  COMPONENT nodechain_development)
