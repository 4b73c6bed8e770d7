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
# The WebAssembly part of tests/check_install.sh, sourced by it. The
# programs are PROGRAM.SUFFIX: .wasm under WASI, .js beside PROGRAM.wasm
# under Emscripten; they run under node (on_target). lib/ holds
# libnodechain.a, which is the package's library under both names, and
# under Emscripten also the side module lib/SIDE_MODULE, which
# bin/person_db_shared.js loads through LD_LIBRARY_PATH. Under Emscripten
# bin/ also holds each program's web page (PROGRAM.html, PROGRAM.page.js,
# PROGRAM.page.wasm) and a copy of the side module for
# person_db_shared.html, which fetches it from beside the page. The libraries a
# module needs are those its dylink.0 section names (none for a module
# without one). No consumer links a shared library: under WASI there is
# none, and a side module is loaded by a main module, as
# bin/person_db_shared.js does. Under Emscripten, newer Emscriptens take
# -lnodechain for the side module: the archive is asked for with -Bstatic,
# where the linker knows it (WebAssembly's own check).
# The compiler is given target_flags, and a program's link program_flags
# (tests/checks.sh).
#
# arguments: TOOLCHAIN_FILE SUFFIX [SIDE_MODULE]

install_arguments() {
  (($# == 2 || $# == 3)) ||
    { echo "FAIL usage: check_install.sh WASM SOURCE_DIR BUILD_DIR CMAKE GENERATOR C_COMPILER TOOLCHAIN_FILE SUFFIX [SIDE_MODULE]"; exit 1; }
  toolchain=$1 program_suffix=$2 side_module=${3:-}
  require pkg-config wasm-objdump
  ((${#emulator[@]})) || { echo "FAIL NODECHAIN_EMULATOR_FILE names no node"; exit 1; }
  consumer_flags=("${target_flags[@]}" "${program_flags[@]}")
  # Beside a side module, the archive asked for by -Bstatic (wasm-ld 14
  # does not know it, and Emscripten 3.1.6 takes the archive for
  # -lnodechain).
  if [[ -n $side_module ]] && "$cc" -Wl,-Bstatic -x c - -o "$work/bstatic$program_suffix" \
    <<<'int main(void) { return 0; }' >/dev/null 2>&1; then
    consumer_flags+=('-Wl,-Bstatic')
  fi
  shared_library=''
  skipped_consumer["pkg-config shared"]="a consumer of a shared library with pkg-config's flags (no program links one: $(
    [[ -n $side_module ]] && echo "a main module loads the side module, as bin/person_db_shared$program_suffix does" ||
      echo "WASI has none"))"
  if [[ -n $side_module ]]; then
    # A program that takes the side module is a main module that must find
    # it when it starts, as bin/person_db_shared does (above).
    skipped_consumer["find_package nodechain"]="a find_package consumer of nodechain::nodechain, the side module (bin/person_db_shared$program_suffix is one)"
  fi
}

installed_tree() {
  library_settings=(LD_LIBRARY_PATH="$prefix/lib") report_settings=(LD_LIBRARY_PATH="$prefix/lib")
  report_how=", with lib/ on LD_LIBRARY_PATH"
  consumer_cmake_args=(--toolchain "$toolchain" -Dnodechain_DIR="$prefix/lib/cmake/nodechain"
    -DCMAKE_EXE_LINKER_FLAGS="${program_flags[*]}")
  programs=(person_db endian_probe)
  installed_files=(lib/libnodechain.a lib/pkgconfig/nodechain.pc lib/cmake/nodechain/nodechainConfig.cmake
    include/nodechain/dll.h)
  if [[ -n $side_module ]]; then
    programs+=(person_db_shared)
    installed_files+=("lib/$side_module")
  fi
  for program in "${programs[@]}"; do
    installed_files+=("bin/$program$program_suffix")
    # Under Emscripten, also its page, with the page's script and module.
    [[ $program_suffix == .wasm ]] ||
      installed_files+=("bin/$program.wasm" "bin/$program.html" "bin/$program.page.js" "bin/$program.page.wasm")
  done
  # The side module beside person_db_shared's page, which fetches it from there.
  [[ -z $side_module ]] || installed_files+=("bin/$side_module")
  report_programs=("person_db$program_suffix")
  [[ -z $side_module ]] || report_programs+=("person_db_shared$program_suffix")
}
installed_more() { :; }

# needed_libraries PROGRAM: the libraries its module's dylink.0 section
# names, on one line (the module of a JavaScript program is beside it).
needed_libraries() {
  local module=$1 details
  [[ $module != *.js ]] || module=${module%.js}.wasm
  details=$(wasm-objdump -x "$module") || return 1
  awk '/needed_dynlibs/ { list = 1; next } list && /^ *- / { print $2; next } { list = 0 }' <<<"$details" | xargs
}

installed_more_consumers() { :; }
# The installed tree's .pc file, found by pkg-config from its own place.
pkg_config_more() { pkg_config_options=(--define-prefix); }
installed_last() { :; }
