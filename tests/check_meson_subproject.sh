#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The nodechain developers
#
# SPDX-License-Identifier: MIT

# Builds a user's Meson project (tests/consumers/meson-subproject) that takes
# this source tree as a CMake subproject, cmake.subproject('nodechain') with
# the default options, and checks what it gets: its C program links the
# library and runs; Meson's translation of the project holds the library and
# no program of nodechain's; and the library's SONAME is libnodechain.so.1
# where the translation carries the target's SOVERSION (Meson releases whose
# CMake module does not name it libnodechain.so, which the program then
# needs).
#
# usage: check_meson_subproject.sh SOURCE_DIR C_COMPILER CXX_COMPILER
set -euo pipefail
# shellcheck source=checks.sh
source "$(dirname "$0")/checks.sh"
source=$(realpath "$1") cc=$2 cxx=$3
optional meson meson
make_work_dir
parent=$work/parent build=$work/parent/build
mkdir -p "$parent/subprojects"
cp "$source/tests/consumers/meson-subproject/meson.build" "$source/tests/consumers/consumer.c" "$parent/"
ln -s "$source" "$parent/subprojects/nodechain"

setup_and_compile() { CC=$cc CXX=$cxx meson setup "$build" "$parent" && meson compile -C "$build"; }
expect "a Meson project builds with cmake.subproject('nodechain'), default options ($(meson --version))" \
  logged "$work/meson.log" setup_and_compile
((failed == 0)) || exit 1

expect "its C program includes <nodechain/dll.h>, links nodechain and runs" \
  prints "$source/tests/consumers/consumer.txt" "$build/consumer"

# Meson writes its translation of the CMake project as a meson.build of the
# subproject's build directory.
translation=$build/subprojects/nodechain/meson.build
[[ -f $translation ]] || { echo "FAIL Meson's translation of the project is not in $translation"; exit 1; }
programs=$(grep -oE '^[[:alnum:]_]+ = executable\(' "$translation" | cut -d ' ' -f 1 | paste -sd ' ') || true
expect "the translation holds no program of nodechain's (found: ${programs:-none})" equal "$programs" ""
expect "the translation builds the shared library nodechain" matches '^nodechain = shared_library\(' "$(cat "$translation")"

library=$(find "$build/subprojects/nodechain" -maxdepth 1 -name 'libnodechain.so*' -type f -print -quit)
[[ -n $library ]] || { echo "FAIL no libnodechain.so* in $build/subprojects/nodechain"; exit 1; }
soname=$(elf_soname "$library") || { echo "FAIL readelf cannot read $library"; exit 1; }
if grep -q 'soversion' "$translation"; then
  expect "the library's SONAME is libnodechain.so.1, as the translation carries the SOVERSION (found: $soname)" \
    equal "$soname" libnodechain.so.1
else
  expect "the library's SONAME is libnodechain.so: this Meson's translation carries no SOVERSION (found: $soname)" \
    equal "$soname" libnodechain.so
fi
needed=$("$READELF" -d -W "$build/consumer") || { echo "FAIL readelf cannot read the consumer"; exit 1; }
expect "the program needs the library by its SONAME, $soname" matches "\(NEEDED\).*\[$soname\]" "$needed"
exit $failed
