#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The nodechain developers
#
# SPDX-License-Identifier: MIT

# Every relative link of the pages README.md and docs/*.md of a source tree
# ([text](target), the target without its #fragment) names a file or
# directory that exists, taken from the page's own directory. can-fail runs
# the check on a tree with a broken link, which must fail for it. It also
# runs in the release tarball, which leaves debian/ out (.gitattributes):
# the pages name the files there without linking to them.
#
# usage: check_links.sh check SOURCE_DIR
#        check_links.sh can-fail
set -euo pipefail
# shellcheck source=checks.sh
source "$(dirname "$0")/checks.sh"
mode=$1
shift

case $mode in
  check)
    [[ -f $1/README.md ]] || { echo "FAIL $1/README.md does not exist"; exit 1; }
    for page in "$1/README.md" "$1"/docs/*.md; do
      dir=$(dirname "$page")
      count=0 broken=0
      while read -r target; do
        target=${target%%#*}
        [[ -n $target ]] || continue
        count=$((count + 1))
        [[ -e $dir/$target ]] || { echo "FAIL $page links to $target, which is not there"; broken=1 failed=1; }
      done < <(grep -oE '\]\([^)[:space:]]+\)' "$page" | sed 's/^](//; s/)$//' | grep -vE '^([a-z]+:|#)' || true)
      ((broken)) || echo "ok   $page: its $count relative links resolve"
    done
    ;;
  can-fail)
    make_work_dir
    mkdir "$work/docs"
    printf 'See [the guide](docs/guide.md) and [the rest](docs/rest.md#top).\n' >"$work/README.md"
    printf '# Guide\n\nBack to [the top](../README.md), [online](https://example.org/x.md).\n' >"$work/docs/guide.md"
    fails "a link to a page that is not there" 'links to docs/rest.md, which is not there' bash "$0" check "$work"
    : >"$work/docs/rest.md"
    status_of bash "$0" check "$work"
    expect "the same pages once it is there pass (status $status)" equal "$status" 0
    ;;
esac
exit $failed
