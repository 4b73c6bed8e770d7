#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The nodechain developers
#
# SPDX-License-Identifier: MIT

# Checks the release files that cmake/NodechainDist.cmake makes (the dist
# preset), from a git repository made of a copy of SOURCE_DIR with one
# commit: whatever the state of SOURCE_DIR, there is a HEAD to archive.
#
# usage: check_dist.sh release SOURCE_DIR VERSION CMAKE
#          the tarball, made twice a second apart, has the same bytes; it
#          holds the files under nodechain-VERSION/ and no debian/;
#          sha256sum -c accepts SHA256SUMS; with no key set nothing is
#          signed; a directory below the top of a checkout is refused
#        check_dist.sh signature SOURCE_DIR VERSION CMAKE
#          with a throwaway key made in a scratch GnuPG home, the tarball is
#          signed: gpg --verify accepts the signature for it, and rejects it
#          for a changed tarball; a key that is not in the keyring, and a
#          missing gpg, fail the dist for that reason
#        check_dist.sh can-fail SOURCE_DIR VERSION CMAKE
#          runs the two on wrong copies of the dist script: each must fail,
#          for its reason; and the signature check skips without gpg
# Without git, or for the signature without gpg, a check skips, saying
# which package brings it, unless NODECHAIN_REQUIRE_TOOLS=1.
# NODECHAIN_DIST_SCRIPT names the dist script to check, that of the copy by
# default.
set -euo pipefail
# shellcheck source=checks.sh
source "$(dirname "$0")/checks.sh"
mode=$1 source=$2 version=$3 cmake=$4
[[ $mode != signature ]] || optional gpg gnupg
optional git git
require gzip sha256sum tar "$cmake"
cmake=$(command -v "$cmake") # a PATH without it still runs it
make_work_dir
tarball=nodechain-$version.tar.gz

# The copy, committed once, at a fixed time, by a fixed author.
# copy_of DIR: a copy of SOURCE_DIR's files (less build/ and .git) in DIR.
copy_of() { mkdir "$1" && tar -C "$source" --exclude=./build --exclude=./.git -c . | tar -x -C "$1"; }
repo=$work/repo
if [[ $mode != can-fail ]]; then
  copy_of "$repo"
  export GIT_AUTHOR_DATE=2026-01-01T00:00:00Z GIT_COMMITTER_DATE=2026-01-01T00:00:00Z
  git_in_repo() { git -C "$repo" -c user.name=nodechain -c user.email=dist@nodechain.invalid -c commit.gpgsign=false "$@"; }
  commit_copy() { git_in_repo init -q && git_in_repo add -A && git_in_repo commit -q -m release; }
  expect "a git repository of the copy of $source, one commit" logged "$work/git.log" commit_copy
  ((failed == 0)) || exit 1
fi
script=${NODECHAIN_DIST_SCRIPT:-$repo/cmake/NodechainDist.cmake}

# dist DIR [SOURCE]: the release files of the copy (or SOURCE) in DIR, with
# the settings of the caller's dist_env (NAME=VALUE...) in the environment.
dist_env=()
dist() { env "${dist_env[@]}" "$cmake" -DSOURCE_DIR="${2:-$repo}" -DVERSION="$version" -DOUTPUT_DIR="$1" -P "$script"; }
# dist_fails_saying PATTERN DIR [SOURCE]: the dist fails, and says PATTERN.
dist_fails_saying() {
  local pattern=$1 out
  shift
  ! out=$(dist "$@" 2>&1) && matches "$pattern" "$(tr -s ' \n' '  ' <<<"$out")"
}
sums_accepted() { (cd "$1" && sha256sum --strict -c SHA256SUMS); }

