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
#   case is, and a test without a known label is refused; a test whose
#   needs (REQUIRES) the build does not meet is reported skipped, naming
#   them, one whose needs are met runs, and an unknown need or filter label
#   is refused.
# usage: check_harness.sh parts SOURCE_DIR
#   the shared scripts refuse a format's part that lacks one of the hooks
#   tests/parts.sh declares: for each hook of each part, a copy of the
#   scripts whose part misspells it fails with a FAIL line naming it; the
#   parts as they are define them all; and a check that a part has no form
#   of is refused.
# usage: check_harness.sh work-dirs
#   make_work_dir (tests/checks.sh), called twice by a script, leaves neither
#   directory behind when it ends, whether it passes or fails.
# usage: check_harness.sh runner
#   on_target (tests/checks.sh) under each emulator it knows that this
#   machine has: the program gets its settings and arguments, and its exit
#   status comes back, also under an emulator whose path holds a space; an
#   emulator it does not know fails the run.
# usage: check_harness.sh prints
#   prints (tests/checks.sh), whatever the build's emulator, passes a
#   program that writes the lines wanted, with the target's line ends, exits
#   0 and writes nothing on stderr, and fails one that differs in any of
#   those, showing what differs.
# usage: check_harness.sh copy
#   copy_tree (tests/checks.sh) copies a source tree, in a git checkout and
#   outside one, less every build tree in it whatever its name, while
#   another test writes in one; a copy that leaves out build/ only fails.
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
      echo "if(UNKNOWN_FILTER)"
      echo "  nodechain_check(unknown_filter LABEL build LABELS misc COMMAND true)"
      echo "endif()"
      echo "if(UNKNOWN_NEED)"
      echo "  nodechain_check(unknown_need LABEL build REQUIRES misc COMMAND true)"
      echo "endif()"
      echo "if(UNKNOWN_FIXTURE)"
      echo "  nodechain_check(unknown_fixture LABEL build FIXTURE misc COMMAND true)"
      echo "endif()"
      # A build for another machine that has the install rules: a test that
      # needs the host is skipped, saying so, and one whose needs are met runs.
      echo "set(CMAKE_CROSSCOMPILING ON)"
      echo "set(NODECHAIN_INSTALL ON)"
      echo "nodechain_check(need_unmet LABEL build REQUIRES install host COMMAND bash -c [[echo 'FAIL it ran'; exit 1]])"
      echo "nodechain_check(need_met LABEL build REQUIRES install COMMAND bash -c [[echo 'FAIL it ran'; exit 1]])"
      echo "nodechain_check(filtered LABEL build LABELS from-source COMMAND true)"
      # A platform whose programs need something running (wine's server): a
      # test chosen alone, or by its label, runs between the fixture's setup
      # and its cleanup.
      echo "set(nodechain_platform_test_fixture running)"
      echo "nodechain_check(fixture_start LABEL build FIXTURE SETUP COMMAND bash -c [[touch '$work/running']])"
      echo "nodechain_check(fixture_stop LABEL build FIXTURE CLEANUP COMMAND bash -c [[rm '$work/running']])"
      echo "nodechain_check(fixture_user LABEL programs COMMAND bash -c [[test -e '$work/running' || echo 'FAIL not running']])"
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
    for unknown in FILTER:LABELS NEED:REQUIRES FIXTURE:FIXTURE; do
      status=0
      "$cmake" -S "$work" -B "$work/unknown_${unknown%:*}" -G "$generator" -DUNKNOWN_"${unknown%:*}"=ON \
        >"$work/unknown_${unknown%:*}.log" 2>&1 || status=$?
      expect "a test with an unknown ${unknown#*:} entry is refused (status $status)" \
        test "$status" -ne 0 -a -n "$(grep -m1 "${unknown#*:} has 'misc'" "$work/unknown_${unknown%:*}.log")"
    done
    # ctest_of NAME ARGS...: ctest's run of the test NAME, its status in
    # status and its output in $work/NAME.log.
    ctest_of() {
      local name=$1
      shift
      status=0
      "$ctest" --test-dir "$work/build" -C Debug -V -R "^$name\$" --no-tests=error "$@" >"$work/$name.log" 2>&1 ||
        status=$?
    }
    ctest_of need_unmet
    reason=$(grep -m1 -o 'skipped: needs.*' "$work/need_unmet.log") || reason=
    expect "a test that needs the host, in a cross build, is reported skipped with the reason (status $status: $reason)" \
      test "$status" -eq 0 -a -n "$(grep -m1 -E 'Skipped|Not Run' "$work/need_unmet.log")" -a -n "$reason"
    expect "its reason names the need unmet and not the one met" \
      test -n "$(grep -o 'needs host: ' <<<"$reason")" -a -z "$(grep -o 'needs install' <<<"$reason")"
    ctest_of need_met
    expect "a test whose needs are met runs (status $status)" test "$status" -ne 0
    ctest_of filtered -L '^from-source$'
    expect "a test is chosen by the label LABELS gives it (status $status)" test "$status" -eq 0
    for choice in "-R ^fixture_user\$" "-L ^programs\$"; do
      status=0
      # shellcheck disable=SC2086 # the choice is ctest's option and its value
      "$ctest" --test-dir "$work/build" -C Debug $choice --no-tests=error >"$work/fixture.log" 2>&1 || status=$?
      expect "a test chosen by $choice runs with the platform's fixture set up, and cleaned up after (status $status)" \
        test "$status" -eq 0 -a ! -e "$work/running" -a -n "$(grep -m1 'fixture_stop' "$work/fixture.log")"
    done
    ;;
  parts)
    tree=$2
    # shellcheck source=parts.sh
    source "$tree/tests/parts.sh"
    # misspelt DIR PART HOOK: a copy of the scripts in DIR whose PART
    # (format/ELF.sh, ...) defines HOOK under another name; it must differ.
    misspelt() {
      local name=${3%()}
      mkdir -p "$1"
      cp -R "$tree/tests/." "$1/"
      sed -E "s/^( *)$name(\(\)|=)/\1${name}_misspelt\2/" "$tree/tests/$2" >"$1/$2"
      differs "$tree/tests/$2" "$1/$2" "$2 without $3"
    }
    # shellcheck source=format/PE.sh
    binary_part_as_it_is() (source "$tree/tests/format/$1.sh" && binary_part_defines "format/$1.sh" &&
      program_part_defines "format/$1.sh")
    # shellcheck source=install/ELF.sh
    install_part_as_it_is() (source "$tree/tests/install/$1.sh" && install_part_defines "install/$1.sh")
    # Every format the tree has a part for: a new one is judged as it comes.
    for part in "$tree"/tests/format/*.sh; do
      format=$(basename "$part" .sh)
      # shellcheck source=format/PE.sh
      mapfile -t hooks < <(binary_without=(); source "$tree/tests/format/$format.sh" && binary_part_hooks)
      read -ra program <<<"$program_hooks"
      for hook in binary_without "${hooks[@]}"; do
        misspelt "$work/$format-$hook" "format/$format.sh" "$hook"
        pattern=${hook//[()]/\\&}
        fails "check_binary.sh, format/$format.sh without $hook" "format/$format.sh defines no hook $pattern( |\$)" \
          bash "$work/$format-$hook/check_binary.sh" "$format" exports "$work/none"
      done
      for hook in "${program[@]}"; do
        misspelt "$work/$format-$hook" "format/$format.sh" "$hook"
        fails "check_program.sh output, format/$format.sh without $hook" "format/$format.sh defines no hook $hook( |\$)" \
          bash "$work/$format-$hook/check_program.sh" output "$work/none" "$work/none" "$format"
        fails "check_install.sh, format/$format.sh without $hook" "format/$format.sh defines no hook $hook( |\$)" \
          bash "$work/$format-$hook/check_install.sh" "$format" "$tree" "$work" cmake Ninja cc x y z
      done
      for hook in "${install_hooks[@]}"; do
        misspelt "$work/$format-install-$hook" "install/$format.sh" "$hook()"
        fails "check_install.sh, install/$format.sh without $hook" "install/$format.sh defines no hook $hook\(\)" \
          bash "$work/$format-install-$hook/check_install.sh" "$format" "$tree" "$work" cmake Ninja cc x y z
      done
      # The parts as they are define every hook.
      expect "format/$format.sh defines its hooks" binary_part_as_it_is "$format"
      expect "install/$format.sh defines its hooks" install_part_as_it_is "$format"
    done
    # A variable that an install part's hook sets, under another name
    # wherever the part names it: ELF's install_arguments, run on a build
    # tree that gives the version.
    mkdir -p "$work/build"
    echo 'CMAKE_PROJECT_VERSION:STATIC=1.0.0' >"$work/build/CMakeCache.txt"
    read -ra set_by_arguments <<<"${install_sets[install_arguments]}"
    for hook in "${set_by_arguments[@]}"; do
      mkdir -p "$work/ELF-set-$hook"
      cp -R "$tree/tests/." "$work/ELF-set-$hook/"
      sed -E "s/\b$hook\b/${hook}_misspelt/g" \
        "$tree/tests/install/ELF.sh" >"$work/ELF-set-$hook/install/ELF.sh"
      differs "$tree/tests/install/ELF.sh" "$work/ELF-set-$hook/install/ELF.sh" "install/ELF.sh without $hook"
      fails "check_install.sh, install/ELF.sh's install_arguments not setting $hook" \
        "install/ELF.sh \(install_arguments\) defines no hook $hook( |\$)" \
        bash "$work/ELF-set-$hook/check_install.sh" ELF "$tree" "$work/build" cmake Ninja cc c++
    done
    fails "check_binary.sh ELF, a check its part has no form of" 'the ELF part has no form of the check loader-failures' \
      bash "$tree/tests/check_binary.sh" ELF loader-failures "$work/none" libnodechain.so.1 "$work" "$work"
    ;;
  work-dirs)
    for status in 0 1; do
      status_made=0
      bash -c "source '$(dirname "$0")/checks.sh'; make_work_dir; echo \"\$work\"; make_work_dir; echo \"\$work\"; exit $status" \
        >"$work/made" || status_made=$?
      mapfile -t made <"$work/made"
      expect "a script that ends with status $status made two directories (status $status_made: ${made[*]})" \
        test "$status_made" -eq "$status" -a "${#made[@]}" -eq 2
      for dir in "${made[@]}"; do
        expect "$dir is removed when it ends" test ! -e "$dir"
      done
    done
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
    # runs_back EMULATOR PROGRAM...: on_target under EMULATOR, the emulator's
    # words one a line ("": none), read as the checks read theirs
    # (read_emulator), runs PROGRAM with the setting and arguments, and gives
    # back what it printed and its status.
    runs_back() {
      local status=0
      printf '%s' "$1" >"$work/emulator"
      read_emulator "$work/emulator"
      shift
      on_target SETTING='one two' "$@" 'a b' '' --c >"$work/out" 2>"$work/err" || status=$?
      # A Windows program's lines end in CR LF (its C library's text mode).
      [[ $(runner_of "${emulator[@]}") != wine ]] || { tr -d '\r' <"$work/out" >"$work/out.lf" && mv "$work/out.lf" "$work/out"; }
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
      # An emulator whose path holds a space, behind env and a setting, as
      # the Windows build's is: each word stays whole.
      mkdir "$work/with space"
      ln -s "$(command -v node)" "$work/with space/node"
      expect "node at a path with a space, after env and a setting: the same" \
        runs_back "$(printf '%s\n' env 'NOTE=a b' "$work/with space/node")" "$work/program.js"
    fi
    # wine, for a Windows program that a MinGW compiler builds, in a wine
    # prefix of its own.
    mingw=x86_64-w64-mingw32-gcc
    if optional_case wine wine && optional_case "$mingw" gcc-mingw-w64-x86-64; then
      printf '%s\n' '#include <stdio.h>' '#include <stdlib.h>' 'int main(int argc, char **argv) {' \
        '  const char *setting = getenv("SETTING");' '  printf("SETTING=%s\n", setting ? setting : "");' \
        '  for (int i = 1; i < argc; i++) printf("[%s]\n", argv[i]);' '  return 3;' '}' >"$work/program.c"
      if "$mingw" -o "$work/program.exe" "$work/program.c" 2>"$work/mingw.log"; then
        export WINEPREFIX=$work/wine WINEDEBUG=-all
        # The 64-bit loader, as the suite's x86_64 builds run their
        # programs: with 32-bit wine installed, Debian's wine runs the 32-bit
        # loader, which cannot always start a 64-bit program in a new prefix
        # ("could not load kernel32.dll").
        loader=$(PATH=$PATH:/usr/lib/wine command -v wine64) || loader=wine
        expect "wine ($loader): the same, for a Windows program" runs_back "$loader" "$work/program.exe"
        # Its prefix's server ends before the prefix is removed.
        wineserver -k 2>/dev/null || true
      else
        cat "$work/mingw.log"
        expect "$mingw builds the Windows program" false
      fi
    fi
    unknown() {
      printf '%s\n' valgrind --quiet >"$work/emulator"
      read_emulator "$work/emulator"
      ! on_target /bin/true 2>"$work/err" && grep -q '^FAIL no runner for the emulator' "$work/err"
    }
    expect "an emulator it does not know fails the run, saying so" unknown
    ;;
  copy)
    # A source tree with build trees of any name inside it: b/ at the top,
    # out/ further down, each with its CMakeCache.txt, and given/, the build
    # tree named to copy_tree, not yet configured. A test writes in b/ all
    # the while, as under `ctest -j`.
    tree=$work/tree
    mkdir -p "$tree/sub" "$tree/b" "$tree/deep/out" "$tree/given"
    echo a >"$tree/a.txt"
    echo b >"$tree/sub/b.txt"
    chmod a-w "$tree/sub/b.txt"
    touch "$tree/b/CMakeCache.txt" "$tree/deep/out/CMakeCache.txt" "$tree/given/partial"
    (while [[ ! -e $work/stop ]]; do echo line >>"$tree/b/growing.log"; done) &
    writer=$!
    # judge COPY: COPY (copy_tree, or a wrong one) copies the tree, leaving
    # out every build tree, and the copy is writable.
    judge() {
      local copy build wrong=0
      copy=$(mktemp -d "$work/copy.XXXX")
      "$1" "$tree" "$copy" "$tree/given" 2>"$copy.err" || { echo "FAIL $1 cannot copy the tree: $(cat "$copy.err")"; return 1; }
      [[ -f $copy/a.txt && -f $copy/sub/b.txt ]] || { echo "FAIL $1: the copy lacks a.txt or sub/b.txt"; wrong=1; }
      for build in b deep/out given; do
        [[ ! -e $copy/$build ]] || { echo "FAIL $1: the copy holds the build tree $build/"; wrong=1; }
      done
      [[ -w $copy/sub/b.txt ]] || { echo "FAIL $1: the copy is not writable"; wrong=1; }
      return "$wrong"
    }
    # The copy made before copy_tree was the one way: build/ alone left out.
    named_build_only() { mkdir -p "$2" && tar -C "$1" --exclude=./build -cf - . | tar -C "$2" -xf -; }
    expect "outside git: copy_tree leaves out the build trees" judge copy_tree
    fails "outside git: a copy that leaves out build/ only" '(holds the build tree|cannot copy the tree)' judge named_build_only
    git -C "$tree" init -q && git -C "$tree" add a.txt sub/b.txt
    expect "in a git checkout: copy_tree copies what git tracks" judge copy_tree
    fails "in a git checkout: a copy that leaves out build/ only" '(holds the build tree|cannot copy the tree)' judge named_build_only
    touch "$work/stop"
    wait "$writer"
    ;;
  prints)
    # A program of the host's shell, judged by prints against the lines
    # "one" and "two": as a check that sources checks.sh runs it, natively
    # whatever the build's emulator, or under EMULATOR if given (a stand-in for wine that starts its program as it
    # is: a Windows program's lines end in CR LF), with the format part's
    # program_line_end if given.
    printf '%s\n' one two >"$work/want"
    mkdir "$work/stand-in"
    printf '%s\n' '#!/bin/sh' 'exec "$@"' >"$work/stand-in/wine"
    chmod +x "$work/stand-in/wine"
    # shellcheck disable=SC2016 # expanded by the check's shell
    judge='source "$1/checks.sh"; make_work_dir; emulator=(); [[ -z $3 ]] || emulator=("$3"); [[ -z $4 ]] || program_line_end=$4
      prints "$5" /bin/sh -c "$2" || { echo "FAIL prints:$problems"; exit 1; }'
    printing() { bash -c "$judge" check "$(dirname "$0")" "$1" "${2:-}" "${3:-}" "$work/want"; } # SCRIPT [EMULATOR [LINE_END]]
    crlf="printf 'one\\r\\ntwo\\r\\n'"
    expect "the lines, status 0, nothing on stderr: passes" printing 'echo one; echo two'
    expect "under wine, the lines in CR LF: passes" printing "$crlf" "$work/stand-in/wine"
    expect "the format's line end CR: the lines in CR LF pass" printing "$crlf" "" $'\r'
    fails "another line" 'stdout differs' printing 'echo one; echo three'
    fails "no line end after the last line" 'stdout differs' printing "printf 'one\\ntwo'"
    fails "CR LF where the target's lines end in LF" 'stdout differs' printing "$crlf"
    fails "under wine, LF where its lines end in CR LF" 'stdout differs' printing 'echo one; echo two' \
      "$work/stand-in/wine"
    fails "the lines, but status 3" 'status 3 \(want 0\)' printing 'echo one; echo two; exit 3'
    fails "the lines, and a line on stderr" "stderr is 'noise'" printing 'echo one; echo two; echo noise >&2'
    shown=$(printing 'echo one; echo three') || true
    expect "what differs is shown, as diff gives it" matches '^    \| > three$' "$shown"
    ;;
  *)
    echo "FAIL usage: check_harness.sh registration SOURCE_DIR CMAKE GENERATOR | parts SOURCE_DIR | work-dirs | runner | copy | prints"
    exit 1
    ;;
esac
exit $failed
