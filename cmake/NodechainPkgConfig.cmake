# SPDX-FileCopyrightText: 2026 The nodechain developers
#
# SPDX-License-Identifier: MIT

# Run by `cmake --install`: writes nodechain.pc for the prefix being
# installed to, from the template that configuring made. A relative
# `--prefix` installs below the directory cmake runs in (the current binary
# directory of this script), as file(INSTALL) resolves it; the .pc file names
# that directory, so that it serves from anywhere.
set(prefix "${CMAKE_INSTALL_PREFIX}")
cmake_path(ABSOLUTE_PATH prefix BASE_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}" NORMALIZE)
string(REPLACE " " "\\ " NODECHAIN_PC_PREFIX "${prefix}")
# Each install writes its own file, in a directory of its own, and installs
# it from there: installs of one build tree to several prefixes at once (the
# suite's, in parallel) would otherwise write one file in turn.
string(RANDOM LENGTH 16 run)
set(dir "${CMAKE_CURRENT_BINARY_DIR}/nodechain-pc-${run}")
configure_file("${nodechain_pc_template}" "${dir}/nodechain.pc" @ONLY)
set(destination "${nodechain_pc_destination}")
if(NOT IS_ABSOLUTE "${destination}")
  set(destination "${CMAKE_INSTALL_PREFIX}/${destination}")
endif()
file(INSTALL DESTINATION "${destination}" TYPE FILE FILES "${dir}/nodechain.pc")
file(REMOVE_RECURSE "${dir}")
