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
# The PE part of tests/check_install.sh, sourced by it. bin/ holds the DLL
# and the programs, which run under wine with nothing but the DLL beside
# them; lib/ the import and static libraries, the .def file, the pkg-config
# file and the CMake package. A consumer finds the DLL through WINEPATH;
# the DLLs a program imports at start are objdump's DLL Name lines. The
# consumers are built by the MinGW compiler, the find_package ones with
# this build's toolchain file, told where the package is (a cross build
# looks for packages in the target's tree only). PE's own checks: the .def
# names the DLL; a program of an MSVC user built against the header and an
# import library made from the installed .def (tests/check_binary.sh PE
# msvc-consumer); and the same tree built again, later, from a copy of the
# sources elsewhere into another build directory: the DLL, the programs and
# both libraries are the same bytes.
#
# arguments: TOOLCHAIN_FILE DLL_NAME DEF_NAME

install_arguments() {
  (($# == 3)) ||
    { echo "FAIL usage: check_install.sh PE SOURCE_DIR BUILD_DIR CMAKE GENERATOR C_COMPILER TOOLCHAIN_FILE DLL_NAME DEF_NAME"; exit 1; }
  toolchain=$1 dll=$2 def=$3
  require "$OBJDUMP" pkg-config
  ((${#emulator[@]})) || { echo "FAIL NODECHAIN_EMULATOR_FILE names no wine"; exit 1; }
  consumer_flags=() program_suffix=.exe shared_library=$dll
  # The DLL beside the programs is all they need.
  report_settings=() report_how=", with the DLL beside it"
}

installed_tree() {
  library_settings=(WINEPATH="$prefix/bin")
  consumer_cmake_args=(--toolchain "$toolchain" -Dnodechain_DIR="$prefix/lib/cmake/nodechain")
  binaries=("bin/$dll" bin/person_db.exe bin/person_db_shared.exe bin/endian_probe.exe lib/libnodechain.dll.a
    lib/libnodechain.a)
  installed_files=("${binaries[@]}" "lib/$def" lib/pkgconfig/nodechain.pc lib/cmake/nodechain/nodechainConfig.cmake
    include/nodechain/dll.h)
}
report_programs=(person_db.exe person_db_shared.exe)

installed_more() {
  expect "lib/$def names the DLL: LIBRARY $dll" grep -qxF "LIBRARY $dll" "$prefix/lib/$def"
}

# needed_libraries PROGRAM: the DLLs PROGRAM imports at start, on one line.
needed_libraries() {
  local headers
  headers=$("$OBJDUMP" -p "$1") || return 1
  sed -n 's/^\s*DLL Name: *//p' <<<"$headers" | xargs
}

installed_more_consumers() { :; }
# The installed tree's .pc file, found by pkg-config from its own place.
pkg_config_more() { pkg_config_options=(--define-prefix); }

installed_last() {
  cp "$source/tests/consumers/consumer.txt" "$work/consumer.lines"
  if optional_case clang clang && optional_case lld-link lld && optional_case llvm-dlltool llvm; then
    # The processor is the first word of the compiler's target triplet.
    processor=$("$cc" -dumpmachine)
    expect "MSVC-style consumer of the DLL, through lib/$def" bash "$check_binary" PE msvc-consumer "$prefix/bin/$dll" \
      "${processor%%-*}" "$prefix/lib/$def" "$prefix/include" "$source/tests/consumers/consumer.c" "$work/consumer.lines" "$cc"
  fi

  # The second build starts a second or more after the first was linked
  # (the install keeps the files' times), so a link time in a file would
  # differ.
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
}
