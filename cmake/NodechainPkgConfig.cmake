# SPDX-FileCopyrightText: 2026 The nodechain developers
#
# SPDX-License-Identifier: MIT

# Run by `cmake --install`: writes nodechain.pc for the prefix being
# installed to, from the template that configuring made.
string(REPLACE " " "\\ " NODECHAIN_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
configure_file("${nodechain_pc_template}" "${nodechain_pc_output}" @ONLY)
