#!/usr/bin/env bash
# What a user sees when person_db_shared cannot get its list functions: the
# loader's own report, status 127, and nothing on stdout. The program runs
# through its dynamic loader with the loader's cache inhibited and an explicit
# library path, so a libnodechain.so.1 installed under /usr/local (or anywhere
# ld.so.conf names) cannot stand in. In a cross build the loader is the
# target's, run under the emulator.
#
# usage: check_loader_failures.sh PROGRAM DIR_WITHOUT_GET_NEW_DLL DIR_WITHOUT_ADD_DATA_TO_DLL
set -u
source "$(dirname "$0")/checks.sh"
program=$1 without_get=$2 without_add=$3
require "$READELF"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/empty"

loader=$("$READELF" -l -W "$program" | sed -n 's/.*Requesting program interpreter: \(.*\)\]$/\1/p')
[[ -n $loader && -x $sysroot$loader ]] || { echo "FAIL no program interpreter found for $program"; exit 1; }
loader() { "${emulator[@]}" "$sysroot$loader" "$@"; }

# run_with LIBRARY_DIR EXPECTED_STDERR_PART
run_with() {
  local dir=$1 want=$2 status problems=""
  loader --inhibit-cache --library-path "$dir" "$program" >"$work/out" 2>"$work/err"
  status=$?
  [[ $status == 127 ]] || problems+=" status $status (want 127);"
  [[ ! -s $work/out ]] || problems+=" stdout not empty;"
  grep -qF "$want" "$work/err" || problems+=" stderr lacks '$want': '$(cat "$work/err")';"
  [[ -z $problems ]] || { echo "    $problems"; return 1; }
  echo "    $(cat "$work/err")"
}

# The loader's built-in directories are searched even without its cache; a
# library installed there can only be missed by removing it.
installed=""
for dir in $(loader --list-diagnostics | sed -n 's/^path\.system_dirs\[.*\]="\(.*\)"$/\1/p'); do
  [[ -e $sysroot${dir}libnodechain.so.1 ]] && installed=$sysroot${dir}libnodechain.so.1
done

if [[ -z $installed ]]; then
  expect "library missing" run_with "$work/empty" \
    "libnodechain.so.1: cannot open shared object file: No such file or directory"
fi
expect "library lacks get_new_dll" run_with "$without_get" \
  "symbol lookup error: $program: undefined symbol: get_new_dll"
expect "library lacks add_data_to_dll" run_with "$without_add" \
  "symbol lookup error: $program: undefined symbol: add_data_to_dll"
((failed == 0)) || exit 1
[[ -z $installed ]] || skip "library missing: not tried, $installed is in the loader's built-in search path (the other cases passed)"
exit 0
