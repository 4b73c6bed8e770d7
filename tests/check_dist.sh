#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The nodechain developers
#
# SPDX-License-Identifier: MIT

# Checks the release files that cmake/NodechainDist.cmake makes (the dist
# preset), from a git repository made of a copy of SOURCE_DIR with one
# commit: whatever the state of SOURCE_DIR, there is a HEAD to archive.
#
# usage: check_dist.sh release SOURCE_DIR VERSION CMAKE
#          the dist workflow leaves in build/dist/release exactly the release
#          files, none of its build tree; made again a second later, in
#          another directory that holds another version's tarball, each has
#          the same bytes and that tarball is gone; the tarball holds the
#          files under nodechain-VERSION/ and no debian/; the bill of
#          materials names nodechain VERSION, MIT, its purl, the tarball's
#          SHA-512 and the C library as its one dependency, and CycloneDX's
#          own library finds it valid CycloneDX 1.6; sha256sum -c accepts
#          SHA256SUMS; with no key set nothing is signed; a directory below
#          the top of a checkout, and a build tree as the release directory,
#          are refused
#        check_dist.sh signature SOURCE_DIR VERSION CMAKE
#          with a throwaway key made in a scratch GnuPG home, the tarball and
#          the bill are signed: gpg --verify accepts each signature for its
#          file, and rejects it for a changed one; the commands of
#          docs/verifying.md, run as written in the release directory,
#          accept the release files, and reject a changed bill, alone or with
#          SHA256SUMS made again for it; a key that is not in the keyring,
#          and a missing gpg, fail the dist for that reason
#        check_dist.sh can-fail SOURCE_DIR VERSION CMAKE
#          runs the two on wrong copies of the dist script and of
#          docs/verifying.md: each must fail, for its reason; the schema's
#          case skips with a node too old, and fails with one whose version
#          cannot be read; and the signature check skips without gpg
# Without git, or for the signature without gpg, a check skips, saying
# which package brings it, unless NODECHAIN_REQUIRE_TOOLS=1; so does the
# schema's case without node 20.18 or later and npm, which install and run
# CycloneDX's library at the versions tests/cyclonedx/package-lock.json pins.
# NODECHAIN_DIST_SCRIPT names a dist script to check in place of the
# tree's.
set -euo pipefail
# shellcheck source=checks.sh
source "$(dirname "$0")/checks.sh"
mode=$1 source=$2 version=$3 cmake=$4
[[ $mode != signature ]] || optional gpg gnupg
optional git git
require gzip sha256sum sha512sum tar "$cmake"
cmake=$(command -v "$cmake") # a PATH without it still runs it
make_work_dir
here=$(cd "$(dirname "$0")" && pwd)
tarball=nodechain-$version.tar.gz bill=nodechain-$version.cdx.json

# The copy, committed once, at a fixed time, by a fixed author.
# copy_of DIR: a copy of SOURCE_DIR's files (less its build trees and .git) in DIR.
copy_of() { copy_tree "$source" "$1" || { echo "FAIL cannot copy $source to $1"; exit 1; }; }
repo=$work/repo
if [[ $mode != can-fail ]]; then
  copy_of "$repo"
  [[ -z ${NODECHAIN_DIST_SCRIPT:-} ]] || cp "$NODECHAIN_DIST_SCRIPT" "$repo/cmake/NodechainDist.cmake"
  export GIT_AUTHOR_DATE=2026-01-01T00:00:00Z GIT_COMMITTER_DATE=2026-01-01T00:00:00Z
  git_in_repo() { git -C "$repo" -c user.name=nodechain -c user.email=dist@nodechain.invalid -c commit.gpgsign=false "$@"; }
  commit_copy() { git_in_repo init -q && git_in_repo add -A && git_in_repo commit -q -m release; }
  expect "a git repository of the copy of $source, one commit" logged "$work/git.log" commit_copy
  ((failed == 0)) || exit 1
fi
script=$repo/cmake/NodechainDist.cmake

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

