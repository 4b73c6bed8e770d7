#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The nodechain developers
#
# SPDX-License-Identifier: MIT

# The project on a Debian release, in a clean root that mmdebstrap makes of
# it, as a newcomer and as a Debian build daemon meet it: the shell blocks of
# the README and docs/ that the pages mark for that release
# (tests/doc_commands.sh), read from the pages and run as written, in a
# clone of the source, as root or as a normal user (newcomer, without
# network) as each mark says, page by page in the order below. Natively:
# the README's packages and its workflows (run, test); docs/testing.md's
# packages for every test, and (on unstable) the suite with no test skipped
# (NODECHAIN_REQUIRE_TOOLS=1); the install to a prefix of one's own
# (docs/embedding.md); the build dependencies (apt-get build-dep, no
# Recommends) and dpkg-buildpackage with the suite inside
# (docs/packaging.md; on unstable the source package too), then that
# release's lintian on what it made, which must report no error and no
# warning, and blhc on its log (tests/run_blhc.sh); then the Windows
# workflow and (on Debian 13) the WASI one with the packages their pages
# name. Cross-built,
# the Debian way (docs/packaging.md): the target's architecture added,
# crossbuild-essential-ARCH and the build dependencies with the tests on,
# then dpkg-buildpackage -a ARCH -Pcross,nocheck -b, which must make the
# packages of that architecture. A block marked for the release that no
# step runs fails the run; apt-get is answered yes, as the reader would.
#
# usage: tests/on_debian_release.sh native SUITE SOURCE_DIR
#        tests/on_debian_release.sh cross SUITE SOURCE_DIR ARCH
#   SUITE        a Debian suite (bookworm, trixie, sid, ...) on Debian's mirror
#   SOURCE_DIR   a git checkout: its HEAD commit is cloned into the root;
#                the caller's DEB_BUILD_OPTIONS apply to the package builds
#   ARCH         the Debian architecture to cross-build for, arm64 say
# Run as root (mmdebstrap's root mode, chroot, setpriv); needs the network
# for the mirror.
set -euo pipefail
# shellcheck source=checks.sh
source "$(dirname "$0")/checks.sh"
mode=$1 suite=$2 source=$(realpath "$3")
shift 3
require mmdebstrap git
make_work_dir
version=$(dpkg-parsechangelog -l "$source/debian/changelog" -S Version)

mkdir "$work/build"
# A clone of the source at its HEAD commit, as a reader has it: not
# copy_tree's copy, nor release_tarball's files, since the blocks run the
# dist workflow (git archive of HEAD) and the Debian packaging (which the
# tarball leaves out). A clone holds only what was committed, whatever
# build trees the source has.
git clone --quiet "$source" "$work/build/nodechain"
git -C "$work/build/nodechain" checkout --quiet --detach "$(git -C "$source" rev-parse HEAD)"
# The blocks the pages mark for this release, by page.
bash "$source/tests/doc_commands.sh" extract "$suite" "$work/build/docs" "$work/build/nodechain"

# The steps, run in the root by its hook. as_user runs a command in
# /build/nodechain as newcomer, a normal user with a home, with a clean
# environment but for DEB_BUILD_OPTIONS, and without network (checks.sh's
# offline_as, as CI builds its packages); doc PAGE runs the blocks of PAGE for this
# release, each as its mark says, its output in /build/log/PAGE-LINE.AS.log.
cat >"$work/build/steps.sh" <<EOF
set -euo pipefail
echo 'newcomer:x:1000:1000::/home/newcomer:/bin/bash' >>/etc/passwd
echo 'newcomer:x:1000:' >>/etc/group
mkdir -p /home/newcomer /build/log
chown newcomer:newcomer /home/newcomer
$(declare -f offline_as)
as_user() { offline_as newcomer /build/nodechain DEB_BUILD_OPTIONS='${DEB_BUILD_OPTIONS:-}' "\$@"; }
apt() { DEBIAN_FRONTEND=noninteractive apt-get -y -q --no-install-recommends "\$@"; }
doc() {
  local page=\${1//\//_} block where log
  for block in /build/docs/"\$page"/*; do
    [ -e "\$block" ] || continue
    where=\$(head -n 1 "\$block")
    log=/build/log/\$page-\$(basename "\$block").log
    chown -R newcomer:newcomer /build
    echo "== $suite: \${where#\# }, as \${block##*.}"
    case \$block in
      *.root) (cd /build/nodechain && DEBIAN_FRONTEND=noninteractive bash -e -o pipefail -v "\$block") 2>&1 | tee "\$log" ;;
      *.user) as_user bash -e -o pipefail -v "\$block" 2>&1 | tee "\$log" ;;
    esac
    rm "\$block"
  done
}
EOF
# sid's Release file may be past its Valid-Until date on a mirror that is
# not kept current; mmdebstrap keeps the options in the root for its apt.
options=(--variant=apt --aptopt='Acquire::Check-Valid-Until "false"' --aptopt='APT::Get::Assume-Yes "true"')
case $mode in
  native)
    what="the blocks of the README and docs/ for $suite, lintian and blhc"
    cat >>"$work/build/steps.sh" <<EOF
doc README.md
doc docs/testing.md
doc docs/embedding.md
doc docs/packaging.md
echo '== $suite: lintian, no error or warning; blhc on the log of the package build'
apt install lintian blhc
as_user lintian --fail-on error,warning /build/nodechain_${version}_*.changes
cat /build/log/docs_packaging.md-*.log >/build/build.log
bash /build/nodechain/tests/run_blhc.sh /build/build.log
doc docs/windows.md
doc docs/webassembly.md
doc docs/releasing.md
EOF
    ;;
  cross)
    arch=$1
    what="the cross build of docs/packaging.md for $arch"
    cat >>"$work/build/steps.sh" <<EOF
doc docs/packaging.md
for package in libnodechain1 libnodechain-dev nodechain-tools; do
  deb=/build/\${package}_${version}_$arch.deb
  [ "\$(dpkg-deb --field "\$deb" Architecture)" = $arch ] || { echo "FAIL \$deb is not a package for $arch"; exit 1; }
done
EOF
    ;;
  *)
    echo "FAIL usage: on_debian_release.sh native|cross SUITE SOURCE_DIR ..."
    exit 1
    ;;
esac
cat >>"$work/build/steps.sh" <<EOF
left=\$(find /build/docs -type f | sort)
[ -z "\$left" ] || { echo "FAIL blocks marked for $suite that no step runs: \$left"; exit 1; }
EOF
# The root is made, used by the steps and thrown away (the null format).
# shellcheck disable=SC2016 # $1 is for the hook: the root
mmdebstrap "${options[@]}" --customize-hook="copy-in '$work/build' /" \
  --customize-hook='chroot "$1" bash /build/steps.sh' "$suite" /dev/null
echo "ok   $suite: $what"
