#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The nodechain developers
#
# SPDX-License-Identifier: MIT

# A package build's log as Debian's build-log checker, blhc, reads it: every
# compile and link carries the hardening flags of dpkg-buildflags
# (hardening=+all, -z now included), but for the link of person_db_shared,
# which binds its two list calls at their first call by design. The verdict
# is blhc's exit status, a bit mask (8: flags missing; 1: no compiler
# command in the log, 4: a build that does not show its commands).
#
# usage: run_blhc.sh LOG
set -euo pipefail
# shellcheck source=checks.sh
source "$(dirname "$0")/checks.sh"
require blhc
status=0
blhc --all --ignore-line '.* -o people/person_db_shared .*' "$1" || status=$?
expect "blhc: every command of $1 hardened, but for person_db_shared's lazy link (status $status)" equal "$status" 0
exit $failed
