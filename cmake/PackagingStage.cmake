# Run by cpack (CPACK_PRE_BUILD_SCRIPTS) on the installed components, each
# in ${CPACK_TEMPORARY_DIRECTORY}/<component>, before it packs them. It does
# to the files what debhelper does to those of a Debian package:
#  - manual pages compressed with gzip -9n, without name or time stamp, so
#    that they are the same on every architecture (dh_compress); a link to a
#    page becomes a link to the compressed page;
#  - usr/share/doc/<package>/copyright and changelog.Debian.gz
#    (dh_installdocs, dh_installchangelogs);
# and it sets up the libnodechain1 build tree that dpkg-shlibdeps resolves
# the programs' libnodechain.so.1 in (see Packaging.cmake).

# Debian packages install under /usr, with the library in the multiarch
# directory that GNUInstallDirs picks for that prefix.
if(NOT CPACK_PACKAGING_INSTALL_PREFIX STREQUAL "/usr")
  message(FATAL_ERROR "The Debian packages install under /usr, this build under "
    "${CPACK_PACKAGING_INSTALL_PREFIX}: configure with -DCMAKE_INSTALL_PREFIX=/usr (the package preset does)")
endif()
find_program(gzip gzip REQUIRED)
set(file_permissions OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
set(directory_permissions ${CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})

# The changelog's date: SOURCE_DATE_EPOCH when the caller sets it (so that
# builds for several architectures agree), else now.
string(TIMESTAMP date "%a, %d %b %Y %H:%M:%S +0000" UTC)
set(version ${CPACK_PACKAGE_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE})
set(changelog "${CPACK_DEBIAN_PACKAGE_SOURCE} (${version}) unstable; urgency=medium

  * Built with CPack from the nodechain source tree, version ${CPACK_PACKAGE_VERSION}.

 -- ${CPACK_DEBIAN_PACKAGE_MAINTAINER}  ${date}
")

foreach(component IN LISTS CPACK_COMPONENTS_ALL)
  set(root ${CPACK_TEMPORARY_DIRECTORY}/${component})
  string(TOUPPER ${component} upper)
  set(package ${CPACK_DEBIAN_${upper}_PACKAGE_NAME})

  # Pages first, then the links to them.
  file(GLOB pages LIST_DIRECTORIES false ${root}${CPACK_PACKAGING_INSTALL_PREFIX}/share/man/man*/*)
  foreach(page IN LISTS pages)
    if(NOT IS_SYMLINK ${page})
      execute_process(COMMAND ${gzip} -9n ${page} COMMAND_ERROR_IS_FATAL ANY)
    endif()
  endforeach()
  foreach(page IN LISTS pages)
    if(IS_SYMLINK ${page})
      file(READ_SYMLINK ${page} target)
      file(REMOVE ${page})
      file(CREATE_LINK ${target}.gz ${page}.gz SYMBOLIC)
    endif()
  endforeach()

  set(doc ${root}${CPACK_PACKAGING_INSTALL_PREFIX}/share/doc/${package})
  file(MAKE_DIRECTORY ${doc})
  file(CHMOD ${root}${CPACK_PACKAGING_INSTALL_PREFIX}/share ${root}${CPACK_PACKAGING_INSTALL_PREFIX}/share/doc
    ${doc} PERMISSIONS ${directory_permissions})
  file(COPY_FILE ${CPACK_NODECHAIN_COPYRIGHT} ${doc}/copyright)
  file(WRITE ${doc}/changelog.Debian "${changelog}")
  execute_process(COMMAND ${gzip} -9n ${doc}/changelog.Debian COMMAND_ERROR_IS_FATAL ANY)
  file(CHMOD ${doc}/copyright ${doc}/changelog.Debian.gz PERMISSIONS ${file_permissions})
endforeach()

# The tree dpkg-shlibdeps takes for libnodechain1's: the staged library, and
# beside it, in DEBIAN/, the symbols file that libnodechain1 ships.
set(tree ${CPACK_NODECHAIN_SHLIBDEPS_TREE})
file(REMOVE_RECURSE ${tree})
file(MAKE_DIRECTORY ${tree}/DEBIAN ${tree}/lib)
file(COPY_FILE ${CPACK_NODECHAIN_SYMBOLS} ${tree}/DEBIAN/symbols)
set(library ${CPACK_TEMPORARY_DIRECTORY}/nodechain_runtime${CPACK_PACKAGING_INSTALL_PREFIX}/${CPACK_NODECHAIN_LIBDIR}/${CPACK_NODECHAIN_SONAME})
if(NOT EXISTS ${library})
  message(FATAL_ERROR "${library} is not staged: is nodechain_runtime among CPACK_COMPONENTS_ALL?")
endif()
file(CREATE_LINK ${library} ${tree}/lib/${CPACK_NODECHAIN_SONAME} SYMBOLIC)
