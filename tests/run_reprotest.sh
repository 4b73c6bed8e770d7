#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The nodechain developers
#
# SPDX-License-Identifier: MIT

# Builds the packages twice with reprotest, the second build differing from
# the first in build path, time, umask, locale, time zone and host name, and
# fails unless every package is bit for bit the same; on a difference
# reprotest shows diffoscope's report of it.
#
# usage: tests/run_reprotest.sh deb SOURCE_DIR
#          the Debian packages, -dbgsym ones included (dpkg-buildpackage -b)
#        tests/run_reprotest.sh rpm SOURCE_DIR
#          the RPMs (rpmbuild -ta on the release tarball)
set -euo pipefail
# shellcheck source=checks.sh
source "$(dirname "$0")/checks.sh"
kind=$1 source=$(realpath "$2")
require reprotest diffoscope faketime
make_work_dir
variations=-all,+build_path,+time,+umask,+locales,+timezone,+domain_host

case $kind in
  deb)
    copy_tree "$source" "$work/nodechain"
    # The suite runs elsewhere; the packages are the same without it.
    cd "$work/nodechain"
    DEB_BUILD_OPTIONS=nocheck reprotest --variations="$variations" --store-dir="$work/out" . -- null
    ;;
  rpm)
    version=$(sed -n 's/^ *VERSION \([0-9.]*\)$/\1/p' "$source/CMakeLists.txt")
    mkdir "$work/rpm"
    release_tarball "$source" "$version" "$work/rpm"
    cd "$work/rpm"
    # rpm records in the source package where its tarball and build tree
    # were, and each binary package refers to the source package by
    # checksum; so rpmbuild works in the same tree in both builds, as mock's
    # /builddir is, taking the tarball from wherever reprotest put it.
    # rpmbuild writes the recipe it takes out of the tarball with the umask, so
    # the build sets one, as dpkg-buildpackage does. The suite runs
    # elsewhere (--nocheck): the packages are the same without it.
    # rpm also records the owner of the tarball and the recipe in the source
    # package; reprotest's host variation runs the second build as root of a
    # user namespace (unshare --map-root-user), so rpmbuild runs so in both.
    fixed=$work/rpmbuild
    build="umask 022 && rm -rf '$fixed' && mkdir -p '$fixed' && cp nodechain-$version.tar.gz '$fixed/'"
    build+=" && unshare --map-root-user rpmbuild -ta --nodeps --nocheck --define '_topdir $fixed/topdir' '$fixed/nodechain-$version.tar.gz'"
    build+=" && mkdir -p rpms && cp '$fixed'/topdir/RPMS/*/*.rpm '$fixed'/topdir/SRPMS/*.rpm rpms/"
    reprotest --variations="$variations" --store-dir="$work/out" --build-command="$build" . 'rpms/*.rpm' -- null
    ;;
  *)
    echo "usage: $0 deb|rpm SOURCE_DIR" >&2
    exit 2
    ;;
esac
echo "ok   the $kind packages are the same bit for bit across the two builds"
