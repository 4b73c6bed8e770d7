#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The nodechain developers
#
# SPDX-License-Identifier: MIT

# Runs one of the programs as a user would and checks the bytes it writes and
# its exit status: plain runs, a full stdout (block buffered, and line
# buffered where a module is given) and a closed stdout, and where the
# target's programs see it as a failed write, a pipe whose reader is gone; or
# each of its allocations failing in turn. In a cross build the program runs
# under the emulator. What differs with the binary format FORMAT (line ends,
# the gone reader, how a program is run) is in its part, tests/format/FORMAT.sh.
# Under node there is no closed-stdout case: node opens /dev/null in place of
# a closed stdout before the program starts, which then writes there.
#
# Or runs any program of the suite and checks that it ran: status 0, nothing
# on stderr, and a line that only a run prints.
#
# usage: check_program.sh output PROGRAM EXPECTED_STDOUT FORMAT [LINE_BUFFERED_MODULE]
#        check_program.sh out-of-memory PROGRAM EXPECTED_STDOUT MOST_ALLOCATIONS FAILING_CALLOC_MODULE
#        check_program.sh runs PROGRAM PATTERN [ARG...]
set -euo pipefail
# shellcheck source=checks.sh
source "$(dirname "$0")/checks.sh"
mode=$1 program=$2 expected=$3
# The name the program gives itself, without the suffix of a Windows
# program (.exe), a WebAssembly module (.wasm) or its JavaScript loader (.js).
name=$(basename "$program" .exe)
name=${name%.wasm} name=${name%.js}
make_work_dir
: >"$work/empty"

# run STDOUT [NAME=VALUE...] [ARGS...]: runs the program (run_with); for
# output, as the format's part runs it, where it says otherwise.
run() { run_with on_target "$@"; }
# to_gone_reader COMMAND...: runs COMMAND with stdout a pipe whose reader
# has already exited.
to_gone_reader() {
  local pipe result=0
  exec {pipe}> >(:)
  wait "$!"
  "$@" >&"$pipe" || result=$?
  exec {pipe}>&-
  return "$result"
}

case $mode in
  output)
    format=${4:-} file=$program
    part=$(dirname "$0")/format/$format.sh
    [[ -n $format && -f $part ]] || { echo "FAIL no part for the binary format '$format' ($part)"; exit 1; }
    # The program hooks (tests/parts.sh), and where the format runs its
    # programs otherwise, run.
    # shellcheck source=parts.sh
    source "$(dirname "$0")/parts.sh"
    # shellcheck source=format/PE.sh
    source "$part"
    program_part_defines "$part"
    sed "s/\$/$program_line_end/" "$expected" >"$work/expected"
    runner=$(runner_of "${emulator[@]}")
    run file "$program"
    verify "no arguments: $(head -n 1 "$work/out" | tr -d '\r')" 0 "$work/expected" ""
    run file "$program" one --two '' 'three four'
    verify "arguments are ignored" 0 "$work/expected" ""
    # An environment the program does not read: another language and zone,
    # POSIX mode, malloc filling its blocks with a pattern, and a value of
    # 30,000 bytes.
    run file LC_ALL=ja_JP.UTF-8 LANG=fr_FR.UTF-8 TZ=Pacific/Chatham POSIXLY_CORRECT=1 MALLOC_PERTURB_=165 \
      "NODECHAIN_LONG=$(printf '%30000s' '' | tr ' ' x)" "$program"
    verify "a strange environment changes nothing" 0 "$work/expected" ""
    run full "$program"
    verify "stdout on a full device" 1 - "$name: write error: No space left on device"
    if [[ -n ${5:-} ]]; then
      # Line buffered, as on a terminal: the failed write happens before the
      # final flush, which then succeeds; only the stream's error flag tells.
      mapfile -t line_buffered < <(preloading "$5")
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
      if ((program_text_stderr)); then
        # The part's run kept stderr's bytes in err.raw.
        printf '%s\r\n' "$name: write error: Bad file descriptor" >"$work/err.crlf"
        expect "its stderr line ends in CR LF" cmp -s "$work/err.crlf" "$work/err.raw"
      fi
    fi
    if [[ $program_gone_reader == SIGPIPE ]]; then
      # Ended by the signal, silently, as Unix programs are (status 141 in a
      # shell); started with SIGPIPE ignored, which a program inherits, the
      # write fails with EPIPE, and the program says so. A signal ignored
      # when this shell started stays ignored for what it starts.
      if sigpipe_ignored; then
        echo "skipped case: stdout a pipe whose reader is gone, SIGPIPE at its default (this check was started with SIGPIPE ignored)"
      else
        run_with to_gone_reader file on_target "$program"
        verify "stdout a pipe whose reader is gone: ended by SIGPIPE" 141 - ""
      fi
      run_with to_gone_reader file ignoring_sigpipe on_target "$program"
      verify "stdout a pipe whose reader is gone, SIGPIPE ignored" 1 - "$name: write error: Broken pipe"
    elif [[ -n $program_gone_reader ]]; then
      run_with to_gone_reader file on_target "$program"
      ((program_text_stderr == 0)) || unix_stderr
      verify "stdout a pipe whose reader is gone" 1 - "$name: write error: $program_gone_reader"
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
  runs)
    # Its status alone would not show that it ran: an emulator that starts
    # nothing exits 0 (wine64 given a 32-bit program, without 32-bit wine).
    # A Windows program's lines end in CR LF; they are read without the CR.
    run file "$program" "${@:4}"
    tr -d '\r' <"$work/out" >"$work/out.lf"
    printed() { grep -qE -- "$expected" "$work/out.lf"; }
    said=$(head -n 1 "$work/err" | tr -d '\r')
    expect "exits 0 (status $status)" equal "$status" 0
    expect "writes a line matching /$expected/ (it wrote $(wc -l <"$work/out.lf") lines)" printed
    expect "writes nothing on stderr${said:+ (it wrote: $said)}" test ! -s "$work/err"
    # What it wrote, for the record (tests/matrix.sh reads the header test's
    # layout line from it).
    cat "$work/out.lf"
    ;;
  *)
    echo "FAIL check_program.sh: no mode $mode"
    exit 1
    ;;
esac
exit $failed
