#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The nodechain developers
# SPDX-License-Identifier: MIT
#
# The programs of nodechain-tools as installed, run by name from PATH as a
# user runs them. Each must be the file that nodechain-tools installed, exit
# 0, write nothing to stderr and write exactly its expected output: the
# person report for person_db and person_db_shared (the latter loading the
# installed libnodechain.so.1), and for endian_probe the line of the
# machine's byte order.
#
# usage: debian/tests/programs.sh, from the top of the source tree (as
#        autopkgtest runs it); scratch files go to $AUTOPKGTEST_TMP
# NODECHAIN_REPORT (a file) and NODECHAIN_PROBE_ANSWERS (a directory with
# little_endian.txt and big_endian.txt) replace the expected outputs; the
# checks of this test run it with wrong ones.
set -euo pipefail
# shellcheck source=../../tests/checks.sh
source "$(dirname "$0")/../../tests/checks.sh"
# shellcheck source=installed.sh
source "$(dirname "$0")/installed.sh"
report=${NODECHAIN_REPORT:-people/tests/report.txt}
answers=${NODECHAIN_PROBE_ANSWERS:-probe/tests}
if [[ -n ${AUTOPKGTEST_TMP:-} ]]; then work=$AUTOPKGTEST_TMP; else make_work_dir; fi
require od dpkg-query realpath cmp diff ldd "$READELF"

# The machine's byte order, as od sees it: od reads the bytes 01 00 as one
# 16-bit number in the machine's order, 1 where the low byte comes first and
# 256 where the high byte does.
order=$(printf '\001\000' | od -An -tu2 | tr -d ' \n') || order=
case $order in
  1) answer=$answers/little_endian.txt ;;
  256) answer=$answers/big_endian.txt ;;
  *)
    echo "FAIL cannot tell the machine's byte order: od read 01 00 as '$order'"
    exit 1
    ;;
esac
echo "od reads the bytes 01 00 as $order: the line expected of endian_probe is in $answer"

for program in person_db person_db_shared endian_probe; do
  expect "$program on PATH ($(command -v "$program" || echo none)) is installed by nodechain-tools" \
    on_path_from nodechain-tools "$program"
done
# person_db has the list built in; person_db_shared takes it from the library.
static=$(command -v person_db) || static=person_db
expect "person_db needs no libnodechain (needs: $(needed_list "$static"))" needs_none "$static" '^libnodechain'
shared=$(command -v person_db_shared) || shared=person_db_shared
expect "person_db_shared needs libnodechain.so.1 (needs: $(needed_list "$shared"))" \
  needs "$shared" libnodechain.so.1
expect "person_db_shared loads libnodechain.so.1 from libnodechain1" loads_from libnodechain1 "$shared" libnodechain.so.1
expect "person_db prints the report of $report and exits 0" prints "$report" person_db
expect "person_db_shared prints the report of $report and exits 0" prints "$report" person_db_shared
expect "endian_probe prints '$(head -n 1 "$answer" 2>/dev/null)' and exits 0" prints "$answer" endian_probe
exit "$failed"
