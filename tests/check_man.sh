#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The nodechain developers
#
# SPDX-License-Identifier: MIT

# A manual page renders without a single warning from groff, and names in
# its NAME section the page it is installed as.
#
# usage: check_man.sh PAGE
set -euo pipefail
# shellcheck source=checks.sh
source "$(dirname "$0")/checks.sh"
page=$1
optional groff groff-base
warnings=$(groff -man -ww -z "$page" 2>&1 || true)
expect "groff -man -ww renders $(basename "$page") without warnings${warnings:+: $warnings}" equal "$warnings" ""
name=$(basename "$page")
name=${name%.*}
expect "has a NAME section" matches "^\\.SH NAME\$" "$(cat "$page")"
names=$(sed -n '/^\.SH NAME$/{n;p;q}' "$page")
expect "NAME line lists $name (found: $names)" matches "(^|[ ,])$name([ ,]|$)" "$names"
exit $failed
