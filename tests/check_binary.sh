#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The nodechain developers
#
# SPDX-License-Identifier: MIT

# Checks what the compiler and linker recorded in a built file of a binary
# format, FORMAT (ELF, PE, WASM), and what a program of it reports when its
# library cannot serve it. The checks that are the same for every format
# are written here once; how a file of the format is read and run, and the
# checks only it has, are its part, tests/format/FORMAT.sh, which this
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
#   loader-failures FILE LIBRARY FUNCTION=STAND_IN_DIR...
#                         the program FILE, run on the target without
#                         LIBRARY on its library path, and with each
#                         stand-in, STAND_IN_DIR's LIBRARY that holds only
#                         FUNCTION, reports it itself: one line on stderr
#                         naming the library or the function, nothing on
#                         stdout, status 127 (PE's delay-load hook,
#                         Emscripten's loader; ELF's loader reports in its
#                         own words: tests/check_elf_loader_failures.sh).
#                         The functions come in the order the program first
#                         calls them: with a stand-in of the first, that
#                         function runs (the part's stand_in_ran) and the
#                         program reports the second missing; with any
#                         other, it reports the first missing
#   library-search FILE LIBRARY LIBRARY_DIR FUNCTION=STAND_IN_DIR... EXPECTED
#                         the program FILE, alone in a directory and started
#                         from one that holds a stand-in for LIBRARY, that
#                         of the first function (as loader-failures has
#                         them), with
#                         each library path of the format's table: the
#                         stand-in is not loaded, or LIBRARY_DIR's library
#                         is found and FILE writes EXPECTED's lines, or the
#                         stand-in is loaded, as the row says; then with
#                         LIBRARY beside FILE
#   can-fail ARGS...      the checks on wrong inputs, each of which must
#                         fail for its reason (the format's part says which)
#   the format's own checks: tests/format/FORMAT.sh
# The checks name C symbols as the source does; the format's part gives a
# symbol as the file holds it (c_symbol: a leading underscore in a 32-bit PE
# file).
set -euo pipefail
# shellcheck source=checks.sh
source "$(dirname "$0")/checks.sh"
format=${1:-}
part=$(dirname "$0")/format/$format.sh
[[ -n $format && -f $part ]] || { echo "FAIL no part for the binary format '$format' ($part)"; exit 1; }
# check_binary and check_program: this script, and the one that runs the
# programs (whose output check sources the same part), for the format's
# checks of the checks.
check_binary=$0 check_program=$(dirname "$0")/check_program.sh
# run STDOUT [NAME=VALUE...] PROGRAM [ARGS...]: runs a program on the
# target (run_with); the format's part may run it otherwise.
run() { run_with on_target "$@"; }
# shellcheck source=parts.sh
source "$(dirname "$0")/parts.sh"
# shellcheck source=format/PE.sh
source "$part"
binary_part_defines "$part"
shift

if [[ ${1:-} == can-fail ]]; then
  shift
  binary_can_fail "$@"
  exit $failed
fi

check=$1 file=$2
shift 2
if [[ " ${binary_without[*]} " == *" $check "* ]]; then
  echo "FAIL the $format part has no form of the check $check (its binary_without)"
  exit 1
fi
# stand_in_says FUNCTION: sets says, what the stand-in that holds only
# FUNCTION writes on stderr before the program's report: where the program
# calls FUNCTION first, the line the part's stand_in_ran gives, if any; else
# nothing.
stand_in_says() {
  says=""
  [[ $1 == "${called[0]}" ]] || return 0
  says=$(stand_in_ran "$1")
  says=${says:+$says$'\n'}
}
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
    library=$1
    shift
    stand_ins "$@"
    make_work_dir
    : >"$work/empty"
    # An empty directory on the library path (the part's library_path,
    # with each directory as library_dir gives it): the loader also looks
    # in the program's own directory, where the build puts no library, and
    # the system's, where none is installed.
    mkdir "$work/none"
    [[ ! -e $(dirname "$file")/$library ]] || { echo "FAIL $library lies beside $file"; exit 1; }
    run file "$library_path=$(library_dir "$work/none")" "$file"
    verify "without $library" 127 "$work/empty" "$name: cannot load $library"
    for function in "${called[@]}"; do
      run file "$library_path=$(library_dir "${stand_in_dir[$function]}")" "$file"
      reported=$(missing_with "$function")
      stand_in_says "$function"
      verify "with a $library lacking $reported" 127 "$work/empty" "$says$name: $library has no function $reported"
    done
    ;;
  library-search)
    # FILE alone in a directory of its own (the part's copy_program), started
    # from a directory that holds a stand-in for LIBRARY, and another in its
    # subdirectory rel, with each row of the part's search_cases as the
    # library path: RESULT, the path, and what it is, between bars. RESULT
    # is refused (the library is not loaded), report (LIBRARY_DIR's library
    # is found, the program writes EXPECTED's lines) or stand-in (the
    # stand-in is loaded). Then the rows of beside_cases, with the library
    # beside the program.
    library=$1 real=$2 expected=${*: -1}
    stand_ins "${@:3:$#-3}"
    stand_in=${stand_in_dir[${called[0]}]}
    stand_in_says "${called[0]}"
    make_work_dir
    mkdir "$work/app" "$work/start" "$work/start/rel"
    copy_program "$file" "$work/app"
    program=$work/app/$(basename "$file")
    cp "$stand_in/$library" "$work/start/"
    cp "$stand_in/$library" "$work/start/rel/"
    : >"$work/empty"
    sed "s/\$/$program_line_end/" "$expected" >"$work/report"
    search() { # CASES
      local result entries what
      while IFS='|' read -r result entries what; do
        run file "$library_path=$entries" "$program"
        case $result in
          refused) verify "$library_path='$entries' ($what)$where: not loaded" 127 "$work/empty" \
            "$name: cannot load $library" ;;
          report) verify "$library_path='$entries' ($what)$where: the library found" 0 "$work/report" "" ;;
          stand-in) verify "$library_path='$entries' ($what)$where: the stand-in loaded" 127 "$work/empty" \
            "$says$name: $library has no function ${called[1]}" ;;
          *) echo "FAIL search_cases: no such result '$result'" && exit 1 ;;
        esac
      done < <("$1")
    }
    cd "$work/start" || exit 1
    where=", a stand-in in the start directory"
    search search_cases
    cp "$real/$library" "$work/app/"
    where=", the library beside the program"
    search beside_cases
    cd - >/dev/null || exit 1
    ;;
  *)
    binary_check "$@"
    ;;
esac
exit $failed
