#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The nodechain developers
# SPDX-License-Identifier: MIT
#
# Checks the RPM packages that `rpmbuild -ta` makes from the release tarball
# with the recipe in packaging/: their file names, versions and licence; the
# files of each, exactly, in the RPM library directory (%{_libdir}, not
# Debian's multiarch one), with no file in two packages; what each requires
# and provides; the licence file, the compressed manual pages, the .pc file
# and the CMake package; rpmlint's verdict (nothing reported, errors and
# warnings alike, but what packaging/nodechain.rpmlintrc filters as right
# for these packages, each filter after its reason, none unused); and the
# programs, unpacked from the packages into a scratch root and run from
# there.
#
# usage: check_rpm.sh build SOURCE_DIR RPM_DIR VERSION [reuse]
#          makes the release tarball of SOURCE_DIR (in a git checkout as the
#          dist preset makes it, of HEAD; else a copy of the files less
#          build/ and .git),
#          runs `rpmbuild -ta` on it in a temporary _topdir, with umask
#          022, moves the packages to RPM_DIR, then checks them there; with
#          reuse, checks the packages in RPM_DIR rather than build them
#          again if they were built from the same tarball (the same sha256:
#          the cache variable NODECHAIN_REUSE_RPMS, docs/testing.md)
#        check_rpm.sh check SOURCE_DIR RPM_DIR VERSION
#          checks the packages in RPM_DIR
#        check_rpm.sh can-fail SOURCE_DIR RPM_DIR VERSION
#          checks packages remade from those in RPM_DIR, and copies of the
#          source files the check reads, each wrong in one way: every one
#          must fail, for that reason
# VERSION is the recipe's Version-Release without the distribution's
# %{?dist}: 1.0.0-1. A missing tool skips the check, unless
# NODECHAIN_REQUIRE_TOOLS=1 is set; then it fails.
set -euo pipefail
# shellcheck source=checks.sh
source "$(dirname "$0")/checks.sh"
mode=$1 source=$2 dir=$3 version=$4 reuse=${5:-}
[[ -z $reuse || ($mode == build && $reuse == reuse) ]] ||
  { echo "FAIL usage: check_rpm.sh build SOURCE_DIR RPM_DIR VERSION [reuse] (not '$reuse' in mode $mode)"; exit 1; }
# A build that skips leaves its reason for the checks of its packages.
[[ $mode != build ]] || { skip_record=$dir/skipped; rm -f "$skip_record"; }
[[ $mode != can-fail ]] || skipped_before "$dir/skipped" "the packages"
# The RPM recipe, in packaging/; rpmbuild -ta finds it by its suffix.
recipe=nodechain.spec

# The packages are for this machine, and read with its binutils.
READELF=readelf
optional rpm rpm
optional rpmlint rpmlint
# rpmlint needs both, to read the packages; so does unpack.
require rpm2cpio cpio
optional "$READELF" binutils
[[ $mode == check ]] || optional rpmbuild rpm
make_work_dir

upstream=${version%-*}
# What this machine's rpm builds: the distribution tag of the release
# (empty on Debian), the architecture, the library directory, the
# architecture's mark on dependencies, and that of 64-bit sonames.
if ! { dist=$(rpm --eval '%{?dist}') && arch=$(rpm --eval '%{_target_cpu}') && libdir=$(rpm --eval '%{_libdir}') &&
  isa=$(rpm --eval '%{?_isa}') && bits=$(rpm --eval '%{__isa_bits}'); }; then
  echo "FAIL rpm --eval cannot tell the architecture and directories of this machine's packages"
  exit 1
