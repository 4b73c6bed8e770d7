#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The nodechain developers
#
# SPDX-License-Identifier: MIT

# Why the tests of the last ctest run in a build directory skipped, from the
# JUnit file that the test presets write (Testing/results.xml; by hand:
# ctest --output-junit Testing/results.xml): each test that ctest reports
# skipped, with the reason its output gives, then each case that a test
# which ran left out, with its own. A skipped test that gives no reason is
# listed as such; a file that cannot be read is an error.
#
# usage: tests/skipped.sh BUILD_DIR      (for example build/test)
set -euo pipefail
results=$1/Testing/results.xml
[[ -f $results ]] ||
  { echo "no ctest results in $1 ($results is not there: run ctest with --output-junit Testing/results.xml)" >&2; exit 1; }
lines=$(awk -f "$(dirname "$0")/ctest_results.awk" "$results")
awk -F '\t' '
  $1 == "test" { status[$2] = $3; if ($3 == "notrun") order[++skipped] = $2 }
  $1 == "out" && status[$2] == "notrun" && $3 ~ /^skipped: / && !($2 in why) { why[$2] = substr($3, 10) }
  $1 == "out" && status[$2] == "run" && $3 ~ /^skipped case: / { cases = cases "  " $2 ": " substr($3, 15) "\n" }
  END {
    if (!skipped) print "no test skipped"
    for (i = 1; i <= skipped; i++)
      print order[i] ": " (order[i] in why ? why[order[i]] : "(its output gives no reason)")
    if (cases != "") printf "cases left out by tests that ran:\n%s", cases
  }' <<<"$lines"
