#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The nodechain developers
#
# SPDX-License-Identifier: MIT

# Builds a user's project that embeds nodechain (add_subdirectory or
# FetchContent from this source tree, no network) and checks that it gets the
# library target and nothing else: no tests in its ctest, no files in its
# install, no other targets, and no need for GoogleTest or Google Benchmark.
# Any further arguments go to the parent's configure step: the flags of its
# own with which it builds everything, nodechain included, and the library
# must link and work inside them.
#
# usage: check_subproject.sh add_subdirectory|FetchContent SOURCE_DIR CMAKE GENERATOR C_COMPILER CXX_COMPILER
#          [CMAKE_ARG...]
# NODECHAIN_CONFIG names the configuration to build (multi-config generators
# build several).
set -euo pipefail
# shellcheck source=checks.sh
source "$(dirname "$0")/checks.sh"
way=$1 source=$2 cmake=$3 generator=$4 cc=$5 cxx=$6
shift 6
config=${NODECHAIN_CONFIG:-}
# Debian's package of each compiler is named after it; clang++ comes with clang.
optional "$cc" "$(basename "$cc")"
cxx_package=$(basename "$cxx")
optional "$cxx" "${cxx_package/clang++/clang}"
# clang's sanitizer runtimes are a package of their own, which clang only
# recommends: a parent that links one needs it. They are in its resource
# directory, by target (lib/TRIPLET/libclang_rt.asan.a) or by system
# (lib/linux/libclang_rt.asan-x86_64.a) as the release lays them out.
if [[ $(basename "$cc") == clang* ]]; then
  runtimes=$("$cc" -print-resource-dir)/lib
  for sanitizer in address:asan undefined:ubsan_standalone thread:tsan; do
    if [[ " $* " == *=-fsanitize=*"${sanitizer%:*}"* ]] &&
      ! find "$runtimes" -name "libclang_rt.${sanitizer#*:}[-.]*" 2>/dev/null | grep -q .; then
      lacking "clang's ${sanitizer%:*} sanitizer runtime is not installed (no libclang_rt.${sanitizer#*:} in $runtimes)" \
        libclang-rt-dev
    fi
  done
fi
make_work_dir
build=$work/parent
config_args=()
[[ -z $config ]] || config_args=(--config "$config")

configure_and_build() {
  "$cmake" -S "$source/tests/consumers/subproject" -B "$build" -G "$generator" \
    -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" -DEMBED_WITH="$way" \
    -DNODECHAIN_SOURCE_DIR="$source" -DCMAKE_BUILD_TYPE="$config" \
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON "$@" &&
    "$cmake" --build "$build" "${config_args[@]}"
}
expect "a project with targets 'run' and 'bench' embeds nodechain with $way${*:+, configured with $*}" \
  logged "$work/build.log" configure_and_build "$@"
((failed == 0)) || exit 1

# The parent's program, wherever its generator put it; a sanitizer's leak
# report would be about the list that is never released, by design. A thread
# sanitizer needs the address space laid out without randomisation on some
# kernels.
consumer=$(cat "$build/consumer-$config.path")
consumer_prints() {
  local run=()
  [[ $* != *-fsanitize=thread* ]] || ! command -v setarch >/dev/null || run=(setarch "$(uname -m)" -R)
  prints "$source/tests/consumers/consumer.txt" ASAN_OPTIONS=detect_leaks=0 "${run[@]}" "$consumer"
}
expect "its C program includes <nodechain/dll.h>, links nodechain::nodechain and runs" consumer_prints "$@"
if [[ $* == *--coverage* ]]; then
  expect "the library's run wrote its coverage data (dll.cpp.gcda)" test -n "$(find "$build" -name dll.cpp.gcda)"
fi

# The library is shared or static as the parent's BUILD_SHARED_LIBS says,
# static when it says nothing, as with any CMake library.
if [[ " $* " == *" -DBUILD_SHARED_LIBS=ON "* ]]; then want_type=SHARED_LIBRARY; else want_type=STATIC_LIBRARY; fi
type=$(cat "$build/nodechain-type.txt")
expect "nodechain is a $want_type, as BUILD_SHARED_LIBS asks (found $type)" equal "$type" "$want_type"
# A static library answers to the installed package's name for it too.
alias=$(cat "$build/nodechain-static-alias.txt")
if [[ $want_type == STATIC_LIBRARY ]]; then want_alias=yes; else want_alias=no; fi
expect "nodechain::nodechain_static exists: $want_alias (found $alias)" equal "$alias" "$want_alias"

targets=$(cat "$build/nodechain-targets.txt")
expect "nodechain adds the target nodechain only (found: $targets)" equal "$targets" nodechain

ctest=$(dirname "$(command -v "$cmake")")/ctest
tests=$("$cmake" -DCTEST="$ctest" -DDIR="$build" -DCONFIG="$config" -P "$(dirname "$0")/ctest_tests.cmake" | paste -sd ' ')
expect "its ctest lists its own test only (found: $tests)" equal "$tests" parent.consumer

installed=$("$cmake" --install "$build" --prefix "$work/prefix" "${config_args[@]}" >/dev/null && cd "$work/prefix" &&
  find . -type f -o -type l | sort | paste -sd ' ')
expect "its install installs its own program only (found: $installed)" equal "$installed" ./bin/consumer
if [[ $want_type == STATIC_LIBRARY ]]; then
  expect "its installed program runs, with the library linked in" \
    prints "$source/tests/consumers/consumer.txt" ASAN_OPTIONS=detect_leaks=0 "$work/prefix/bin/consumer"
fi

looked_for=$(grep -E '^(GTest|benchmark)_DIR' "$build/CMakeCache.txt" || true)
expect "nodechain looks for neither GoogleTest nor Google Benchmark" equal "$looked_for" ""
exit $failed
