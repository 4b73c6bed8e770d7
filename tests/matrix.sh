#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The nodechain developers
#
# SPDX-License-Identifier: MIT

# Runs the whole suite on every Linux target of cmake/cross-targets.txt at
# once, each built by its cross compiler through the cross-linux workflow
# preset (NODECHAIN_CROSS_ARCH=<architecture>, in build/cross-<architecture>)
# and run under qemu-user, and prints one table. Exits non-zero when any
# target fails; a failing target does not stop the others.
#
# usage: tests/matrix.sh [ARCHITECTURE...]    (default: every row of the table)
set -euo pipefail
cd "$(dirname "$0")/.." || exit 2
# The tests' own lines are read: the tests speak C.
export LC_ALL=C
table=cmake/cross-targets.txt

# The table is sound, the toolchain file reads each row, and the cross-linux
# presets are the one route to them.
cmake -P tests/check_cross_targets.cmake

known=()
while read -r arch _; do
  [[ -z $arch || $arch == \#* ]] || known+=("$arch")
done <"$table"
if (($#)); then
  targets=("$@")
  for target in "${targets[@]}"; do
    [[ " ${known[*]} " == *" $target "* ]] ||
      { echo "matrix: $target is not a target of $table (${known[*]})" >&2; exit 2; }
  done
else
  targets=("${known[@]}")
fi
logs=build/matrix
mkdir -p "$logs"

# Each target's build shares the machine's cores with the others.
cores=$(nproc)
export CMAKE_BUILD_PARALLEL_LEVEL=$(((cores + ${#targets[@]} - 1) / ${#targets[@]}))

run_target() { # ARCHITECTURE
  local start=$SECONDS status=0
  NODECHAIN_CROSS_ARCH=$1 cmake --workflow --preset cross-linux >"$logs/$1.log" 2>&1 || status=$?
  echo "$status $((SECONDS - start))" >"$logs/$1.result"
}
echo "Running ${#targets[@]} targets in parallel on $cores cores; logs in $logs/"
start=$SECONDS
for target in "${targets[@]}"; do
  rm -f "$logs/$target.result" "build/cross-$target/Testing/results.xml"
  run_target "$target" &
done
wait

# One row per target, from the JUnit file of its tests (the test preset's
# Testing/results.xml, read by tests/ctest_results.awk): the counts by
# ctest's status, and the figures that two tests print. A target passes only
# when its workflow succeeded and every figure of its row could be read.
failed=0
printf '%-9s %-17s %-28s %-22s %6s %6s %7s %6s\n' target "word, byte order" "data/prev/next, size, align" "probe says" passed failed skipped time
for target in "${targets[@]}"; do
  status=missing seconds='?'
  if [[ -f $logs/$target.result ]]; then
    read -r status seconds <"$logs/$target.result"
  fi
  results=build/cross-$target/Testing/results.xml
  lines=
  [[ ! -f $results ]] || lines=$(awk -f tests/ctest_results.awk "$results") || lines=
  row=$(awk -F '\t' '
    $1 == "test" { count[$3]++; tests++ }
    $1 == "out" && layout == "" &&
      $3 ~ /^layout: [0-9]+-bit [a-z]+-endian; dll_node data [0-9]+ prev [0-9]+ next [0-9]+ size [0-9]+ align [0-9]+$/ {
      # layout: 64-bit little-endian; dll_node data 0 prev 8 next 16 size 24 align 8
      split($3, w, /[ ;-]+/)
      layout = w[2] "-bit " w[4] "|" w[8] "/" w[10] "/" w[12] ", " w[14] ", " w[16]
    }
    $1 == "out" && probe == "" && $2 == "endian_probe.as_user" && $3 ~ /^ok   no arguments: / { probe = substr($3, 20) }
    END { if (tests) printf "%s;%s;%d;%d;%d", layout, probe, count["run"], count["fail"], count["notrun"] }' <<<"$lines")
  IFS=';' read -r layout probe passes failures skipped <<<"$row" || true
  if [[ $status != 0 || -z $passes || -z $layout || -z $probe ]]; then
    failed=1
    result=FAILED
  else
    result=ok
  fi
  printf '%-9s %-17s %-28s %-22s %6s %6s %7s %5ss %s\n' "$target" "${layout%%|*}" "${layout#*|}" "${probe:-?}" \
    "${passes:-?}" "${failures:-?}" "${skipped:-?}" "$seconds" "$result"
done
echo "all targets: $((SECONDS - start)) s"
((failed == 0)) || echo "matrix: a target failed; see its log in $logs/" >&2
exit $failed
