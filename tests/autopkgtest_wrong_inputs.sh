#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The nodechain developers
# SPDX-License-Identifier: MIT
#
# One test of debian/tests run on a wrong input, in the test bed, for the
# checks of those tests (tests/run_autopkgtest.sh can-fail): it makes the
# wrong input in $AUTOPKGTEST_TMP, then runs the test on it, which must
# fail. The installed packages are never changed: a wrong program is put
# ahead of them on PATH.
#
# usage: tests/autopkgtest_wrong_inputs.sh NAME, from the top of the source
#        tree; NAME is one of the cases below
set -euo pipefail
name=${1:-}
tmp=${AUTOPKGTEST_TMP:?is set by autopkgtest}
tests=debian/tests

# wrong_consumers EXPRESSION FILE: a copy of tests/consumers in which sed
# changes FILE (relative to it) with EXPRESSION; it fails unless the copy
# differs.
wrong_consumers() {
  cp -R tests/consumers "$tmp/consumers"
  sed -i "$1" "$tmp/consumers/$2"
  ! cmp -s "tests/consumers/$2" "$tmp/consumers/$2" || { echo "sed '$1' leaves $2 as it is"; exit 1; }
  export NODECHAIN_CONSUMERS=$tmp/consumers
}
# other_lines: consumer.c prints "x" where it should print "c".
other_lines() { wrong_consumers 's/c\[\] = "c"/c[] = "x"/' consumer.c; }
# on_path NAME COMMAND...: a program NAME ahead of the installed ones on
# PATH, made by COMMAND, which writes the file given as its last argument.
on_path() {
  mkdir -p "$tmp/bin"
  "${@:2}" "$tmp/bin/$1"
  chmod +x "$tmp/bin/$1"
  export PATH=$tmp/bin:$PATH
}
# A person_db that prints the report but complains and fails.
failing_person_db() {
  printf '%s\n' '/usr/bin/person_db' 'echo "person_db: something went wrong" >&2' 'exit 3' >"$1"
}

case $name in
  report-line-changed)
    sed '2s/.*/Age = 30/' people/tests/report.txt >"$tmp/report.txt"
    NODECHAIN_REPORT=$tmp/report.txt exec "$tests/programs.sh"
    ;;
  byte-order-swapped)
    mkdir "$tmp/answers"
    cp probe/tests/little_endian.txt "$tmp/answers/big_endian.txt"
    cp probe/tests/big_endian.txt "$tmp/answers/little_endian.txt"
    NODECHAIN_PROBE_ANSWERS=$tmp/answers exec "$tests/programs.sh"
    ;;
  person-db-fails)
    on_path person_db failing_person_db
    exec "$tests/programs.sh"
    ;;
  person-db-is-the-shared-one)
    on_path person_db cp /usr/bin/person_db_shared
    exec "$tests/programs.sh"
    ;;
  person-db-shared-is-the-static-one)
    on_path person_db_shared cp /usr/bin/person_db
    exec "$tests/programs.sh"
    ;;
  pkg-config-shared-built-static)
    NODECHAIN_CONSUMER_LINKAGE=static exec "$tests/consumer.sh" pkg-config shared
    ;;
  pkg-config-static-built-shared)
    NODECHAIN_CONSUMER_LINKAGE=shared exec "$tests/consumer.sh" pkg-config static
    ;;
  cmake-shared-built-static)
    NODECHAIN_CONSUMER_LINKAGE=static exec "$tests/consumer.sh" cmake shared
    ;;
  cmake-static-links-the-shared-library)
    # The project links nodechain::nodechain whatever NODECHAIN_TARGET says.
    # shellcheck disable=SC2016 # the CMake variable, for sed to replace
    wrong_consumers 's/\${NODECHAIN_TARGET}/nodechain::nodechain/' installed/CMakeLists.txt
    exec "$tests/consumer.sh" cmake static
    ;;
  pkg-config-does-not-compile)
    wrong_consumers 's/dll_list \*list/dll_list list/' consumer.c
    exec "$tests/consumer.sh" pkg-config shared
    ;;
  cmake-does-not-compile)
    wrong_consumers 's/dll_list \*list/dll_list list/' consumer.c
    exec "$tests/consumer.sh" cmake static
    ;;
  pkg-config-shared-other-lines | pkg-config-static-other-lines | cmake-shared-other-lines | cmake-static-other-lines)
    other_lines
    build=${name%-*-other-lines} linkage=${name%-other-lines}
    exec "$tests/consumer.sh" "$build" "${linkage##*-}"
    ;;
  *)
    echo "unknown wrong input: '$name'"
    exit 1
    ;;
esac
