#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The nodechain developers
#
# SPDX-License-Identifier: MIT

# The build installed into a temporary prefix, as a user of it meets it: the
# installed files; the programs print the report; C programs of a user built
# against the tree, each run on the target (on_target): with the flags of
# its pkg-config file, linked to the shared library and wholly static (which
# needs no nodechain library), and with find_package(nodechain), of
# nodechain::nodechain and of nodechain::nodechain_static (COMPONENTS
# static, which needs none either). Every path has a space in it. What
# differs with the binary format FORMAT (ELF, PE, WASM) is its part,
# tests/install/FORMAT.sh, which this sources: its arguments, the files, how
# a program finds the library, how its needed libraries are read, the
# consumers it cannot have, and the checks only it has (its part says).
#
# usage: check_install.sh FORMAT SOURCE_DIR BUILD_DIR CMAKE GENERATOR C_COMPILER FORMAT_ARGS...
#   ELF:  CXX_COMPILER
#   PE:   TOOLCHAIN_FILE DLL_NAME DEF_NAME
#   WASM: TOOLCHAIN_FILE SUFFIX [SIDE_MODULE]
# NODECHAIN_CONFIG names the configuration to install (multi-config
# generators build several).
set -euo pipefail
# shellcheck source=checks.sh
source "$(dirname "$0")/checks.sh"
format=${1:-}
part=$(dirname "$0")/install/$format.sh
[[ -n $format && -f $part ]] || { echo "FAIL no part for the binary format '$format' ($part)"; exit 1; }
(($# >= 6)) || { echo "FAIL usage: check_install.sh FORMAT SOURCE_DIR BUILD_DIR CMAKE GENERATOR C_COMPILER FORMAT_ARGS..."; exit 1; }
source=$2 build=$3 cmake=$4 generator=$5 cc=$6
shift 6
check_binary=$(dirname "$0")/check_binary.sh
consumers=$source/tests/consumers
config=${NODECHAIN_CONFIG:-}
config_args=()
[[ -z $config ]] || config_args=(--config "$config")
# The hooks of the parts (tests/parts.sh): of the binary part, the format's
# line end for the programs' output (program_line_end); of the install part,
# the rest.
# shellcheck source=parts.sh
source "$(dirname "$0")/parts.sh"
# shellcheck source=format/ELF.sh
source "$(dirname "$0")/format/$format.sh"
program_part_defines "$(dirname "$0")/format/$format.sh"
# The consumers a format cannot have, by "WAY TARGET_OR_LINKAGE", each with
# the reason it says.
declare -A skipped_consumer=()
# shellcheck source=install/ELF.sh
source "$part"
install_part_defines "$part"
sets() { install_part_sets "$part" "$1"; } # HOOK
make_work_dir
work="$work/with space"
mkdir "$work"
install_arguments "$@"
sets install_arguments
# What the consumers and the report programs print, each line ending in the
# format's line end (prints).
consumer_lines=$consumers/consumer.txt report_lines=$source/people/tests/report.txt

# static_consumer_runs PROGRAM: needs no nodechain library (the part's
# needed_libraries), and prints its lines with no library path.
static_consumer_runs() {
  local needed
  needed=$(needed_libraries "$1") || return 1
  echo "     (needs: ${needed:-nothing})"
  lacks nodechain "$needed" && prints "$consumer_lines" "$1"
}
# skipped WAY WHAT: says why the consumer is not built, where the part says.
skipped() {
  [[ -n ${skipped_consumer["$1 $2"]:-} ]] || return 1
  echo "skipped case: ${skipped_consumer["$1 $2"]}"
}

expect "cmake --install to a new prefix" logged "$work/install.log" "$cmake" --install "$build" --prefix "$work/installed" \
  "${config_args[@]}"
# Each file is installed once: a second rule for the same file shows as
# Up-to-date in a new prefix.
twice=$(sed -n 's/^-- Up-to-date: //p' "$work/install.log" | paste -sd ' ') || twice=
expect "cmake --install writes each file once${twice:+; twice: $twice}" equal "$twice" ""
prefix=$work/installed
libdir=$prefix/lib
# Sets prefix and libdir where the part judges the tree elsewhere, and the
# settings with which a program finds the library (library_settings).
installed_tree
sets installed_tree
for file in "${installed_files[@]}"; do
  expect "$file" test -f "$prefix/$file"
done
installed_more
for program in "${report_programs[@]}"; do
  expect "bin/$program prints the report$report_how" prints "$report_lines" "${report_settings[@]}" \
    "$prefix/bin/$program"
done

# consumer_program BUILD_DIR: the program a find_package consumer built.
consumer_program() {
  if [[ -n $config ]]; then cat "$1/consumer-$config.path"; else cat "$1"/consumer-*.path; fi 2>/dev/null || echo "$1/none"
}
cmake_consumer() { # BUILD_DIR TARGET CMAKE_ARG...
  "$cmake" -S "$consumers/installed" -B "$1" -G "$generator" -DCMAKE_BUILD_TYPE="$config" "${consumer_cmake_args[@]}" \
    -DNODECHAIN_TARGET="$2" "${@:3}" && "$cmake" --build "$1" "${config_args[@]}"
}
if ! skipped find_package nodechain; then
  expect "C consumer builds with find_package(nodechain), linking nodechain::nodechain" logged "$work/cmake.log" \
    cmake_consumer "$work/with-cmake" nodechain::nodechain
  expect "C consumer (nodechain::nodechain) runs" prints "$consumer_lines" "${library_settings[@]}" \
    "$(consumer_program "$work/with-cmake")"
fi
if ! skipped find_package nodechain_static; then
  expect "C consumer builds with find_package(nodechain COMPONENTS static), linking nodechain::nodechain_static" \
    logged "$work/cmake-static.log" cmake_consumer "$work/with-cmake-static" nodechain::nodechain_static \
    -DNODECHAIN_COMPONENTS=static
  expect "C consumer (nodechain::nodechain_static) runs, and needs no nodechain library" \
    static_consumer_runs "$(consumer_program "$work/with-cmake-static")"
fi
installed_more_consumers

if ! command -v pkg-config >/dev/null; then
  ((failed == 0)) || { echo "FAIL the checks above failed, and pkg-config is not installed for the rest"; exit 1; }
  optional pkg-config pkgconf
fi
pcdir=$libdir/pkgconfig
# Sets pkg_config_options, how pkg-config is told where the tree is.
pkg_config_more
sets pkg_config_more
# pkg_consumer LINKAGE OUTPUT: the consumer built with the flags of the
# installed tree's .pc file, none of the host's; shared, or wholly static.
pkg_consumer() {
  PKG_CONFIG_LIBDIR=$pcdir pkg_config_consumer "$1" "$consumers/consumer.c" "$2" "${pkg_config_options[@]}" \
    -- "$cc" "${consumer_flags[@]}"
}
if ! skipped pkg-config shared; then
  expect "C consumer builds with pkg-config ${pkg_config_options[*]}" logged "$work/cc.log" \
    pkg_consumer shared "$work/with-pkg-config$program_suffix"
  needed=$(needed_libraries "$work/with-pkg-config$program_suffix") || needed="(unreadable)"
  expect "it needs $shared_library (needs: $needed)" matches "(^| )$shared_library( |$)" "$needed"
  expect "C consumer (pkg-config) runs" prints "$consumer_lines" "${library_settings[@]}" \
    "$work/with-pkg-config$program_suffix"
fi
if ! skipped pkg-config static; then
  expect "C consumer builds wholly static with pkg-config ${pkg_config_options[*]} --static" logged "$work/cc-static.log" \
    pkg_consumer static "$work/with-pkg-config-static$program_suffix"
  expect "C consumer (static) runs, and needs no nodechain library" \
    static_consumer_runs "$work/with-pkg-config-static$program_suffix"
fi
installed_last
exit $failed