# bill_checks DIR: the bill of materials in DIR, of the tarball beside it.
bill_checks() {
  local fields sha512 licences dependencies
  if ! "$cmake" -DBILL="$1/$bill" -DOUTPUT="$work/fields" -P "$here/cyclonedx/bill_fields.cmake" >"$work/fields.log" 2>&1; then
    sed 's/^/    | /' "$work/fields.log"
    echo "FAIL the fields of $bill cannot be read"
    failed=1
    return
  fi
  fields=$(cat "$work/fields")
  sed 's/^/    | /' "$work/fields"
  expect "$bill is CycloneDX 1.6" matches '^format CycloneDX 1\.6$' "$fields"
  expect "$bill names nodechain" matches '^name nodechain$' "$fields"
  expect "$bill names the version $version" equal "$(sed -n 's/^version //p' <<<"$fields")" "$version"
  expect "$bill gives the purl pkg:generic/nodechain@$version" \
    equal "$(sed -n 's/^purl //p' <<<"$fields")" "pkg:generic/nodechain@$version"
  licences=$(sed -n 's/^licence //p' <<<"$fields" | paste -sd ' ')
  expect "$bill gives the licence MIT, alone (it gives: ${licences:-none})" equal "$licences" MIT
  sha512=$(sha512sum <"$1/$tarball") || { echo "FAIL sha512sum cannot read $tarball"; exit 1; }
  expect "$bill gives the tarball's SHA-512" equal "$(sed -n 's/^hash SHA-512 //p' <<<"$fields")" "${sha512%% *}"
  dependencies=$(grep -E '^(component|depends) ' <<<"$fields" | paste -sd ' ')
  expect "$bill gives the C library as the one run-time dependency" equal "$dependencies" \
    "component c-library C standard library depends pkg:generic/nodechain@$version c-library depends c-library"
  schema_check "$1/$bill"
}

