#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The nodechain developers
#
# SPDX-License-Identifier: MIT

# The suite's own machinery, on cases made to pass and to fail.
#
# usage: check_harness.sh registration SOURCE_DIR CMAKE GENERATOR
#   tests registered with nodechain_check (cmake/NodechainCheck.cmake) in a
#   project of their own, each run alone by ctest, whose exit status is the
#   verdict: a line "FAIL ..." fails a test that exits 0, a FAIL line of a
#   wrong input shown inside a check of the checks' "ok" line or in an
#   indented log does not, a skip is no failure but a skip after a failed
#   case is, and a test without a known label is refused.
# usage: check_harness.sh runner
#   on_target (tests/checks.sh) under each emulator it knows that this
#   machine has: the program gets its settings and arguments, and its exit
#   status comes back; an emulator it does not know fails the run.
set -euo pipefail
# shellcheck source=checks.sh
source "$(dirname "$0")/checks.sh"
mode=$1
make_work_dir

case $mode in
  registration)
    source=$2 cmake=$3 generator=$4
    ctest=$(dirname "$(command -v "$cmake")")/ctest
    # Each case: its name, the shell command the test runs, and whether
    # ctest must pass it.
    names=(fail_line_and_status_0 fail_line_and_status_1 ok_line nested_verdict indented_log fail_word_inside
      skip failed_case_then_skip)
    commands=("echo 'FAIL a case'; exit 0" "echo 'FAIL a case'; exit 1" "echo 'ok   a case'"
      "echo 'ok   wrong input fails (status 1): FAIL a case'" "echo '    | FAIL a case'"
      "echo 'ok   FAILURE is a word'; echo 'FAILED is another'" "echo 'skipped: a reason'; exit 77"
      "source '$source/tests/checks.sh'; expect 'a case' false; skip 'a reason'")
    verdicts=(fails fails passes passes passes passes passes fails)
    {
      echo "cmake_minimum_required(VERSION 3.25)"
      echo "project(registration NONE)"
      echo "enable_testing()"
      echo "include(\"$source/cmake/NodechainCheck.cmake\")"
      for i in "${!names[@]}"; do
        echo "nodechain_check(${names[i]} LABEL build COMMAND bash -c [[${commands[i]}]])"
      done
      echo "if(UNKNOWN_LABEL)"
      echo "  nodechain_check(unlabelled LABEL misc COMMAND true)"
      echo "endif()"
    } >"$work/CMakeLists.txt"
    expect "a project of nodechain_check tests configures" logged "$work/configure.log" \
      "$cmake" -S "$work" -B "$work/build" -G "$generator"
    for i in "${!names[@]}"; do
      status=0
      "$ctest" --test-dir "$work/build" -C Debug -R "^${names[i]}\$" --no-tests=error >"$work/${names[i]}.log" 2>&1 || status=$?
      if [[ ${verdicts[i]} == passes ]]; then
        expect "${names[i]}: ctest passes it (status $status)" equal "$status" 0
      else
        expect "${names[i]}: ctest fails it (status $status)" not equal "$status" 0
      fi
    done
    status=0
    "$cmake" -S "$work" -B "$work/unknown" -G "$generator" -DUNKNOWN_LABEL=ON >"$work/unknown.log" 2>&1 || status=$?
    expect "a test labelled with no kind of docs/testing.md is refused (status $status)" \
      test "$status" -ne 0 -a -n "$(grep -m1 'not one of the kinds' "$work/unknown.log")"
    ;;
  runner)
    # The program prints its setting, its arguments one a line, and ends with
    # status 3: a shell script, run by the host's /bin/sh (an ELF program,
    # which qemu-user can run as a guest), and the same for node.
    # shellcheck disable=SC2016 # expanded by the program
    script='echo "SETTING=$SETTING"; for a in "$@"; do echo "[$a]"; done; exit 3'
    printf '%s\n' 'console.log("SETTING=" + process.env.SETTING);' \
      'for (const a of process.argv.slice(2)) console.log("[" + a + "]");' 'process.exit(3);' >"$work/program.js"
    printf '%s\n' 'SETTING=one two' '[a b]' '[]' '[--c]' >"$work/want"
    # runs_back EMULATOR PROGRAM...: on_target under EMULATOR runs PROGRAM
    # with the setting and arguments, and gives back what it printed and its
    # status.
    runs_back() {
      local status=0
      read -ra emulator <<<"$1"
      shift
      on_target SETTING='one two' "$@" 'a b' '' --c >"$work/out" 2>"$work/err" || status=$?
      if [[ $status != 3 ]] || ! cmp -s "$work/out" "$work/want"; then
        echo "    status $status; printed: $(cat "$work/out" "$work/err")"
        return 1
      fi
    }
    expect "native: the program gets its setting and arguments, and its status comes back" \
      runs_back "" /bin/sh -c "$script" sh
    qemu=qemu-$(uname -m)
    if optional_case "$qemu" qemu-user; then
      expect "qemu ($qemu): the same, the setting handed to the guest" runs_back "$qemu" /bin/sh -c "$script" sh
    fi
    if optional_case node nodejs; then
      expect "node: the same, for a script" runs_back node "$work/program.js"
    fi
    unknown() {
      read -ra emulator <<<"valgrind --quiet"
      ! on_target /bin/true 2>"$work/err" && grep -q '^FAIL no runner for the emulator' "$work/err"
    }
    expect "an emulator it does not know fails the run, saying so" unknown
    ;;
  *)
    echo "FAIL usage: check_harness.sh registration SOURCE_DIR CMAKE GENERATOR | runner"
    exit 1
    ;;
esac
exit $failed
