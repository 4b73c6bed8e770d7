#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The nodechain developers
#
# SPDX-License-Identifier: MIT

# The shell blocks of the pages (README.md, docs/*.md) that a reader types.
# Each ```sh block follows, on the line just before it, a mark that says
# whether the clean Debian roots of tests/on_debian_release.sh run it, as
# written, and as whom:
#
#   <!-- run: trixie sid; as: user -->       the normal user, in the source tree
#   <!-- run: bookworm; as: root -->         root, in the source tree
#   <!-- not run: REASON -->                 not run here, and why
#
# The releases are those the roots are made of: bookworm (Debian 12, the
# cross-building root), trixie (Debian 13) and sid (unstable).
#
# usage: doc_commands.sh check SOURCE_DIR
#          every block of the pages of SOURCE_DIR carries a mark, well
#          formed, and the pages state no count of tests
#        doc_commands.sh can-fail
#          the check on pages made wrong: each must fail, for its reason
#        doc_commands.sh tools SOURCE_DIR
#          the packages that docs/testing.md's "All of them" line installs,
#          with the README's, hold every package that a check of the native
#          suite names for a tool it needs (optional, optional_case,
#          lacking, needs TOOL=PACKAGE in the scripts its CMake files run,
#          and in the ELF parts of tests/format and tests/install)
#        doc_commands.sh tools-can-fail SOURCE_DIR
#          the same on copies with a package left out of the line, and with
#          a check that names one the line lacks
#        doc_commands.sh extract SUITE OUTPUT_DIR SOURCE_DIR
#          writes each block that SUITE runs to OUTPUT_DIR/PAGE/LINE.AS
#          (PAGE with its slashes as underscores, LINE the block's first
#          line, zero-padded, AS root or user), for the root's steps
set -euo pipefail
# shellcheck source=checks.sh
source "$(dirname "$0")/checks.sh"
mode=$1
shift
suites='bookworm|trixie|sid'
mark_pattern="^<!-- (run: ($suites)( ($suites))*; as: (root|user)|not run: [^ ].*[^ ]) -->\$"

