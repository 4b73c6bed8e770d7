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
configure_file("${nodechain_pc_template}" "${nodechain_pc_output}" @ONLY)
