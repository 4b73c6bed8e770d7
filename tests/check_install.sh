#!/usr/bin/env bash
# Installs the build into a temporary prefix, moves the tree elsewhere, and
# checks what a user of the installed library meets: the files and links, the
# programs, and a C program built with find_package and with pkg-config. Then
# the library alone, installed with an absolute library directory as
# distributions give it, through pkg-config again.
#
# usage: check_install.sh SOURCE_DIR BUILD_DIR CMAKE GENERATOR C_COMPILER CXX_COMPILER
# The consumers are compiled with NODECHAIN_CONSUMER_CFLAGS, if set.
set -u
source "$(dirname "$0")/checks.sh"
source=$1 build=$2 cmake=$3 generator=$4 cc=$5 cxx=$6
read -ra consumer_flags <<<"${NODECHAIN_CONSUMER_CFLAGS:-}"
consumers=$source/tests/consumers
report=$source/people/tests/report.txt
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'c\nb\na\n' >"$work/consumer.expected"

prints_consumer_lines() { # LIBDIR PROGRAM
  LD_LIBRARY_PATH=$1 "$2" | cmp -s - "$work/consumer.expected"
}

expect "cmake --install to a new prefix" logged "$work/install.log" "$cmake" --install "$build" --prefix "$work/installed"
# Paths in the package files must not depend on where the tree was installed.
mv "$work/installed" "$work/moved"
prefix=$work/moved
pcfile=$(find "$prefix" -name nodechain.pc)
libdir=$(dirname "$(dirname "$pcfile")")

for program in person_db person_db_shared endian_probe; do
  expect "bin/$program" test -x "$prefix/bin/$program"
done
expect "${libdir#"$prefix"/}/libnodechain.so.1.0.0" test -f "$libdir/libnodechain.so.1.0.0" -a ! -L "$libdir/libnodechain.so.1.0.0"
expect "libnodechain.so.1 -> libnodechain.so.1.0.0" equal "$(readlink "$libdir/libnodechain.so.1")" libnodechain.so.1.0.0
expect "libnodechain.so -> libnodechain.so.1" equal "$(readlink "$libdir/libnodechain.so")" libnodechain.so.1
expect "include/nodechain/dll.h, and no bare include/dll.h" test -f "$prefix/include/nodechain/dll.h" -a ! -e "$prefix/include/dll.h"
expect "CMake package with a version file" test -f "$libdir/cmake/nodechain/nodechainConfig.cmake" \
  -a -f "$libdir/cmake/nodechain/nodechainConfigVersion.cmake"
for page in man1/person_db.1 man1/person_db_shared.1 man1/endian_probe.1 man3/nodechain.3 man3/get_new_dll.3 \
  man3/add_data_to_dll.3; do
  expect "share/man/$page" test -f "$prefix/share/man/$page"
done
expect "man1/person_db_shared.1 -> person_db.1" equal "$(readlink "$prefix/share/man/man1/person_db_shared.1")" person_db.1
expect "installed person_db_shared has no library search path" \
  logged "$work/runpath.log" bash "$(dirname "$0")/check_elf.sh" no-runpath "$prefix/bin/person_db_shared"
run_installed() { LD_LIBRARY_PATH=$libdir "$prefix/bin/person_db_shared" | cmp -s - "$report"; }
expect "installed person_db_shared prints the report" run_installed

configure_and_build() { # SOURCE BUILD ARGS...
  local from=$1 to=$2
  shift 2
  "$cmake" -S "$from" -B "$to" -G "$generator" -DCMAKE_C_COMPILER="$cc" "$@" && "$cmake" --build "$to"
}
expect "C consumer builds with find_package(nodechain)" logged "$work/cmake.log" \
  configure_and_build "$consumers/installed" "$work/with-cmake" -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_C_FLAGS="${consumer_flags[*]}"
expect "C consumer (find_package) runs" prints_consumer_lines "$libdir" "$work/with-cmake/consumer"

if ! command -v pkg-config >/dev/null; then
  echo "skipped: pkg-config is not installed (Debian package pkgconf); checks above: $([[ $failed == 0 ]] && echo passed || echo FAILED)"
  ((failed == 0)) && exit 77
  exit 1
fi

# build_with_pkg_config PCDIR OUTPUT: compiles the consumer with the flags of
# the .pc file in PCDIR (pkg-config escapes spaces in paths with a backslash).
build_with_pkg_config() {
  local flags
  flags=$(PKG_CONFIG_PATH=$1 pkg-config --cflags --libs nodechain) || return 1
  eval "flags=($flags)"
  "$cc" "${consumer_flags[@]}" "$consumers/consumer.c" "${flags[@]}" -o "$2"
}
pc_variable() { PKG_CONFIG_PATH=$1 pkg-config --variable="$2" nodechain; }

expect "pkg-config --modversion nodechain is 1.0.0" equal "$(PKG_CONFIG_PATH=$libdir/pkgconfig pkg-config --modversion nodechain)" 1.0.0
expect "pkg-config finds the moved prefix ($(pc_variable "$libdir/pkgconfig" prefix))" \
  equal "$(realpath -m "$(pc_variable "$libdir/pkgconfig" prefix)")" "$(realpath "$prefix")"
expect "C consumer builds with pkg-config" logged "$work/cc.log" build_with_pkg_config "$libdir/pkgconfig" "$work/with-pkg-config"
expect "C consumer (pkg-config) runs" prints_consumer_lines "$libdir" "$work/with-pkg-config"

# The library alone, with absolute install directories.
absolute=$work/absolute
expect "library alone, installed with CMAKE_INSTALL_LIBDIR=$absolute/lib64" logged "$work/absolute.log" \
  configure_and_build "$source" "$work/library-only" -DCMAKE_CXX_COMPILER="$cxx" \
  -DNODECHAIN_BUILD_PROGRAMS=OFF -DNODECHAIN_BUILD_TESTS=OFF -DCMAKE_INSTALL_PREFIX="$absolute/usr" \
  -DCMAKE_INSTALL_LIBDIR="$absolute/lib64" -DCMAKE_INSTALL_INCLUDEDIR="$absolute/usr/include"
logged "$work/absolute-install.log" "$cmake" --install "$work/library-only"
expect "installs no programs without NODECHAIN_BUILD_PROGRAMS" test ! -e "$absolute/usr/bin"
pcdir=$absolute/lib64/pkgconfig
expect "nodechain.pc libdir is $absolute/lib64 (found $(pc_variable "$pcdir" libdir))" \
  equal "$(pc_variable "$pcdir" libdir)" "$absolute/lib64"
expect "nodechain.pc includedir is $absolute/usr/include (found $(pc_variable "$pcdir" includedir))" \
  equal "$(pc_variable "$pcdir" includedir)" "$absolute/usr/include"
expect "C consumer builds with that pkg-config file" logged "$work/cc-absolute.log" \
  build_with_pkg_config "$pcdir" "$work/with-absolute"
expect "C consumer (absolute directories) runs" prints_consumer_lines "$absolute/lib64" "$work/with-absolute"
exit $failed
