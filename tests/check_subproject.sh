#!/usr/bin/env bash
# Builds a user's project that embeds nodechain (add_subdirectory or
# FetchContent from this source tree, no network) and checks that it gets the
# library target and nothing else: no tests in its ctest, no files in its
# install, no other targets, and no need for GoogleTest or Google Benchmark.
#
# usage: check_subproject.sh add_subdirectory|FetchContent SOURCE_DIR CMAKE GENERATOR C_COMPILER CXX_COMPILER
set -u
source "$(dirname "$0")/checks.sh"
way=$1 source=$2 cmake=$3 generator=$4 cc=$5 cxx=$6
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
build=$work/parent

configure_and_build() {
  "$cmake" -S "$source/tests/consumers/subproject" -B "$build" -G "$generator" \
    -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" -DEMBED_WITH="$way" \
    -DNODECHAIN_SOURCE_DIR="$source" \
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON &&
    "$cmake" --build "$build"
}
expect "a project with targets 'run' and 'bench' embeds nodechain with $way" \
  logged "$work/build.log" configure_and_build
((failed == 0)) || exit 1

consumer_prints() { "$build/consumer" | cmp -s - <(printf 'c\nb\na\n'); }
expect "its C program includes <nodechain/dll.h>, links nodechain::nodechain and runs" consumer_prints

targets=$(cat "$build/nodechain-targets.txt")
expect "nodechain adds the target nodechain only (found: $targets)" equal "$targets" nodechain

ctest=$(dirname "$(command -v "$cmake")")/ctest
tests=$(cd "$build" && "$ctest" -N | sed -n 's/^ *Test *#[0-9]*: //p' | paste -sd ' ')
expect "its ctest lists its own test only (found: $tests)" equal "$tests" parent.consumer

installed=$("$cmake" --install "$build" --prefix "$work/prefix" >/dev/null && cd "$work/prefix" && find . -type f -o -type l | sort | paste -sd ' ')
expect "its install installs its own program only (found: $installed)" equal "$installed" ./bin/consumer

looked_for=$(grep -E '^(GTest|benchmark)_DIR' "$build/CMakeCache.txt")
expect "nodechain looks for neither GoogleTest nor Google Benchmark" equal "$looked_for" ""
exit $failed
