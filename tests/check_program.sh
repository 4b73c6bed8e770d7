#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The nodechain developers
#
# SPDX-License-Identifier: MIT

# Runs one of the programs as a user would and checks the bytes it writes and
# its exit status: plain runs, a full stdout (block and line buffered) and a
# closed stdout; or each of its allocations failing in turn. In a cross build
# the program runs under the emulator. Without LINE_BUFFERED_MODULE (a target
# whose programs load no module, WebAssembly) there is no line-buffered case.
# Under node there is no closed-stdout case: node opens /dev/null in place of
# a closed stdout before the program starts, which then writes there.
#
# usage: check_program.sh output PROGRAM EXPECTED_STDOUT [LINE_BUFFERED_MODULE]
#        check_program.sh out-of-memory PROGRAM EXPECTED_STDOUT MOST_ALLOCATIONS FAILING_CALLOC_MODULE
set -euo pipefail
# shellcheck source=checks.sh
source "$(dirname "$0")/checks.sh"
mode=$1 program=$2 expected=$3
# The name the program gives itself, without the suffix of a WebAssembly
# module (.wasm) or of its JavaScript loader (.js).
name=$(basename "$program")
name=${name%.wasm} name=${name%.js}
make_work_dir
: >"$work/empty"

# run STDOUT [NAME=VALUE...] [ARGS...]: runs the program (run_with).
run() { run_with on_target "$@"; }

case $mode in
  output)
    runner=$(runner_of "${emulator[@]}")
    run file "$program"
    verify "no arguments: $(head -n 1 "$work/out")" 0 "$expected" ""
    run file "$program" one --two '' 'three four'
    verify "arguments are ignored" 0 "$expected" ""
    run full "$program"
    verify "stdout on a full device" 1 - "$name: write error: No space left on device"
    # Line buffered, as on a terminal: the failed write happens before the
    # final flush, which then succeeds; only the stream's error flag tells.
    if (($# >= 4)); then
      mapfile -t line_buffered < <(preloading "$4")
      run full "${line_buffered[@]}" "$program"
      verify "line-buffered stdout on a full device" 1 - "$name: write error: No space left on device"
    else
      echo "skipped case: line-buffered stdout on a full device (the target's programs load no module)"
    fi
    if [[ $runner == node ]]; then
      echo "skipped case: stdout closed (node gives a program /dev/null for a closed stdout)"
    else
      run closed "$program"
      verify "stdout closed" 1 - "$name: write error: Bad file descriptor"
    fi
    ;;
  out-of-memory)
    most=$4
    mapfile -t failing_calloc < <(preloading "$5")
    require "$NM"
    # A program that defines calloc itself (clang links its AddressSanitizer
    # runtime into the program) resolves its calls there, before any preload.
    if "$NM" -D --defined-only "$program" | grep -E ' (T|W|i) calloc$' >/dev/null; then
      skip "$name defines calloc itself (a sanitizer runtime linked in), so a preloaded calloc is never called"
    fi
    # The optimiser may merge or remove allocations (link-time optimisation
    # keeps the list handle in a register, say), so the program is asked how
    # many it makes: at least one, at most the number the source makes.
    run file "${failing_calloc[@]}" FAILING_CALLOC_COUNT_TO="$work/count" "$program"
    verify "with every allocation granted: the whole report" 0 "$expected" ""
    allocations=$(cat "$work/count" 2>/dev/null || true)
    if [[ $allocations =~ ^[0-9]+$ ]] && ((allocations >= 1 && allocations <= most)); then
      echo "ok   $name makes $allocations allocations (the source makes $most)"
    else
      echo "FAIL $name should count between 1 and $most allocations (counted: '${allocations}')"
      exit 1
    fi
    for ((nth = 1; nth <= allocations; nth++)); do
      run file "${failing_calloc[@]}" FAILING_CALLOC_AT=$nth "$program"
      verify "allocation $nth of $allocations fails" 1 "$work/empty" "$name: out of memory"
    done
    ;;
esac
exit $failed
