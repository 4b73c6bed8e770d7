#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The nodechain developers
#
# SPDX-License-Identifier: MIT

# Checks of a WebAssembly build, read with wabt's wasm-objdump (LC_ALL=C,
# checks.sh) or run under node (on_target):
#   exports FILE NAME...    the library's exports are exactly NAME...: an
#                           archive's objects define no other global symbol
#                           that is not hidden; a module (Emscripten's side
#                           module) exports no other function but the
#                           engine's hooks (__wasm_*, __post_instantiate)
#   runtime-test FILE FUNCTION...
#                           the first FUNCTION of FILE that the module names
#                           stores to memory, loads a byte back and compares
#                           it: the answer is not a constant
#   install SOURCE_DIR BUILD_DIR CMAKE GENERATOR TOOLCHAIN_FILE C_COMPILER SUFFIX [SIDE_MODULE]
#                           the build installed into a temporary prefix, its
#                           programs (PROGRAM.SUFFIX: .wasm under WASI, .js
#                           beside PROGRAM.wasm under Emscripten) run under
#                           node, and a C program of a user built against
#                           libnodechain.a with pkg-config's flags and with
#                           find_package, run under node; under Emscripten
#                           also the side module lib/SIDE_MODULE, which
#                           bin/person_db_shared.js loads
#   loader-failures PROGRAM LIBRARY DIR_WITHOUT_GET_NEW_DLL DIR_WITHOUT_ADD_DATA_TO_DLL
#                           what a user sees when Emscripten's main module
#                           PROGRAM cannot load its side module LIBRARY, or
#                           the library lacks a function: one line on stderr
#                           naming it, nothing on stdout, status 127
#   can-fail C_COMPILER
#                           the first two on modules made to be wrong: each
#                           must fail, for its reason
# The compiler is given NODECHAIN_TARGET_FLAGS (the target and its root, for
# clang; none for emcc), and a program's link NODECHAIN_PROGRAM_FLAGS (for
# emcc: built for node, as the build's programs are).
set -euo pipefail
# shellcheck source=checks.sh
source "$(dirname "$0")/checks.sh"
mode=$1
shift
read -ra target_flags <<<"${NODECHAIN_TARGET_FLAGS:-}"
read -ra program_flags <<<"${NODECHAIN_PROGRAM_FLAGS:-}"

# disassembly FILE: wasm-objdump's disassembly of FILE; a file it cannot
# read fails the caller.
disassembly() { wasm-objdump -d "$1"; }

# body_of DISASSEMBLY FUNCTION: the instructions of FUNCTION, one a line.
body_of() {
  awk -v name="<$2>:" '$3 == name { inside = 1; next } inside && /^[0-9a-f]+ func\[/ { exit }
    inside { sub(/^.*\| */, ""); print }' <<<"$1"
}

