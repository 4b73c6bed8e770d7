#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The nodechain developers
#
# SPDX-License-Identifier: MIT

# The library's exports against the Debian symbols file that libnodechain1
# ships (debian/libnodechain1.symbols): dpkg-gensymbols -c4 fails when a
# symbol, or the library itself, has appeared or gone, and shows the
# difference. Then the same check on libraries and symbols files made to be
# wrong: each must fail.
#
# usage: check_symbols.sh check LIBRARY SYMBOLS_FILE VERSION
#        check_symbols.sh can-fail C_COMPILER SYMBOLS_FILE VERSION
# NODECHAIN_DEBIAN_ARCH names the target's Debian architecture in a cross
# build. VERSION is the Debian version libnodechain1 is built as (1.0.0-1):
# dpkg-gensymbols counts a symbol as gone only when it is listed with a
# lower version than that.
set -euo pipefail
# shellcheck source=checks.sh
source "$(dirname "$0")/checks.sh"
mode=$1
shift

# A missing tool skips the check, or fails it with NODECHAIN_REQUIRE_TOOLS=1.
optional dpkg-gensymbols dpkg-dev
optional "$OBJDUMP" binutils
# dpkg-gensymbols reads the library with the objdump of its host
# architecture: the target's in a cross build, whose Debian name the suite
# gives (NODECHAIN_DEBIAN_ARCH, from cmake/cross-targets.txt; empty in a
# native build, which is the machine's own).
if [[ -n ${NODECHAIN_DEBIAN_ARCH:-} ]]; then
  export DEB_HOST_ARCH=$NODECHAIN_DEBIAN_ARCH
fi

case $mode in
  check)
    library=$1 symbols=$2 version=$3
    if [[ ${NODECHAIN_SANITIZE:-0} == 1 ]]; then
      skip "sanitizer builds export symbols of their own"
    fi
    [[ -f $library ]] || { echo "FAIL $library does not exist"; exit 1; }
    [[ -f $symbols ]] || { echo "FAIL $symbols does not exist"; exit 1; }
    make_work_dir
    # -e takes a pattern, so the library is given by a path without spaces.
    ln -s "$(realpath "$library")" "$work/library.so"
    symbols=$(realpath "$symbols")
    package=$(head -n 1 "$symbols" | cut -d ' ' -f 2)
    # Run in $work, a source tree of the one package: dpkg-gensymbols reads
    # debian/control in its directory (dpkg 1.22 and later require it).
    mkdir "$work/debian"
    printf 'Source: %s\n\nPackage: %s\nArchitecture: any\n' "$package" "$package" >"$work/debian/control"
    if (cd "$work" && dpkg-gensymbols -p"$package" -v"$version" -e"$work/library.so" -I"$symbols" \
      -O"$work/generated" -c4) >"$work/out" 2>&1; then
      echo "ok   $(basename "$library") exports exactly what $(basename "$symbols") lists"
    else
      echo "FAIL $(basename "$library") and $(basename "$symbols") differ:"
      sed 's/^/    | /' "$work/out"
      exit 1
    fi
    ;;
  can-fail)
    cc=$1 symbols=$2 version=$3
    make_work_dir
    unset NODECHAIN_SANITIZE
    # Stand-ins for libnodechain.so.1: the exports the symbols file lists,
    # one too many, one too few (the first listed), and the right exports
    # under another SONAME.
    listed=$(sed -n 's/^ \([A-Za-z_][A-Za-z0-9_]*\)@Base .*/\1/p' "$symbols")
    [[ -n $listed ]] || { echo "FAIL $symbols lists no symbol"; exit 1; }
    first=$(head -n 1 <<<"$listed")
    {
      echo '#define EXPORT __attribute__((visibility("default")))'
      echo '#ifndef LACK_FIRST'
      echo "EXPORT void $first(void) {}"
      echo '#endif'
      sed 1d <<<"$listed" | sed 's/.*/EXPORT void &(void) {}/'
      echo '#ifdef EXTRA'
      echo 'EXPORT int EXTRA(void) { return 0; }'
      echo '#endif'
    } >"$work/library.c"
    build() { # NAME SONAME COMPILER-ARGS...
      fixture "$1" -shared -fPIC -fvisibility=hidden -Wl,-soname,"$2" "${@:3}" "$work/library.c"
    }
    build right.so libnodechain.so.1
    build extra_export.so libnodechain.so.1 -DEXTRA=nodechain_unlisted
    build lacks_first.so libnodechain.so.1 -DLACK_FIRST
    build other_soname.so libnodechain.so.2
    { cat "$symbols"; echo " nodechain_unlisted@Base ${version%-*}"; } >"$work/unlisted_symbol.symbols"

    this=$0
    status_of bash "$this" check "$work/right.so" "$symbols" "$version"
    expect "the right exports pass (status $status)" equal "$status" 0
    fails "a symbols file with a symbol the library lacks" 'right.so and unlisted_symbol.symbols differ' \
      bash "$this" check "$work/right.so" "$work/unlisted_symbol.symbols" "$version"
    fails "a library with an extra export" 'extra_export.so and libnodechain1.symbols differ' \
      bash "$this" check "$work/extra_export.so" "$symbols" "$version"
    fails "a library without $first" 'lacks_first.so and libnodechain1.symbols differ' \
      bash "$this" check "$work/lacks_first.so" "$symbols" "$version"
    fails "a library with another SONAME" 'other_soname.so and libnodechain1.symbols differ' \
      bash "$this" check "$work/other_soname.so" "$symbols" "$version"
    fails "a library that is not there" 'nothing.so does not exist' \
      bash "$this" check "$work/nothing.so" "$symbols" "$version"
    right() { bash "$this" check "$work/right.so" "$symbols" "$version"; }
    # A PATH with the shell's tools but without dpkg-gensymbols.
    missing_tool_ends_check dpkg-gensymbols right bash sed grep cut head cat basename dirname mktemp realpath ln rm objdump
    exit $failed
    ;;
esac
