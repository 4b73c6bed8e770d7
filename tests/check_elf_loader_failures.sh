#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The nodechain developers
#
# SPDX-License-Identifier: MIT

# What a user sees when person_db_shared cannot get its list functions: the
# loader's own report, status 127, and nothing on stdout. The program runs
# through its dynamic loader with the loader's cache inhibited and an explicit
# library path, so a libnodechain.so.1 installed under /usr/local (or anywhere
# ld.so.conf names) cannot stand in. In a cross build the loader is the
# target's, run under the emulator.
#
# The program's interpreter tells which loader it is. glibc's binds
# person_db_shared's calls lazily: a missing function is reported at its
# first call. musl's (ld-musl-<arch>.so.1) binds every call when it loads the
# program, so a missing function stops it before main, and before any
# function runs: the stand-in's functions, which say so on stderr, must stay
# silent.
#
# usage: check_elf_loader_failures.sh PROGRAM FUNCTION=STAND_IN_DIR...
#   each STAND_IN_DIR holds a libnodechain.so.1 that has only FUNCTION, the
#   functions in the order the program first calls them: with the first,
#   the program reports the second missing; with any other, the first
set -euo pipefail
# shellcheck source=checks.sh
source "$(dirname "$0")/checks.sh"
program=$1
shift
stand_ins "$@"
require "$READELF"
make_work_dir
mkdir "$work/empty"

loader=$(elf_interpreter "$program") || { echo "FAIL readelf -l $program"; exit 1; }
[[ -n $loader && -x $sysroot$loader ]] || { echo "FAIL no program interpreter found for $program"; exit 1; }
loader() { on_target "$sysroot$loader" "$@"; }

if [[ ${loader##*/} == ld-musl-* ]]; then
  # No cache to inhibit; the built-in directories are those its path file
  # lists, else its defaults.
  path_file=$sysroot/etc/${loader##*/}
  path_file=${path_file%.so.1}.path
  if [[ -f $path_file ]]; then
    system_dirs=$(tr ':' '\n' <"$path_file")
  else
    system_dirs=$'/lib\n/usr/local/lib\n/usr/lib'
  fi
  search() { loader --library-path "$1" "$program"; }
  # A missing library comes first, then the symbols it would have defined; a
  # missing symbol is all there is to say.
  missing_how=begins lacks_how=is
  missing="Error loading shared library libnodechain.so.1: No such file or directory (needed by $program)"
  lacks() { echo "Error relocating $program: $1: symbol not found"; } # FUNCTION
else
  # Its --list-diagnostics asserts on some 32-bit targets. Then no installed
  # library is looked for, and "library missing" is tried regardless: one
  # installed there would make it fail, never pass.
  system_dirs=$(loader --list-diagnostics | sed -n 's/^path\.system_dirs\[.*\]="\(.*\)"$/\1/p') ||
    echo "    ($loader --list-diagnostics failed: its built-in directories are not looked in)"
  search() { loader --inhibit-cache --library-path "$1" "$program"; }
  missing_how=holds lacks_how=holds
  missing="libnodechain.so.1: cannot open shared object file: No such file or directory"
  lacks() { echo "symbol lookup error: $program: undefined symbol: $1"; } # FUNCTION
fi

# reports_with LIBRARY_DIR HOW EXPECTED: stderr holds the line EXPECTED (HOW
# holds), is that line and nothing else (is), or begins with it (begins).
reports_with() {
  local dir=$1 how=$2 want=$3 status=0 problems="" err
  search "$dir" >"$work/out" 2>"$work/err" || status=$?
  err=$(cat "$work/err")
  [[ $status == 127 ]] || problems+=" status $status (want 127);"
  [[ ! -s $work/out ]] || problems+=" stdout not empty;"
  case $how in
    holds) grep -qF -- "$want" "$work/err" || problems+=" stderr lacks '$want': '$err';" ;;
    is) [[ $err == "$want" ]] || problems+=" stderr is not just '$want': '$err';" ;;
    begins) [[ $(head -n 1 "$work/err") == "$want" ]] || problems+=" stderr does not begin with '$want': '$err';" ;;
  esac
  [[ -z $problems ]] || { echo "    $problems"; return 1; }
  echo "    $err"
}

# The loader's built-in directories are searched even without its cache; a
# library installed there can only be missed by removing it.
installed=""
for dir in $system_dirs; do
  [[ -e $sysroot${dir%/}/libnodechain.so.1 ]] && installed=$sysroot${dir%/}/libnodechain.so.1
done

if [[ -z $installed ]]; then
  expect "library missing" reports_with "$work/empty" "$missing_how" "$missing"
fi
for function in "${called[@]}"; do
  reported=$(missing_with "$function")
  expect "library lacks $reported" reports_with "${stand_in_dir[$function]}" "$lacks_how" "$(lacks "$reported")"
done
((failed == 0)) || exit 1
[[ -z $installed ]] || skip "library missing: not tried, $installed is in the loader's built-in search path (the other cases passed)"
exit 0
