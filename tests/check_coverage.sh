#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2027 The nodechain developers
#
# SPDX-License-Identifier: MIT

# gcovr's report of a coverage build is about the sources it names: its JSON
# summary holds a file of each of list/, people/ and probe/, and none of the
# tests beside them. gcovr ends with status 0 on a report that its filters
# left empty (paths it no longer matches, say), which would otherwise pass
# for figures. can-fail runs the check on summaries made wrong, and each
# must fail for it.
#
# usage: check_coverage.sh check SUMMARY [CMAKE]
#        check_coverage.sh can-fail [CMAKE]
# CMAKE (cmake by default) reads the JSON: the check needs nothing the
# build does not.
set -euo pipefail
# shellcheck source=checks.sh
source "$(dirname "$0")/checks.sh"
mode=$1

case $mode in
  check)
    summary=$2 cmake=${3:-cmake}
    make_work_dir
    # The summary's file names, one to a line; cmake fails on anything but
    # such a summary.
    cat >"$work/files.cmake" <<'EOF'
file(READ "${SUMMARY}" json)
string(JSON count LENGTH "${json}" files)
if(count GREATER 0)
  math(EXPR last "${count} - 1")
  foreach(index RANGE ${last})
    string(JSON name GET "${json}" files ${index} filename)
    message(NOTICE "${name}")
  endforeach()
endif()
EOF
    files=$("$cmake" -DSUMMARY="$summary" -P "$work/files.cmake" 2>&1) ||
      { echo "FAIL $summary is no gcovr JSON summary that this check can read: ${files//$'\n'/ }"; exit 1; }
    for dir in list people probe; do
      expect "gcovr's report holds a source of $dir/" matches "^$dir/" "$files"
    done
    expect "gcovr's report holds none of the tests" lacks "^((list|people|probe)/)?tests/" "$files"
    exit $failed
    ;;
  can-fail)
    cmake=${2:-cmake}
    make_work_dir
    names=() patterns=()
    # variant NAME PATTERN FILE...: a summary of those files.
    variant() {
      local name=$1 pattern=$2 entries=() file
      shift 2
      names+=("$name") patterns+=("$pattern")
      for file in "$@"; do
        entries+=("{\"filename\": \"$file\", \"line_covered\": 1, \"line_total\": 1}")
      done
      (
        IFS=,
        echo "{\"files\": [${entries[*]}], \"line_covered\": $#, \"line_total\": $#}"
      ) >"$work/$name.json"
    }
    variant unchanged '' list/dll.cpp people/application.cpp probe/endian.cpp probe/main.cpp
    variant empty '^FAIL .*holds a source of list/'
    variant no_probe '^FAIL .*holds a source of probe/' list/dll.cpp people/application.cpp
    variant with_tests '^FAIL .*holds none of the tests' list/dll.cpp list/tests/dll_test.cpp people/application.cpp \
      probe/main.cpp
    variant with_support '^FAIL .*holds none of the tests' list/dll.cpp people/application.cpp probe/main.cpp \
      tests/support/failing_calloc.cpp
    names+=(unreadable) patterns+=('^FAIL .* is no gcovr JSON summary')
    echo 'lines: 100.0% (63 out of 63)' >"$work/unreadable.json"
    run_variant() { bash "$0" check "$work/${names[$1]}.json" "$cmake"; }
    check_variants run_variant
    exit $failed
    ;;
  *)
    echo "FAIL unknown mode $mode"
    exit 1
    ;;
esac
