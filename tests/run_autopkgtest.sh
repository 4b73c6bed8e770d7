#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The nodechain developers
# SPDX-License-Identifier: MIT
#
# Runs the tests of the installed packages, debian/tests/control, as
# Debian's CI runs them: autopkgtest installs the packages and each test's
# Depends from the archive into a throwaway root, a minimal root of this
# machine's Debian release made by mmdebstrap, unpacked afresh by
# autopkgtest-virt-unshare whenever a test needs fewer packages than the
# one before. The machine's own /usr is never touched.
#
# usage: run_autopkgtest.sh MODE SOURCE_DIR PACKAGE_DIR
#   MODE         check: the tests of debian/tests/control, each must pass
#                can-fail: the same tests on wrong inputs
#                (tests/autopkgtest_wrong_inputs.sh), each must fail, for
#                its reason
#                all: both, in roots unpacked from one tarball
#   SOURCE_DIR   the source tree, best the one the packages were built in
#                (autopkgtest then takes it as built, and installs nothing
#                to unpack it); it is copied less ./build and version
#                control
#   PACKAGE_DIR  holds the libnodechain1, libnodechain-dev and
#                nodechain-tools packages of this machine's architecture
# NODECHAIN_AUTOPKGTEST_TARBALL names a root tarball made before (by
# mmdebstrap, of the same release) to use instead of making one.
# Without autopkgtest, mmdebstrap, or user namespaces with subordinate IDs
# for the caller, it skips; with NODECHAIN_REQUIRE_TOOLS=1 it fails.
set -euo pipefail
# shellcheck source=checks.sh
source "$(dirname "$0")/checks.sh"
mode=${1:-} source=${2:-} dir=${3:-}
if [[ $mode != @(check|can-fail|all) || ! -f $source/debian/tests/control || ! -d $dir ]]; then
  echo "FAIL usage: run_autopkgtest.sh check|can-fail|all SOURCE_DIR PACKAGE_DIR"
  exit 1
fi
source=$(realpath "$source") dir=$(realpath "$dir")
optional autopkgtest autopkgtest
optional mmdebstrap mmdebstrap
optional newuidmap uidmap
require unshare dpkg tar realpath
# autopkgtest-virt-unshare maps the caller's subordinate IDs (unshare
# --map-auto), from /etc/subuid and /etc/subgid, even for root.
# Without user namespaces at all (a chroot, as the kernel refuses them to a
# process whose root is not its mount namespace's; a container whose seccomp
# filter forbids them; user.max_user_namespaces at 0) no range helps. That
# is asked first: with --map-auto, unshare forks a child that waits to write
# the ID maps of the namespace, and where the namespace cannot be made, that
# child waits for ever. Neither probe holds the caller's output.
user=$(id -un)
reason=
if ! unshare --map-root-user --user true </dev/null >/dev/null 2>&1; then
  reason="unshare cannot make a user namespace for $user (in a chroot, or user namespaces are not allowed here)"
elif ! unshare --map-auto --map-root-user --user true </dev/null >/dev/null 2>&1; then
  reason="unshare cannot map subordinate IDs of $user: give it a range in /etc/subuid and /etc/subgid"
  reason+=" (usermod --add-subuids 100000-165535 --add-subgids 100000-165535 $user)"
fi
[[ -z $reason ]] || lacking "$reason" ""
make_work_dir
started=$SECONDS

