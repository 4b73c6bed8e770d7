#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The nodechain developers
#
# SPDX-License-Identifier: MIT

# The Windows build installed into a temporary prefix, as a user of it meets
# it: bin/ with the DLL and the programs, which run under wine with nothing
# but the DLL beside them; lib/ with the import and static libraries, the
# pkg-config file and the CMake package; include/. Then a C program built
# against it by the MinGW compiler with pkg-config's flags, linked to the DLL
# and (--static, and -static for the linker) to the static library, and one
# built with find_package(nodechain), told where the package is (a cross
# build looks for packages in the target's tree only); each runs under wine.
# A program of an MSVC user: the header, an import library made from the
# installed .def (tests/check_binary.sh PE msvc-consumer). And the same tree built
# again, later, from a copy of the sources elsewhere into another build
# directory: the DLL, the programs and both libraries are the same bytes.
#
# usage: check_pe_install.sh SOURCE_DIR BUILD_DIR CMAKE GENERATOR TOOLCHAIN_FILE C_COMPILER DLL_NAME DEF_NAME
# NODECHAIN_CONFIG names the configuration to install (multi-config
# generators build several).
set -euo pipefail
# shellcheck source=checks.sh
source "$(dirname "$0")/checks.sh"
source=$1 build=$2 cmake=$3 generator=$4 toolchain=$5 cc=$6 dll=$7 def=$8
check_binary=$(dirname "$0")/check_binary.sh
config=${NODECHAIN_CONFIG:-}
config_args=()
[[ -z $config ]] || config_args=(--config "$config")
require "$OBJDUMP" pkg-config
((${#emulator[@]})) || { echo "FAIL NODECHAIN_EMULATOR names no wine"; exit 1; }
make_work_dir
prefix=$work/installed
printf 'c\r\nb\r\na\r\n' >"$work/consumer.expected"
sed 's/$/\r/' "$source/people/tests/report.txt" >"$work/report.expected"

# prints EXPECTED PROGRAM [WINEPATH]: PROGRAM, run under wine with only
# WINEPATH (if given) to find DLLs by, writes exactly EXPECTED and exits 0.
prints() {
  on_target ${3:+WINEPATH="$3"} "$2" 2>"$work/err" | cmp -s - "$1" && [[ ! -s $work/err ]]
}
# dlls PROGRAM: the DLLs PROGRAM imports at start, on one line.
dlls() { "$OBJDUMP" -p "$1" | sed -n 's/^\s*DLL Name: *//p' | xargs; }

expect "cmake --install to a new prefix" logged "$work/install.log" "$cmake" --install "$build" --prefix "$prefix" \
  "${config_args[@]}"
binaries=("bin/$dll" bin/person_db.exe bin/person_db_shared.exe bin/endian_probe.exe lib/libnodechain.dll.a
  lib/libnodechain.a)
for file in "${binaries[@]}" "lib/$def" lib/pkgconfig/nodechain.pc lib/cmake/nodechain/nodechainConfig.cmake \
  include/nodechain/dll.h; do
  expect "$file" test -f "$prefix/$file"
done
expect "lib/$def names the DLL: LIBRARY $dll" grep -qxF "LIBRARY $dll" "$prefix/lib/$def"
expect "bin/person_db.exe prints the report" prints "$work/report.expected" "$prefix/bin/person_db.exe"
expect "bin/person_db_shared.exe prints the report, with the DLL beside it" \
  prints "$work/report.expected" "$prefix/bin/person_db_shared.exe"

# pkg_consumer LINKAGE OUTPUT: the consumer built with the flags of the
# installed tree's .pc file, none of the host's; static, wholly static.
pkg_consumer() {
  PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig pkg_config_consumer "$1" "$source/tests/consumers/consumer.c" "$2" \
    --define-prefix -- "$cc"
}
expect "consumer with pkg-config's flags builds" logged "$work/shared.log" pkg_consumer shared "$work/shared.exe"
expect "it imports $dll (imports: $(dlls "$work/shared.exe"))" matches "(^| )$dll( |$)" "$(dlls "$work/shared.exe")"
expect "it runs with bin/ on its search path" prints "$work/consumer.expected" "$work/shared.exe" "$prefix/bin"
expect "consumer with pkg-config --static's flags and -static builds" logged "$work/static.log" \
  pkg_consumer static "$work/static.exe"
expect "it imports no nodechain DLL (imports: $(dlls "$work/static.exe"))" \
  lacks 'nodechain' "$(dlls "$work/static.exe")"
expect "it runs without any DLL of nodechain" prints "$work/consumer.expected" "$work/static.exe"

cmake_consumer() { # BUILD_DIR TARGET
  "$cmake" -S "$source/tests/consumers/installed" -B "$1" -G "$generator" --toolchain "$toolchain" \
    -Dnodechain_DIR="$prefix/lib/cmake/nodechain" -DNODECHAIN_TARGET="$2" && "$cmake" --build "$1"
}
for target in nodechain nodechain_static; do
  expect "find_package(nodechain) consumer of nodechain::$target builds" logged "$work/cmake-$target.log" \
    cmake_consumer "$work/cmake-$target" "nodechain::$target"
  program=$(cat "$work/cmake-$target"/consumer-*.path)
  expect "it runs under wine" prints "$work/consumer.expected" "$program" "$prefix/bin"
done
program=$(cat "$work/cmake-nodechain_static"/consumer-*.path)
expect "the consumer of nodechain::nodechain_static imports no nodechain DLL" lacks 'nodechain' "$(dlls "$program")"

printf 'c\nb\na\n' >"$work/consumer.lines"
if optional_case clang clang && optional_case lld-link lld && optional_case llvm-dlltool llvm; then
  # The processor is the first word of the compiler's target triplet.
  processor=$("$cc" -dumpmachine)
  expect "MSVC-style consumer of the DLL, through lib/$def" bash "$check_binary" PE msvc-consumer "$prefix/bin/$dll" \
    "${processor%%-*}" "$prefix/lib/$def" "$prefix/include" "$source/tests/consumers/consumer.c" "$work/consumer.lines" "$cc"
fi

# The second build starts a second or more after the first was linked (the
# install keeps the files' times), so a link time in a file would differ.
started=$(date +%s)
expect "the second build starts later than the first linked $dll" \
  test "$started" -gt "$(stat -c %Y "$prefix/bin/$dll")"
copy_tree "$source" "$work/other source" "$build"
rebuild() {
  "$cmake" -S "$work/other source" -B "$work/other build" -G "$generator" --toolchain "$toolchain" \
    -DCMAKE_BUILD_TYPE="$config" -DNODECHAIN_BUILD_TESTS=OFF &&
    "$cmake" --build "$work/other build" "${config_args[@]}" &&
    "$cmake" --install "$work/other build" --prefix "$work/other prefix" "${config_args[@]}"
}
expect "the copy elsewhere builds and installs" logged "$work/rebuild.log" rebuild
for file in "${binaries[@]}"; do
  expect "$file is the same from the other paths, built later" \
    bash "$check_binary" PE same-bytes "$prefix/$file" "$work/other prefix/$file"
done
exit $failed
