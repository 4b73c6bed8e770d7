#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The nodechain developers
#
# SPDX-License-Identifier: MIT

# The project's channels (where a bug, a change, a vulnerability goes, where
# the releases are) are the README's table under "Reporting a bug, sending a
# change", and only there: every address (https:// or e-mail) on one of
# their hosts, in the files that users and distributions read, is one of
# them, and each of those files names at least one. can-fail runs the check
# on copies with an address of their own, and with a file that names none.
#
# usage: check_channels.sh check SOURCE_DIR
#        check_channels.sh can-fail SOURCE_DIR
set -euo pipefail
# shellcheck source=checks.sh
source "$(dirname "$0")/checks.sh"
mode=$1 source=$2
# The files that name a channel; the release tarball leaves debian/ out.
files=(SECURITY.md docs/releasing.md packaging/nodechain.spec debian/control debian/copyright debian/upstream/metadata
  debian/watch)
addresses() { grep -oE 'https?://[^[:space:]`)<>|"]+|[A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+\.[a-z]+' "$@" | sed 's/[.,;:]$//'; }

case $mode in
  check)
    table=$(sed -n '/^## Reporting a bug, sending a change$/,/^## /p' "$source/README.md") || table=
    channels=$(grep '^|' <<<"$table" | addresses - | sort -u) || channels=
    [[ -n $channels ]] || { echo "FAIL README.md has no table of channels under 'Reporting a bug, sending a change'"; exit 1; }
    hosts=$(sed -E 's|^https?://||; s|^[^@]*@||; s|[/:].*||' <<<"$channels" | sort -u | paste -sd '|' | sed 's/\./\\./g')
    echo "ok   the README's channels: $(paste -sd ' ' <<<"$channels")"
    for file in "${files[@]}"; do
      [[ -e $source/$file ]] || { [[ $file == debian/* ]] && continue; echo "FAIL $file is not there"; failed=1; continue; }
      found=$(addresses "$source/$file" | grep -E "(^https?://|@)($hosts)([/:]|\$)" | sort -u) || found=
      other=$(comm -23 <(printf '%s\n' "$found") <(printf '%s\n' "$channels") | grep . | paste -sd ' ') || other=
      expect "$file names the README's channels only${other:+; not: $other}" equal "$other" ""
      expect "$file names one of the README's channels" test -n "$found"
    done
    ;;
  can-fail)
    make_work_dir
    copy() {
      rm -rf "$work/tree"
      mkdir -p "$work/tree"
      (cd "$source" && for file in README.md "${files[@]}"; do [[ ! -e $file ]] || cp -P --parents -t "$work/tree" "$file"; done)
    }
    copy
    status_of bash "$0" check "$work/tree"
    expect "a copy of the files passes (status $status)" equal "$status" 0
    sed -i 's|https://example\.org/nodechain/releases/|https://example.org/nodechain/downloads/|' "$work/tree/docs/releasing.md"
    fails "an address of its own" 'docs/releasing.md names the .*not: https://example.org/nodechain/downloads/' \
      bash "$0" check "$work/tree"
    copy
    sed -i 's/nodechain-security@example\.org/security@example.org/' "$work/tree/SECURITY.md"
    fails "an e-mail address of its own" 'SECURITY.md names the .*not: security@example.org' bash "$0" check "$work/tree"
    copy
    sed -i 's/<nodechain@example\.org>//' "$work/tree/packaging/nodechain.spec"
    fails "a file that names no channel" 'packaging/nodechain.spec names one of' bash "$0" check "$work/tree"
    copy
    sed -i '/^## Reporting a bug/,/^## /{/^|/d}' "$work/tree/README.md"
    fails "a README without the table" 'has no table of channels' bash "$0" check "$work/tree"
    ;;
esac
exit "$failed"
