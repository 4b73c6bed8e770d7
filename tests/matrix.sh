#!/usr/bin/env bash
# Runs the whole suite on every Linux target of the cross-<architecture>
# presets at once, each built by its cross compiler and run under qemu-user,
# and prints one table. Exits non-zero when any target fails.
#
# usage: tests/matrix.sh [ARCHITECTURE...]    (default: every cross preset)
set -u -o pipefail
cd "$(dirname "$0")/.."
if (($#)); then
  targets=("$@")
else
  mapfile -t targets < <(cmake --list-presets=workflow | sed -n 's/^ *"cross-\([a-z0-9]*\)".*/\1/p')
fi
((${#targets[@]})) || { echo "matrix: no cross-<architecture> workflow presets found" >&2; exit 2; }
logs=build/matrix
mkdir -p "$logs"

# Each target's build shares the machine's cores with the others.
cores=$(nproc)
export CMAKE_BUILD_PARALLEL_LEVEL=$(((cores + ${#targets[@]} - 1) / ${#targets[@]}))

run_target() { # ARCHITECTURE
  local start=$SECONDS status
  cmake --workflow --preset "cross-$1" >"$logs/$1.log" 2>&1
  status=$?
  echo "$status $((SECONDS - start))" >"$logs/$1.result"
}
echo "Running ${#targets[@]} targets in parallel on $cores cores; logs in $logs/"
start=$SECONDS
for target in "${targets[@]}"; do
  run_target "$target" &
done
wait

# One row per target, from its workflow's log and its ctest log.
failed=0
printf '%-9s %-17s %-28s %-22s %6s %6s %7s %6s\n' target "word, byte order" "data/prev/next, size, align" "probe says" passed failed skipped time
for target in "${targets[@]}"; do
  read -r status seconds <"$logs/$target.result"
  log=$logs/$target.log
  tests=build/cross-$target/Testing/Temporary/LastTest.log
  layout=$(sed -n 's/^layout: \([0-9]*\)-bit \([a-z]*\)-endian; dll_node data \([0-9]*\) prev \([0-9]*\) next \([0-9]*\) size \([0-9]*\) align \([0-9]*\)$/\1-bit \2|\3\/\4\/\5, \6, \7/p' "$tests" 2>/dev/null | head -n 1)
  probe=$(sed -n '/Test: endian_probe\.as_user/,/<end of output>/s/^ok   no arguments: //p' "$tests" 2>/dev/null | head -n 1)
  total=$(sed -n 's/.* tests failed out of \([0-9]*\)$/\1/p' "$log" | tail -n 1)
  failures=$(sed -n 's/.*, \([0-9]*\) tests failed out of .*/\1/p' "$log" | tail -n 1)
  skipped=$(grep -c '\*\*\*Skipped' "$log")
  if [[ $status != 0 || -z $total ]]; then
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
