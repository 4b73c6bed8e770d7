#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The nodechain developers
#
# SPDX-License-Identifier: MIT

# Checks what the compiler and linker recorded in a built file of a binary
# format, FORMAT (ELF, PE, WASM), and what a program of it reports when its
# library cannot serve it. The checks that are the same for every format
# are written here once; how a file of the format is read and run, and the
# checks only it has, are its part, tests/binary/FORMAT.sh, which this
# sources. A check that a format has no form of is not registered for it
# (docs/testing.md's table).
#
# usage: check_binary.sh FORMAT CHECK FILE [ARGS...]
#        check_binary.sh FORMAT can-fail ARGS...
#   exports FILE SYM...   FILE exports exactly the functions SYM... (on ELF:
#                         of default visibility, unversioned)
#   no-build-path FILE DIR...
#                         no DIR appears anywhere in FILE (its debug
#                         information included), as the format's packages
#                         ship it
#   stack-protector FILE  FILE has the stack protector's failure routine:
#                         imports it from the C library (ELF), or has it
#                         and the guard linked in (PE)
#   fortified FILE PROBE FUNCTION
#                         FILE calls the checked form of FUNCTION
#                         (__FUNCTION_chk) when the object PROBE, built with
#                         the same compiler and flags, shows that they
#                         fortify FUNCTION; otherwise skipped, saying why
#   stack-probes FILE ACCEPTED FUNCTION
#                         FUNCTION, whose frame spans many pages, touches
#                         each page as it grows the stack; skipped unless
#                         ACCEPTED is 1
#   loader-failures FILE LIBRARY ONLY_ADD_DATA_DIR ONLY_GET_NEW_DIR
#                         the program FILE, run on the target without
#                         LIBRARY on its library path, and with a stand-in
#                         that lacks one function, reports it itself: one
#                         line on stderr naming the library or the
#                         function, nothing on stdout, status 127 (PE's
#                         delay-load hook, Emscripten's loader; ELF's
#                         loader reports in its own words:
#                         tests/check_loader_failures.sh)
#   can-fail ARGS...      the checks on wrong inputs, each of which must
#                         fail for its reason (the format's part says which)
#   the format's own checks: tests/binary/FORMAT.sh
# The checks name C symbols as the source does; the format's part gives a
# symbol as the file holds it (c_symbol: a leading underscore in a 32-bit PE
# file).
set -euo pipefail
# shellcheck source=checks.sh
source "$(dirname "$0")/checks.sh"
format=${1:-}
part=$(dirname "$0")/binary/$format.sh
[[ -n $format && -f $part ]] || { echo "FAIL no part for the binary format '$format' ($part)"; exit 1; }
# check_binary: this script, for the format's checks of the checks.
check_binary=$0
# run STDOUT [NAME=VALUE...] PROGRAM [ARGS...]: runs a program on the
# target (run_with); the format's part may run it otherwise.
run() { run_with on_target "$@"; }
# shellcheck source=binary/ELF.sh
source "$part"
shift

if [[ ${1:-} == can-fail ]]; then
  shift
  binary_can_fail "$@"
  exit $failed
fi

check=$1 file=$2
shift 2
binary_prepare
[[ -f $file ]] || { echo "FAIL $file does not exist"; exit 1; }
binary_read

case $check in
  exports)
    actual=$(exported_functions | sort) || exit 1
    wanted=$(printf '%s\n' "$@" | sort)
    expect "exports exactly: $* (found: $(paste -sd ' ' <<<"$actual"))" equal "$actual" "$wanted"
    exports_more
    ;;
  no-build-path)
    # What is judged is FILE as shipped (judged_file).
    judged=$file
    judged_file
    names() { grep -aF -- "$1" "$judged" >/dev/null; }
    for dir in "$@"; do
      expect "does not name $dir" not names "$dir"
    done
    ;;
  stack-protector)
    for symbol in "${stack_protector_symbols[@]}"; do
      expect "$stack_protector_verb $symbol" stack_protector_has "$symbol"
    done
    ;;
  fortified)
    probe=$1 function=$2
    # Skips, saying why, where the probe shows no fortification.
    probe_fortifies "$probe" "$function"
    expect "calls $(fortified_names "$function"), as the probe does" calls_fortified "$file" "$function"
    ;;
  stack-probes)
    [[ $1 == 1 ]] || skip "the compiler took none of the flags this looks for (see the configure output)"
    function=$2
    # Sets probe_pattern, an instruction that touches a page, and
    # probe_what, its description; skips where the format's part cannot
    # judge the machine.
    frame_probe
    symbol=$(c_symbol "$function" "$file") || exit 1
    code=$("$OBJDUMP" -d --no-show-raw-insn --disassemble="$symbol" "$file" | sed -n "/<$symbol>:/,\$p") ||
      { echo "FAIL objdump $file"; exit 1; }
    [[ -n $code ]] || { echo "FAIL $file has no function $symbol"; exit 1; }
    expect "$function probes each page of its frame ($probe_what)" matches "$probe_pattern" "$code"
    ;;
  loader-failures)
    library=$1 only_add_data=$2 only_get_new=$3
    make_work_dir
    : >"$work/empty"
    # An empty directory on the library path (the part's library_path):
    # the loader also looks in the program's own directory, where the build
    # puts no library, and the system's, where none is installed.
    mkdir "$work/none"
    [[ ! -e $(dirname "$file")/$library ]] || { echo "FAIL $library lies beside $file"; exit 1; }
    # shellcheck disable=SC2154 # the part's library_path
    run file "$library_path=$work/none" "$file"
    verify "without $library" 127 "$work/empty" "$name: cannot load $library"
    run file "$library_path=$only_add_data" "$file"
    verify "with a $library lacking get_new_dll" 127 "$work/empty" "$name: $library has no function get_new_dll"
    # What the stand-in's get_new_dll says where it runs before the second
    # function is looked for (the part's stand_in_ran).
    run file "$library_path=$only_get_new" "$file"
    # shellcheck disable=SC2154 # the part's stand_in_ran
    verify "with a $library lacking add_data_to_dll" 127 "$work/empty" \
      "$stand_in_ran$name: $library has no function add_data_to_dll"
    ;;
  *)
    binary_check "$@"
    ;;
esac
exit $failed