fi
full=$version$dist
marker=
[[ $bits != 64 ]] || marker='(64bit)'
packages=(nodechain nodechain-devel nodechain-tools)
# Whether this rpm also makes a package of the debug information that it
# strips, by its own setting (Debian 13's rpm 4.20 does, Debian 12's does
# not); that package is rpm's and is not checked further.
debug_packages=()
[[ $(rpm --eval '%{?_enable_debug_packages}') != 1 ]] || debug_packages=(nodechain-debuginfo)
# That package is made by find-debuginfo, which strips the files with
# eu-strip: without it the build fails on one processor, and on several the
# workers' failures are lost and the files left unstripped.
((${#debug_packages[@]} == 0)) || [[ $mode == check ]] || optional eu-strip elfutils
rpm_of() { echo "$dir/$1-$full.$arch.rpm"; }
srpm=$dir/nodechain-$full.src.rpm
# unpack ROOT RPM...: the files of the packages, in ROOT as rpm would install
# them, without rpm --root, which rpm 4.20 and later can only do where the
# caller may chroot.
unpack() {
  local root=$1 package
  shift
  mkdir -p "$root"
  for package in "$@"; do
    rpm2cpio "$package" | (cd "$root" && cpio --extract --make-directories --preserve-modification-time --quiet) ||
      return 1
  done
}

# can_fail: the check on wrong packages and sources.
can_fail() {
  # The packages are remade, each variant with one fault, from the files of
  # those in $dir (unpacked into a tree) and the recipe itself, less
  # its %prep, %build and %check and with an %install that copies the tree:
  # a remade set with no fault must pass as the original does.
  local base=$work/base
  mkdir "$base"
  if ! logged "$work/base.log" unpack "$base/root" "$(rpm_of nodechain)" "$(rpm_of nodechain-devel)" \
    "$(rpm_of nodechain-tools)"; then
    echo "FAIL cannot unpack the packages of $dir to remake them"
    exit 1
  fi
  # rpm makes the build ID links of the files it packages (rpm 4.18) or of
  # those whose debug information it packages (4.20 and later; the remade
  # files have none left): the remade packages carry the originals' links,
  # listed as they were, and rpm makes none of its own.
  local package with_links=
  for package in "${packages[@]}"; do
    rpm -qp --qf '[%{FILEMODES:perms} %{FILENAMES}\n]' "$(rpm_of "$package")" |
      sed -n 's|^d[^ ]* \(/usr/lib/\.build-id.*\)|%dir \1|p; s|^l[^ ]* \(/usr/lib/\.build-id/.*\)|\1|p' \
        >"$base/$package.links" || { echo "FAIL cannot list the files of $(rpm_of "$package")"; exit 1; }
    [[ ! -s $base/$package.links ]] || with_links+=" $package"
  done
  # shellcheck disable=SC2016 # the macros are rpm's
  awk -v links="$with_links " -v install='cp -a %{repack_tree}/usr %{buildroot}/
rm -rf %{buildroot}/usr/share/licenses
cp %{repack_tree}/usr/share/licenses/nodechain/LICENSE .' '
    BEGIN { print "%global __os_install_post %{nil}"; print "%global _build_id_links none" }
    /^%(prep|build|install|check|files|package|description|changelog|pre|post|preun|postun|pretrans|posttrans|conf)([[:space:]]|$)/ {
      skip = $1 == "%prep" || $1 == "%build" || $1 == "%check" || $1 == "%install"
      package = "nodechain" ($2 == "" ? "" : "-" $2)
      if ($1 == "%files" && index(links, " " package " ")) $0 = $0 " -f %{repack_tree}/../" package ".links"
      if (!skip || $1 == "%install") print
      if ($1 == "%install") print install
      next
    }
    !skip && !/^(Source[0-9]*|BuildRequires):/ { print }' "$source/packaging/$recipe" >"$base/$recipe"
  # Writable, from a read-only tree too: the variants change them.
  mkdir "$base/source"
  tar -C "$source" --mode=u+w -c "packaging/$recipe" packaging/nodechain.rpmlintrc packaging/nodechain-rpmlint.toml \
    LICENSE people/tests/report.txt probe/tests/little_endian.txt probe/tests/big_endian.txt | tar -x -C "$base/source"

  local names=() patterns=()
  # variant NAME PATTERN WHERE COMMAND...: remade packages, and a copy of the
  # source files, with COMMAND run in the variant's directory: WHERE is
  # before (on the recipe, root/ the unpacked files and source/, before
  # the packages are made) or after (in the directory of the packages made).
  # The check must fail on it with a FAIL line that matches PATTERN.
  variant() {
    local name=$1 pattern=$2 where=$3 variant_dir=$work/$1.d
    shift 3
    names+=("$name") patterns+=("$pattern")
    cp -a "$base" "$variant_dir"
    mkdir "$work/$name"
    remake() {
      if [[ $where == before ]]; then (cd "$variant_dir" && "$@") || return 1; fi
      rpmbuild -bb --nodeps --define "_topdir $variant_dir/top" --define "repack_tree $variant_dir/root" \
        "$variant_dir/$recipe" &&
        mv "$variant_dir"/top/RPMS/*/*.rpm "$work/$name/" && cp "$srpm" "$dir/rpmbuild.log" "$work/$name/" || return 1
      # The files are stripped already, so rpm finds no debug information
      # to package: the original's package of it stands in.
      for package in "${debug_packages[@]}"; do
        [[ -e $work/$name/$(basename "$(rpm_of "$package")") ]] || cp "$(rpm_of "$package")" "$work/$name/" || return 1
      done
      if [[ $where == after ]]; then (cd "$work/$name" && "$@") || return 1; fi
    }
    logged "$work/$name.log" remake "$@" || { echo "FAIL cannot make the variant $name"; exit 1; }
  }
  # Changes made in a variant's directory.
  set_tag() { sed -i -E "s/^($1:[[:space:]]+).*/\1$2/" "$recipe"; } # TAG VALUE, in every package
  extra_doc_file() {
    mkdir -p root/usr/share/doc/nodechain && echo "Read me." >root/usr/share/doc/nodechain/README &&
      sed -i 's|^%license LICENSE$|&\n%{_datadir}/doc/nodechain/README|' "$recipe"
  }
  no_static_library() { rm "root$libdir/libnodechain.a" && sed -i '/libnodechain\.a$/d' "$recipe"; }
  regzip() { gunzip "$1" && gzip -9 "${1%.gz}"; } # with name and time stamp
  append() { printf '%s\n' "$2" >>"$1"; }          # FILE LINE
  devel_with_a_range() {
    sed -i '/^%package *devel$/,/^%description/s/^Requires:\( *\)%{name}%{?_isa} = .*/Requires:\1%{name}%{?_isa} >= %{version}/' \
      "$recipe"
  }
  long_description_line() {
    sed -i '/^%description *tools$/a This line of the description is longer than the eighty characters that rpmlint allows.' \
      "$recipe"
  }
  filter_unused() {
    # shellcheck disable=SC2016 # a regular expression
    printf '%s\n' '# A tag that none of the packages raises.' 'addFilter(r" W: no-binary$")' >>"$rpmlintrc"
  }
  local man=root/usr/share/man rpmlintrc=source/packaging/nodechain.rpmlintrc
  variant remade '' before true
  variant file_too_many '^FAIL nodechain holds exactly' before extra_doc_file
  variant file_missing '^FAIL nodechain-devel holds exactly' before no_static_library
  variant page_not_compressed '^FAIL nodechain-devel holds exactly' before gunzip "$man/man3/nodechain.3.gz"
  variant page_with_time_stamp '^FAIL /usr/share/man/man1/person_db.1.gz is compressed with gzip -9n' before \
    regzip "$man/man1/person_db.1.gz"
  variant wrong_licence '^FAIL nodechain License' before set_tag License GPL-2.0-or-later
  variant devel_with_a_range '^FAIL nodechain-devel Requires' before devel_with_a_range
  # shellcheck disable=SC2016 # ${prefix} is pkg-config's
  variant pc_in_multiarch_dir '^FAIL nodechain.pc libdir' before \
    sed -i 's|^libdir=.*|libdir=${prefix}/lib/x86_64-linux-gnu|' "root$libdir/pkgconfig/nodechain.pc"
  variant program_not_running '^FAIL unpacked person_db_shared prints the report' before \
    cp root/usr/bin/endian_probe root/usr/bin/person_db_shared
  variant program_with_debug_info '^FAIL the ELF files hold no debug information' before \
    objcopy --add-section .debug_info="$recipe" root/usr/bin/person_db
  # Where rpm strips the symbol tables too (find-debuginfo), one left fails.
  ((${#debug_packages[@]} == 0)) || variant program_with_symbols '^FAIL the ELF files hold no symbol table' before \
    objcopy --add-symbol nodechain_left=.text:0 root/usr/bin/person_db
  variant tool_missing_in_build '^FAIL rpmbuild ran every tool it called' after \
    append rpmbuild.log '/usr/bin/find-debuginfo: line 1: eu-strip: command not found'
  # reports TAG: rpmlint's verdict fails, and names TAG among what it reports.
  reports() { echo "^FAIL rpmlint --strict with the project's filters: .*reports: (.* )?$1( |\$)"; }
  variant rpmlint_error "$(reports description-line-too-long)" before long_description_line
  variant filter_unused "$(reports unused-rpmlintrc-filter)" before filter_unused
  # A warning, which --strict makes count.
  variant warning_not_filtered "$(reports no-url-tag)" before sed -i '/: \[EW\]: no-url-tag\$/d' "$rpmlintrc"
  variant filter_without_reason '^FAIL nodechain.rpmlintrc: each filter follows a comment' before \
    sed -i '/^# Fedora does not use the Group tag/d' "$rpmlintrc"
  variant another_version '^FAIL the packages are' before set_tag Version 1.0.1
  variant package_missing '^FAIL the packages are' after rm "nodechain-tools-$full.$arch.rpm"

  # All at once: each check unpacks into a scratch root of its own.
  check_variant() { bash "$0" check "$work/${names[$1]}.d/source" "$work/${names[$1]}" "$version"; }
  check_variants check_variant

  # The build, from a copy of the source tree (no git checkout) whose recipe
  # gives another version: rpmbuild -ta finds no tarball of that name,
  # and stops.
  local copy=$work/another-version-tree status verdict
  copy_tree "$source" "$copy" || { echo "FAIL cannot copy $source to $copy"; exit 1; }
  sed -i -E 's/^(Version:[[:space:]]+).*/\11.0.1/' "$copy/packaging/$recipe"
  # Told to reuse, it builds all the same: the digest kept beside the
  # packages there is another tarball's.
  mkdir "$work/not-built"
  echo 0000 >"$work/not-built/tarball.sha256"
  status=0
  bash "$0" build "$copy" "$work/not-built" "$version" reuse >"$work/build.out" 2>&1 || status=$?
  verdict=$(grep -m1 '^FAIL rpmbuild -ta' "$work/build.out") || verdict=
  expect "build with a recipe of another version fails (status $status): ${verdict:-no FAIL line for rpmbuild -ta}" \
    test "$status" -eq 1 -a -n "$verdict"

  check_packages() { bash "$0" check "$source" "$dir" "$version"; }
  missing_tool_ends_check rpmlint check_packages bash dirname rpm "$READELF"
}

case $mode in
  build)
    # The files that the build makes, the source package's among them, are
    # as a plain rpmbuild makes them, whatever the caller's umask (0002
    # gives rpmlint's strange-permission 664), as dpkg-buildpackage does.
    umask 022
    tarball=$work/nodechain-$upstream.tar.gz
    if git_top "$source"; then
      how="git archive of HEAD, as the dist preset makes it (cmake/NodechainDist.cmake)"
      changed=$(git -C "$source" status --porcelain 2>/dev/null | wc -l) || changed=unknown
      [[ $changed == 0 ]] ||
        echo "note: the tarball holds HEAD; what git status lists ($changed paths) is not in it"
    else
      how="the files of $source, less its build trees (not a git checkout)"
    fi
    expect "the release tarball $(basename "$tarball"), from $how" logged "$work/tarball.log" \
      release_tarball "$source" "$upstream" "$work"
    ((failed == 0)) || exit 1
    # The packages of a plain rpmbuild, none of the caller's build
    # settings. --nodeps: rpmbuild checks the BuildRequires against the rpm database,
    # which on Debian holds none of the packages dpkg installed; the build
    # then fails itself on anything missing.
    build_rpms() {
      without_build_settings rpmbuild -ta --nodeps --define "_topdir $work/rpmbuild" "$tarball"
    }
    # With reuse (CI's second runs of the same suite), the packages an
    # earlier run built from this very tarball are checked again rather
    # than built again; the tarball's digest, kept beside them, tells.
    digest=$(sha256sum "$tarball" | cut -d ' ' -f 1) || { echo "FAIL cannot read the tarball's digest"; exit 1; }
    if [[ -n $reuse && -f $dir/tarball.sha256 && $(cat "$dir/tarball.sha256") == "$digest" ]]; then
      echo "ok   rpmbuild -ta not run again: the packages in $dir are from this very tarball (sha256 $digest)," \
        "and the build was told to reuse them"
    else
      rm -f "$dir/tarball.sha256" # a failed build leaves nothing to reuse
      start=$SECONDS
      expect "rpmbuild -ta --nodeps $(basename "$tarball"), %check included" logged "$work/build.log" build_rpms
      echo "     (took $((SECONDS - start)) s)"
      ((failed == 0)) || exit 1
      mkdir -p "$dir"
      rm -f "$dir"/*.rpm
      mv "$work"/rpmbuild/RPMS/*/*.rpm "$work"/rpmbuild/SRPMS/*.rpm "$dir"/
      cp "$work/build.log" "$dir/rpmbuild.log"
      echo "$digest" >"$dir/tarball.sha256"
    fi
    ;;
  check) ;;
  can-fail)
    can_fail
    exit "$failed"
    ;;
  *)
    echo "FAIL unknown mode $mode"
    exit 1
    ;;
esac

# The library directory is rpm's, not a multiarch one.
expect "rpm's library directory is $libdir, not a multiarch one" matches '^/usr/lib(64|32|x32)?$' "$libdir"
[[ $arch != x86_64 ]] || expect "rpm's library directory on x86_64 is /usr/lib64" equal "$libdir" /usr/lib64

# File names and versions: the three packages and the source package.
found=$(find "$dir" -maxdepth 1 -name '*.rpm' -printf '%f\n' | sort | paste -sd ' ') || found=
wanted=$(for package in "${packages[@]}" "${debug_packages[@]}"; do basename "$(rpm_of "$package")"; done; basename "$srpm")
wanted=$(sort <<<"$wanted" | paste -sd ' ')
expect "the packages are $wanted (found: ${found:-none})" equal "$found" "$wanted"
for path in "$(rpm_of nodechain)" "$(rpm_of nodechain-devel)" "$(rpm_of nodechain-tools)" "$srpm"; do
  [[ -f $path ]] || { echo "FAIL $path is missing; nothing more to check"; exit 1; }
done
query() { rpm -qp --qf "$2" "$1" 2>/dev/null; } # RPM FORMAT
for package in "${packages[@]}"; do
  fields=$(query "$(rpm_of "$package")" '%{NAME} %{VERSION}-%{RELEASE} %{ARCH} %{SOURCERPM}') || fields=unreadable
  expect "$package: Name, Version-Release $full, Arch $arch, built from $(basename "$srpm") (found: $fields)" \
    equal "$fields" "$package $full $arch $(basename "$srpm")"
  licence=$(query "$(rpm_of "$package")" '%{LICENSE}') || licence=unreadable
  expect "$package License: MIT (found: $licence)" equal "$licence" MIT
done
licence=$(query "$srpm" '%{LICENSE}') || licence=unreadable
expect "nodechain.src License: MIT (found: $licence)" equal "$licence" MIT
sources=$(rpm -qlp "$srpm" 2>/dev/null | sort | paste -sd ' ') || sources=unreadable
expect "the source package holds nodechain-$upstream.tar.gz and $recipe (found: $sources)" \
  equal "$sources" "nodechain-$upstream.tar.gz $recipe"

# Unpacked into a scratch root: the files, their build IDs and the programs
# are read from there.
root=$work/root
if ! logged "$work/unpack.log" unpack "$root" "$(rpm_of nodechain)" "$(rpm_of nodechain-devel)" "$(rpm_of nodechain-tools)"; then
  echo "FAIL rpm2cpio | cpio -i the three packages into a scratch root; nothing more to check"
  exit 1
fi
echo "ok   rpm2cpio | cpio -i the three packages into a scratch root"

# Contents: mode, owner, path and link target of every entry.
contents() {
  query "$(rpm_of "$1")" '[%{FILEMODES:perms} %{FILEUSERNAME}/%{FILEGROUPNAME} %{FILENAMES} -> %{FILELINKTOS}\n]' |
    sed 's/ -> $//' | sort
}
# build_id_links PATH...: the link rpm adds under /usr/lib/.build-id for
# each ELF file (its build ID read from the unpacked file), and their
# directories.
build_id_links() {
  local path id
  echo "drwxr-xr-x root/root /usr/lib/.build-id"
  for path in "$@"; do
    id=$("$READELF" -n "$root$path" 2>/dev/null | sed -n 's/^ *Build ID: *//p') || id=
    if [[ -z $id ]]; then
      echo "(no build ID in $path)"
      continue
    fi
    echo "drwxr-xr-x root/root /usr/lib/.build-id/${id:0:2}"
    echo "lrwxrwxrwx root/root /usr/lib/.build-id/${id:0:2}/${id:2} -> ../../../..$path"
  done
}
cat >"$work/nodechain.wanted" <<EOF
$(build_id_links "$libdir/libnodechain.so.$upstream")
$(package_files library "$libdir" "$upstream" -rwxr-xr-x)
drwxr-xr-x root/root /usr/share/licenses/nodechain
-rw-r--r-- root/root /usr/share/licenses/nodechain/LICENSE
EOF
cat >"$work/nodechain-devel.wanted" <<EOF
drwxr-xr-x root/root /usr/include/nodechain
drwxr-xr-x root/root $libdir/cmake/nodechain
$(package_files development "$libdir")
EOF
cat >"$work/nodechain-tools.wanted" <<EOF
$(build_id_links /usr/bin/endian_probe /usr/bin/person_db /usr/bin/person_db_shared)
$(package_files tools)
EOF
for package in "${packages[@]}"; do
  contents "$package" >"$work/$package.found" || { echo "FAIL cannot list the files of $package"; exit 1; }
done
packages_hold_exactly "${packages[@]}"

# Dependencies: the C library's versions (libc.so.6(GLIBC_...)) are written
# as libc.so.6(*); the rpmlib() features rpm requires of itself are left out.
dependencies() { # PACKAGE requires|provides
  rpm -qp "--$2" "$(rpm_of "$1")" 2>/dev/null | sed -E '/^rpmlib\(/d; s/^libc\.so\.6\((GLIBC_[0-9.]+)?\)/libc.so.6(*)/' |
    sort -u | paste -sd ';' | sed 's/;/; /g'
}
dependencies_are() { # PACKAGE requires|provides DEPENDENCY...
  local package=$1 kind=$2 found wanted
  shift 2
  found=$(dependencies "$package" "$kind") || found=unreadable
  wanted=$(printf '%s\n' "$@" | sort -u | paste -sd ';' | sed 's/;/; /g')
  expect "$package ${kind^}: $wanted${found:+ (found: $found)}" equal "$found" "$wanted"
}
libc=("libc.so.6(*)$marker" 'rtld(GNU_HASH)')
dependencies_are nodechain requires "${libc[@]}"
dependencies_are nodechain provides "libnodechain.so.1()$marker" "nodechain = $full" "nodechain$isa = $full"
# -devel: this very build of the library; pkg-config for the .pc file.
dependencies_are nodechain-devel requires "nodechain$isa = $full" /usr/bin/pkg-config
dependencies_are nodechain-devel provides "nodechain-devel = $full" "nodechain-devel$isa = $full" \
  "nodechain-static = $full" "pkgconfig(nodechain) = $upstream"
dependencies_are nodechain-tools requires "${libc[@]}" "libnodechain.so.1()$marker" "nodechain$isa = $full"
dependencies_are nodechain-tools provides "nodechain-tools = $full" "nodechain-tools$isa = $full"

# brp-strip has stripped the debug information from the ELF files (it
# strips nothing, silently, without the file command).
unstripped=$(for path in "$libdir/libnodechain.so.$upstream" /usr/bin/endian_probe /usr/bin/person_db \
  /usr/bin/person_db_shared; do
  # grep reads it all: with -q it could stop early, and pipefail would count
  # readelf's broken pipe against the file.
  sections=$("$READELF" -S -W "$root$path" 2>/dev/null) || { echo "$path (unreadable)"; continue; }
  grep ' \.debug_info ' <<<"$sections" >/dev/null && echo "$path"
done) || true
expect "the ELF files hold no debug information${unstripped:+; these do: $unstripped}" equal "$unstripped" ""
# Where rpm makes the debug package, find-debuginfo has stripped the symbol
# tables too, as Fedora ships the files.
if ((${#debug_packages[@]})); then
  unstripped=$(for path in "$libdir/libnodechain.so.$upstream" /usr/bin/endian_probe /usr/bin/person_db \
    /usr/bin/person_db_shared; do
    sections=$("$READELF" -S -W "$root$path" 2>/dev/null) || { echo "$path (unreadable)"; continue; }
    grep ' \.symtab ' <<<"$sections" >/dev/null && echo "$path"
  done) || true
  expect "the ELF files hold no symbol table (stripped by find-debuginfo)${unstripped:+; these do: $unstripped}" \
    equal "$unstripped" ""
fi

# rpmbuild's log shows no tool missing: a step of rpm's own after %install
# (find-debuginfo's eu-strip, brp-strip's file) that finds no tool may say so
# and go on. The log is the build's, kept beside the packages.
if [[ -f $dir/rpmbuild.log ]]; then
  missing=$(grep -E ': (command )?not found$' "$dir/rpmbuild.log" | sort -u | paste -sd ';') || missing=
  expect "rpmbuild ran every tool it called${missing:+; its log says: $missing}" equal "$missing" ""
else
  echo "FAIL $dir/rpmbuild.log is not there: the build's log is read for missing tools"
  failed=1
fi

# The licence file is the source tree's, marked as a licence.
flags=$(query "$(rpm_of nodechain)" '[%{FILENAMES} %{FILEFLAGS:fflags}\n]' | sed -n 's|^/usr/share/licenses/nodechain/LICENSE ||p') ||
  flags=unreadable
expect "/usr/share/licenses/nodechain/LICENSE is marked %license (flags: ${flags:-none})" equal "$flags" l
expect "/usr/share/licenses/nodechain/LICENSE is the source tree's LICENSE" cmp -s "$root/usr/share/licenses/nodechain/LICENSE" "$source/LICENSE"

compressed_with_gzip_9n "$root" /usr/share/man

# The package files name the library directory.
pc=$root$libdir/pkgconfig/nodechain.pc
pc_libdir=$(sed -n 's/^libdir=//p' "$pc" 2>/dev/null) || pc_libdir=
# shellcheck disable=SC2016 # ${prefix} is pkg-config's
expect "nodechain.pc libdir is \${prefix}${libdir#/usr} (found: ${pc_libdir:-none})" \
  equal "$pc_libdir" "\${prefix}${libdir#/usr}"
pc_prefix=$(sed -n 's/^prefix=//p' "$pc" 2>/dev/null) || pc_prefix=
expect "nodechain.pc prefix is /usr (found: ${pc_prefix:-none})" equal "$pc_prefix" /usr
# Every path the CMake package names below its prefix (/usr, three levels up
# from it) is in the packages; the libraries are in the library directory.
# shellcheck disable=SC2016 # ${_IMPORT_PREFIX} is CMake's
cmake_paths=$(cat "$root$libdir"/cmake/nodechain/nodechainTargets*.cmake 2>/dev/null |
  grep -o '"${_IMPORT_PREFIX}/[^"]*"' | sed 's|^"${_IMPORT_PREFIX}||; s|"$||' | sort -u) || cmake_paths=
absent=$(while read -r path; do [[ -e $root/usr$path ]] || echo "/usr$path"; done <<<"$cmake_paths")
expect "the CMake package names files that the packages hold${absent:+; not: $absent}" \
  test -n "$cmake_paths" -a -z "$absent"
libraries=$(grep '/libnodechain\.' <<<"$cmake_paths" | paste -sd ' ') || libraries=
expect "the CMake package names the libraries in $libdir (found: ${libraries:-none})" \
  equal "$libraries" "${libdir#/usr}/libnodechain.a ${libdir#/usr}/libnodechain.so.$upstream"

# The filters, those for every rpmlint release (nodechain.rpmlintrc) and
# those for some only (nodechain-rpmlint.toml), each follow a comment that
# gives their reason (one comment may head several filters, up to a blank
# line).
rpmlintrc=$source/packaging/nodechain.rpmlintrc
some_releases=$source/packaging/nodechain-rpmlint.toml
for filters in "$rpmlintrc" "$some_releases"; do
  reasons_given "$(basename "$filters"): each filter" "$filters" group
done

# rpmlint's verdict on the recipe and the packages, with the project's
# configuration and filters: its exit status, with --strict, which makes
# every message an error: 0 when it reports nothing that the filters do not
# take, 64 or 65 when it does, 66 past its badness threshold, anything else
# when it cannot run. A filter of the rpmlintrc that matches nothing is an
# error of its own, unused-rpmlintrc-filter. What it reports is named, not
# judged.
status=0
rpmlint --strict -r "$rpmlintrc" -c "$some_releases" "$source/packaging/$recipe" "$srpm" "$(rpm_of nodechain)" \
  "$(rpm_of nodechain-devel)" "$(rpm_of nodechain-tools)" >"$work/rpmlint" 2>&1 || status=$?
sed 's/^/    | /' "$work/rpmlint"
expect "rpmlint ran (status $status: 0, or 64 to 66 for what it reports)" \
  test "$status" -eq 0 -o "(" "$status" -ge 64 -a "$status" -le 66 ")"
reported=$(sed -nE 's/^[^ ]+ ?[EWI]: ([^ ]+).*/\1/p' "$work/rpmlint" | sort -u | paste -sd ' ') || reported=
expect "rpmlint --strict with the project's filters: nothing reported (status $status)${reported:+; reports: $reported}" \
  equal "$status" 0

# The programs, run from the scratch root; person_db_shared with the root's
# library directory, from which the loader takes libnodechain.so.1.
runs() { prints "$2" "${@:3}" "$root/usr/bin/$1"; } # PROGRAM EXPECTED [NAME=VALUE...]
report=$source/people/tests/report.txt
expect "unpacked person_db prints the report" runs person_db "$report"
expect "unpacked person_db_shared prints the report, with the unpacked library" \
  runs person_db_shared "$report" LD_LIBRARY_PATH="$root$libdir"
loaded=$(LD_TRACE_LOADED_OBJECTS=1 LD_LIBRARY_PATH=$root$libdir "$root/usr/bin/person_db_shared" 2>&1 |
  sed -n 's/^[[:space:]]*libnodechain\.so\.1 => \([^ ]*\) .*/\1/p') || loaded=
expect "  which loads $root$libdir/libnodechain.so.1 (found: ${loaded:-none})" \
  equal "$loaded" "$root$libdir/libnodechain.so.1"
byte_order=$("$READELF" -h "$root/usr/bin/endian_probe" 2>/dev/null | sed -n 's/^ *Data: *.*, \([a-z]*\) endian$/\1/p') ||
  byte_order=
expect "unpacked endian_probe prints the byte order its ELF header gives (${byte_order:-unknown})" \
  runs endian_probe "$source/probe/tests/${byte_order:-unknown}_endian.txt"
exit "$failed"
