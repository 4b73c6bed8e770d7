#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The nodechain developers
#
# SPDX-License-Identifier: MIT

# Configures the project on its own the ways packagers and users do, and
# checks what the configure step says and does: CTest's BUILD_TESTING decides
# whether there are tests; without GoogleTest the unit tests are left out,
# saying why, unless they were asked for; an overridden
# CMAKE_POSITION_INDEPENDENT_CODE is reported.
#
# usage: check_configure.sh SOURCE_DIR CMAKE GENERATOR C_COMPILER CXX_COMPILER
set -euo pipefail
# shellcheck source=checks.sh
source "$(dirname "$0")/checks.sh"
source=$1 cmake=$2 generator=$3 cc=$4 cxx=$5
ctest=$(dirname "$(command -v "$cmake")")/ctest
make_work_dir
no_gtest=-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON

# Each case: its name, the configure's exit status, a line its output must
# hold, and the arguments.
names=(build_testing_off no_gtest no_gtest_asked pic_off)
statuses=(0 0 1 0)
patterns=('Build files have been written' 'Unit tests left out: GoogleTest is not installed \(Debian package libgtest-dev\)'
  'NODECHAIN_BUILD_TESTS is on, and its unit tests need' 'CMAKE_POSITION_INDEPENDENT_CODE is off: the project builds position-independent code anyway')
arguments=(-DBUILD_TESTING=OFF "$no_gtest" "$no_gtest -DNODECHAIN_BUILD_TESTS=ON" -DCMAKE_POSITION_INDEPENDENT_CODE=OFF)
run() { # INDEX
  local args
  read -ra args <<<"${arguments[$1]}"
  "$cmake" -S "$source" -B "$work/${names[$1]}" -G "$generator" -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" \
    "${args[@]}"
}
for i in "${!names[@]}"; do
  status=0
  run "$i" >"$work/${names[i]}.out" 2>&1 || status=$?
  expect "${names[i]} (${arguments[i]}): configure ends with status $status, saying '${patterns[i]}'" \
    test "$status" -eq "${statuses[i]}" -a -n "$(grep -m1 -E -- "${patterns[i]}" "$work/${names[i]}.out")"
  ((status == statuses[i])) || sed 's/^/    | /' "$work/${names[i]}.out"
done

# The tests that ctest defines in a build, from its JSON listing.
tests_of() { "$cmake" -DCTEST="$ctest" -DDIR="$work/$1" -P "$(dirname "$0")/ctest_tests.cmake"; }
# The reader fails on a listing that is not ctest's JSON (what a plain echo
# gives back), rather than find no tests in it.
fails "a listing that is not ctest's JSON" "gave no ctestInfo listing" \
  "$cmake" -DCTEST="$cmake;-E;echo" -DDIR="$work/no_gtest" -P "$(dirname "$0")/ctest_tests.cmake"
out=$(cat "$work/build_testing_off.out")
expect "BUILD_TESTING=OFF is used by the project" lacks 'not used by the project' "$out"
off_tests=$(tests_of build_testing_off)
expect "BUILD_TESTING=OFF defines no tests (found: ${off_tests//$'\n'/ })" equal "$off_tests" ""
no_gtest_tests=$(tests_of no_gtest)
expect "without GoogleTest, the unit tests are reported skipped" matches '^unit\.dll$' "$no_gtest_tests"
expect "without GoogleTest, the other tests are defined" matches '^elf\.person_db\.needed$' "$no_gtest_tests"
exit $failed
