#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The nodechain developers
#
# SPDX-License-Identifier: MIT

# Checks the Debian packages that `dpkg-buildpackage -b -us -uc` makes from
# debian/: their file names and versions; their files, exactly, with no file
# in two packages; their Depends fields as dh_shlibdeps computed them, and
# their other fields; the control files of libnodechain1 (shlibs, symbols,
# the ldconfig trigger) and of the others; the debug symbols packages
# against the files they are for; the copyright file and the compressed
# files; lintian's verdict (no error, warning or info hint that the
# packages' lintian overrides, from debian/*.lintian-overrides, do not
# cover, and so no override left unused; each override given a reason); and
# the programs run from the unpacked packages.
#
# usage: check_packages.sh build SOURCE_DIR PACKAGE_DIR VERSION [BUILT_DIR]
#          runs `dpkg-buildpackage -b -us -uc` in a copy of SOURCE_DIR under
#          a temporary directory (writable, from a read-only tree too),
#          moves the packages it leaves beside the copy to PACKAGE_DIR, then
#          checks them there; with BUILT_DIR, takes the packages that
#          dpkg-buildpackage -b made from this same source tree in BUILT_DIR
#          instead, and checks those (CI builds them once, as nobody and
#          without network, for every run of the suite: the cache variable
#          NODECHAIN_DEBS, docs/testing.md)
#        check_packages.sh check SOURCE_DIR PACKAGE_DIR VERSION
#          checks the packages in PACKAGE_DIR
#        check_packages.sh can-fail SOURCE_DIR PACKAGE_DIR VERSION
#          checks copies of those packages, each changed to be wrong in one
#          way: every one must fail, for that reason
#        check_packages.sh check-but-lintian SOURCE_DIR PACKAGE_DIR VERSION
#          the check without lintian, which takes most of its time: can-fail
#          runs it on the copies whose fault lintian is not there to find
# VERSION is the Debian version of the packages, 1.0.0-1. A missing tool or
# build dependency skips the check, unless NODECHAIN_REQUIRE_TOOLS=1 is set;
# then it fails.
# The functions run by expect and variant are called indirectly, which
# ShellCheck takes for unreachable code.
# shellcheck disable=SC2317
set -euo pipefail
source "$(dirname "$0")/checks.sh"
mode=$1 source=$2 dir=$3
shift 3
# A build that skips leaves its reason for the checks of its packages.
[[ $mode != build ]] || { skip_record=$dir/skipped; rm -f "$skip_record"; }
[[ $mode != can-fail ]] || skipped_before "$dir/skipped" "the packages"

# optional_tools TOOL=DEBIAN_PACKAGE...: each tool, or a skip that names its package
# (a failure with NODECHAIN_REQUIRE_TOOLS=1).
optional_tools() {
  local pair
  for pair in "$@"; do
    optional "${pair%%=*}" "${pair#*=}"
  done
}
# The packages are for this machine, and read with its binutils.
READELF=readelf
optional_tools dpkg-deb=dpkg dpkg-architecture=dpkg-dev lintian=lintian readelf=binutils gzip=gzip

make_work_dir

