#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The nodechain developers
#
# SPDX-License-Identifier: MIT

# The binary interface of libnodechain.so.1 against the baseline committed in
# the source tree, with libabigail: the exported functions, their types, and
# the layout of dll_list and dll_node. Any difference fails, with abidiff's
# report: programs built against the installed library read those records.
#
# usage: check_abi.sh check LIBRARY BASELINE HEADER_DIR
#        check_abi.sh update LIBRARY BASELINE HEADER_DIR    (writes BASELINE)
set -euo pipefail
# shellcheck source=checks.sh
source "$(dirname "$0")/checks.sh"
mode=$1 library=$2 baseline=$3 headers=$4
optional abidw abigail-tools
optional abidiff abigail-tools
require "$READELF"
make_work_dir

"$READELF" -S -W "$library" | grep '\.debug_info' >/dev/null ||
  skip "$(basename "$library") has no debug information; the ABI is compared in builds with -g (RelWithDebInfo, Debug: the test presets)"

# Only the types that the public header declares, and only defined symbols;
# no locations, so the description does not depend on where the tree is.
describe() { # OUTPUT
  abidw --no-corpus-path --no-comp-dir-path --no-show-locs --drop-private-types --drop-undefined-syms \
    --headers-dir "$headers" --type-id-style hash --out-file "$1" "$library" &&
    sed -i "s|path='[^']*/\\([^/']*\\)'|path='\\1'|" "$1"
}
describe "$work/current.abi" || { echo "FAIL abidw could not read $library"; exit 1; }

case $mode in
  update)
    cp "$work/current.abi" "$baseline"
    echo "wrote $baseline"
    exit 0
    ;;
  check)
    architecture() { sed -n "s/.*<abi-corpus [^>]*architecture='\\([^']*\\)'.*/\\1/p" "$1"; }
    [[ $(architecture "$work/current.abi") == "$(architecture "$baseline")" ]] ||
      skip "the baseline describes $(architecture "$baseline"), this library is $(architecture "$work/current.abi")"
    status=0
    abidiff "$baseline" "$work/current.abi" >"$work/report" 2>&1 || status=$?
    [[ $status == 0 ]] || sed 's/^/    | /' "$work/report"
    expect "ABI of $(basename "$library") is the baseline's ($(basename "$baseline")); abidiff status $status" equal "$status" 0
    ;;
esac
exit $failed
