#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The nodechain developers
#
# SPDX-License-Identifier: MIT

# Every function that <nodechain/dll.h> declares with NODECHAIN_EXPORT is
# named wherever an export must be listed by hand: the version script
# (list/exports.map), the DLL's module-definition file (list/exports.def),
# the ABI reference (list/abi/libnodechain.so.1.h), the Debian symbols file,
# and its manual page with the rule that installs it. The checks of the
# built library then compare the library with these lists. can-fail runs
# the check on copies of the tree with a function declared and nowhere
# listed, and with one list short of a function: each must fail, naming the
# file.
#
# usage: check_exports_listed.sh check SOURCE_DIR
#        check_exports_listed.sh can-fail SOURCE_DIR
# The release tarball has no debian/ (see .gitattributes): there the symbols
# file's case says it is skipped.
set -euo pipefail
# shellcheck source=checks.sh
source "$(dirname "$0")/checks.sh"
mode=$1 source=$2

# The files the check reads, relative to the source tree.
files=(list/nodechain/dll.h list/exports.map list/exports.def list/abi/libnodechain.so.1.h
  debian/libnodechain1.symbols cmake/NodechainInstall.cmake)

# names_in FILE PATTERN: whether FILE has a line matching PATTERN, an
# extended regular expression.
names_in() { grep -qE -- "$2" "$1"; }

# page_installed NAME: cmake/NodechainInstall.cmake installs man/NAME.3:
# names it, or installs the page of each function of list/exports.def
# (nodechain_functions), NAME among them.
page_installed() {
  local install=$source/cmake/NodechainInstall.cmake
  names_in "$install" "/man/$1\.3([[:space:]]|\)|$)" && return
  # shellcheck disable=SC2016 # CMake's variable, as written
  grep -qF 'set(function_pages ${nodechain_functions})' "$install" &&
    names_in "$source/list/exports.def" "^[[:space:]]*$1([[:space:]]|$)"
}

case $mode in
  check)
    header=$source/list/nodechain/dll.h
    [[ -f $header ]] || { echo "FAIL $header is not there"; exit 1; }
    # A declaration on one line: NODECHAIN_EXPORT, the return type, the name
    # and its parameters.
    declared=$(sed -n -E 's/^NODECHAIN_EXPORT .*[^A-Za-z0-9_]([A-Za-z_][A-Za-z0-9_]*)\(.*/\1/p' "$header")
    [[ -n $declared ]] || { echo "FAIL dll.h declares no function with NODECHAIN_EXPORT that this check can read"; exit 1; }
    echo "dll.h exports: $(paste -sd ' ' <<<"$declared")"
    for name in $declared; do
      expect "$name is in list/exports.map" names_in "$source/list/exports.map" "^[[:space:]]*$name;"
      expect "$name is in list/exports.def" names_in "$source/list/exports.def" "^[[:space:]]*$name([[:space:]]|$)"
      expect "$name is in list/abi/libnodechain.so.1.h" names_in "$source/list/abi/libnodechain.so.1.h" \
        "(^|[^A-Za-z0-9_])$name\("
      if [[ -d $source/debian ]]; then
        expect "$name is in debian/libnodechain1.symbols" names_in "$source/debian/libnodechain1.symbols" \
          "^ $name@Base "
      else
        echo "skipped case: debian/libnodechain1.symbols, as this tree has no debian/ (the release tarball leaves it out)"
      fi
      expect "$name has its page man/$name.3" test -f "$source/man/$name.3"
      expect "$name's page is installed by cmake/NodechainInstall.cmake" page_installed "$name"
    done
    exit $failed
    ;;
  can-fail)
    make_work_dir
    names=() patterns=()
    # variant NAME PATTERN COMMAND...: a copy of the files the check reads,
    # changed by COMMAND run in the copy.
    variant() {
      local name=$1 pattern=$2 copy=$work/$1 file
      shift 2
      names+=("$name") patterns+=("$pattern")
      for file in "${files[@]}" man; do
        [[ -e $source/$file ]] || continue
        mkdir -p "$copy/$(dirname "$file")"
        cp -R "$source/$file" "$copy/$file"
      done
      (cd "$copy" && "$@") || { echo "FAIL cannot make the variant $name"; exit 1; }
    }
    declare_new() {
      sed -i 's/^\(NODECHAIN_EXPORT int32_t NODECHAIN_CALL add_data_to_dll(.*\)$/\1\nNODECHAIN_EXPORT int32_t NODECHAIN_CALL dll_unlisted(dll_list *list);/' \
        list/nodechain/dll.h
      grep -q dll_unlisted list/nodechain/dll.h
    }
    drop() { # FILE PATTERN: FILE without its lines that match PATTERN
      grep -qE -- "$2" "$1" && sed -i -E "/$2/d" "$1"
    }
    variant unchanged '' true
    variant declared_only '^FAIL dll_unlisted is in list/exports.map' declare_new
    variant map_short '^FAIL get_new_dll is in list/exports.map' drop list/exports.map '^[[:space:]]*get_new_dll;'
    variant def_short '^FAIL get_new_dll is in list/exports.def' drop list/exports.def '^[[:space:]]*get_new_dll'
    variant abi_short '^FAIL add_data_to_dll is in list/abi' drop list/abi/libnodechain.so.1.h 'add_data_to_dll\('
    [[ ! -d $source/debian ]] ||
      variant symbols_short '^FAIL get_new_dll is in debian/libnodechain1.symbols' \
        drop debian/libnodechain1.symbols '^ get_new_dll@'
    variant page_missing '^FAIL get_new_dll has its page' rm man/get_new_dll.3
    # shellcheck disable=SC2016 # CMake's variable, as written
    variant page_not_installed "^FAIL get_new_dll's page is installed" \
      sed -i 's/^set(function_pages ${nodechain_functions})/set(function_pages nodechain)/' cmake/NodechainInstall.cmake
    variant unreadable '^FAIL dll.h declares no function' sed -i 's/^NODECHAIN_EXPORT /NODECHAIN_EXPORTED /' \
      list/nodechain/dll.h
    run_variant() { bash "$0" check "$work/${names[$1]}"; }
    check_variants run_variant
    exit $failed
    ;;
  *)
    echo "FAIL unknown mode $mode"
    exit 1
    ;;
esac
