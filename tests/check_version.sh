#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The nodechain developers
#
# SPDX-License-Identifier: MIT

# Every place that states the version says the one of project() in
# CMakeLists.txt: the header's NODECHAIN_VERSION_* macros, as the compiler
# expands them; the installed pkg-config file, as pkg-config reads it; the
# installed CMake package's version file, as find_package reads it; the
# newest entry of debian/changelog, as dpkg-parsechangelog reads it, less
# its Debian revision; the RPM recipe's Version; the
# footer of each manual page (.TH) and the library's file name where a
# page names it; and the newest heading of NEWS.md.
# can-fail runs the check on copies made wrong in one place each, and each
# must fail for it.
#
# usage: check_version.sh installed VERSION SOURCE_DIR BUILD_DIR CMAKE C_COMPILER
#          installs the build's development files into a scratch prefix and
#          checks them and the source tree against VERSION; installs them
#          again several at once, which must not disturb one another
#        check_version.sh check VERSION SOURCE_DIR PREFIX CMAKE C_COMPILER
#          checks an installed PREFIX and the source tree against VERSION
#        check_version.sh can-fail VERSION SOURCE_DIR BUILD_DIR CMAKE C_COMPILER
# NODECHAIN_CONFIG names the configuration to install (multi-config
# generators build several). The release tarball has no debian/ (see
# .gitattributes): there the changelog's case says it is skipped.
set -euo pipefail
# shellcheck source=checks.sh
source "$(dirname "$0")/checks.sh"
mode=$1 version=$2 source=$3
shift 3

# install_into BUILD_DIR CMAKE PREFIX [LOG]: the development component,
# which holds the header, the pkg-config file and the CMake package.
install_into() {
  local config_args=()
  [[ -z ${NODECHAIN_CONFIG:-} ]] || config_args=(--config "$NODECHAIN_CONFIG")
  logged "${4:-$work/install.log}" "$2" --install "$1" --prefix "$3" --component nodechain_development \
    "${config_args[@]}" || { echo "FAIL cannot install $1 into $3"; exit 1; }
}

# side_by_side BUILD_DIR CMAKE: installs from one build tree at once into
# prefixes of their own, as the suite's tests do under `ctest -j`; each
# must succeed and its nodechain.pc name its own prefix, not another's.
side_by_side() {
  local i n=8 pids=() prefix found
  for ((i = 1; i <= n; i++)); do
    install_into "$1" "$2" "$work/side$i" "$work/side$i.log" &
    pids+=($!)
  done
  for ((i = 1; i <= n; i++)); do
    expect "install $i of $n at once from $1" wait "${pids[i - 1]}"
  done
  for ((i = 1; i <= n; i++)); do
    prefix=$work/side$i
    found=$(sed -n 's/^prefix=//p' "$(find "$prefix" -name nodechain.pc | head -n 1)" 2>/dev/null) || found=
    expect "install $i's nodechain.pc names its prefix $prefix (found '$found')" equal "$found" "$prefix"
  done
}

# says WHAT FOUND: one verdict, found as VERSION or not.
says() {
  expect "$1 says ${2:-nothing} (project() says $version)" equal "$2" "$version"
}

case $mode in
  check)
    prefix=$1 cmake=$2 cc=$3
    make_work_dir
    header=$prefix/include/nodechain/dll.h
    [[ -f $header ]] || { echo "FAIL $header is not there"; exit 1; }
    # The macros as a C compiler expands them, one to a line.
    printf '#include <nodechain/dll.h>\nNODECHAIN_VERSION_MAJOR\nNODECHAIN_VERSION_MINOR\nNODECHAIN_VERSION_PATCH\n' \
      >"$work/version.c"
    expanded=$("$cc" -E -P -I"$prefix/include" "$work/version.c" 2>"$work/cc.log" | sed '/^[[:space:]]*$/d' |
      tail -n 3 | sed 's/[[:space:]]//g' | paste -sd .) || { cat "$work/cc.log"; expanded=; }
    says "dll.h's NODECHAIN_VERSION_MAJOR.MINOR.PATCH" "$expanded"

    if optional_case pkg-config pkgconf; then
      pcfile=$(find "$prefix" -name nodechain.pc -path '*/pkgconfig/*' | head -n 1)
      found=
      [[ -z $pcfile ]] || found=$(PKG_CONFIG_PATH=$(dirname "$pcfile") pkg-config --modversion nodechain) || found=
      says "nodechain.pc (pkg-config --modversion)" "$found"
    fi

    # The version file as find_package includes it, asked for this very
    # version: it must give its version and find it exact.
    config_version=$(find "$prefix" -name nodechainConfigVersion.cmake | head -n 1)
    found=
    if [[ -n $config_version ]]; then
      cat >"$work/find.cmake" <<'EOF'