# blocks PAGE: one line per shell block of PAGE, "LINE<TAB>MARK", LINE the
# number of its first command line and MARK the line before its fence; the
# block's lines follow each, indented by a tab. A fence that is never
# closed is reported as a block with the mark "(unclosed)".
blocks() {
  awk '
    inside && /^```[[:space:]]*$/ { inside = 0; next }
    inside { print "\t" $0; next }
    /^```(sh|bash|shell|console)[[:space:]]*$/ { inside = 1; print NR + 1 "\t" previous; next }
    /^```/ { other = !other }
    { previous = $0 }
    END { if (inside) print "0\t(unclosed)" }' "$1"
}

pages() { printf '%s\n' "$1/README.md" "$1"/docs/*.md; }

# first_block PAGE HEADING: the words of the first shell block under the
# heading "## HEADING" of PAGE, one a line, its continuation lines joined.
first_block() {
  awk -v heading="## $2" '
    $0 == heading { under = 1; next }
    under && /^## / { exit }
    under && inside && /^```/ { exit }
    under && inside { print; next }
    under && /^```sh/ { inside = 1 }' "$1" | sed -e ':a' -e '/\\$/N; s/\\\n//; ta' | tr -s '[:blank:]' '\n' | grep .
}
# installed_by WORD...: the package names of apt-get install lines.
installed_by() { grep -vE '^(apt-get|install|-.*|sudo)$' || true; }

# cmake_files SOURCE_DIR: the project's CMake files that register and run
# the native checks, as paths below SOURCE_DIR (build trees left out).
cmake_files() {
  local file
  for file in "$1"/CMakeLists.txt "$1"/*/CMakeLists.txt "$1"/*/tests/CMakeLists.txt "$1"/tests/platform/ELF.cmake \
    "$1"/cmake/*.cmake; do
    [[ ! -f $file ]] || echo "${file#"$1"/}"
  done
}

# declared SOURCE_DIR: "PACKAGE SCRIPT" for each package that a check of the
# native suite names; only names written out count (a variable is judged
# where it is set).
declared() {
  local source=$1 scripts script
  # The helpers and the native format's parts, which the registrations name
  # through a variable: each must be there.
  for script in tests/checks.sh tests/format/ELF.sh tests/install/ELF.sh; do
    [[ -f $source/$script ]] || { echo "FAIL no $script: the tools of its checks are not read" >&2; return 1; }
  done
  scripts=$(cd "$source" && cmake_files "$source" | xargs grep -ohE '[A-Za-z_/]+\.sh' | sed 's|.*/||' | sort -u |
    sed 's|^|tests/|'; echo tests/checks.sh tests/format/ELF.sh tests/install/ELF.sh)
  for script in $scripts; do
    [[ -f $source/$script ]] || continue
    sed -e ':a' -e '/\\$/N; s/\\\n//; ta' "$source/$script" | grep -v '^[[:space:]]*#' | awk -v script="$script" '
      {
        for (i = 1; i < NF; i++) {
          if (($i == "optional" || $i == "optional_case") && $(i + 2) ~ /^[a-z0-9][a-z0-9.+-]*;?$/) {
            package = $(i + 2); sub(/;$/, "", package); print package, script
          }
          if ($i == "needs")
            for (j = i + 1; j <= NF && $j ~ /=/; j++) { package = $j; sub(/.*=/, "", package); print package, script }
        }
        if (match($0, /lacking "[^"]*" [a-z0-9][a-z0-9.+-]*/)) {
          package = substr($0, RSTART, RLENGTH); sub(/.* /, "", package); print package, script
        }
      }'
  done | sort -u
}

case $mode in
  check)
    [[ -f $1/README.md ]] || { echo "FAIL $1/README.md does not exist"; exit 1; }
    while read -r page; do
      listing=$(blocks "$page") || { echo "FAIL cannot read the blocks of $page"; failed=1; continue; }
      count=0 wrong=0
      while IFS=$'\t' read -r line mark; do
        [[ -n $line ]] || continue
        count=$((count + 1))
        if ! grep -qE -- "$mark_pattern" <<<"$mark"; then
          echo "FAIL ${page#"$1"/}:$line: the block has no mark of whether it is run (the line before its fence: '$mark')"
          wrong=1 failed=1
        fi
      done < <(grep -v $'^\t' <<<"$listing" || true)
      ((wrong)) || echo "ok   ${page#"$1"/}: each of its $count shell blocks says whether CI runs it"
      # A count of tests drifts as the suite grows: the pages state none.
      counts=$(grep -noE '\b[0-9]+ (unit |program |GoogleTest )?(tests|test cases)\b' "$page" | paste -sd ';') || counts=
      expect "${page#"$1"/} states no count of tests${counts:+; it does: $counts}" equal "$counts" ""
    done < <(pages "$1")
    ;;
  can-fail)
    make_work_dir
    mkdir "$work/docs"
    right() {
      cat >"$work/README.md" <<'PAGE'
# Top

<!-- run: trixie sid; as: root -->
```sh
apt-get install g++
```

```
not a shell block
```
PAGE
      cat >"$work/docs/guide.md" <<'PAGE'
# Guide

<!-- not run: it publishes the release -->
```sh
git push
```
PAGE
    }
    right
    status_of bash "$0" check "$work"
    expect "right pages pass (status $status): $verdict" equal "$status" 0
    # case DESCRIPTION REASON SED_SCRIPT PAGE: the right pages with PAGE
    # changed by SED_SCRIPT must fail, with a FAIL line matching REASON.
    fence='```'
    case_of() {
      right
      sed -i "$3" "$work/$4"
      fails "$1" "$2" bash "$0" check "$work"
    }
    case_of "a block without a mark" 'guide.md:4: the block has no mark' '/^<!-- not run/d' docs/guide.md
    case_of "a mark a blank line away" 'guide.md:6: the block has no mark' 's/^<!-- not run.*/&\n/' docs/guide.md
    case_of "a release no root is made of" 'README.md:5: the block has no mark' 's/trixie sid/trixie jessie/' README.md
    case_of "a mark that does not say as whom" 'README.md:5: the block has no mark' 's/; as: root//' README.md
    case_of "a block not run, without its reason" 'guide.md:5: the block has no mark' 's/not run: .* -->/not run: -->/' \
      docs/guide.md
    case_of "a count of tests" 'guide.md states no count of tests; it does: 1:32 tests' 's/^# Guide$/& (32 tests)/' \
      docs/guide.md
    case_of "a bash block without a mark" 'README.md:4: the block has no mark' "/^<!-- run/d; s/^${fence}sh\$/${fence}bash/" README.md
    ;;
  tools)
    source=$1
    line=$(first_block "$source/docs/testing.md" 'What the tests need' | installed_by) ||
      { echo "FAIL docs/testing.md has no shell block under 'What the tests need'"; exit 1; }
    readme=$(first_block "$source/README.md" 'Build and run' | installed_by) || readme=
    [[ -n $line && -n $readme ]] || { echo "FAIL cannot read the install lines of docs/testing.md and README.md"; exit 1; }
    declarations=$(declared "$source") || { echo "FAIL cannot read the checks' declarations"; exit 1; }
    [[ -n $declarations ]] || { echo "FAIL the checks declare no package: the declarations went unread"; exit 1; }
    # Debian's Essential packages are on every system.
    essential=$'dpkg\ngzip\ncoreutils\ntar'
    while read -r package script; do
      expect "$package, which $script names, is installed by docs/testing.md's line or the README's" \
        grep -qxF -- "$package" <<<"$line"$'\n'"$readme"$'\n'"$essential"
    done <<<"$declarations"
    ;;
  tools-can-fail)
    source=$1
    make_work_dir
    # What the check reads: the pages, the checks and the CMake files.
    files=()
    mapfile -t files < <(cmake_files "$source")
    copy() {
      rm -rf "$work/tree" && mkdir "$work/tree" &&
        (cd "$source" && cp -P -r --parents -t "$work/tree" README.md docs tests "${files[@]}")
    }
    copy
    status_of bash "$0" tools "$work/tree"
    expect "a copy of the tree passes (status $status)" equal "$status" 0
    sed -i '/^## What the tests need/,/^## /s/ elfutils / /' "$work/tree/docs/testing.md"
    fails "the line without elfutils" 'elfutils, which tests/check_rpm.sh names' bash "$0" tools "$work/tree"
    copy
    printf '%s\n' 'optional_case frobnicate frobnicate-tools' >>"$work/tree/tests/check_man.sh"
    fails "a check that names a package the line lacks" 'frobnicate-tools, which tests/check_man.sh names' \
      bash "$0" tools "$work/tree"
    ;;
  extract)
    suite=$1 output=$2 source=$3
    while read -r page; do
      name=${page#"$source"/}
      dir=$output/${name//\//_}
      file=
      while IFS= read -r entry; do
        if [[ $entry == $'\t'* ]]; then
          [[ -z $file ]] || printf '%s\n' "${entry#$'\t'}" >>"$file"
          continue
        fi
        line=${entry%%$'\t'*} mark=${entry#*$'\t'} file=
        [[ $mark =~ ^'<!-- run: '(.*)'; as: '(root|user)' -->'$ && " ${BASH_REMATCH[1]} " == *" $suite "* ]] || continue
        mkdir -p "$dir"
        file=$dir/$(printf '%05d' "$line").${BASH_REMATCH[2]}
        echo "# $name:$line" >"$file"
      done < <(blocks "$page")
    done < <(pages "$source")
    ;;
  *)
    echo "FAIL unknown mode $mode (check, can-fail or extract)"
    exit 1
    ;;
esac
exit "$failed"
