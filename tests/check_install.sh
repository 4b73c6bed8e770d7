#!/usr/bin/env bash
# Installs the build into a temporary prefix, moves the tree elsewhere, and
# checks what a user of the installed library meets: the files and links, the
# programs, and a C program built with find_package and with pkg-config.
#
# usage: check_install.sh BUILD_DIR CONSUMER_SOURCE_DIR EXPECTED_REPORT CMAKE C_COMPILER
set -u
build=$1 consumer=$2 report=$3 cmake=$4 cc=$5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
expect() { # LABEL RESULT
  if [[ $2 == 0 ]]; then echo "ok   $1"; else echo "FAIL $1"; failed=1; fi
}

"$cmake" --install "$build" --prefix "$work/installed" >"$work/install.log" 2>&1
expect "cmake --install to a new prefix" $?
# Paths in the package files must not depend on where the tree was installed.
mv "$work/installed" "$work/moved"
prefix=$work/moved
pcfile=$(find "$prefix" -name nodechain.pc)
libdir=$(dirname "$(dirname "$pcfile")")

for program in person_db person_db_shared endian_probe; do
  [[ -x $prefix/bin/$program ]]
  expect "bin/$program" $?
done
[[ -f $libdir/libnodechain.so.1.0.0 && ! -L $libdir/libnodechain.so.1.0.0 ]]
expect "${libdir#"$prefix"/}/libnodechain.so.1.0.0" $?
[[ $(readlink "$libdir/libnodechain.so.1") == libnodechain.so.1.0.0 ]]
expect "libnodechain.so.1 -> libnodechain.so.1.0.0" $?
[[ $(readlink "$libdir/libnodechain.so") == libnodechain.so.1 ]]
expect "libnodechain.so -> libnodechain.so.1" $?
[[ -f $prefix/include/nodechain/dll.h && ! -e $prefix/include/dll.h ]]
expect "include/nodechain/dll.h, and no bare include/dll.h" $?
[[ -f $libdir/cmake/nodechain/nodechainConfig.cmake && -f $libdir/cmake/nodechain/nodechainConfigVersion.cmake ]]
expect "CMake package with a version file" $?
echo "installed person_db_shared:"
bash "$(dirname "$0")/check_elf.sh" no-runpath "$prefix/bin/person_db_shared"
expect "installed person_db_shared has no library search path" $?
LD_LIBRARY_PATH=$libdir "$prefix/bin/person_db_shared" | cmp -s - "$report"
expect "installed person_db_shared prints the report" $?

printf 'c\nb\na\n' >"$work/consumer.expected"
"$cmake" -S "$consumer" -B "$work/with-cmake" -G Ninja -DCMAKE_C_COMPILER="$cc" -DCMAKE_PREFIX_PATH="$prefix" \
  >"$work/cmake.log" 2>&1 && "$cmake" --build "$work/with-cmake" >>"$work/cmake.log" 2>&1
expect "C consumer builds with find_package(nodechain)" $? || cat "$work/cmake.log"
LD_LIBRARY_PATH=$libdir "$work/with-cmake/consumer" | cmp -s - "$work/consumer.expected"
expect "C consumer (find_package) runs" $?

if ! command -v pkg-config >/dev/null; then
  echo "skipped: pkg-config is not installed (Debian package pkgconf); checks above: $([[ $failed == 0 ]] && echo passed || echo FAILED)"
  [[ $failed == 0 ]] && exit 77
  exit 1
fi
export PKG_CONFIG_PATH=$libdir/pkgconfig
[[ $(pkg-config --modversion nodechain) == 1.0.0 ]]
expect "pkg-config --modversion nodechain is 1.0.0" $?
# shellcheck disable=SC2046 # pkg-config output is a list of flags
"$cc" "$consumer/consumer.c" $(pkg-config --cflags --libs nodechain) -o "$work/with-pkg-config" 2>"$work/cc.log"
expect "C consumer builds with pkg-config (prefix $(pkg-config --variable=prefix nodechain))" $? || cat "$work/cc.log"
LD_LIBRARY_PATH=$libdir "$work/with-pkg-config" | cmp -s - "$work/consumer.expected"
expect "C consumer (pkg-config) runs" $?
exit $failed