set(PACKAGE_FIND_VERSION "${version}")
string(REPLACE "." ";" parts "${version}")
list(GET parts 0 PACKAGE_FIND_VERSION_MAJOR)
list(GET parts 1 PACKAGE_FIND_VERSION_MINOR)
list(GET parts 2 PACKAGE_FIND_VERSION_PATCH)
include("${file}")
if(PACKAGE_VERSION_EXACT)
  message("${PACKAGE_VERSION}")
else()
  message("${PACKAGE_VERSION} (not exact)")
endif()
EOF
      found=$("$cmake" -Dversion="$version" -Dfile="$config_version" -P "$work/find.cmake" 2>&1) || found=
    fi
    says "nodechainConfigVersion.cmake (PACKAGE_VERSION)" "$found"

    if [[ ! -d $source/debian ]]; then
      echo "skipped case: debian/changelog, as this tree has no debian/ (the release tarball leaves it out)"
    elif optional_case dpkg-parsechangelog dpkg-dev; then
      found=$(dpkg-parsechangelog -l "$source/debian/changelog" -S Version) || found=
      found=${found#*:}
      says "debian/changelog's newest entry, less its revision" "${found%-*}"
    fi

    # The recipe states its Version as a literal, read here as written:
    # rpmspec would expand macros, but the Debian package build, which runs
    # this suite, has no rpm.
    found=$(sed -n -E 's/^Version:[[:space:]]+([^[:space:]]+)[[:space:]]*$/\1/p' "$source/packaging/nodechain.spec")
    says "packaging/nodechain.spec's Version" "$found"

    # The footer: .TH TITLE SECTION DATE "nodechain VERSION" MANUAL.
    for page in "$source"/man/*.[1-8]; do
      found=$(sed -n 's/^\.TH [^ ]* [^ ]* [^ ]* "nodechain \([^"]*\)".*/\1/p' "$page")
      says "man/$(basename "$page")'s .TH footer" "$found"
    done

    # The library's file name, where a page names it: libnodechain.so.VERSION.
    for page in "$source"/man/*.[1-8]; do
      while read -r found; do
        says "man/$(basename "$page")'s $found" "${found#libnodechain.so.}"
      done < <(grep -oE 'libnodechain\.so\.[0-9]+\.[0-9]+\.[0-9]+' "$page" | sort -u || true)
    done

    found=$(sed -n 's/^## \([^ ]*\).*/\1/p' "$source/NEWS.md" 2>/dev/null | head -n 1) || found=
    says "NEWS.md's newest heading" "$found"
    exit $failed
    ;;
  installed)
    build=$1 cmake=$2 cc=$3
    make_work_dir
    install_into "$build" "$cmake" "$work/prefix"
    side_by_side "$build" "$cmake"
    status=0
    bash "$0" check "$version" "$source" "$work/prefix" "$cmake" "$cc" || status=$?
    exit $((failed ? 1 : status))
    ;;
  can-fail)
    build=$1 cmake=$2 cc=$3
    make_work_dir
    install_into "$build" "$cmake" "$work/prefix"
    # The next patch release: a version the check must not take for this one.
    other=${version%.*}.$((${version##*.} + 1))
    names=() patterns=()
    # variant NAME PATTERN COMMAND...: copies of the prefix and of the files
    # the check reads from the source tree, changed by COMMAND run in a
    # directory holding both (prefix/, source/).
    variant() {
      local name=$1 pattern=$2 copy=$work/$1
      shift 2
      names+=("$name") patterns+=("$pattern")
      mkdir -p "$copy/source"
      cp -R "$work/prefix" "$copy/prefix"
      cp -R "$source/man" "$source/packaging" "$source/NEWS.md" "$copy/source/"
      [[ ! -d $source/debian ]] || { mkdir "$copy/source/debian" && cp "$source/debian/changelog" "$copy/source/debian/"; }
      (cd "$copy" && "$@") || { echo "FAIL cannot make the variant $name"; exit 1; }
    }
    variant unchanged '' true
    variant header '^FAIL dll.h' sed -i 's/^#define NODECHAIN_VERSION_PATCH .*/#define NODECHAIN_VERSION_PATCH 9/' \
      prefix/include/nodechain/dll.h
    # in_found NAME COMMAND...: COMMAND, with the installed file NAME last.
    in_found() {
      local name=$1 file
      shift
      file=$(find prefix -name "$name" | head -n 1)
      [[ -n $file ]] && "$@" "$file"
    }
    newer_entry() {
      printf '%s\n\n  * %s\n\n -- %s  %s\n\n' "nodechain ($other-1) unstable; urgency=medium" 'A newer version.' \
        'nodechain developers <nodechain@example.org>' 'Wed, 23 Dec 2026 06:00:00 +0000' >changelog.new
      cat source/debian/changelog >>changelog.new
      mv changelog.new source/debian/changelog
    }
    # The cases of a tool the machine lacks are skipped by the check, so
    # their variants would pass: they are left out, as the check says.
    if command -v pkg-config >/dev/null; then
      variant pkg_config '^FAIL nodechain.pc' in_found nodechain.pc sed -i "s/^Version: .*/Version: $other/"
    else
      echo "skipped case: the variant pkg_config, as pkg-config is not installed (Debian package pkgconf)"
    fi
    variant cmake_package '^FAIL nodechainConfigVersion.cmake' in_found nodechainConfigVersion.cmake \
      sed -i "s/^set(PACKAGE_VERSION \".*\")/set(PACKAGE_VERSION \"$other\")/"
    if [[ ! -d $source/debian ]]; then
      echo "skipped case: the variant debian_changelog, as this tree has no debian/"
    elif command -v dpkg-parsechangelog >/dev/null; then
      variant debian_changelog '^FAIL debian/changelog' newer_entry
    else
      echo "skipped case: the variant debian_changelog, as dpkg-parsechangelog is not installed (Debian package dpkg-dev)"
    fi
    variant rpm_recipe '^FAIL packaging/nodechain.spec' sed -i -E "s/^(Version:[[:space:]]+).*/\\1$other/" \
      source/packaging/nodechain.spec
    variant man_page '^FAIL man/get_new_dll.3' sed -i -E "s/^(\\.TH [^\"]*\"nodechain )[^\"]*\"/\\1$other\"/" \
      source/man/get_new_dll.3
    variant library_name "^FAIL man/nodechain.3's libnodechain.so" \
      sed -i "s/libnodechain\.so\.$version/libnodechain.so.$other/" source/man/nodechain.3
    variant news '^FAIL NEWS.md' sed -i "0,/^## /s/^## [^ ]*/## $other/" source/NEWS.md
    run_variant() { bash "$0" check "$version" "$work/${names[$1]}/source" "$work/${names[$1]}/prefix" "$cmake" "$cc"; }
    check_variants run_variant
    # The project's own version wrong: everything else disagrees with it.
    fails "another version in project()" "says $version \\(project\\(\\) says $other\\)" \
      bash "$0" check "$other" "$source" "$work/prefix" "$cmake" "$cc"
    # Without pkg-config or dpkg-parsechangelog the check leaves their cases
    # out, saying so, and fails where every tool must be there.
    right() { bash "$0" check "$version" "$source" "$work/prefix" "$cmake" "$cc"; }
    # A PATH with every program of this one but those two: the compiler and
    # whatever it runs stay found.
    mkdir "$work/bin"
    IFS=: read -ra path_dirs <<<"$PATH"
    for path_dir in "${path_dirs[@]}"; do
      [[ -d $path_dir ]] || continue
      find "$path_dir" -maxdepth 1 \( -type f -o -type l \) -executable ! -name pkg-config ! -name dpkg-parsechangelog \
        -print0 2>/dev/null |
        xargs -0 -r ln -s -t "$work/bin" 2>/dev/null || true # the first of a name on PATH stays
    done
    want_left_out=1 # pkg-config's; dpkg-parsechangelog's where there is a debian/changelog to read
    [[ ! -d $source/debian ]] || want_left_out=2
    for require in '' 1; do
      status=0
      PATH=$work/bin NODECHAIN_REQUIRE_TOOLS=$require right >"$work/out" 2>&1 || status=$?
      cases_left_out=$(grep -c '^skipped case: \(pkg-config\|dpkg-parsechangelog\)' "$work/out") || cases_left_out=0
      if [[ -z $require ]]; then
        expect "pkg-config and dpkg-parsechangelog missing: passes, leaving $cases_left_out cases out (status $status)" \
          test "$status" -eq 0 -a "$cases_left_out" -eq "$want_left_out"
      else
        expect "the same with NODECHAIN_REQUIRE_TOOLS=1: fails (status $status)" equal "$status" 1
      fi
    done
    exit $failed
    ;;
  *)
    echo "FAIL unknown mode $mode"
    exit 1
    ;;
esac
