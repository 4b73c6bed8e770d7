#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The nodechain developers
#
# SPDX-License-Identifier: MIT

# Installs the build into a temporary prefix, moves the tree elsewhere, and
# checks what a user of the installed library meets: the files and links, the
# programs, and a C program built with find_package and with pkg-config. Then
# the library alone: installed under /usr, as a distribution's package has
# it, and with absolute install directories; through pkg-config again. Every
# path has a space in it.
#
# usage: check_install.sh SOURCE_DIR BUILD_DIR CMAKE GENERATOR C_COMPILER CXX_COMPILER
# The consumers are compiled with NODECHAIN_CONSUMER_CFLAGS, if set;
# NODECHAIN_CONFIG names the configuration to install (multi-config
# generators build several).
set -euo pipefail
# shellcheck source=checks.sh
source "$(dirname "$0")/checks.sh"
source=$1 build=$2 cmake=$3 generator=$4 cc=$5 cxx=$6
# project()'s version, which the library's file name and the .pc file carry,
# as the build tree's cache holds it.
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$build/CMakeCache.txt") || version=
[[ -n $version ]] || { echo "FAIL no project version in $build/CMakeCache.txt"; exit 1; }
read -ra consumer_flags <<<"${NODECHAIN_CONSUMER_CFLAGS:-}"
consumers=$source/tests/consumers
report=$source/people/tests/report.txt
config=${NODECHAIN_CONFIG:-}
config_args=()
[[ -z $config ]] || config_args=(--config "$config")
make_work_dir
work="$work/with space"
mkdir "$work"
printf 'c\nb\na\n' >"$work/consumer.expected"

prints_consumer_lines() { # LIBDIR PROGRAM
  LD_LIBRARY_PATH=$1 "$2" | cmp -s - "$work/consumer.expected"
}

expect "cmake --install to a new prefix" logged "$work/install.log" "$cmake" --install "$build" --prefix "$work/installed" \
  "${config_args[@]}"
# Paths in the package files must not depend on where the tree was installed.
mv "$work/installed" "$work/moved"
prefix=$work/moved
pcfile=$(find "$prefix" -name nodechain.pc)
libdir=$(dirname "$(dirname "$pcfile")")

for program in person_db person_db_shared endian_probe; do
  expect "bin/$program" test -x "$prefix/bin/$program"
done
expect "${libdir#"$prefix"/}/libnodechain.so.$version" test -f "$libdir/libnodechain.so.$version" -a ! -L "$libdir/libnodechain.so.$version"
expect "libnodechain.so.1 -> libnodechain.so.$version" equal "$(readlink "$libdir/libnodechain.so.1")" "libnodechain.so.$version"
expect "libnodechain.so -> libnodechain.so.1" equal "$(readlink "$libdir/libnodechain.so")" libnodechain.so.1
expect "${libdir#"$prefix"/}/libnodechain.a" test -f "$libdir/libnodechain.a"
expect "include/nodechain/dll.h, and no bare include/dll.h" test -f "$prefix/include/nodechain/dll.h" -a ! -e "$prefix/include/dll.h"
expect "CMake package with a version file" test -f "$libdir/cmake/nodechain/nodechainConfig.cmake" \
  -a -f "$libdir/cmake/nodechain/nodechainConfigVersion.cmake"
for page in man1/person_db.1 man1/person_db_shared.1 man1/endian_probe.1 man3/nodechain.3 man3/get_new_dll.3 \
  man3/add_data_to_dll.3; do
  expect "share/man/$page" test -f "$prefix/share/man/$page"
done
expect "man1/person_db_shared.1 -> person_db.1" equal "$(readlink "$prefix/share/man/man1/person_db_shared.1")" person_db.1
expect "installed person_db_shared has no library search path" \
  logged "$work/runpath.log" bash "$(dirname "$0")/check_binary.sh" ELF no-runpath "$prefix/bin/person_db_shared"
run_installed() { LD_LIBRARY_PATH=$libdir "$prefix/bin/person_db_shared" | cmp -s - "$report"; }
expect "installed person_db_shared prints the report" run_installed

configure_and_build() { # SOURCE BUILD ARGS...
  local from=$1 to=$2
  shift 2
  "$cmake" -S "$from" -B "$to" -G "$generator" -DCMAKE_C_COMPILER="$cc" -DCMAKE_BUILD_TYPE="$config" "$@" &&
    "$cmake" --build "$to" "${config_args[@]}"
}
expect "C consumer builds with find_package(nodechain)" logged "$work/cmake.log" \
  configure_and_build "$consumers/installed" "$work/with-cmake" -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_C_FLAGS="${consumer_flags[*]}"
