# SPDX-FileCopyrightText: 2026 The nodechain developers
#
# SPDX-License-Identifier: MIT

# shellcheck shell=bash
# Sourced by tests/check_install.sh after tests/checks.sh: it uses their
# variables (source, build, cmake, cc, work, prefix, ...), and sets those
# that check_install.sh reads.
# Those it sets are the hooks of tests/parts.sh, which the shared script
# checks as it sources this; shellcheck, reading this file alone, sees
# neither them read nor the shared script's variables set.
# shellcheck disable=SC2034,SC2154
# The ELF part of tests/check_install.sh, sourced by it. The tree is moved
# elsewhere once installed, and judged there. The programs and consumers find
# the library through LD_LIBRARY_PATH; needed libraries are readelf's NEEDED
# entries. ELF's own checks: the library's file and links, the man pages,
# no library search path in the installed person_db_shared, a component
# that is not installed refused by find_package, a Meson consumer; the .pc
# file's prefix for the installed, moved and relatively installed tree;
# then the library alone, installed under /usr as a distribution's package
# has it, and with absolute install directories, each through pkg-config
# again. The consumers are compiled with NODECHAIN_CONSUMER_CFLAGS, if set
# (a sanitized build's: then no static consumer, which the sanitizers'
# runtimes cannot serve).
#
# arguments: CXX_COMPILER

