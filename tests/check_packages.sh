#!/usr/bin/env bash
# Checks the Debian packages made by `cmake --workflow --preset package`:
# their file names and versions; their files, exactly, with no file in two
# packages; their Depends fields as dpkg-shlibdeps computed them; the control
# files of libnodechain1 (shlibs, symbols, the ldconfig trigger) and of the
# others; the compressed files; what lintian says (no error, and no warning
# that README.md's "Debian packages" section does not list); and the
# programs run from the unpacked packages.
#
# usage: check_packages.sh build SOURCE_DIR BUILD_DIR CMAKE CPACK VERSION
#          configures BUILD_DIR with the package preset, builds, runs cpack,
#          then checks the packages there
#        check_packages.sh check SOURCE_DIR PACKAGE_DIR VERSION
#          checks the packages in PACKAGE_DIR, cpack's output directory
#        check_packages.sh can-fail SOURCE_DIR PACKAGE_DIR VERSION
#          checks copies of those packages, each changed to be wrong in one
#          way: every one must fail, for that reason
# VERSION is the Debian version of the packages, 1.0.0-1. A missing tool
# skips the check, unless NODECHAIN_REQUIRE_TOOLS=1 is set; then it fails.
set -u -o pipefail
source "$(dirname "$0")/checks.sh"
mode=$1 source=$2 dir=$3
shift 3