expect "C consumer (find_package) runs" prints_consumer_lines "$libdir" "$(cat "$work/with-cmake/consumer-$config.path")"

# static_consumer_runs PROGRAM: prints its lines with no library path, and
# needs no libnodechain.
static_consumer_runs() {
  local needed
  needed=$("$READELF" -d -W "$1" 2>/dev/null | grep NEEDED || true)
  lacks libnodechain "$needed" && prints_consumer_lines /nonexistent "$1"
}
if ((${#consumer_flags[@]})); then
  # clang's -fsanitize=function gives the objects C++ type data for their
  # functions, which a C program's link does not resolve.
  echo "skipped case: a C consumer of the sanitized libnodechain.a (its instrumentation needs the C++ runtime)"
else
  expect "C consumer builds with find_package(nodechain COMPONENTS static), linking nodechain::nodechain_static" \
    logged "$work/cmake-static.log" configure_and_build "$consumers/installed" "$work/with-cmake-static" \
    -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_C_FLAGS="${consumer_flags[*]}" -DNODECHAIN_COMPONENTS=static \
    -DNODECHAIN_TARGET=nodechain::nodechain_static
  expect "C consumer (nodechain::nodechain_static) runs, and needs no libnodechain" \
    static_consumer_runs "$(cat "$work/with-cmake-static/consumer-$config.path")"
fi

component_refused() { # COMPONENT: find_package fails, saying the component is not there
  ! configure_and_build "$consumers/installed" "$work/with-cmake-component" -DCMAKE_PREFIX_PATH="$prefix" \
    -DNODECHAIN_COMPONENTS="$1" >"$work/cmake-component.log" 2>&1 &&
    matches "component $1 is not installed" "$(tr -s ' \n' '  ' <"$work/cmake-component.log")"
}
expect "find_package(nodechain COMPONENTS no_such_part) fails, saying it is not installed" component_refused no_such_part

# Meson reads the CMake package for the include directory and the library.
if optional_case meson meson; then
  meson_consumer() { # Meson takes the consumer's flags from the environment
    CC=$cc CFLAGS="${consumer_flags[*]}" LDFLAGS="${consumer_flags[*]}" \
      meson setup "$work/with-meson" "$consumers/meson" --cmake-prefix-path="$prefix" && meson compile -C "$work/with-meson"
  }
  expect "C consumer builds with Meson's dependency('nodechain', method: 'cmake')" logged "$work/meson.log" meson_consumer
  expect "C consumer (Meson) runs" prints_consumer_lines "$libdir" "$work/with-meson/consumer"
fi

if ! command -v pkg-config >/dev/null; then
  ((failed == 0)) || { echo "FAIL the checks above failed, and pkg-config is not installed for the rest"; exit 1; }
  optional pkg-config pkgconf
fi

# build_with_pkg_config PCDIR LINKAGE OUTPUT [PKG_CONFIG_OPTION...]: compiles
# the consumer with the flags of the .pc file in PCDIR; static, wholly
# static.
build_with_pkg_config() {
  PKG_CONFIG_PATH=$1 pkg_config_consumer "$2" "$consumers/consumer.c" "$3" "${@:4}" -- "$cc" "${consumer_flags[@]}"
}
pc_variable() { # PCDIR VARIABLE [PKG_CONFIG_OPTION...]: the value, unescaped
  local value
  value=$(PKG_CONFIG_PATH=$1 pkg-config "${@:3}" --variable="$2" nodechain) || return 1
  echo "${value//\\ / }"
}

pcdir=$libdir/pkgconfig
expect "pkg-config --modversion nodechain is $version" equal "$(PKG_CONFIG_PATH=$pcdir pkg-config --modversion nodechain)" "$version"
expect "nodechain.pc names the prefix installed to ($(pc_variable "$pcdir" prefix))" \
  equal "$(pc_variable "$pcdir" prefix)" "$work/installed"
# A relative --prefix installs below the directory cmake runs in, which the
# .pc file names: it serves from any directory.
install_relative() { (cd "$work" && "$cmake" --install "$build" --prefix relative "${config_args[@]}"); }
expect "cmake --install --prefix relative, run in $work" logged "$work/relative.log" install_relative
relative_pcdir=$(dirname "$(find "$work/relative" -name nodechain.pc)")
expect "a relative --prefix gives nodechain.pc an absolute prefix ($(pc_variable "$relative_pcdir" prefix))" \
  equal "$(pc_variable "$relative_pcdir" prefix)" "$work/relative"
# A moved tree, found again by pkg-config's own means: the new prefix given
# (escaped, as pkg-config reads values), or, where the library directory is
# prefix/lib, worked out from the .pc file's place.
moved=(--define-variable=prefix="${prefix// /\\ }")
expect "pkg-config ${moved[*]} finds the moved prefix" \
  equal "$(pc_variable "$pcdir" includedir "${moved[@]}")" "$prefix/include"
if [[ $libdir == "$prefix/lib" ]]; then
  expect "pkg-config --define-prefix finds the moved prefix ($(pc_variable "$pcdir" prefix --define-prefix))" \
    equal "$(realpath -m "$(pc_variable "$pcdir" prefix --define-prefix)")" "$(realpath "$prefix")"
fi
expect "C consumer builds with pkg-config ${moved[*]}" logged "$work/cc.log" \
  build_with_pkg_config "$pcdir" shared "$work/with-pkg-config" "${moved[@]}"
expect "C consumer (pkg-config) runs" prints_consumer_lines "$libdir" "$work/with-pkg-config"
if ((${#consumer_flags[@]})); then
  echo "skipped case: a wholly static consumer (the sanitizers' runtimes do not link statically)"
else
  expect "C consumer builds wholly static with pkg-config --static" logged "$work/cc-static.log" \
    build_with_pkg_config "$pcdir" static "$work/with-pkg-config-static" "${moved[@]}"
  expect "C consumer (static) runs, and needs no libnodechain" static_consumer_runs "$work/with-pkg-config-static"
fi

# The library alone, under /usr as a distribution's package installs it: the
# system's directories are pkgconf's to know, so the flags are the library's
# name only.
library_only() { # BUILD_DIR CMAKE_ARG...
  configure_and_build "$source" "$1" -DCMAKE_CXX_COMPILER="$cxx" -DNODECHAIN_BUILD_PROGRAMS=OFF \
    -DNODECHAIN_BUILD_TESTS=OFF "${@:2}"
}
expect "library alone, configured for /usr and installed with DESTDIR" logged "$work/usr.log" \
  library_only "$work/library-usr" -DCMAKE_INSTALL_PREFIX=/usr
DESTDIR=$work/root logged "$work/usr-install.log" "$cmake" --install "$work/library-usr" "${config_args[@]}"
usr_pc=$(find "$work/root" -name nodechain.pc)
usr_flags=$(PKG_CONFIG_PATH=$(dirname "$usr_pc") pkg-config --cflags --libs nodechain)
expect "pkg-config --cflags --libs nodechain of a /usr install is -lnodechain (found '$usr_flags')" \
  equal "$(xargs <<<"$usr_flags")" -lnodechain

# The library alone, with absolute install directories.
absolute=$work/absolute
expect "library alone, installed with CMAKE_INSTALL_LIBDIR=$absolute/lib64" logged "$work/absolute.log" \
  library_only "$work/library-only" -DCMAKE_INSTALL_PREFIX="$absolute/usr" \
  -DCMAKE_INSTALL_LIBDIR="$absolute/lib64" -DCMAKE_INSTALL_INCLUDEDIR="$absolute/usr/include"
logged "$work/absolute-install.log" "$cmake" --install "$work/library-only" "${config_args[@]}"
expect "installs no programs without NODECHAIN_BUILD_PROGRAMS" test ! -e "$absolute/usr/bin"
pcdir=$absolute/lib64/pkgconfig
expect "nodechain.pc libdir is $absolute/lib64 (found $(pc_variable "$pcdir" libdir))" \
  equal "$(pc_variable "$pcdir" libdir)" "$absolute/lib64"
expect "nodechain.pc includedir is $absolute/usr/include (found $(pc_variable "$pcdir" includedir))" \
  equal "$(pc_variable "$pcdir" includedir)" "$absolute/usr/include"
expect "C consumer builds with that pkg-config file" logged "$work/cc-absolute.log" \
  build_with_pkg_config "$pcdir" shared "$work/with-absolute"
expect "C consumer (absolute directories) runs" prints_consumer_lines "$absolute/lib64" "$work/with-absolute"
exit $failed
