#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The nodechain developers
#
# SPDX-License-Identifier: MIT

# Why the tests of the last ctest run in a build directory skipped: ctest's
# summary names them, and their output, kept in the run's log, says why.
# Prints each skipped test with its reason, then each case that a passing
# test left out, with its own.
#
# usage: tests/skipped.sh BUILD_DIR      (for example build/test)
set -euo pipefail
log=$1/Testing/Temporary/LastTest.log
[[ -f $log ]] || { echo "no ctest run in $1 ($log is not there)" >&2; exit 1; }
awk '
  /^[0-9]+\/[0-9]+ Testing: / { test = $3 }
  /^skipped: / { sub(/^skipped: /, ""); whole = whole test ": " $0 "\n" }
  /^skipped case: / { sub(/^skipped case: /, ""); cases = cases "  " test ": " $0 "\n" }
  END {
    printf "%s", whole == "" ? "no test skipped\n" : whole
    if (cases != "") printf "cases left out by tests that ran:\n%s", cases
  }' "$log"
