#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The nodechain developers
# SPDX-License-Identifier: MIT
#
# A C program of a library user, tests/consumers/consumer.c, built against
# the installed libnodechain-dev as its users build one, then run: it must
# exit 0 and print the lines "c", "b" and "a" and nothing else. Built shared,
# it must need libnodechain.so.1, and the loader must find that in
# libnodechain1; built static, it must need no libnodechain at all.
#
# usage: debian/tests/consumer.sh BUILD LINKAGE, from the top of the source
#        tree (as autopkgtest runs it); the build goes to $AUTOPKGTEST_TMP
#   BUILD    pkg-config: cc with the flags of `pkg-config nodechain`
#            (static: `pkg-config --static` and -static, a wholly static
#            program)
#            cmake: the CMake project tests/consumers/installed, which takes
#            nodechain with find_package(nodechain), and links
#            nodechain::nodechain (shared) or nodechain::nodechain_static
#   LINKAGE  shared or static
# NODECHAIN_CONSUMERS replaces tests/consumers (consumer.c, what it prints,
# consumer.txt, and installed/),
# and NODECHAIN_CONSUMER_LINKAGE the linkage the program is built with
# (LINKAGE by default) while LINKAGE still says what it is judged as; the
# checks of this test run it with wrong ones.
set -euo pipefail
# shellcheck source=../../tests/checks.sh
source "$(dirname "$0")/../../tests/checks.sh"
# shellcheck source=installed.sh
source "$(dirname "$0")/installed.sh"
build=${1:-} linkage=${2:-}
consumers=${NODECHAIN_CONSUMERS:-tests/consumers}
built_as=${NODECHAIN_CONSUMER_LINKAGE:-$linkage}
if [[ $build != @(pkg-config|cmake) || $linkage != @(shared|static) || $built_as != @(shared|static) ]]; then
  echo "FAIL usage: consumer.sh pkg-config|cmake shared|static (NODECHAIN_CONSUMER_LINKAGE: shared or static)"
  exit 1
fi
if [[ -n ${AUTOPKGTEST_TMP:-} ]]; then work=$AUTOPKGTEST_TMP; else make_work_dir; fi
require cc ldd dpkg-query realpath cmp diff "$READELF"

# build_with_pkg_config LINKAGE PROGRAM: as a Makefile of the user's would
# (pkg_config_consumer, of tests/checks.sh in the source tree, which
# autopkgtest runs the tests from); the .pc file is the installed one, in
# pkg-config's own search path.
build_with_pkg_config() { pkg_config_consumer "$1" "$consumers/consumer.c" "$2" -- cc; }

# build_with_cmake LINKAGE BUILD_DIR: configures and builds the project with
# Ninja; find_package searches the system's prefixes.
build_with_cmake() {
  local target=nodechain::nodechain
  [[ $1 == shared ]] || target=nodechain::nodechain_static
  cmake -S "$consumers/installed" -B "$2" -G Ninja -DNODECHAIN_TARGET="$target" && cmake --build "$2"
}

case $build in
  pkg-config)
    require pkg-config
    program=$work/consumer
    expect "consumer.c builds with pkg-config nodechain, $built_as" logged "$work/build.log" \
      build_with_pkg_config "$built_as" "$program"
    ;;
  cmake)
    require cmake ninja
    expect "tests/consumers/installed builds with find_package(nodechain), $built_as" logged "$work/build.log" \
      build_with_cmake "$built_as" "$work/build"
    # The project writes where its program is: consumer-<config>.path, with
    # an empty configuration here.
    program=$(cat "$work/build/consumer-.path" 2>/dev/null) || program=$work/build/consumer
    ;;
esac
# Nothing more to judge without a program.
((failed == 0)) || exit 1

expect "the consumer prints c, b, a and exits 0" prints "$consumers/consumer.txt" "$program"
if [[ $linkage == shared ]]; then
  expect "the shared consumer needs libnodechain.so.1 (needs: $(needed_list "$program"))" \
    needs "$program" libnodechain.so.1
  expect "the loader finds its libnodechain.so.1 in libnodechain1" loads_from libnodechain1 "$program" libnodechain.so.1
else
  expect "the static consumer needs no libnodechain (needs: $(needed_list "$program"))" \
    needs_none "$program" '^libnodechain'
  if [[ $build == pkg-config ]]; then
    interpreter=$(elf_interpreter "$program") || interpreter="readelf cannot read $program"
    expect "the static consumer is wholly static: no program interpreter (found: ${interpreter:-none})" \
      equal "$interpreter" ""
  fi
fi
exit "$failed"
