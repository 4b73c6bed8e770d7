#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The nodechain developers
#
# SPDX-License-Identifier: MIT

# Runs the whole suite on every Linux target of cmake/cross-targets.txt at
# once, each built by its cross compiler through its cross-<architecture>
# workflow preset and run under qemu-user, and prints one table. Exits
# non-zero when any target fails; a failing target does not stop the others.
#
# usage: tests/matrix.sh [ARCHITECTURE...]    (default: every row of the table)
set -euo pipefail
cd "$(dirname "$0")/.." || exit 2
# The logs are parsed: CMake, ctest and the tests speak C.
export LC_ALL=C
table=cmake/cross-targets.txt

# The table and the presets agree, so every row has its workflow preset and
# every cross preset is a row here.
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
  cmake --workflow --preset "cross-$1" >"$logs/$1.log" 2>&1 || status=$?
  echo "$status $((SECONDS - start))" >"$logs/$1.result"
}
echo "Running ${#targets[@]} targets in parallel on $cores cores; logs in $logs/"
start=$SECONDS
for target in "${targets[@]}"; do
  rm -f "$logs/$target.result"
  run_target "$target" &
done
wait

# first SCRIPT FILE: what the sed script prints for the first line it
# matches in FILE; nothing when FILE is missing (the target failed before
# its tests ran).
first() {
  [[ -f $2 ]] || return 0
  sed -n "$1" "$2" | sed -n 1p
}

# One row per target, from its workflow's log and its ctest log. A target
# passes only when its workflow succeeded and every figure of its row could
# be read.
failed=0
printf '%-9s %-17s %-28s %-22s %6s %6s %7s %6s\n' target "word, byte order" "data/prev/next, size, align" "probe says" passed failed skipped time
for target in "${targets[@]}"; do
  status=missing seconds='?'
  if [[ -f $logs/$target.result ]]; then
    read -r status seconds <"$logs/$target.result"
  fi
  log=$logs/$target.log
  tests=build/cross-$target/Testing/Temporary/LastTest.log
  layout=$(first 's/^layout: \([0-9]*\)-bit \([a-z]*\)-endian; dll_node data \([0-9]*\) prev \([0-9]*\) next \([0-9]*\) size \([0-9]*\) align \([0-9]*\)$/\1-bit \2|\3\/\4\/\5, \6, \7/p' "$tests")
  probe=$(first '/Test: endian_probe\.as_user/,/<end of output>/s/^ok   no arguments: //p' "$tests")
  total=$(sed -n 's/.* tests failed out of \([0-9]*\)$/\1/p' "$log" | tail -n 1)
  failures=$(sed -n 's/.*, \([0-9]*\) tests failed out of .*/\1/p' "$log" | tail -n 1)
  skipped=$(grep -c '\*\*\*Skipped' "$log" || true)
  if [[ $status != 0 || -z $total || -z $failures || -z $layout || -z $probe ]]; then
    failed=1
    result=FAILED
  else
    result=ok
  fi
  printf '%-9s %-17s %-28s %-22s %6s %6s %7s %5ss %s\n' "$target" "${layout%%|*}" "${layout#*|}" "${probe:-?}" \
    "$((${total:-0} - ${failures:-0} - skipped))" "${failures:-?}" "$skipped" "$seconds" "$result"
done
echo "all targets: $((SECONDS - start)) s"
((failed == 0)) || echo "matrix: a target failed; see its log in $logs/" >&2
exit $failed
