#!/usr/bin/env bash
# What a user sees when person_db_shared cannot get its list functions: the
# loader's own report, status 127, and nothing on stdout.
#
# usage: check_loader_failures.sh PROGRAM DIR_WITHOUT_GET_NEW_DLL DIR_WITHOUT_ADD_DATA_TO_DLL
set -u
program=$1 without_get=$2 without_add=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/empty"

if ldconfig -p 2>/dev/null | grep -q 'libnodechain\.so\.1 '; then
  echo "skipped: libnodechain.so.1 is installed system-wide, so the loader never misses it"
  exit 77
fi

failed=0
# check LABEL LIBRARY_DIR EXPECTED_STDERR_PART
check() {
  local label=$1 dir=$2 want=$3 problems=""
  LD_LIBRARY_PATH=$dir "$program" >"$work/out" 2>"$work/err"
  local status=$?
  [[ $status == 127 ]] || problems+=" status $status (want 127);"
  [[ ! -s $work/out ]] || problems+=" stdout not empty;"
  grep -qF "$want" "$work/err" || problems+=" stderr lacks '$want': '$(cat "$work/err")';"
  if [[ -z $problems ]]; then echo "ok   $label: $(cat "$work/err")"; else echo "FAIL $label:$problems"; failed=1; fi
}

check "library missing" "$work/empty" \
  "libnodechain.so.1: cannot open shared object file: No such file or directory"
check "library lacks get_new_dll" "$without_get" "symbol lookup error: $program: undefined symbol: get_new_dll"
check "library lacks add_data_to_dll" "$without_add" "symbol lookup error: $program: undefined symbol: add_data_to_dll"
exit $failed
