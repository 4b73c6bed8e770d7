#!/usr/bin/env bash
# Runs one of the programs as a user would and checks the bytes it writes and
# its exit status: plain runs, a full and a closed stdout, and, when the
# program allocates, each allocation failing in turn.
#
# usage: check_program.sh PROGRAM EXPECTED_STDOUT [ALLOCATIONS FAILING_CALLOC_MODULE]
set -u
program=$1 expected=$2 allocations=${3:-0} module=${4:-}
name=$(basename "$program")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
: >"$work/empty"
failed=0

# run STDOUT_MODE COMMAND...: runs with stdout to a file, /dev/full or closed.
run() {
  local mode=$1
  shift
  case $mode in
    file) "$@" >"$work/out" 2>"$work/err" ;;
    full) "$@" >/dev/full 2>"$work/err" ;;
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

run file "$program"
verify "no arguments" 0 "$expected" ""
run file "$program" one --two '' 'three four'
verify "arguments are ignored" 0 "$expected" ""
run full "$program"
verify "stdout on a full device" 1 "$work/empty" "$name: write error: No space left on device"
run closed "$program"
verify "stdout closed" 1 "$work/empty" "$name: write error: Bad file descriptor"

if ((allocations > 0)); then
  for ((nth = 1; nth <= allocations; nth++)); do
    run file env LD_PRELOAD="$module" FAILING_CALLOC_AT=$nth "$program"
    verify "allocation $nth of $allocations fails" 1 "$work/empty" "$name: out of memory"
  done
  # One past the last: the program makes exactly that many allocations.
  run file env LD_PRELOAD="$module" FAILING_CALLOC_AT=$((allocations + 1)) "$program"
  verify "allocation $((allocations + 1)) would fail, but is never made" 0 "$expected" ""
fi

exit $failed
