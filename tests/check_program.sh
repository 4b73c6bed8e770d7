#!/usr/bin/env bash
# Runs one of the programs as a user would and checks the bytes it writes and
# its exit status: plain runs, a full stdout (block and line buffered) and a
# closed stdout; or, given ALLOCATIONS, each allocation failing in turn.
#
# usage: check_program.sh PROGRAM EXPECTED_STDOUT
#        check_program.sh PROGRAM EXPECTED_STDOUT ALLOCATIONS FAILING_CALLOC_MODULE
set -u
source "$(dirname "$0")/checks.sh"
program=$1 expected=$2 allocations=${3:-0} module=${4:-}
name=$(basename "$program")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
: >"$work/empty"

# run STDOUT_MODE COMMAND...: runs with stdout to a file, /dev/full or closed.
run() {
  local mode=$1
  shift
  case $mode in
    file) "$@" >"$work/out" 2>"$work/err" ;;
    full) "$@" >/dev/full 2>"$work/err" ;;
    # Line buffered, as on a terminal: the failed write happens before the
    # final flush, which then succeeds; only the stream's error flag tells.
    full-line-buffered) stdbuf -oL "$@" >/dev/full 2>"$work/err" ;;
    closed) "$@" >&- 2>"$work/err" ;;
  esac
  status=$?
  [[ $mode == file ]] || : >"$work/out"
}

# verify LABEL STATUS STDOUT_FILE STDERR_TEXT: checks the last run.
verify() {
  local label=$1 want_status=$2 want_out=$3 want_err=$4 problems=""
  if [[ -n $want_err ]]; then printf '%s\n' "$want_err" >"$work/want_err"; else : >"$work/want_err"; fi
  [[ $status == "$want_status" ]] || problems+=" status $status (want $want_status);"
  cmp -s "$work/out" "$want_out" || problems+=" stdout differs;"
  cmp -s "$work/err" "$work/want_err" || problems+=" stderr is '$(cat "$work/err")';"
  if [[ -z $problems ]]; then
    echo "ok   $label"
  else
    echo "FAIL $label:$problems"
    failed=1
  fi
}

if ((allocations == 0)); then
  run file "$program"
  verify "no arguments" 0 "$expected" ""
  run file "$program" one --two '' 'three four'
  verify "arguments are ignored" 0 "$expected" ""
  run full "$program"
  verify "stdout on a full device" 1 "$work/empty" "$name: write error: No space left on device"
  run full-line-buffered "$program"
  verify "line-buffered stdout on a full device" 1 "$work/empty" "$name: write error: No space left on device"
  run closed "$program"
  verify "stdout closed" 1 "$work/empty" "$name: write error: Bad file descriptor"
  exit $failed
fi

require nm
# A program that defines calloc itself (clang links its AddressSanitizer
# runtime into the program) resolves its calls there, before any preload.
if nm -D --defined-only "$program" | grep -qE ' (T|W|i) calloc$'; then
  echo "skipped: $name defines calloc itself (a sanitizer runtime linked in), so a preloaded calloc is never called"
  exit 77
fi
# LD_PRELOAD splits its list at spaces, so the module goes by its bare name,
# found through the library path, whatever directory it was built in.
preload=(env LD_PRELOAD="$(basename "$module")"
  LD_LIBRARY_PATH="$(dirname "$module")${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}")
for ((nth = 1; nth <= allocations; nth++)); do
  run file "${preload[@]}" FAILING_CALLOC_AT=$nth "$program"
  verify "allocation $nth of $allocations fails" 1 "$work/empty" "$name: out of memory"
done
# One past the last: the program makes exactly that many allocations.
run file "${preload[@]}" FAILING_CALLOC_AT=$((allocations + 1)) "$program"
verify "allocation $((allocations + 1)) would fail, but is never made" 0 "$expected" ""
exit $failed