# The packages under test, one of each, for this machine.
arch=$(dpkg --print-architecture)
debs=()
shopt -s nullglob
for package in libnodechain1 libnodechain-dev nodechain-tools; do
  found=("$dir/${package}"_*_"$arch.deb")
  if ((${#found[@]} != 1)); then
    echo "FAIL $dir should hold one ${package}_VERSION_$arch.deb; found: ${found[*]:-none}"
    exit 1
  fi
  debs+=("${found[0]}")
done
shopt -u nullglob

# The source tree, without the build trees of the presets, which
# autopkgtest would copy into each root.
tree=$work/nodechain
copy_tree "$source" "$tree" || { echo "FAIL cannot copy $source to $tree"; exit 1; }

# The root: the Essential packages and apt, of this machine's release, with
# apt's package lists kept so that autopkgtest can install without updating
# them first.
tarball=${NODECHAIN_AUTOPKGTEST_TARBALL:-}
if [[ -z $tarball ]]; then
  # shellcheck source=/dev/null
  suite=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
  [[ -n $suite ]] || { echo "FAIL /etc/os-release names no release (VERSION_CODENAME)"; exit 1; }
  tarball=$work/$suite.tar
  expect "mmdebstrap --variant=apt $suite: a root for the tests" logged "$work/mmdebstrap.log" \
    mmdebstrap --variant=apt --skip=cleanup/apt/lists "$suite" "$tarball"
  echo "    the root made in $((SECONDS - started)) s"
  ((failed == 0)) || exit 1
fi

# run_autopkgtest NAME [OPTION...]: autopkgtest on the packages and the
# tree, its results in $work/NAME; sets status to its exit status.
run_autopkgtest() {
  local name=$1 begun=$SECONDS
  shift
  status=0
  autopkgtest --no-auto-control --output-dir "$work/$name" "$@" "${debs[@]}" "$tree" \
    -- unshare --tarball "$tarball" >"$work/$name.log" 2>&1 || status=$?
  echo "    autopkgtest ($name) ended with status $status in $((SECONDS - begun)) s"
}
# results NAME: the summary of the run NAME, "test result [details]" lines,
# in $work/NAME.results. Without one it fails, and shows the end of
# autopkgtest's log.
results() {
  local summary=$work/$1/summary
  [[ -s $summary ]] && { tr -s ' ' <"$summary" >"$work/$1.results"; return 0; }
  echo "FAIL autopkgtest ($1) wrote no summary; the end of its log:"
  tail -n 40 "$work/$1.log" | sed 's/^/    | /'
  return 1
}
# show NAME TEST: what the test printed.
show() {
  local file
  for file in "$work/$1/$2-stdout" "$work/$1/$2-stderr"; do
    [[ -s $file ]] && sed "s/^/    $(basename "$file") | /" "$file"
  done
  return 0
}

check() {
  local name result details
  run_autopkgtest check
  expect "autopkgtest: every test passed (status $status)" equal "$status" 0
  results check || { failed=1; return; }
  while read -r name result details; do
    expect "autopkgtest $name: $result${details:+ $details}" equal "$result" PASS
    [[ $result == PASS ]] || show check "$name"
  done <"$work/check.results"
  if ((status != 0)); then
    grep -E '^(blame|badpkg|autopkgtest \[[^]]*\]: ERROR)' "$work/check.log" | sed 's/^/    | /' || true
  fi
}

# The wrong inputs of tests/autopkgtest_wrong_inputs.sh, each with the
# patterns of the lines its test must print: FAIL lines naming the checks
# that catch it, and the details they give.
can_fail() {
  local names=() patterns=()
  wrong() { # NAME PATTERN...
    names+=("$1")
    patterns+=("$(printf '%s\n' "${@:2}")")
  }
  wrong report-line-changed '^FAIL person_db prints the report' '^FAIL person_db_shared prints the report' \
    '^    \| > Age = 29$'
  wrong byte-order-swapped '^FAIL endian_probe prints'
  wrong person-db-fails '^FAIL person_db on PATH \(.*/bin/person_db\) is installed by nodechain-tools' \
    '^    person_db: status 3 \(want 0\); stderr is .person_db: something went wrong.;$'
  wrong person-db-is-the-shared-one '^FAIL person_db needs no libnodechain \(needs: libnodechain\.so\.1 '
  wrong person-db-shared-is-the-static-one '^FAIL person_db_shared needs libnodechain\.so\.1' \
    '^FAIL person_db_shared loads libnodechain\.so\.1 from libnodechain1'
  local shared_fails=('^FAIL the shared consumer needs libnodechain\.so\.1' '^FAIL the loader finds its libnodechain\.so\.1')
  wrong pkg-config-shared-built-static "${shared_fails[@]}"
  wrong cmake-shared-built-static "${shared_fails[@]}"
  wrong pkg-config-static-built-shared '^FAIL the static consumer needs no libnodechain \(needs: libnodechain\.so\.1 ' \
    '^FAIL the static consumer is wholly static'
  wrong cmake-static-links-the-shared-library '^FAIL the static consumer needs no libnodechain \(needs: libnodechain\.so\.1 '
  wrong pkg-config-does-not-compile '^FAIL consumer\.c builds with pkg-config'
  wrong cmake-does-not-compile '^FAIL tests/consumers/installed builds with find_package'
  local build linkage
  for build in pkg-config cmake; do
    for linkage in shared static; do
      wrong "$build-$linkage-other-lines" '^FAIL the consumer prints c, b, a' '^    \| > x$'
    done
  done

  # One stanza for each, all with the same Depends, so that autopkgtest
  # installs them once.
  local control=$work/wrong-inputs.control name i
  {
    echo "# The tests of debian/tests on wrong inputs, made by tests/run_autopkgtest.sh."
    for name in "${names[@]}"; do
      printf '\nTest-Command: tests/autopkgtest_wrong_inputs.sh %s\nFeatures: test-name=%s\n' "$name" "$name"
      echo 'Depends: nodechain-tools, libnodechain-dev, gcc, libc6-dev, binutils, pkgconf, cmake, ninja-build'
    done
  } >"$control"
  run_autopkgtest can-fail --override-control="$control"
  # Status 4: at least one test failed, none skipped and nothing else wrong.
  expect "autopkgtest on wrong inputs: tests failed, and nothing else (status $status)" equal "$status" 4
  results can-fail || { failed=1; return; }
  for i in "${!names[@]}"; do
    name=${names[i]}
    local result first missing=() pattern
    result=$(awk -v name="$name" '$1 == name { print $2 }' "$work/can-fail.results")
    while IFS= read -r pattern; do
      grep -qE -- "$pattern" "$work/can-fail/$name-stdout" 2>/dev/null || missing+=("$pattern")
    done <<<"${patterns[i]}"
    first=$(grep -m1 '^FAIL' "$work/can-fail/$name-stdout" 2>/dev/null) || first="no FAIL line"
    expect "$name fails (${result:-no result}): $first" \
      test "$result" = FAIL -a ${#missing[@]} = 0
    if [[ $result != FAIL || ${#missing[@]} != 0 ]]; then
      ((${#missing[@]} == 0)) || printf '    no line matches %s\n' "${missing[@]}"
      show can-fail "$name"
    fi
  done
}

case $mode in
  check) check ;;
  can-fail) can_fail ;;
  all)
    check
    can_fail
    ;;
esac
echo "    $((SECONDS - started)) s in all"
exit "$failed"
