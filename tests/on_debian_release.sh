#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The nodechain developers
#
# SPDX-License-Identifier: MIT

# The project on a Debian release, in a clean root that mmdebstrap makes of
# it, as a newcomer and as a Debian build daemon meet it. Natively: with only
# the README's packages, the README's two workflows (run, test); then, with
# only build-essential and the build dependencies (apt-get build-dep, no
# Recommends), dpkg-buildpackage with the suite inside, and that release's
# lintian on what it made, which must report no error and no warning, and
# blhc on its log (tests/check_build_log.sh); then, with the packages
# docs/windows.md names installed into the same root, the Windows workflow
# (cross-built with that release's MinGW-w64, run under its wine).
# Cross-built, the Debian way: with the target's architecture added and
# crossbuild-essential-ARCH, the build dependencies with the tests on
# (apt-get build-dep -a ARCH -Pcross) must be met, and dpkg-buildpackage -a
# ARCH -Pcross,nocheck -b must make the packages of that architecture. The
# builds run as nobody, without network (only a loopback device, down).
#
# usage: tests/on_debian_release.sh native SUITE SOURCE_DIR DPKG_BUILDPACKAGE_OPTION...
#        tests/on_debian_release.sh cross SUITE SOURCE_DIR ARCH
#   SUITE        a Debian suite (bookworm, trixie, sid, ...) on Debian's mirror
#   SOURCE_DIR   a git checkout: its HEAD commit is built, from the
#                release tarball that cmake/NodechainDist.cmake (the dist
#                preset) makes of it, less debian/ (.gitattributes)
#   options      what to build natively: -b for the binary packages, -F for
#                the source package too (lintian then checks both); the
#                caller's DEB_BUILD_OPTIONS apply
#   ARCH         the Debian architecture to cross-build for, arm64 say
# Run as root (mmdebstrap's root mode, chroot, setpriv); needs the network
# for the mirror.
set -euo pipefail
# shellcheck source=checks.sh
source "$(dirname "$0")/checks.sh"
mode=$1 suite=$2 source=$(realpath "$3")
shift 3
require mmdebstrap git cmake
make_work_dir
version=$(dpkg-parsechangelog -l "$source/debian/changelog" -S Version)
upstream=${version%-*}

mkdir "$work/build"
# The release tarball, as the dist preset makes it, under the name the
# source package gives the upstream tarball.
cmake -DSOURCE_DIR="$source" -DVERSION="$upstream" -DOUTPUT_DIR="$work/build" -DTARBALL_ONLY=ON \
  -P "$source/cmake/NodechainDist.cmake"
mv "$work/build/nodechain-$upstream.tar.gz" "$work/build/nodechain_$upstream.orig.tar.gz"
# The tree of the same commit: the tarball's files, and debian/ (the tree
# archived on its own, where the attribute that leaves it out does not reach).
git -C "$source" archive --prefix=nodechain/ HEAD | tar -x -C "$work/build"
git -C "$source" archive --prefix=nodechain/debian/ HEAD:debian | tar -x -C "$work/build"

# The steps, run in the root by its hook: as_nobody runs a command in
# /build/nodechain as nobody, with a clean environment but for
# DEB_BUILD_OPTIONS, and without network.
cat >"$work/build/steps.sh" <<EOF
set -euo pipefail
as_nobody() {
  unshare --net setpriv --reuid=nobody --regid=nogroup --clear-groups --reset-env \\
    env --chdir=/build/nodechain DEB_BUILD_OPTIONS='${DEB_BUILD_OPTIONS:-}' "\$@"
}
apt() { DEBIAN_FRONTEND=noninteractive apt-get -y -q --no-install-recommends "\$@"; }
chown -R nobody:nogroup /build
EOF
# sid's Release file may be past its Valid-Until date on a mirror that is
# not kept current; mmdebstrap keeps the option in the root for its apt.
options=(--variant=apt --aptopt='Acquire::Check-Valid-Until "false"')
case $mode in
  native)
    what="the README workflows, dpkg-buildpackage $*, lintian, blhc and the Windows workflow"
    readme_packages=g++,cmake,ninja-build,libgtest-dev,binutils
    windows_packages="g++-mingw-w64-x86-64-posix wine64 wine googletest pkgconf"
    options+=(--include="$readme_packages")
    cat >>"$work/build/steps.sh" <<EOF
echo '== $suite: the README workflows, with the README packages ($readme_packages)'
as_nobody cmake --workflow --preset run
as_nobody cmake --workflow --preset test
rm -rf /build/nodechain/build
echo '== $suite: the build dependencies (apt-get build-dep, no Recommends) and dpkg-buildpackage $*'
(cd /build/nodechain && apt build-dep ./)
as_nobody dpkg-buildpackage $* -us -uc 2>&1 | tee /build/build.log
echo '== $suite: lintian, no error or warning; blhc on the build log'
apt install lintian blhc
as_nobody lintian --fail-on error,warning /build/nodechain_${version}_*.changes
bash /build/nodechain/tests/check_build_log.sh /build/build.log
echo '== $suite: the Windows workflow, with the packages docs/windows.md names ($windows_packages)'
apt install $windows_packages
as_nobody cmake --workflow --preset cross-windows-x86_64
EOF
    ;;
  cross)
    arch=$1
    what="the build dependencies for $arch with the tests on, and its packages cross-built"
    options+=(--architectures="$(dpkg --print-architecture),$arch" --include="build-essential,crossbuild-essential-$arch")
    cat >>"$work/build/steps.sh" <<EOF
echo '== $suite: apt-get build-dep -a $arch -Pcross (the tests on), then dpkg-buildpackage -a $arch -Pcross,nocheck -b'
(cd /build/nodechain && apt build-dep -a $arch -Pcross ./)
as_nobody dpkg-buildpackage -a $arch -Pcross,nocheck -b -us -uc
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
# The root is made, used by the steps and thrown away (the null format).
# shellcheck disable=SC2016 # $1 is for the hook: the root
mmdebstrap "${options[@]}" --customize-hook="copy-in '$work/build' /" \
  --customize-hook='chroot "$1" bash /build/steps.sh' "$suite" /dev/null
echo "ok   $suite: $what"
