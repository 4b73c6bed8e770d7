# SPDX-FileCopyrightText: 2026 The nodechain developers
#
# SPDX-License-Identifier: MIT

# shellcheck shell=bash
# shellcheck disable=SC2034
# The WebAssembly part of tests/check_program.sh output, sourced by it: the
# programs' lines end in LF and stderr is written as it is. node gives a
# program no signal for a pipe whose reader is gone, and no error the C
# library reports the same way on every node: that case is left unjudged.
# The checks of the built modules are tests/check_wasm.sh's: a module has
# none of the loader's records that tests/check_binary.sh reads.
program_line_end=''
program_text_stderr=0
program_gone_reader=''