# can_fail VERSION: the check on wrong copies of the packages in $dir.
can_fail() {
  local version=$1 arch
  arch=$(dpkg --print-architecture)
  local names=() patterns=()
  # variant NAME PATTERN PACKAGE COMMAND...: a copy of the packages in which
  # PACKAGE is unpacked, changed by COMMAND in its tree, and packed again
  # with its md5sums made anew, so that it is wrong in that one way; the
  # check must fail on it with a FAIL line that matches PATTERN.
  md5sums() { find . -path ./DEBIAN -prune -o -type f -printf '%P\0' | sort -z | xargs -0 -r md5sum >DEBIAN/md5sums; }
  variant() {
    local name=$1 pattern=$2 package=$3 deb tree=$work/$1.tree
    shift 3
    names+=("$name") patterns+=("$pattern")
    mkdir "$work/$name"
    cp "$dir"/*.deb "$work/$name/"
    deb=$work/$name/${package}_${version}_$arch.deb
    if ! { dpkg-deb --raw-extract "$deb" "$tree" && (cd "$tree" && "$@" && md5sums) &&
      dpkg-deb --root-owner-group --build "$tree" "$deb" >/dev/null; }; then
      echo "FAIL cannot make the variant $name"
      exit 1
    fi
    rm -rf "$tree"
  }
  set_field() { # FIELD [VALUE]: changes the field, or removes it
    if (($# == 2)); then
      sed -i "s|^$1: .*|$1: $2|" DEBIAN/control
    else
      sed -i "/^$1: /d" DEBIAN/control
    fi
  }
  regzip() { gunzip "$1" && gzip -9 "${1%.gz}"; } # with name and time stamp
  local page=usr/share/man/man3/nodechain.3.gz overrides=usr/share/lintian/overrides
  variant repacked '' libnodechain1 true
  variant file_too_many '^FAIL libnodechain1 holds exactly' libnodechain1 touch usr/share/doc/libnodechain1/README
  variant page_not_compressed '^FAIL libnodechain-dev holds exactly' libnodechain-dev gunzip "$page"
  variant file_in_two_packages '^FAIL no file is in two packages' libnodechain1 \
    bash -c 'mkdir -p usr/include/nodechain && touch usr/include/nodechain/dll.h'
  variant tools_without_libnodechain1 '^FAIL nodechain-tools Depends' nodechain-tools set_field Depends 'libc6 (>= 2.34)'
  variant dev_with_a_range '^FAIL libnodechain-dev Depends' libnodechain-dev set_field Depends "libnodechain1 (>= $version)"
  variant library_without_depends '^FAIL libnodechain1 Depends' libnodechain1 set_field Depends
  variant library_without_multiarch '^FAIL libnodechain1 Multi-Arch' libnodechain1 set_field Multi-Arch
  variant tools_in_devel '^FAIL nodechain-tools Section' nodechain-tools set_field Section devel
  variant no_symbols_file '^FAIL libnodechain1 control files' libnodechain1 rm DEBIAN/symbols
  variant third_symbol '^FAIL the packaged library exports' libnodechain1 \
    bash -c "echo ' dll_length@Base ${version%-*}' >>DEBIAN/symbols"
  variant shlibs_too_low '^FAIL shlibs' libnodechain1 bash -c 'echo "libnodechain 1 libnodechain1 (>= 0.9)" >DEBIAN/shlibs'
  variant timestamped_gzip "^FAIL /$page is compressed with gzip -9n" libnodechain-dev regzip "$page"
  variant other_copyright '^FAIL nodechain-tools: its copyright file is debian/copyright' nodechain-tools \
    bash -c 'echo "Copyright and licence: none stated." >usr/share/doc/nodechain-tools/copyright'
  # hint TAG: lintian's verdict fails, and names the hint TAG among those
  # it gives.
  hint() { echo "^FAIL lintian --fail-on error,warning,info: .*hints: (.* )?$1( |\$)"; }
  variant no_ldconfig_trigger "$(hint lacks-ldconfig-trigger)" libnodechain1 rm DEBIAN/triggers
  variant warning_not_overridden "$(hint description-synopsis-starts-with-article)" nodechain-tools \
    sed -i 's/^Description: /Description: The /' DEBIAN/control
  # nodechain-tools' override stays for good (person_db_shared's lazy
  # binding); the others' go with the changelog's second entry.
  variant overrides_missing "$(hint hardening-no-bindnow)" nodechain-tools rm "$overrides/nodechain-tools"
  variant override_without_reason '^FAIL nodechain-tools: each lintian override follows a comment' nodechain-tools \
    sed -i '/^# /d' "$overrides/nodechain-tools"
  variant override_unused "$(hint unused-override)" libnodechain-dev \
    bash -c "printf '%s\n' '# A tag that no file here raises.' 'binary-without-manpage' >>$overrides/libnodechain-dev"
  variant debug_file_of_another_build '^FAIL libnodechain1-dbgsym holds exactly' libnodechain1-dbgsym \
    bash -c 'mv usr/lib/debug/.build-id/*/*.debug usr/lib/debug/.build-id/00.debug'
  variant debug_ids_of_another_build '^FAIL nodechain-tools-dbgsym Build-Ids' nodechain-tools-dbgsym \
    set_field Build-Ids 5f4e8fda596e7f151548c28632e6b331e706e783
  # shellcheck disable=SC2016 # $f is the inner shell's
  variant debug_without_debug_info '^FAIL libnodechain1-dbgsym: each .debug file has a .debug_info section' \
    libnodechain1-dbgsym bash -c 'for f in usr/lib/debug/.build-id/*/*.debug; do objcopy --strip-debug "$f"; done'
  variant program_not_running '^FAIL unpacked person_db_shared' nodechain-tools cp usr/bin/endian_probe usr/bin/person_db_shared
  variant another_version '^FAIL the packages are' libnodechain1 true
  mv "$work/another_version/libnodechain1_${version}_$arch.deb" "$work/another_version/libnodechain1_${version}1_$arch.deb"
  variant no_debug_package '^FAIL the packages are' nodechain-tools true
  rm "$work/no_debug_package/nodechain-tools-dbgsym_${version}_$arch.deb"

  # All at once. lintian takes seconds, and runs on the copies that must
  # pass or that lintian must fail.
  check_variant() {
    local check=check-but-lintian
    [[ -n ${patterns[$1]} && ${patterns[$1]} != '^FAIL lintian'* ]] || check=check
    bash "$0" "$check" "$source" "$work/${names[$1]}" "$version"
  }
  check_variants check_variant

  # Told to take the packages of a directory that holds none, the build
  # fails; it does not build them instead.
  mkdir "$work/none-built"
  fails "build taking the packages of a directory without any" 'dpkg-buildpackage not run again' \
    bash "$0" build "$source" "$work/not-taken" "$version" "$work/none-built"

  check_packages() { bash "$0" check "$source" "$dir" "$version"; }
  missing_tool_ends_check lintian check_packages bash dirname dpkg-deb dpkg-architecture
}

case $mode in
  build)
    version=$1 built=${2:-}
    if [[ -n $built ]]; then
      mkdir -p "$dir"
      rm -f "$dir"/*.deb
      expect "dpkg-buildpackage not run again: the packages built in $built" cp "$built"/*.deb "$dir"/
      ((failed == 0)) || exit 1
    else
      optional_tools dpkg-buildpackage=dpkg-dev dpkg-checkbuilddeps=dpkg-dev dh=debhelper
      # The source tree as it is, less its build trees and version control;
      # writable, from a read-only tree too: the build writes in debian/.
      copy=$work/nodechain
      copy_tree "$source" "$copy" || { echo "FAIL cannot copy $source to $copy"; exit 1; }
      if ! unmet=$(cd "$copy" && dpkg-checkbuilddeps 2>&1); then
        unmet=$(sed -n 's/.*Unmet build dependencies: //p' <<<"$unmet")
        lacking "build dependencies not installed: ${unmet:-see dpkg-checkbuilddeps}" ""
      fi
      # The packages of a plain dpkg-buildpackage, none of the caller's
      # build settings.
      build_packages() {
        (cd "$copy" && without_build_settings dpkg-buildpackage -b -us -uc)
      }
      expect "dpkg-buildpackage -b -us -uc in a copy of the source tree" logged "$work/build.log" build_packages
      ((failed == 0)) || exit 1
      mkdir -p "$dir"
      rm -f "$dir"/*.deb
      mv "$work"/*.deb "$dir"/
    fi
    ;;
  check | check-but-lintian)
    version=$1
    ;;
  can-fail)
    version=$1
    can_fail "$version"
    exit "$failed"
    ;;
  *)
    echo "FAIL unknown mode $mode"
    exit 1
    ;;
esac

upstream=${version%-*}
arch=$(dpkg --print-architecture)
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH 2>/dev/null)
libdir=usr/lib/$multiarch
packages=(libnodechain1 libnodechain-dev nodechain-tools)
# The debug symbols packages that dh_strip makes, each for a package with
# ELF files.
debug_packages=(libnodechain1-dbgsym nodechain-tools-dbgsym)
deb() { echo "$dir/${1}_${version}_$arch.deb"; }

# File names and versions: the five packages and nothing else.
found=$(find "$dir" -maxdepth 1 -name '*.deb' -printf '%f\n' | sort | paste -sd ' ') || found=
wanted=$(for package in "${packages[@]}" "${debug_packages[@]}"; do basename "$(deb "$package")"; done |
  sort | paste -sd ' ')
expect "the packages are $wanted (found: ${found:-none})" equal "$found" "$wanted"
for package in "${packages[@]}" "${debug_packages[@]}"; do
  [[ -f $(deb "$package") ]] || { echo "FAIL $(deb "$package") is missing; nothing more to check"; exit 1; }
done
field() { dpkg-deb --field "$(deb "$1")" "$2"; }
for package in "${packages[@]}" "${debug_packages[@]}"; do
  expect "$package: Package, Version $version, Architecture $arch" \
    equal "$(field "$package" Package)/$(field "$package" Version)/$(field "$package" Architecture)" \
    "$package/$version/$arch"
done

mkdir "$work/root"
for package in "${packages[@]}" "${debug_packages[@]}"; do
  dpkg-deb --extract "$(deb "$package")" "$work/root" || { echo "FAIL cannot unpack $package"; exit 1; }
done

# Contents: mode, owner and path of every entry (link targets too), less the
# top directory.
contents() {
  dpkg-deb --contents "$(deb "$1")" | awk '{ $3 = $4 = $5 = ""; print }' | sed -E 's/ +/ /g; s| \./| /|' |
    grep -v ' /$' | sort
}
directories() { # PATH...: each directory and the directories above it
  local path
  for path in "$@"; do
    while [[ -n $path ]]; do
      echo "drwxr-xr-x root/root /$path/"
      if [[ $path == */* ]]; then path=${path%/*}; else path=; fi
    done
  done | sort -u
}
docs() { # PACKAGE: its documentation and its lintian overrides
  printf -- '-rw-r--r-- root/root /usr/share/doc/%s/%s\n' "$1" changelog.Debian.gz "$1" copyright
  printf -- '-rw-r--r-- root/root /usr/share/lintian/overrides/%s\n' "$1"
  directories "usr/share/doc/$1" usr/share/lintian/overrides
}
# debug_files PACKAGE: the files of PACKAGE-dbgsym, one for each ELF file of
# PACKAGE, named after its build ID (read from the unpacked file).
elf_files() { # PACKAGE: its programs and libraries, as listed by contents
  grep '^-' "$work/$1.found" | grep -E '^-rwx|\.so\.[0-9.]+$' | cut -d ' ' -f 3
}
build_ids() { # PACKAGE: the build IDs of its ELF files
  local path
  elf_files "$1" | while read -r path; do
    "$READELF" -n "$work/root$path" | sed -n 's/^ *Build ID: *//p'
  done | sort
}
debug_files() {
  local id
  build_ids "$1" | while read -r id; do
    echo "-rw-r--r-- root/root /usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug"
    directories "usr/lib/debug/.build-id/${id:0:2}"
  done
  echo "lrwxrwxrwx root/root /usr/share/doc/$1-dbgsym -> $1"
  directories usr/share/doc
}
cat >"$work/libnodechain1.wanted" <<EOF
$(package_files library "/$libdir" "$upstream" -rw-r--r--)
$(docs libnodechain1)
$(directories "$libdir")
EOF
cat >"$work/libnodechain-dev.wanted" <<EOF
$(package_files development "/$libdir")
$(docs libnodechain-dev)
$(directories usr/include/nodechain "$libdir/cmake/nodechain" "$libdir/pkgconfig" usr/share/man/man3)
EOF
cat >"$work/nodechain-tools.wanted" <<EOF
$(package_files tools)
$(docs nodechain-tools)
$(directories usr/bin usr/share/man/man1)
EOF
for package in "${packages[@]}"; do
  contents "$package" >"$work/$package.found" || { echo "FAIL cannot list the files of $package"; exit 1; }
