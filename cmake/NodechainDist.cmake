# SPDX-FileCopyrightText: 2026 The nodechain developers
#
# SPDX-License-Identifier: MIT

# The release files, in OUTPUT_DIR, a directory of their own:
#  - nodechain-VERSION.tar.gz, the release tarball that `rpmbuild -ta` and
#    the Debian source package take: `git archive` of the HEAD commit of
#    SOURCE_DIR, every file under nodechain-VERSION/, less what
#    .gitattributes marks export-ignore (debian/), compressed by `gzip -n`.
#    git gives every entry the commit's time and gzip -n records no name or
#    time, so the same commit makes the same bytes at any later time;
#  - nodechain-VERSION.cdx.json, its software bill of materials (CycloneDX
#    1.6): nodechain at VERSION, its licence, purl and the tarball's
#    SHA-512, and the C library it needs at run time. Its one time is the
#    commit's, and it has no serial number (CycloneDX wants a new one for
#    every bill made), so it too comes out the same when made again;
#  - SHA256SUMS, the digests of the two, as `sha256sum -c` reads them;
#  - with NODECHAIN_SIGNING_KEY set in the environment to a key of the
#    user's GnuPG keyring, nodechain-VERSION.tar.gz.asc and
#    nodechain-VERSION.cdx.json.asc, gpg's detached armoured signatures of
#    the two by that key, verified once made.
# OUTPUT_DIR holds nothing else: one that holds other files (a build tree's)
# is refused, and release files an earlier run left there go first.
#
#   cmake -DVERSION=X.Y.Z -DOUTPUT_DIR=DIR [-DSOURCE_DIR=DIR] [-DTARBALL_ONLY=ON] -P cmake/NodechainDist.cmake
#
# SOURCE_DIR is the top of a git checkout, the tree holding this script by
# default. TARBALL_ONLY makes the tarball alone, for the package builds, in
# a directory that may hold other files.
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
  OUTPUT_VARIABLE changes COMMAND_ERROR_IS_FATAL ANY)
if(changes)
  message(NOTICE "note: the tarball holds the HEAD commit; the changes git status lists are not in it")
endif()

file(MAKE_DIRECTORY ${OUTPUT_DIR})
set(name nodechain-${VERSION}.tar.gz)
set(tarball ${OUTPUT_DIR}/${name})
set(bill_name nodechain-${VERSION}.cdx.json)
# What an earlier run made goes first: nothing of it may be taken for this
# one's, nor published with it (another version's files included).
if(TARBALL_ONLY)
  file(REMOVE ${tarball})
else()
  file(GLOB present RELATIVE ${OUTPUT_DIR} ${OUTPUT_DIR}/*) # hidden files too
  set(release_files ${present})
  # The files of a run cut short (.new) are its own too.
  list(FILTER release_files INCLUDE REGEX "^(SHA256SUMS|nodechain-[^/]+\\.(tar\\.gz|cdx\\.json)(\\.asc)?(\\.new)?)$")
  list(REMOVE_ITEM present ${release_files})
  if(present)
    list(JOIN present " " present)
    message(FATAL_ERROR "${OUTPUT_DIR} holds files that are not release files (${present}): "
                        "the release files go in a directory of their own")
  endif()
  list(TRANSFORM release_files PREPEND ${OUTPUT_DIR}/)
  if(release_files)
    file(REMOVE ${release_files})
  endif()
endif()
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

# The bill of materials. Its nodechain is the release: the purl names it
# (generic: no registry holds it), the hash is the tarball's. The C library
# is named by its role, as the platform gives it: the source needs no
# particular one, nor any version of it.
file(SHA512 ${tarball} sha512)
execute_process(COMMAND ${NODECHAIN_GIT} -C ${SOURCE_DIR} log -1 --format=%cI HEAD
  OUTPUT_VARIABLE commit_time OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "git cannot give the time of the HEAD commit: exit status ${status}")
endif()
set(purl pkg:generic/nodechain@${VERSION})
file(CONFIGURE OUTPUT ${OUTPUT_DIR}/${bill_name} @ONLY CONTENT [=[
{
  "$schema": "http://cyclonedx.org/schema/bom-1.6.schema.json",
  "bomFormat": "CycloneDX",
  "specVersion": "1.6",
  "version": 1,
  "metadata": {
    "timestamp": "@commit_time@",
    "manufacturer": {"name": "The nodechain developers"},
    "component": {
      "type": "library",
      "bom-ref": "@purl@",
      "name": "nodechain",
      "version": "@VERSION@",
      "licenses": [{"license": {"id": "MIT"}}],
      "purl": "@purl@",
      "hashes": [{"alg": "SHA-512", "content": "@sha512@"}],
      "externalReferences": [{"type": "distribution", "url": "@name@"}]
    }
  },
  "components": [
    {
      "type": "library",
      "bom-ref": "c-library",
      "name": "C standard library",
      "description": "The C library of the platform the library is built for: glibc or musl, the Windows C runtime, wasi-libc or Emscripten's",
      "scope": "required"
    }
  ],
  "dependencies": [
    {"ref": "@purl@", "dependsOn": ["c-library"]},
    {"ref": "c-library", "dependsOn": []}
  ]
}
]=])
message(STATUS "Made ${OUTPUT_DIR}/${bill_name}")

set(signed ${name} ${bill_name})
set(sums "")
foreach(file IN LISTS signed)
  file(SHA256 ${OUTPUT_DIR}/${file} digest)
  string(APPEND sums "${digest}  ${file}\n")
endforeach()
file(WRITE ${OUTPUT_DIR}/SHA256SUMS "${sums}")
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
foreach(file IN LISTS signed)
  set(path ${OUTPUT_DIR}/${file})
  execute_process(
    COMMAND ${NODECHAIN_GPG} --local-user ${key} --armor --detach-sign --output ${path}.asc.new ${path}
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    file(REMOVE ${path}.asc.new)
    message(FATAL_ERROR "gpg cannot sign with the key ${key} (NODECHAIN_SIGNING_KEY): exit status ${status}")
  endif()
  execute_process(COMMAND ${NODECHAIN_GPG} --verify ${path}.asc.new ${path}
    RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
  if(NOT status EQUAL 0)
    file(REMOVE ${path}.asc.new)
    message(FATAL_ERROR "gpg does not accept the signature it made with the key ${key}: exit status ${status}")
  endif()
  file(RENAME ${path}.asc.new ${path}.asc)
  message(STATUS "Made ${path}.asc, signed by ${key} (check it with gpg --verify ${file}.asc ${file})")
endforeach()
