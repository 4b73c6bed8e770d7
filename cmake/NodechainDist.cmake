# SPDX-FileCopyrightText: 2026 The nodechain developers
#
# SPDX-License-Identifier: MIT

# The release files, in OUTPUT_DIR:
#  - nodechain-VERSION.tar.gz, the release tarball that `rpmbuild -ta` and
#    the Debian source package take: `git archive` of the HEAD commit of
#    SOURCE_DIR, every file under nodechain-VERSION/, less what
#    .gitattributes marks export-ignore (debian/), compressed by `gzip -n`.
#    git gives every entry the commit's time and gzip -n records no name or
#    time, so the same commit makes the same bytes at any later time;
#  - SHA256SUMS, its digest as `sha256sum -c` reads it;
#  - with NODECHAIN_SIGNING_KEY set in the environment to a key of the
#    user's GnuPG keyring, nodechain-VERSION.tar.gz.asc, gpg's detached
#    armoured signature of the tarball by that key, verified once made.
#
#   cmake -DVERSION=X.Y.Z -DOUTPUT_DIR=DIR [-DSOURCE_DIR=DIR] [-DTARBALL_ONLY=ON] -P cmake/NodechainDist.cmake
#
# SOURCE_DIR is the top of a git checkout, the tree holding this script by
# default. TARBALL_ONLY makes the tarball alone, for the package builds.
cmake_minimum_required(VERSION 3.25)
if(NOT DEFINED SOURCE_DIR)
  cmake_path(GET CMAKE_CURRENT_LIST_DIR PARENT_PATH SOURCE_DIR)
endif()
foreach(variable VERSION OUTPUT_DIR)
  if(NOT ${variable})
    message(FATAL_ERROR "${variable} is not given")
  endif()
endforeach()

find_program(NODECHAIN_GIT git)
find_program(NODECHAIN_GZIP gzip)
if(NOT NODECHAIN_GIT OR NOT NODECHAIN_GZIP)
  message(FATAL_ERROR "The release tarball needs git and gzip (Debian packages git and gzip)")
endif()
execute_process(COMMAND ${NODECHAIN_GIT} -C ${SOURCE_DIR} rev-parse --show-toplevel
  OUTPUT_VARIABLE top OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status ERROR_QUIET)
file(REAL_PATH "${SOURCE_DIR}" source)
if(NOT status EQUAL 0 OR NOT top STREQUAL source)
  message(FATAL_ERROR "${SOURCE_DIR} is not the top of a git checkout: the release tarball is git archive of its HEAD")
endif()
execute_process(COMMAND ${NODECHAIN_GIT} -C ${SOURCE_DIR} status --porcelain
  OUTPUT_VARIABLE changes RESULT_VARIABLE status)
if(changes)
  message(NOTICE "note: the tarball holds the HEAD commit; the changes git status lists are not in it")
endif()

file(MAKE_DIRECTORY ${OUTPUT_DIR})
set(name nodechain-${VERSION}.tar.gz)
set(tarball ${OUTPUT_DIR}/${name})
# What an earlier run made goes first: nothing of it may be taken for this one's.
file(REMOVE ${tarball} ${tarball}.asc ${OUTPUT_DIR}/SHA256SUMS)
execute_process(
  COMMAND ${NODECHAIN_GIT} -C ${SOURCE_DIR} archive --format=tar --prefix=nodechain-${VERSION}/ HEAD
  COMMAND ${NODECHAIN_GZIP} -n
  OUTPUT_FILE ${tarball}.new RESULTS_VARIABLE statuses)
if(NOT statuses MATCHES "^0;0$")
  file(REMOVE ${tarball}.new)
  message(FATAL_ERROR "git archive | gzip -n failed (exit statuses ${statuses})")
endif()
file(RENAME ${tarball}.new ${tarball})
message(STATUS "Made ${tarball}")
if(TARBALL_ONLY)
  return()
endif()

file(SHA256 ${tarball} digest)
file(WRITE ${OUTPUT_DIR}/SHA256SUMS "${digest}  ${name}\n")
message(STATUS "Made ${OUTPUT_DIR}/SHA256SUMS (check it there with sha256sum -c SHA256SUMS)")

set(key "$ENV{NODECHAIN_SIGNING_KEY}")
if(key STREQUAL "")
  message(STATUS "Not signed: NODECHAIN_SIGNING_KEY is not set")
  return()
endif()
find_program(NODECHAIN_GPG gpg)
if(NOT NODECHAIN_GPG)
  message(FATAL_ERROR "NODECHAIN_SIGNING_KEY is set, and gpg is not installed (Debian package gnupg)")
endif()
execute_process(
  COMMAND ${NODECHAIN_GPG} --local-user ${key} --armor --detach-sign --output ${tarball}.asc.new ${tarball}
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE ${tarball}.asc.new)
  message(FATAL_ERROR "gpg cannot sign with the key ${key} (NODECHAIN_SIGNING_KEY): exit status ${status}")
endif()
execute_process(COMMAND ${NODECHAIN_GPG} --verify ${tarball}.asc.new ${tarball}
  RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
if(NOT status EQUAL 0)
  file(REMOVE ${tarball}.asc.new)
  message(FATAL_ERROR "gpg does not accept the signature it made with the key ${key}: exit status ${status}")
endif()
file(RENAME ${tarball}.asc.new ${tarball}.asc)
message(STATUS "Made ${tarball}.asc, signed by ${key} (check it with gpg --verify ${name}.asc ${name})")