# schema_check BILL: CycloneDX's library judges BILL, as installed by npm
# from its lock file into a directory of the check's own, with node as new
# as the library asks (the engines of package.json).
schema_check() {
  local need have
  if ! has_network; then
    echo "skipped case: CycloneDX's library judging the bill, as npm installs it from the registry and this machine has no network"
    return 0
  fi
  optional_case node nodejs && optional_case npm npm || return 0
  need=$(sed -nE 's/^ *"engines": *\{"node": *">=([0-9.]+)"\}.*/\1/p' "$here/cyclonedx/package.json")
  [[ -n $need ]] || { echo "FAIL no node version in the engines of $here/cyclonedx/package.json"; exit 1; }
  have=$(node --version) || have="(node --version fails)"
  [[ $have =~ ^v[0-9]+\.[0-9]+\.[0-9]+$ ]] || { echo "FAIL node --version gives no version: $have"; exit 1; }
  have=${have#v}
  if [[ $(printf '%s\n' "$need" "$have" | sort -V | head -n 1) != "$need" ]]; then
    lacking_case "node $have is older than $need, which CycloneDX's library needs" "nodejs, $need or later: Debian 13's" ||
      return 0
  fi
  if [[ ! -d $work/cyclonedx ]]; then
    mkdir "$work/cyclonedx" && cp "$here"/cyclonedx/package{,-lock}.json "$work/cyclonedx"
    install_library() { (cd "$work/cyclonedx" && npm ci --ignore-scripts --no-audit --no-fund --no-update-notifier); }
    expect "npm installs CycloneDX's library from package-lock.json" logged "$work/npm.log" install_library
    ((failed == 0)) || exit 1
  fi
  expect "CycloneDX's library finds $(basename "$1") valid CycloneDX 1.6" \
    logged "$work/schema.log" node "$here/cyclonedx/validate.mjs" "$work/cyclonedx" "$1"
}

case $mode in
  release)
    unset NODECHAIN_SIGNING_KEY
    workflow() { (cd "$repo" && "$cmake" --workflow --preset dist); }
    expect "the dist workflow makes the release files" logged "$work/first.log" workflow
    ((failed == 0)) || exit 1
    first=$repo/build/dist/release
    listed() { find "$1" -mindepth 1 -printf '%P\n' | sort | paste -sd ' '; }
    files=$(listed "$first")
    expect "build/dist/release holds exactly the release files, nothing of its build tree ($files)" \
      equal "$files" "SHA256SUMS $bill $tarball"
    mkdir "$work/second"
    : >"$work/second/nodechain-0.0.1.tar.gz"
    sleep 1
    expect "the dist makes them again a second later, in another directory" logged "$work/second.log" dist "$work/second"
    expect "another version's tarball that was there is gone" equal "$(listed "$work/second")" "$files"
    for file in "$tarball" "$bill" SHA256SUMS; do
      expect "$file made twice has the same bytes" cmp "$first/$file" "$work/second/$file"
    done
    entries=$(tar -tzf "$first/$tarball") || { echo "FAIL tar cannot list $tarball"; exit 1; }
    outside=$(grep -v -m 3 "^nodechain-$version/" <<<"$entries" | paste -sd ' ') || true
    expect "$tarball holds every entry under nodechain-$version/${outside:+ (not: $outside)}" equal "$outside" ""
    expect "$tarball holds nodechain-$version/CMakeLists.txt" matches "^nodechain-$version/CMakeLists.txt$" "$entries"
    expect "$tarball holds no debian/ (export-ignore)" lacks "^nodechain-$version/debian/" "$entries"
    bill_checks "$first"
    expect "sha256sum -c accepts SHA256SUMS, which names $tarball and $bill" logged "$work/sums.log" sums_accepted "$first"
    expect "SHA256SUMS names the two" equal "$(cut -d ' ' -f 3 "$first/SHA256SUMS" | sort | paste -sd ' ')" "$bill $tarball"
    expect "with NODECHAIN_SIGNING_KEY unset, nothing is signed" equal "$(find "$first" -name '*.asc')" ""
    expect "a directory below the top of a checkout is refused" \
      dist_fails_saying "is not the top of a git checkout" "$work/below" "$repo/list"
    expect "a build tree is refused as the directory of the release files" \
      dist_fails_saying "holds files that are not release files \(.*CMakeCache.txt" "$repo/build/dist"
    ;;
  signature)
    export GNUPGHOME=$work/gnupg
    mkdir -m 700 "$GNUPGHOME"
    trap 'gpgconf --kill gpg-agent 2>/dev/null || true; rm -rf "${scratch[@]}"' EXIT
    make_key() { gpg --batch --passphrase '' --quick-gen-key 'nodechain release check <dist@nodechain.invalid>' default default never; }
    expect "a throwaway key in a scratch GnuPG home" logged "$work/key.log" make_key
    key=$(gpg --batch --with-colons --list-secret-keys 2>/dev/null | awk -F: '$1 == "fpr" { print $10; exit }')
    [[ -n $key ]] || { echo "FAIL no fingerprint of the throwaway key in gpg's listing"; exit 1; }
    sign() { NODECHAIN_SIGNING_KEY=$key dist "$work/signed"; }
    expect "the dist signs with NODECHAIN_SIGNING_KEY set to it" logged "$work/signed.log" sign
    ((failed == 0)) || exit 1
    signed=$work/signed
    expect "the dist signs the tarball and the bill, and nothing else" \
      equal "$(find "$signed" -name '*.asc' -printf '%P\n' | sort | paste -sd ' ')" "$bill.asc $tarball.asc"
    for file in "$tarball" "$bill"; do
      expect "gpg --verify accepts $file.asc for $file" \
        logged "$work/verify.log" gpg --batch --verify "$signed/$file.asc" "$signed/$file"
      cp "$signed/$file" "$work/changed"
      printf '\0' >>"$work/changed"
      expect "gpg --verify rejects $file.asc for a changed $file" \
        not gpg --batch --verify "$signed/$file.asc" "$work/changed" 2>/dev/null
    done
    expect "sha256sum -c accepts SHA256SUMS beside the signatures" logged "$work/sums.log" sums_accepted "$signed"

    # The users' steps, as docs/verifying.md shows them: each sh block, in
    # order, run in the directory of the files, as a script that stops at
    # the first command that fails.
    page=$repo/docs/verifying.md
    awk '/^```sh$/ { block = 1; next } /^```$/ { block = 0 } block' "$page" >"$work/verifying.sh"
    [[ -s $work/verifying.sh ]] || { echo "FAIL $page shows no sh block of commands"; exit 1; }
    sed 's/^/    | /' "$work/verifying.sh"
    users_steps() { (cd "$1" && bash -euo pipefail "$work/verifying.sh"); }
    expect "the commands of docs/verifying.md accept the release files" logged "$work/steps.log" users_steps "$signed"
    cp -r "$signed" "$work/changed-bill"
    sed -i "s/\"version\": \"$version\"/\"version\": \"9.9.9\"/" "$work/changed-bill/$bill"
    steps_refuse() { ! users_steps "$1" >"$work/refused.log" 2>&1; }
    expect "the commands of docs/verifying.md reject a changed bill" steps_refuse "$work/changed-bill"
    (cd "$work/changed-bill" && sha256sum "$tarball" "$bill" >SHA256SUMS)
    expect "the commands of docs/verifying.md reject a changed bill whose SHA256SUMS is made again for it" \
      steps_refuse "$work/changed-bill"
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
    # at_once LABEL REASON COMMAND...: fails, in the background, as each
    # case makes and checks release files of its own; verdicts waits for
    # them all, and shows and counts their verdicts in order.
    cases=0
    at_once() {
      cases=$((cases + 1))
      fails "$@" >"$work/verdict.$cases" 2>&1 &
    }
    verdicts() {
      local i
      wait
      for ((i = 1; i <= cases; i++)); do
        cat "$work/verdict.$i"
        ! grep -q '^FAIL' "$work/verdict.$i" || failed=1
      done
    }
    at_once "an archive of the tree, whose entries get the time it is made" "made twice has the same bytes" \
      check_with "$(wrong tree-archive 's/ HEAD$/ HEAD^{tree}/')" release
    at_once "a tarball under another directory" "every entry under" \
      check_with "$(wrong other-prefix 's/--prefix=nodechain-\$\{VERSION\}/--prefix=nodechain/')" release
    copy_of "$work/exported"
    sed -i '/export-ignore/d' "$work/exported/.gitattributes"
    at_once "a tree whose .gitattributes leaves debian/ in the tarball" "holds no debian/" \
      check_with "$source/cmake/NodechainDist.cmake" release "$work/exported"
    # shellcheck disable=SC2016 # the sed scripts name CMake's variables
    at_once "a SHA256SUMS with another digest" "sha256sum -c accepts" \
      check_with "$(wrong wrong-digest 's/file\(SHA256 \$\{OUTPUT_DIR\}\/\$\{file\} digest\)/string(SHA256 digest "${file}")/')" \
      release
    # shellcheck disable=SC2016
    at_once "a SHA256SUMS without the bill" "SHA256SUMS names the two" \
      check_with "$(wrong sums-tarball '0,/^foreach\(file IN LISTS signed\)$/s//foreach(file IN LISTS name)/')" release
    # shellcheck disable=SC2016
    at_once "a file of a build tree written beside the release files" "holds exactly the release files" \
      check_with "$(wrong extra-file 's/^(file\(WRITE \$\{OUTPUT_DIR\}\/)SHA256SUMS (.*)$/&\n\1CMakeCache.txt \2/')" release
    # shellcheck disable=SC2016
    at_once "release files of an earlier run left in place" "another version's tarball that was there is gone" \
      check_with "$(wrong keeps-old 's/^    file\(REMOVE \$\{release_files\}\)$/    message(STATUS kept)/')" release
    at_once "a bill of another version" "names the version $version" \
      check_with "$(wrong bill-version 's/"version": "@VERSION@"/"version": "0.0.1"/')" release
    # shellcheck disable=SC2016
    at_once "a bill with a wrong hash" "gives the tarball's SHA-512" \
      check_with "$(wrong bill-hash 's/^file\(SHA512 \$\{tarball\} sha512\)$/string(SHA512 sha512 "${name}")/')" release
    at_once "a bill without its licence" "gives the licence MIT" \
      check_with "$(wrong bill-licence '/"licenses": /d')" release
    at_once "a bill without its dependency" "the C library as the one run-time dependency" \
      check_with "$(wrong bill-dependency 's/"dependsOn": \["c-library"\]/"dependsOn": []/')" release
    # The schema's cases need the npm registry (schema_check).
    if has_network; then
      if optional_case node nodejs; then
        at_once "a bill that breaks CycloneDX's schema (a scope it does not know)" "finds .* valid CycloneDX" \
          check_with "$(wrong bill-schema 's/"scope": "required"/"scope": "needed"/')" release
      fi
      # A node older than CycloneDX's library asks for (Debian 12's) leaves
      # the schema's case out, saying why, or fails it where every tool must be.
      mkdir "$work/old-node"
      printf '#!/bin/sh\necho v18.20.4\n' >"$work/old-node/node"
      chmod +x "$work/old-node/node"
      for require in '' 1; do
        status=0
        PATH=$work/old-node:$PATH NODECHAIN_REQUIRE_TOOLS=$require bash "$0" release "$source" "$version" "$cmake" \
          >"$work/old-node.out" 2>&1 || status=$?
        verdict=$(grep -m1 -E '^(skipped case|FAIL).*node 18\.20\.4 is older than' "$work/old-node.out") || verdict=
        if [[ -z $require ]]; then
          expect "node 18.20.4: passes, the schema's case skipped (status $status): $verdict" \
            test "$status" -eq 0 -a "${verdict#skipped case}" != "$verdict"
        else
          expect "node 18.20.4, NODECHAIN_REQUIRE_TOOLS=1: fails (status $status): $verdict" \
            test "$status" -eq 1 -a "${verdict#FAIL}" != "$verdict"
        fi
      done
      # One whose version cannot be read fails it.
      mkdir "$work/odd-node"
      printf '#!/bin/sh\necho next\n' >"$work/odd-node/node"
      chmod +x "$work/odd-node/node"
      at_once "a node whose --version gives no version" "node --version gives no version: next" \
        env PATH="$work/odd-node:$PATH" bash "$0" release "$source" "$version" "$cmake"
    else
      echo "skipped case: the wrong inputs of the schema's case, as npm installs CycloneDX's library from the registry and this machine has no network"
    fi
    if optional_case gpg gnupg; then
      # shellcheck disable=SC2016
      at_once "a signature of SHA256SUMS rather than the tarball" "gpg --verify accepts $tarball.asc" \
        check_with "$(wrong signs-sums 's/(\$\{path\}\.asc\.new) \$\{path\}$/\1 ${OUTPUT_DIR}\/SHA256SUMS/')" signature
      # shellcheck disable=SC2016
      at_once "the tarball signed, and not the bill" "signs the tarball and the bill" \
        check_with "$(wrong signs-tarball '/^set\(key /,$ s/^(foreach\(file IN LISTS) signed\)$/\1 name)/')" signature
      # wrong_page NAME SED_SCRIPT: a copy of the tree whose docs/verifying.md is changed by SED_SCRIPT
      wrong_page() {
        copy_of "$work/$1"
        sed -i -E "$2" "$work/$1/docs/verifying.md"
        cmp -s "$source/docs/verifying.md" "$work/$1/docs/verifying.md" && { echo "FAIL $1: the change did not apply"; exit 1; }
        echo "$work/$1"
      }
      at_once "a page whose checksum step names no file" "docs/verifying.md accept the release files" \
        check_with "$source/cmake/NodechainDist.cmake" signature "$(wrong_page page-sums 's/sha256sum -c SHA256SUMS/sha256sum -c SHA256SUMS.txt/')"
      at_once "a page that checks the tarball's signature alone" "docs/verifying.md reject a changed bill whose SHA256SUMS" \
        check_with "$source/cmake/NodechainDist.cmake" signature \
        "$(wrong_page page-gpg 's/nodechain-\*\.asc/nodechain-*.tar.gz.asc/')"
      # shellcheck disable=SC2016 # a fence of backquotes
      at_once "a page with no commands" "shows no sh block" \
        check_with "$source/cmake/NodechainDist.cmake" signature "$(wrong_page page-none 's/^```sh$/```text/')"
    fi
    verdicts
    signature_check() { bash "$0" signature "$source" "$version" "$cmake"; }
    missing_tool_ends_check gpg signature_check bash dirname
    ;;
esac
exit $failed