case $mode in
  exports)
    file=$1
    shift
    require wasm-objdump
    want=$(printf '%s\n' "$@" | sort)
    if [[ $file == *.a ]]; then
      require "${AR:-llvm-ar}"
      make_work_dir
      (cd "$work" && "${AR:-llvm-ar}" x "$file") || { echo "FAIL cannot unpack $file"; exit 1; }
      objects=("$work"/*)
      [[ -e ${objects[0]} ]] || { echo "FAIL $file holds no object"; exit 1; }
      # A symbol of the objects' symbol tables that is defined, global and
      # not hidden is what a program linked with the archive can call.
      table=$(wasm-objdump -x "${objects[@]}") || { echo "FAIL wasm-objdump -x cannot read the objects of $file"; exit 1; }
      grep -q 'symbol table' <<<"$table" || { echo "FAIL no symbol table in the objects of $file"; exit 1; }
      found=$(sed -n 's/^ *- [0-9]*: [FDG] <\([^>]*\)>.*\[ binding=global vis=default \]$/\1/p' <<<"$table" | sort -u)
    else
      table=$(wasm-objdump -x -j Export "$file") || { echo "FAIL wasm-objdump -x cannot read the exports of $file"; exit 1; }
      found=$(sed -n 's/^ - func\[[0-9]*\] <[^>]*> -> "\(.*\)"$/\1/p' <<<"$table" |
        grep -v -E '^(__wasm_|__post_instantiate$)' | sort -u) || true
    fi
    expect "$(basename "$file") exports exactly: $(xargs <<<"$want") (found: $(xargs <<<"$found"))" \
      equal "$found" "$want"
    ;;
  runtime-test)
    file=$1
    shift
    require wasm-objdump
    code=$(disassembly "$file") || { echo "FAIL wasm-objdump -d cannot read $file"; exit 1; }
    for function in "$@"; do
      body=$(body_of "$code" "$function")
      [[ -z $body ]] || break
    done
    [[ -n $body ]] || { echo "FAIL $(basename "$file") names none of the functions $*"; exit 1; }
    # In that order: the value stored, its lowest byte loaded, then compared.
    order=$(grep -o -E '^(i(32|64)\.store(8|16|32)?|i(32|64)\.load8_[su]|i(32|64)\.(eqz|eq|ne)|select|br_if)' <<<"$body" |
      sed -E 's/^i(32|64)\.store.*/store/; s/^i(32|64)\.load8_.*/load-byte/; s/^(i(32|64)\.)?(eqz|eq|ne|select|br_if)$/compare/' |
      uniq | xargs) || true
    expect "$function stores, loads a byte back and compares it (it does: ${order:-none of these})" \
      matches '(^| )store( .*)? load-byte( .*)? compare( |$)' "$order"
    ;;
  install)
    source_dir=$1 build=$2 cmake=$3 generator=$4 toolchain=$5 cc=$6 suffix=$7 side_module=${8:-}
    require pkg-config
    ((${#emulator[@]})) || { echo "FAIL NODECHAIN_EMULATOR names no node"; exit 1; }
    make_work_dir
    prefix=$work/installed
    printf '%s\n' c b a >"$work/consumer.expected"
    # prints EXPECTED [NAME=VALUE...] PROGRAM: PROGRAM, run under node with
    # the settings, writes exactly EXPECTED, nothing on stderr, and exits 0.
    prints() {
      local expected=$1
      shift
      on_target "$@" 2>"$work/err" | cmp -s - "$expected" && [[ ! -s $work/err ]]
    }
    expect "cmake --install to a new prefix" logged "$work/install.log" "$cmake" --install "$build" --prefix "$prefix"
    programs=(person_db endian_probe)
    files=(lib/libnodechain.a lib/pkgconfig/nodechain.pc lib/cmake/nodechain/nodechainConfig.cmake
      include/nodechain/dll.h)
    if [[ -n $side_module ]]; then
      programs+=(person_db_shared)
      files+=("lib/$side_module")
    fi
    for program in "${programs[@]}"; do
      files+=("bin/$program$suffix")
      [[ $suffix == .wasm ]] || files+=("bin/$program.wasm")
    done
    for file in "${files[@]}"; do
      expect "$file" test -f "$prefix/$file"
    done
    expect "bin/person_db$suffix prints the report" prints "$source_dir/people/tests/report.txt" \
      "$prefix/bin/person_db$suffix"
    if [[ -n $side_module ]]; then
      expect "bin/person_db_shared$suffix prints the report, with lib/ on LD_LIBRARY_PATH" \
        prints "$source_dir/people/tests/report.txt" LD_LIBRARY_PATH="$prefix/lib" "$prefix/bin/person_db_shared$suffix"
    fi
    # pkg-config reads only the installed tree's .pc file, none of the host's.
    read -ra flags <<<"$(PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig pkg-config --define-prefix --static --cflags --libs nodechain)"
    # Beside a side module, newer Emscriptens take -lnodechain for the side
    # module, and the program for a main module: the archive is asked for
    # with -Bstatic, where the linker knows it (wasm-ld 14 does not, and
    # Emscripten 3.1.6 takes the archive for -lnodechain).
    if [[ -n $side_module ]] &&
      "$cc" -Wl,-Bstatic -x c - -o "$work/bstatic$suffix" <<<'int main(void) { return 0; }' >/dev/null 2>&1; then
      flags=("-Wl,-Bstatic" "${flags[@]}")
    fi
    expect "consumer with pkg-config's flags builds (${flags[*]})" logged "$work/pkg-config.log" \
      "$cc" "${target_flags[@]}" "${program_flags[@]}" "$source_dir/tests/consumers/consumer.c" "${flags[@]}" \
      -o "$work/consumer$suffix"
    expect "it runs under node" prints "$work/consumer.expected" "$work/consumer$suffix"
    cmake_consumer() { # BUILD_DIR TARGET
      "$cmake" -S "$source_dir/tests/consumers/installed" -B "$1" -G "$generator" --toolchain "$toolchain" \
        -Dnodechain_DIR="$prefix/lib/cmake/nodechain" -DNODECHAIN_TARGET="$2" \
        -DCMAKE_EXE_LINKER_FLAGS="${program_flags[*]}" && "$cmake" --build "$1"
    }
    # Without a side module, the archive is the package's library under both
    # names. A program that takes the side module is a main module that
    # must find it when it starts, as bin/person_db_shared.js does (above).
    targets=(nodechain nodechain_static)
    if [[ -n $side_module ]]; then
      targets=(nodechain_static)
      echo "skipped case: a find_package consumer of nodechain::nodechain, the side module (bin/person_db_shared$suffix is one)"
    fi
    for target in "${targets[@]}"; do
      expect "find_package(nodechain) consumer of nodechain::$target builds" logged "$work/cmake-$target.log" \
        cmake_consumer "$work/cmake-$target" "nodechain::$target"
      program=$(cat "$work/cmake-$target"/consumer-*.path 2>/dev/null) || program=$work/none
      expect "it runs under node" prints "$work/consumer.expected" "$program"
    done
    ;;
  loader-failures)
    program=$1 library=$2 without_get=$3 without_add=$4
    name=$(basename "$program" .js)
    make_work_dir
    : >"$work/empty"
    mkdir "$work/none"
    # The library is looked for in LD_LIBRARY_PATH, then beside the program
    # (where the build puts none).
    [[ ! -e $(dirname "$program")/$library ]] || { echo "FAIL $library lies beside $program"; exit 1; }
    run_with on_target file LD_LIBRARY_PATH="$work/none" "$program"
    verify "without $library" 127 "$work/empty" "$name: cannot load $library"
    run_with on_target file LD_LIBRARY_PATH="$without_get" "$program"
    verify "with a $library lacking get_new_dll" 127 "$work/empty" "$name: $library has no function get_new_dll"
    # The stand-in's get_new_dll, which would say so on stderr, never runs:
    # the functions are checked before main.
    run_with on_target file LD_LIBRARY_PATH="$without_add" "$program"
    verify "with a $library lacking add_data_to_dll" 127 "$work/empty" \
      "$name: $library has no function add_data_to_dll"
    ;;
  can-fail)
    cc=$1
    make_work_dir
    script=$0
    # The byte order answered by a constant, as a compiler may fold it.
    printf '%s\n' '__attribute__((noinline)) int endianness(void) { return 1; }' \
      'int main(void) { return endianness() - 1; }' >"$work/constant.c"
    # Compiled optimised, and linked as the build links: without an
    # optimisation level, which would have clang run wasm-opt and drop the
    # names, and with debug information, without which emcc drops them.
    fixture constant.o "${target_flags[@]}" -O1 -c "$work/constant.c"
    fixture constant.wasm "${target_flags[@]}" -g "$work/constant.o"
    fails "a byte order the code returns as a constant" 'stores, loads a byte back' \
      bash "$script" runtime-test "$work/constant.wasm" endianness __original_main main
    fails "a module naming none of the functions" 'names none of the functions' \
      bash "$script" runtime-test "$work/constant.wasm" machine_endianness_type
    fails "a file that is no module" 'cannot read' bash "$script" runtime-test "$work/constant.c" main
    # Archives exporting one function too many, and one too few.
    # (The header marks the two functions for export, visibility default;
    # clang's default for WebAssembly is hidden.)
    printf '#define API __attribute__((visibility("default")))\n%s\n' 'API int get_new_dll(void) { return 0; }' \
      'API int add_data_to_dll(void) { return 0; }' 'API int helper(void) { return 0; }' >"$work/extra.c"
    printf '#define API __attribute__((visibility("default")))\n%s\n' 'API int get_new_dll(void) { return 0; }' \
      '__attribute__((visibility("hidden"))) int add_data_to_dll(void) { return 0; }' >"$work/hidden.c"
    for name in extra hidden; do
      fixture "$name.o" "${target_flags[@]}" -c "$work/$name.c"
      (cd "$work" && "${AR:-llvm-ar}" rc "lib$name.a" "$name.o")
    done
    fails "an archive that exports a helper too" 'exports exactly.*found: add_data_to_dll get_new_dll helper' \
      bash "$script" exports "$work/libextra.a" add_data_to_dll get_new_dll
    fails "an archive whose add_data_to_dll is hidden" 'exports exactly.*found: get_new_dll\)' \
      bash "$script" exports "$work/libhidden.a" add_data_to_dll get_new_dll
    ;;
  *)
    echo "FAIL usage: check_wasm.sh exports|runtime-test|install|loader-failures|can-fail ..."
    exit 1
    ;;
esac
exit $failed
