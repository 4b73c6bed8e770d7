# Debian packages of the install components, made by `cpack -G DEB` (the
# package preset). They split as Debian splits a shared library:
#   libnodechain1      nodechain_runtime: what programs load
#   libnodechain-dev   nodechain_development: what a build against it needs
#   nodechain-tools    nodechain_programs: the three programs
# Included from the top level when NODECHAIN_INSTALL is on. The packages need
# a build configured with CMAKE_INSTALL_PREFIX=/usr, so that the library
# lands in the multiarch directory (lib/x86_64-linux-gnu); cpack refuses
# any other prefix.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME nodechain)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# Debian ships binaries stripped (lintian: unstripped-binary-or-object).
set(CPACK_STRIP_FILES ON)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL nodechain_runtime nodechain_development)
if(TARGET person_db)
  list(APPEND CPACK_COMPONENTS_ALL nodechain_programs)
endif()
# <name>_<version>_<architecture>.deb; CPack asks dpkg for the architecture.
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "nodechain developers <nodechain@example.org>")
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SOURCE nodechain)

# Each package's description starts with its own summary line; CPack would
# put the project's summary in front of it unless that is empty.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "")

set(CPACK_DEBIAN_NODECHAIN_RUNTIME_PACKAGE_NAME libnodechain1)
set(CPACK_DEBIAN_NODECHAIN_RUNTIME_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_NODECHAIN_RUNTIME_DESCRIPTION "doubly linked list of caller-owned items - shared library
nodechain keeps untyped item pointers in a doubly linked list, newest
first, with a C interface of two functions: get_new_dll makes an empty
list and add_data_to_dll puts an item at its front. The list never
copies, reads or frees the items.
.
This package contains the shared library libnodechain.so.1.")

set(CPACK_DEBIAN_NODECHAIN_DEVELOPMENT_PACKAGE_NAME libnodechain-dev)
set(CPACK_DEBIAN_NODECHAIN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_NODECHAIN_DEVELOPMENT_DESCRIPTION "doubly linked list of caller-owned items - development files
nodechain keeps untyped item pointers in a doubly linked list, newest
first, with a C interface of two functions: get_new_dll makes an empty
list and add_data_to_dll puts an item at its front.
.
This package contains the header <nodechain/dll.h>, the link
libnodechain.so, the CMake package nodechain::nodechain, the pkg-config
file nodechain.pc and the manual pages of section 3.")
# The development files fit this very build of the library only.
set(CPACK_COMPONENT_NODECHAIN_DEVELOPMENT_DEPENDS nodechain_runtime)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)

set(CPACK_DEBIAN_NODECHAIN_PROGRAMS_PACKAGE_NAME nodechain-tools)
set(CPACK_DEBIAN_NODECHAIN_PROGRAMS_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_NODECHAIN_PROGRAMS_DESCRIPTION "person report and byte-order probe built on nodechain
person_db keeps three person records in a doubly linked list and prints
them, newest first; person_db_shared is the same program taking its list
from the shared library libnodechain.so.1. endian_probe tests the
machine's byte order while it runs and prints one line.")

# Dependencies come from dpkg-shlibdeps. For the programs' libnodechain.so.1
# it needs the library and its symbols file: a package build tree of
# libnodechain1 (a DEBIAN directory with the symbols file beside the
# library) that the staging script sets up, found through a private search
# directory. CPack passes --ignore-missing-info, so without that tree the
# dependency would be left out without a word.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_NODECHAIN_SHLIBDEPS_TREE ${PROJECT_BINARY_DIR}/packaging/shlibdeps)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CPACK_NODECHAIN_SHLIBDEPS_TREE}/lib)
set(CPACK_NODECHAIN_LIBDIR ${CMAKE_INSTALL_LIBDIR})
set(CPACK_NODECHAIN_SONAME libnodechain.so.${PROJECT_VERSION_MAJOR})

# libnodechain1's control files: shlibs, the symbols file kept in the source
# tree (the suite's test symbols.libnodechain1 checks it against the built
# library), and the ldconfig trigger. The shlibs file is written here rather
# than by CPack, whose version would carry the Debian revision (>= 1.0.0-1)
# where the symbols file has 1.0.0.
set(nodechain_control ${PROJECT_BINARY_DIR}/packaging/control)
file(WRITE ${nodechain_control}/shlibs "libnodechain ${PROJECT_VERSION_MAJOR} libnodechain1 (>= ${PROJECT_VERSION})\n")
file(WRITE ${nodechain_control}/triggers "activate-noawait ldconfig\n")
set(CPACK_NODECHAIN_SYMBOLS ${PROJECT_SOURCE_DIR}/packaging/libnodechain1.symbols)
configure_file(${CPACK_NODECHAIN_SYMBOLS} ${nodechain_control}/symbols COPYONLY)
set(CPACK_DEBIAN_NODECHAIN_RUNTIME_PACKAGE_CONTROL_EXTRA ${nodechain_control}/shlibs ${nodechain_control}/symbols ${nodechain_control}/triggers)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON) # control files 0644, as dpkg wants

# What debhelper would do to the staged files (compressed manual pages,
# copyright and changelog.Debian.gz), and to the packages what CPack cannot.
set(CPACK_NODECHAIN_COPYRIGHT ${PROJECT_SOURCE_DIR}/packaging/copyright)
set(CPACK_NODECHAIN_MULTIARCH_SAME libnodechain1 libnodechain-dev)
set(CPACK_NODECHAIN_LDCONFIG_TRIGGER libnodechain1)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/PackagingStage.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/PackagingFinish.cmake)

include(CPack)