# needs TOOL=DEBIAN_PACKAGE...: each tool, or a skip that names its package
# (a failure with NODECHAIN_REQUIRE_TOOLS=1).
needs() {
  local pair
  for pair in "$@"; do
    optional "${pair%%=*}" "${pair#*=}"
  done
}
# The packages are for this machine, and read with its binutils.
READELF=readelf
needs dpkg-deb=dpkg dpkg-architecture=dpkg-dev lintian=lintian readelf=binutils gzip=gzip

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# can_fail VERSION: the check on wrong copies of the packages in $dir.
can_fail() {
  local version=$1 arch multiarch
  arch=$(dpkg --print-architecture)
  multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH 2>/dev/null)
  local names=() patterns=()
  # variant NAME PATTERN PACKAGE COMMAND...: a copy of the packages in which
  # PACKAGE is unpacked, changed by COMMAND in its tree, and packed again; the
  # check must fail on it with a FAIL line that matches PATTERN.
  variant() {
    local name=$1 pattern=$2 package=$3 deb tree=$work/$1.tree
    shift 3
    names+=("$name") patterns+=("$pattern")
    mkdir "$work/$name"
    cp "$dir"/*.deb "$work/$name/"
    deb=$work/$name/${package}_${version}_$arch.deb
    dpkg-deb --raw-extract "$deb" "$tree" && (cd "$tree" && "$@") &&
      dpkg-deb --root-owner-group --build "$tree" "$deb" >/dev/null ||
      { echo "FAIL cannot make the variant $name"; exit 1; }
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
  local page=usr/share/man/man3/nodechain.3.gz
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
  variant no_ldconfig_trigger '^FAIL lintian: no errors' libnodechain1 rm DEBIAN/triggers
  variant unlisted_lintian_warning '^FAIL lintian warning description-synopsis-starts-with-article is listed' nodechain-tools \
    sed -i 's/^Description: /Description: The /' DEBIAN/control
  variant program_not_running '^FAIL unpacked person_db_shared' nodechain-tools cp usr/bin/endian_probe usr/bin/person_db_shared
  variant another_version '^FAIL the packages are' libnodechain1 true
  mv "$work/another_version/libnodechain1_${version}_$arch.deb" "$work/another_version/libnodechain1_${version}1_$arch.deb"

  # All at once: each runs lintian, which takes seconds.
  local name i status verdict
  for name in "${names[@]}"; do
    (bash "$0" check "$source" "$work/$name" "$version" >"$work/$name.out" 2>&1; echo $? >"$work/$name.status") &
  done
  wait
  for i in "${!names[@]}"; do
    name=${names[i]}
    status=$(cat "$work/$name.status")
    if [[ -z ${patterns[i]} ]]; then
      expect "$name: passes (status $status)" equal "$status" 0
      ((status == 0)) || sed 's/^/    | /' "$work/$name.out"
    else
      verdict=$(grep -m1 -E -- "${patterns[i]}" "$work/$name.out")
      expect "$name fails (status $status): ${verdict:-no FAIL line matching ${patterns[i]}}" \
        test "$status" -eq 1 -a -n "$verdict"
    fi
  done

  # Without lintian: a failure when the tools are required, else a skip.
  mkdir "$work/bin"
  for tool in bash dirname dpkg-deb dpkg-architecture; do
    ln -s "$(command -v "$tool")" "$work/bin/$tool"
  done
  PATH=$work/bin NODECHAIN_REQUIRE_TOOLS='' bash "$0" check "$source" "$dir" "$version" \
    >"$work/out" 2>&1
  status=$?
  expect "lintian missing: skips (status $status): $(head -n 1 "$work/out")" equal "$status" 77
  PATH=$work/bin NODECHAIN_REQUIRE_TOOLS=1 bash "$0" check "$source" "$dir" "$version" \
    >"$work/out" 2>&1
  status=$?
  expect "lintian missing, NODECHAIN_REQUIRE_TOOLS=1: fails (status $status): $(head -n 1 "$work/out")" \
    equal "$status" 1
}

case $mode in
  build)
    cmake=$1 cpack=$2 version=$3
    # cpack, and the dpkg-shlibdeps and file it runs.
    needs "$cpack=cmake" dpkg-shlibdeps=dpkg-dev file=file
    build_packages() {
      "$cmake" -S "$source" --preset package -B "$dir" && "$cmake" --build "$dir" && (cd "$dir" && "$cpack" -G DEB)
    }
    rm -f "$dir"/*.deb
    expect "configure (package preset), build and cpack -G DEB in $dir" logged "$work/build.log" build_packages
    ((failed == 0)) || exit 1
    ;;
  check)
    version=$1
    ;;
  can-fail)
    version=$1
    can_fail "$version"
    exit $failed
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
deb() { echo "$dir/${1}_${version}_$arch.deb"; }

# File names and versions: the three packages and nothing else.
found=$(cd "$dir" && ls -1 -- *.deb 2>/dev/null | sort | paste -sd ' ')
wanted=$(for package in "${packages[@]}"; do basename "$(deb "$package")"; done | sort | paste -sd ' ')
expect "the packages are $wanted (found: ${found:-none})" equal "$found" "$wanted"
for package in "${packages[@]}"; do
  [[ -f $(deb "$package") ]] || { echo "FAIL $(deb "$package") is missing; nothing more to check"; exit 1; }
done
field() { dpkg-deb --field "$(deb "$1")" "$2"; }
for package in "${packages[@]}"; do
  expect "$package: Package, Version $version, Architecture $arch" \
    equal "$(field "$package" Package)/$(field "$package" Version)/$(field "$package" Architecture)" \
    "$package/$version/$arch"
done

# Contents: mode, owner and path of every entry (link targets too), less the
# top directory, which CPack lists in some archives and not in others.
contents() {
  dpkg-deb --contents "$(deb "$1")" | awk '{ $3 = $4 = $5 = ""; print }' | sed -E 's/ +/ /g; s| \./| /|' |
    grep -v ' /$' | sort
}
directories() { # PATH...: each directory and the directories above it
  local path
  for path in "$@"; do
    while [[ -n $path ]]; do
      echo "drwxr-xr-x root/root /$path/"
      [[ $path == */* ]] && path=${path%/*} || path=
    done
  done | sort -u
}
docs() { # PACKAGE
  printf -- '-rw-r--r-- root/root /usr/share/doc/%s/%s\n' "$1" changelog.Debian.gz "$1" copyright
  directories "usr/share/doc/$1"
}
cat >"$work/libnodechain1.wanted" <<EOF
lrwxrwxrwx root/root /$libdir/libnodechain.so.1 -> libnodechain.so.$upstream
-rw-r--r-- root/root /$libdir/libnodechain.so.$upstream
$(docs libnodechain1)
$(directories "$libdir")
EOF
cat >"$work/libnodechain-dev.wanted" <<EOF
-rw-r--r-- root/root /usr/include/nodechain/dll.h
lrwxrwxrwx root/root /$libdir/libnodechain.so -> libnodechain.so.1
-rw-r--r-- root/root /$libdir/cmake/nodechain/nodechainConfig.cmake
-rw-r--r-- root/root /$libdir/cmake/nodechain/nodechainConfigVersion.cmake
-rw-r--r-- root/root /$libdir/cmake/nodechain/nodechainTargets-release.cmake
-rw-r--r-- root/root /$libdir/cmake/nodechain/nodechainTargets.cmake
-rw-r--r-- root/root /$libdir/pkgconfig/nodechain.pc
-rw-r--r-- root/root /usr/share/man/man3/add_data_to_dll.3.gz
-rw-r--r-- root/root /usr/share/man/man3/get_new_dll.3.gz
-rw-r--r-- root/root /usr/share/man/man3/nodechain.3.gz
$(docs libnodechain-dev)
$(directories usr/include/nodechain "$libdir/cmake/nodechain" "$libdir/pkgconfig" usr/share/man/man3)
EOF
cat >"$work/nodechain-tools.wanted" <<EOF
-rwxr-xr-x root/root /usr/bin/endian_probe
-rwxr-xr-x root/root /usr/bin/person_db
-rwxr-xr-x root/root /usr/bin/person_db_shared
-rw-r--r-- root/root /usr/share/man/man1/endian_probe.1.gz
-rw-r--r-- root/root /usr/share/man/man1/person_db.1.gz
lrwxrwxrwx root/root /usr/share/man/man1/person_db_shared.1.gz -> person_db.1.gz
$(docs nodechain-tools)
$(directories usr/bin usr/share/man/man1)
EOF
for package in "${packages[@]}"; do
  sort -u "$work/$package.wanted" -o "$work/$package.wanted"
  contents "$package" >"$work/$package.found"
  difference=$(diff "$work/$package.wanted" "$work/$package.found" | grep '^[<>]' | sed 's/^</    missing:/; s/^>/    extra:  /')
  expect "$package holds exactly its $(wc -l <"$work/$package.wanted") entries${difference:+:
$difference}" equal "$difference" ""
done
# Directories may be shared; files and links belong to one package only.
shared=$(for package in "${packages[@]}"; do grep -v '^d' "$work/$package.found" | cut -d ' ' -f 3; done | sort | uniq -d)
expect "no file is in two packages${shared:+: $shared}" equal "$shared" ""

# Dependencies, as dpkg-shlibdeps found them, and other fields (dpkg-deb
# gives a Multi-Arch field that is not there as "no").
libc='libc6 \(>= [0-9][0-9.]*\)'
depends=$(field libnodechain1 Depends)
expect "libnodechain1 Depends: $depends" matches "^$libc$" "$depends"
depends=$(field libnodechain-dev Depends)
expect "libnodechain-dev Depends: $depends" equal "$depends" "libnodechain1 (= $version)"
depends=$(field nodechain-tools Depends)
expect "nodechain-tools Depends: $depends" matches "^$libc, libnodechain1 \(>= ${upstream//./\\.}\)$" "$depends"
for package_field in libnodechain1/Section=libs libnodechain-dev/Section=libdevel nodechain-tools/Section=utils \
  libnodechain1/Multi-Arch=same libnodechain-dev/Multi-Arch=same nodechain-tools/Multi-Arch=no \
  libnodechain1/Priority=optional libnodechain-dev/Priority=optional nodechain-tools/Priority=optional; do
  package=${package_field%%/*} name=${package_field#*/} name=${name%%=*} value=${package_field#*=}
  expect "$package $name: $value" equal "$(field "$package" "$name")" "$value"
done

# Control files.
members() { dpkg-deb --ctrl-tarfile "$(deb "$1")" | tar -t | grep -v '^\./$' | sed 's|^\./||' | sort | paste -sd ' '; }
member() { dpkg-deb --ctrl-tarfile "$(deb "$1")" | tar -xO "./$2"; }
expect "libnodechain1 control files: $(members libnodechain1)" \
  equal "$(members libnodechain1)" "control md5sums shlibs symbols triggers"
for package in libnodechain-dev nodechain-tools; do
  expect "$package control files: $(members "$package")" equal "$(members "$package")" "control md5sums"
done
mkdir "$work/root"
for package in "${packages[@]}"; do
  dpkg-deb --extract "$(deb "$package")" "$work/root"
done
soname=$("$READELF" -d "$work/root/$libdir/libnodechain.so.$upstream" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
expect "libnodechain.so.$upstream has SONAME libnodechain.so.1 (found: $soname)" equal "$soname" libnodechain.so.1
shlibs=$(member libnodechain1 shlibs)
expect "shlibs: $shlibs" equal "$shlibs" "${soname%.so.*} ${soname##*.so.} libnodechain1 (>= $upstream)"
member libnodechain1 symbols >"$work/symbols"
expect "symbols is packaging/libnodechain1.symbols" cmp -s "$work/symbols" "$source/packaging/libnodechain1.symbols"
expect "the packaged library exports what the symbols file lists" logged "$work/symbols.log" \
  env NODECHAIN_SANITIZE=0 OBJDUMP=objdump bash "$(dirname "$0")/check_symbols.sh" check \
  "$work/root/$libdir/libnodechain.so.$upstream" "$work/symbols" "$version"
expect "triggers: activate-noawait ldconfig" equal "$(member libnodechain1 triggers)" "activate-noawait ldconfig"

# gzip -9n: no file name, no time stamp, best compression (the header's
# flags, modification time and extra flags bytes), as lintian asks.
while IFS= read -r -d '' gz; do
  header=$(od -An -tx1 -j3 -N6 "$gz" | tr -d ' \n')
  expect "${gz#"$work/root"} is compressed with gzip -9n (header $header)" equal "$header" 000000000002
done < <(find "$work/root" -name '*.gz' -type f -print0)

# lintian: no errors; each warning in the list of README.md's "Debian
# packages" section, as a line "- `tag`...".
readme=$(awk '/^## / { section = ($0 == "## Debian packages") } section' "$source/README.md")
mapfile -t debs < <(for package in "${packages[@]}"; do deb "$package"; done)
# Status 1 means lintian found errors, counted below; 2 that it could not run.
lintian --tag-display-limit 0 "${debs[@]}" >"$work/lintian" 2>"$work/lintian.err"
status=$?
expect "lintian ran (status $status)" test "$status" -le 1
sed 's/^/    | /' "$work/lintian" "$work/lintian.err"
errors=$(grep -c '^E: ' "$work/lintian")
expect "lintian: no errors (found $errors)" equal "$errors" 0
while read -r tag; do
  expect "lintian warning $tag is listed in README.md's Debian packages section" matches "^- \`$tag\`" "$readme"
done < <(sed -n 's/^W: [^:]*: \([^ ]*\).*/\1/p' "$work/lintian" | sort -u)

# The programs run from the unpacked packages.
report=$source/people/tests/report.txt
runs() { LD_LIBRARY_PATH=$work/root/$libdir "$work/root/usr/bin/$1" | cmp -s - "$report"; }
expect "unpacked person_db prints the report" runs person_db
expect "unpacked person_db_shared prints the report, with the unpacked library" runs person_db_shared
exit $failed