done
# The debug files of the three programs: dh_dwz moves what they share into
# one file of the package's own.
debug_files libnodechain1 >"$work/libnodechain1-dbgsym.wanted"
{
  debug_files nodechain-tools
  echo "-rw-r--r-- root/root /usr/lib/debug/.dwz/$multiarch/nodechain-tools.debug"
  directories "usr/lib/debug/.dwz/$multiarch"
} >"$work/nodechain-tools-dbgsym.wanted"
for package in "${debug_packages[@]}"; do
  contents "$package" >"$work/$package.found" || { echo "FAIL cannot list the files of $package"; exit 1; }
done
packages_hold_exactly "${packages[@]}" "${debug_packages[@]}"

# Debug symbols: each package's Build-Ids field lists the build IDs of the
# files it is for, and each .debug file has the debug information.
for package in libnodechain1 nodechain-tools; do
  ids=$(build_ids "$package" | paste -sd ' ') || ids=
  expect "$package-dbgsym Build-Ids: the build IDs of the ELF files of $package (${ids:-none})" \
    equal "$(field "$package-dbgsym" Build-Ids | tr ' ' '\n' | sort | paste -sd ' ')" "$ids"
  lacking=$(grep '/\.build-id/.*\.debug$' "$work/$package-dbgsym.found" | cut -d ' ' -f 3 | while read -r path; do
    # grep reads it all: with -q it could stop early, and pipefail would
    # count readelf's broken pipe against the file.
    "$READELF" -S "$work/root$path" 2>/dev/null | grep ' \.debug_info ' >/dev/null || echo "$path"
  done) || true
  expect "$package-dbgsym: each .debug file has a .debug_info section${lacking:+; not: $lacking}" equal "$lacking" ""
