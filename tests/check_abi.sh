#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The nodechain developers
#
# SPDX-License-Identifier: MIT

# The binary interface of libnodechain.so.1 against the reference committed
# in the source tree (list/abi/libnodechain.so.1.h), with libabigail: the
# exported functions, their types, and the layout of dll_list and dll_node.
# The reference is built into a stand-in library by the build's compiler,
# and abidiff compares the two libraries' debug information, so neither
# libabigail's format nor the machine matters. Any difference fails, by
# abidiff's exit status, with its report: programs built against the
# installed library read those records. Then the same check on libraries
# made to differ: each must fail.
#
# usage: check_abi.sh check|can-fail CXX_COMPILER LIBRARY REFERENCE
set -euo pipefail
# shellcheck source=checks.sh
source "$(dirname "$0")/checks.sh"
mode=$1 cxx=$2 library=$3 reference=$4
optional abidiff abigail-tools
require "$READELF" "$OBJCOPY" "$cxx"
make_work_dir

# stand_in SOURCE OUTPUT: the library that SOURCE describes, with debug
# information, under libnodechain.so.1's SONAME.
stand_in() {
  logged "$2.log" "$cxx" -g -shared -fPIC -fvisibility=hidden -Wl,-soname,libnodechain.so.1 -x c++ "$1" -o "$2" ||
    { echo "FAIL $cxx could not build a library from $1"; exit 1; }
}

case $mode in
  check)
    [[ -f $library ]] || { echo "FAIL $library does not exist"; exit 1; }
    "$READELF" -S -W "$library" | grep '\.debug_info' >/dev/null ||
      skip "$(basename "$library") has no debug information; the ABI is compared in builds with -g (RelWithDebInfo, Debug: the test presets)"
    stand_in "$reference" "$work/reference.so"
    # abidiff compares the exported functions and the types they reach. Its
    # status is a bit field: 1 it failed, 2 it was misused, 4 the interfaces
    # differ, 8 incompatibly.
    status=0
    abidiff "$work/reference.so" "$library" >"$work/report" 2>&1 || status=$?
    ((status == 0)) || sed 's/^/    | /' "$work/report"
    if ((status & 3)); then
      echo "FAIL abidiff could not compare $(basename "$library") with the reference (status $status)"
      exit 1
    fi
    expect "ABI of $(basename "$library") is the reference's ($(basename "$reference")); abidiff status $status" \
      equal "$status" 0
    ;;
  can-fail)
    unset NODECHAIN_SANITIZE
    # Libraries built from the reference changed in one way each (empty:
    # unchanged, which must pass), checked against the reference itself.
    export_line='__attribute__((visibility("default"))) int32_t add_data_to_dll'
    names=(unchanged field_added export_retyped export_removed export_added)
    patterns=('' '^FAIL ABI' '^FAIL ABI' '^FAIL ABI' '^FAIL ABI')
    edits=(''
      's/^  void \*data;\r\?$/&\n  int32_t count;/'
      's/add_data_to_dll(dll_list \*, void \*)/add_data_to_dll(dll_node *, void *)/'
      '/\*get_new_dll(void)/d'
      "s/^${export_line}.*/&\\n${export_line/add_data_to_dll/dll_length}(dll_list *) { return 0; }/")
    run() { # INDEX
      local dir=$work/${names[$1]} copy
      mkdir "$dir"
      copy=$dir/$(basename "$reference")
      sed "${edits[$1]}" "$reference" >"$copy"
      if [[ -n ${edits[$1]} ]] && cmp -s "$reference" "$copy"; then
        echo "FAIL the edit for ${names[$1]} changed nothing in the reference"
        return 2
      fi
      stand_in "$copy" "$dir/libnodechain.so.1"
      bash "$0" check "$cxx" "$dir/libnodechain.so.1" "$reference"
    }
    check_variants run
    stand_in "$reference" "$work/stripped.so"
    "$OBJCOPY" --strip-debug "$work/stripped.so"
    status_of bash "$0" check "$cxx" "$work/stripped.so" "$reference"
    expect "a library without debug information skips (status $status): $verdict" equal "$status" 77
    checked() { bash "$0" check "$cxx" "$library" "$reference"; }
    missing_tool_ends_check abidiff checked bash dirname
    exit $failed
    ;;
esac
exit $failed