install_arguments() {
  (($# == 1)) || { echo "FAIL usage: check_install.sh ELF SOURCE_DIR BUILD_DIR CMAKE GENERATOR C_COMPILER CXX_COMPILER"; exit 1; }
  cxx=$1
  # project()'s version, which the library's file name and the .pc file
  # carry, as the build tree's cache holds it.
  version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$build/CMakeCache.txt") || version=
  [[ -n $version ]] || { echo "FAIL no project version in $build/CMakeCache.txt"; exit 1; }
  read -ra consumer_flags <<<"${NODECHAIN_CONSUMER_CFLAGS:-}"
  program_suffix='' shared_library=libnodechain.so.1
  if ((${#consumer_flags[@]})); then
    # clang's -fsanitize=function gives the objects C++ type data for their
    # functions, which a C program's link does not resolve.
    skipped_consumer["find_package nodechain_static"]="a C consumer of the sanitized libnodechain.a (its instrumentation needs the C++ runtime)"
    skipped_consumer["pkg-config static"]="a wholly static consumer (the sanitizers' runtimes do not link statically)"
  fi
}

# installed_tree: paths in the package files must not depend on where the
# tree was installed: it is judged moved.
installed_tree() {
  mv "$work/installed" "$work/moved"
  prefix=$work/moved
  pcfile=$(find "$prefix" -name nodechain.pc)
  libdir=$(dirname "$(dirname "$pcfile")")
  library_settings=(LD_LIBRARY_PATH="$libdir") report_settings=(LD_LIBRARY_PATH="$libdir")
  report_how=", with ${libdir#"$prefix"/} on LD_LIBRARY_PATH"
  consumer_cmake_args=(-DCMAKE_C_COMPILER="$cc" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_C_FLAGS="${consumer_flags[*]}")
}
installed_files=()
report_programs=(person_db person_db_shared)

installed_more() {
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
  library_functions
  pages=("${functions[@]/#/man3/}")
  for page in man1/person_db.1 man1/person_db_shared.1 man1/endian_probe.1 man3/nodechain.3 "${pages[@]/%/.3}"; do
    expect "share/man/$page" test -f "$prefix/share/man/$page"
  done
  expect "man1/person_db_shared.1 -> person_db.1" equal "$(readlink "$prefix/share/man/man1/person_db_shared.1")" person_db.1
  expect "installed person_db_shared has no library search path" \
    logged "$work/runpath.log" bash "$check_binary" ELF no-runpath "$prefix/bin/person_db_shared"
}

# needed_libraries PROGRAM: its NEEDED entries, on one line.
needed_libraries() {
  local dynamic
  dynamic=$("$READELF" -d -W "$1") || return 1
  sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' <<<"$dynamic" | xargs
}

# configure_and_build SOURCE BUILD ARGS...: a project of the user's, with
# this build's compiler and configuration.
configure_and_build() {
  local from=$1 to=$2
  shift 2
  "$cmake" -S "$from" -B "$to" -G "$generator" -DCMAKE_C_COMPILER="$cc" -DCMAKE_BUILD_TYPE="$config" "$@" &&
    "$cmake" --build "$to" "${config_args[@]}"
}

installed_more_consumers() {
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
    expect "C consumer (Meson) runs" prints "$consumer_lines" "${library_settings[@]}" "$work/with-meson/consumer"
  fi
}

pc_variable() { # PCDIR VARIABLE [PKG_CONFIG_OPTION...]: the value, unescaped
  local value
  value=$(PKG_CONFIG_PATH=$1 pkg-config "${@:3}" --variable="$2" nodechain) || return 1
  echo "${value//\\ / }"
}
# build_with_pkg_config PCDIR LINKAGE OUTPUT [PKG_CONFIG_OPTION...]: compiles
# the consumer with the flags of the .pc file in PCDIR; static, wholly
# static.
build_with_pkg_config() {
  PKG_CONFIG_PATH=$1 pkg_config_consumer "$2" "$consumers/consumer.c" "$3" "${@:4}" -- "$cc" "${consumer_flags[@]}"
}

# pkg_config_more: the .pc file's version and prefix, for the tree as
# installed, installed to a relative prefix, and moved; the consumers are
# told the moved prefix.
pkg_config_more() {
  expect "pkg-config --modversion nodechain is $version" equal "$(PKG_CONFIG_PATH=$pcdir pkg-config --modversion nodechain)" "$version"
  expect "nodechain.pc names the prefix installed to ($(pc_variable "$pcdir" prefix))" \
    equal "$(pc_variable "$pcdir" prefix)" "$work/installed"
  # A relative --prefix installs below the directory cmake runs in, which
  # the .pc file names: it serves from any directory.
  install_relative() { (cd "$work" && "$cmake" --install "$build" --prefix relative "${config_args[@]}"); }
  expect "cmake --install --prefix relative, run in $work" logged "$work/relative.log" install_relative
  relative_pcdir=$(dirname "$(find "$work/relative" -name nodechain.pc)")
  expect "a relative --prefix gives nodechain.pc an absolute prefix ($(pc_variable "$relative_pcdir" prefix))" \
    equal "$(pc_variable "$relative_pcdir" prefix)" "$work/relative"
  # A moved tree, found again by pkg-config's own means: the new prefix
  # given (escaped, as pkg-config reads values), or, where the library
  # directory is prefix/lib, worked out from the .pc file's place.
  pkg_config_options=(--define-variable=prefix="${prefix// /\\ }")
  expect "pkg-config ${pkg_config_options[*]} finds the moved prefix" \
    equal "$(pc_variable "$pcdir" includedir "${pkg_config_options[@]}")" "$prefix/include"
  if [[ $libdir == "$prefix/lib" ]]; then
    expect "pkg-config --define-prefix finds the moved prefix ($(pc_variable "$pcdir" prefix --define-prefix))" \
      equal "$(realpath -m "$(pc_variable "$pcdir" prefix --define-prefix)")" "$(realpath "$prefix")"
  fi
}

# installed_last: the library alone, under /usr as a distribution's package
# installs it, and with absolute install directories.
installed_last() {
  library_only() { # BUILD_DIR CMAKE_ARG...
    configure_and_build "$source" "$1" -DCMAKE_CXX_COMPILER="$cxx" -DNODECHAIN_BUILD_PROGRAMS=OFF \
      -DNODECHAIN_BUILD_TESTS=OFF "${@:2}"
  }
  # Under /usr, the system's directories are pkgconf's to know, so the
  # flags are the library's name only.
  expect "library alone, configured for /usr and installed with DESTDIR" logged "$work/usr.log" \
    library_only "$work/library-usr" -DCMAKE_INSTALL_PREFIX=/usr
  DESTDIR=$work/root logged "$work/usr-install.log" "$cmake" --install "$work/library-usr" "${config_args[@]}"
  usr_pc=$(find "$work/root" -name nodechain.pc)
  usr_flags=$(PKG_CONFIG_PATH=$(dirname "$usr_pc") pkg-config --cflags --libs nodechain)
  expect "pkg-config --cflags --libs nodechain of a /usr install is -lnodechain (found '$usr_flags')" \
    equal "$(xargs <<<"$usr_flags")" -lnodechain

  absolute=$work/absolute
  expect "library alone, installed with CMAKE_INSTALL_LIBDIR=$absolute/lib64" logged "$work/absolute.log" \
    library_only "$work/library-only" -DCMAKE_INSTALL_PREFIX="$absolute/usr" \
    -DCMAKE_INSTALL_LIBDIR="$absolute/lib64" -DCMAKE_INSTALL_INCLUDEDIR="$absolute/usr/include"
  logged "$work/absolute-install.log" "$cmake" --install "$work/library-only" "${config_args[@]}"
  expect "installs no programs without NODECHAIN_BUILD_PROGRAMS" test ! -e "$absolute/usr/bin"
  local pcdir=$absolute/lib64/pkgconfig
  expect "nodechain.pc libdir is $absolute/lib64 (found $(pc_variable "$pcdir" libdir))" \
    equal "$(pc_variable "$pcdir" libdir)" "$absolute/lib64"
  expect "nodechain.pc includedir is $absolute/usr/include (found $(pc_variable "$pcdir" includedir))" \
    equal "$(pc_variable "$pcdir" includedir)" "$absolute/usr/include"
  expect "C consumer builds with that pkg-config file" logged "$work/cc-absolute.log" \
    build_with_pkg_config "$pcdir" shared "$work/with-absolute"
  expect "C consumer (absolute directories) runs" prints "$consumer_lines" LD_LIBRARY_PATH="$absolute/lib64" \
    "$work/with-absolute"
}
