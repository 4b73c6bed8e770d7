#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The nodechain developers
#
# SPDX-License-Identifier: MIT

# Runs a test preset's suite twice, in the C locale and in another one whose
# binutils translation is installed, and fails unless every test ends the
# same way in both (passed, failed or skipped): the checks read their tools'
# reports, and a translated report must change nothing.
#
# usage: tests/same_in_locale.sh TEST_PRESET LOCALE LANGUAGE
#   e.g. tests/same_in_locale.sh test fr_FR.UTF-8 ja
set -euo pipefail
preset=$1 locale=$2 language=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The other locale must really translate, or the comparison proves nothing.
# (sed reads the whole report: head would leave readelf writing to a closed pipe)
translated=$(env -u LC_ALL LANG="$locale" LANGUAGE="$language" readelf --help 2>&1 | sed -n 1p)
if [[ $translated == Usage:* ]]; then
  echo "FAIL readelf is not translated under LANG=$locale LANGUAGE=$language ('$translated'):" \
    "install its locale (Debian package locales-all)" >&2
  exit 1
fi
echo "readelf under LANG=$locale LANGUAGE=$language: $translated"

# outcomes NAME ENV...: runs the suite with ENV and writes "test status" lines.
outcomes() {
  local name=$1
  shift
  env "$@" ctest --preset "$preset" --output-junit "$work/$name.xml" >"$work/$name.log" 2>&1 || true
  grep -o '<testcase name="[^"]*" [^>]*status="[^"]*"' "$work/$name.xml" |
    sed 's/<testcase name="\([^"]*\)".*status="\([^"]*\)"/\1 \2/' | LC_ALL=C sort >"$work/$name.outcomes"
  [[ -s $work/$name.outcomes ]] || { echo "FAIL no test outcomes read from $work/$name.xml" >&2; exit 1; }
}
outcomes c LC_ALL=C
outcomes other -u LC_ALL LANG="$locale" LANGUAGE="$language"
if ! diff -u "$work/c.outcomes" "$work/other.outcomes"; then
  echo "What the differing tests said under LANG=$locale LANGUAGE=$language:"
  grep -a -A60 -E '\*\*\*(Failed|Timeout|Not Run)' "$work/other.log" | head -n 400 || true
  echo "FAIL the suite ends differently under LANG=$locale LANGUAGE=$language (above: - C, + $locale)" >&2
  exit 1
fi
if grep -qv ' run$' "$work/c.outcomes"; then
  echo "Not passed in either locale (skipped, or failed in both):"
  grep -v ' run$' "$work/c.outcomes" | sed 's/^/  /'
fi
grep -q ' fail$' "$work/c.outcomes" && { echo "FAIL tests failed in both locales" >&2; exit 1; }
echo "ok   $(wc -l <"$work/c.outcomes") tests end the same way in C and in $locale ($language)"