case $mode in
  release)
    unset NODECHAIN_SIGNING_KEY
    expect "the dist makes the release files" logged "$work/first.log" dist "$work/first"
    ((failed == 0)) || exit 1
    sleep 1
    expect "the dist makes them again a second later" logged "$work/second.log" dist "$work/second"
    expect "$tarball made twice has the same bytes" cmp "$work/first/$tarball" "$work/second/$tarball"
    entries=$(tar -tzf "$work/first/$tarball") || { echo "FAIL tar cannot list $tarball"; exit 1; }
    outside=$(grep -v -m 3 "^nodechain-$version/" <<<"$entries" | paste -sd ' ') || true
    expect "$tarball holds every entry under nodechain-$version/${outside:+ (not: $outside)}" equal "$outside" ""
    expect "$tarball holds nodechain-$version/CMakeLists.txt" matches "^nodechain-$version/CMakeLists.txt$" "$entries"
    expect "$tarball holds no debian/ (export-ignore)" lacks "^nodechain-$version/debian/" "$entries"
    expect "sha256sum -c accepts SHA256SUMS, which names $tarball" logged "$work/sums.log" sums_accepted "$work/first"
    expect "with NODECHAIN_SIGNING_KEY unset, nothing is signed" test ! -e "$work/first/$tarball.asc"
    expect "a directory below the top of a checkout is refused" \
      dist_fails_saying "is not the top of a git checkout" "$work/below" "$repo/list"
    ;;
  signature)
    export GNUPGHOME=$work/gnupg
    mkdir -m 700 "$GNUPGHOME"
    trap 'gpgconf --kill gpg-agent 2>/dev/null || true; rm -rf "$scratch"' EXIT
    make_key() { gpg --batch --passphrase '' --quick-gen-key 'nodechain release check <dist@nodechain.invalid>' default default never; }
    expect "a throwaway key in a scratch GnuPG home" logged "$work/key.log" make_key
    key=$(gpg --batch --with-colons --list-secret-keys 2>/dev/null | awk -F: '$1 == "fpr" { print $10; exit }')
    [[ -n $key ]] || { echo "FAIL no fingerprint of the throwaway key in gpg's listing"; exit 1; }
    sign() { NODECHAIN_SIGNING_KEY=$key dist "$work/signed"; }
    expect "the dist signs with NODECHAIN_SIGNING_KEY set to it" logged "$work/signed.log" sign
    ((failed == 0)) || exit 1
    expect "gpg --verify accepts $tarball.asc for $tarball" \
      logged "$work/verify.log" gpg --batch --verify "$work/signed/$tarball.asc" "$work/signed/$tarball"
    cp "$work/signed/$tarball" "$work/changed.tar.gz"
    printf '\0' >>"$work/changed.tar.gz"
    expect "gpg --verify rejects $tarball.asc for a changed tarball" \
      not gpg --batch --verify "$work/signed/$tarball.asc" "$work/changed.tar.gz" 2>/dev/null
    expect "sha256sum -c accepts SHA256SUMS beside the signature" logged "$work/sums.log" sums_accepted "$work/signed"
    no_key() {
      local dist_env=(NODECHAIN_SIGNING_KEY=0000000000000000000000000000000000000000)
      dist_fails_saying "gpg cannot sign" "$work/no-key"
    }
    expect "a key that is not in the keyring fails the dist" no_key
    tools_only "$work/bin" git gzip
    no_gpg() {
      local dist_env=(PATH="$work/bin" NODECHAIN_SIGNING_KEY="$key")
      dist_fails_saying "gpg is not installed \(Debian package gnupg\)" "$work/no-gpg"
    }
    expect "NODECHAIN_SIGNING_KEY set and no gpg fails the dist, naming gnupg" no_gpg
    ;;
  can-fail)
    wrong() { # NAME SED_SCRIPT: a copy of the dist script, changed by SED_SCRIPT
      sed -E "$2" "$source/cmake/NodechainDist.cmake" >"$work/$1.cmake"
      cmp -s "$source/cmake/NodechainDist.cmake" "$work/$1.cmake" && { echo "FAIL $1: the change did not apply"; exit 1; }
      echo "$work/$1.cmake"
    }
    check_with() { NODECHAIN_DIST_SCRIPT=$1 bash "$0" "$2" "${3:-$source}" "$version" "$cmake"; }
    fails "an archive of the tree, whose entries get the time it is made" "made twice has the same bytes" \
      check_with "$(wrong tree-archive 's/ HEAD$/ HEAD^{tree}/')" release
    fails "a tarball under another directory" "every entry under" \
      check_with "$(wrong other-prefix 's/--prefix=nodechain-\$\{VERSION\}/--prefix=nodechain/')" release
    copy_of "$work/exported"
    sed -i '/export-ignore/d' "$work/exported/.gitattributes"
    fails "a tree whose .gitattributes leaves debian/ in the tarball" "holds no debian/" \
      check_with "$source/cmake/NodechainDist.cmake" release "$work/exported"
    # shellcheck disable=SC2016 # the sed scripts name CMake's variables
    fails "a SHA256SUMS with another digest" "sha256sum -c accepts" \
      check_with "$(wrong wrong-digest 's/^file\(SHA256 \$\{tarball\} digest\)$/string(SHA256 digest "${name}")/')" release
    if optional_case gpg gnupg; then
      # shellcheck disable=SC2016
      fails "a signature of SHA256SUMS rather than the tarball" "gpg --verify accepts" \
        check_with "$(wrong signs-sums 's/(\$\{tarball\}\.asc\.new) \$\{tarball\}$/\1 ${OUTPUT_DIR}\/SHA256SUMS/')" signature
    fi
    signature_check() { bash "$0" signature "$source" "$version" "$cmake"; }
    missing_tool_ends_check gpg signature_check bash dirname
    ;;
esac
exit $failed