done

# Dependencies, as dpkg-shlibdeps found them, and other fields (dpkg-deb
# gives a Multi-Arch field that is not there as "no").
libc='libc6 \(>= [0-9][0-9.]*\)'
depends=$(field libnodechain1 Depends)
expect "libnodechain1 Depends: $depends" matches "^$libc$" "$depends"
depends=$(field libnodechain-dev Depends)
expect "libnodechain-dev Depends: $depends" equal "$depends" "libnodechain1 (= $version)"
depends=$(field nodechain-tools Depends)
# person_db_shared calls each of the library's functions: dpkg-shlibdeps asks
# for the newest version at which the symbols file lists any of them.
library_functions
calls=$(IFS='|' && sed -n -E "s/^ (${functions[*]})@Base ([^ ]+).*/\\2/p" "$source/debian/libnodechain1.symbols" |
  sort -V | tail -n 1)
expect "nodechain-tools Depends: $depends" matches "^$libc, libnodechain1 \(>= ${calls//./\\.}\)$" "$depends"
for package in libnodechain1 nodechain-tools; do
  depends=$(field "$package-dbgsym" Depends)
  expect "$package-dbgsym Depends: $depends" equal "$depends" "$package (= $version)"
done
for package_field in libnodechain1/Section=libs libnodechain-dev/Section=libdevel nodechain-tools/Section=utils \
  libnodechain1-dbgsym/Section=debug nodechain-tools-dbgsym/Section=debug \
  libnodechain1/Multi-Arch=same libnodechain-dev/Multi-Arch=same nodechain-tools/Multi-Arch=no \
  libnodechain1-dbgsym/Multi-Arch=same nodechain-tools-dbgsym/Multi-Arch=no \
  libnodechain1/Priority=optional libnodechain-dev/Priority=optional nodechain-tools/Priority=optional; do
  package=${package_field%%/*} name=${package_field#*/} name=${name%%=*} value=${package_field#*=}
  expect "$package $name: $value" equal "$(field "$package" "$name")" "$value"
done

# Control files.
members() { dpkg-deb --ctrl-tarfile "$(deb "$1")" | tar -t | grep -v '^\./$' | sed 's|^\./||' | sort | paste -sd ' '; }
member() { dpkg-deb --ctrl-tarfile "$(deb "$1")" | tar -xO "./$2"; }
expect "libnodechain1 control files: $(members libnodechain1)" \
  equal "$(members libnodechain1)" "control md5sums shlibs symbols triggers"
for package in libnodechain-dev nodechain-tools "${debug_packages[@]}"; do
  expect "$package control files: $(members "$package")" equal "$(members "$package")" "control md5sums"
done
soname=$("$READELF" -d "$work/root/$libdir/libnodechain.so.$upstream" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p') ||
  soname=
expect "libnodechain.so.$upstream has SONAME libnodechain.so.1 (found: ${soname:-none})" equal "$soname" libnodechain.so.1
shlibs=$(member libnodechain1 shlibs 2>/dev/null) || shlibs=
expect "shlibs: ${shlibs:-none}" equal "$shlibs" "${soname%.so.*} ${soname##*.so.} libnodechain1 (>= $upstream)"
member libnodechain1 symbols >"$work/symbols" 2>/dev/null || true
expect "symbols is debian/libnodechain1.symbols" cmp -s "$work/symbols" "$source/debian/libnodechain1.symbols"
expect "the packaged library exports what the symbols file lists" logged "$work/symbols.log" \
  env NODECHAIN_SANITIZE=0 OBJDUMP=objdump bash "$(dirname "$0")/check_symbols.sh" check \
  "$work/root/$libdir/libnodechain.so.$upstream" "$work/symbols" "$version"
# dh_makeshlibs heads the triggers file with a comment, which dpkg skips.
triggers=$(member libnodechain1 triggers 2>/dev/null | grep -v '^#' | paste -sd ' ') || triggers=
expect "triggers: activate-noawait ldconfig (found: ${triggers:-none})" equal "$triggers" "activate-noawait ldconfig"

# The copyright file is debian/copyright in each package.
for package in "${packages[@]}"; do
  expect "$package: its copyright file is debian/copyright" \
    cmp -s "$work/root/usr/share/doc/$package/copyright" "$source/debian/copyright"
done

compressed_with_gzip_9n "$work/root" ""

# The lintian overrides each follow a comment of their own.
for package in "${packages[@]}"; do
  overrides=$work/root/usr/share/lintian/overrides/$package
  [[ -f $overrides ]] || continue # the contents check above fails on that
  reasons_given "$package: each lintian override" "$overrides" each
done

# The programs run from the unpacked packages.
report=$source/people/tests/report.txt
runs() { prints "$report" LD_LIBRARY_PATH="$work/root/$libdir" "$work/root/usr/bin/$1"; }
expect "unpacked person_db prints the report" runs person_db
expect "unpacked person_db_shared prints the report, with the unpacked library" runs person_db_shared

# lintian's verdict, its exit status: 0 when it gives no error, warning or
# info hint but those the packages override, 2 when it does (--fail-on; it
# counts the hints it shows, hence --display-info), 1 when it cannot run. An
# override that matches nothing is itself an info hint, unused-override. The
# hints it gives are named, not judged.
if [[ $mode == check-but-lintian ]]; then
  echo "skipped: lintian (mode check-but-lintian)"
  exit "$failed"
fi
mapfile -t debs < <(for package in "${packages[@]}" "${debug_packages[@]}"; do deb "$package"; done)
# lintian leaves the files of its ELF index in TMPDIR: here, in the scratch
# directory, they go with it.
status=0
TMPDIR=$work lintian --display-info --fail-on error,warning,info --tag-display-limit 0 "${debs[@]}" >"$work/lintian" \
  2>"$work/lintian.err" || status=$?
sed 's/^/    | /' "$work/lintian" "$work/lintian.err"
expect "lintian ran (status $status: 0, or 2 for hints)" test "$status" -eq 0 -o "$status" -eq 2
hints=$(sed -n 's/^[EWI]: [^ ]*: \([^ ]*\).*/\1/p' "$work/lintian" | sort -u | paste -sd ' ')
expect "lintian --fail-on error,warning,info: no hint but those the packages override (status $status)${hints:+; hints: $hints}" \
  equal "$status" 0
exit "$failed"
