# SPDX-FileCopyrightText: 2026 The nodechain developers
#
# SPDX-License-Identifier: MIT

# shellcheck shell=bash
# Sourced by tests/check_binary.sh after tests/checks.sh: it uses their
# variables (check, file, check_binary, work, ...), and sets those that
# check_binary.sh reads.
# Those it sets are the hooks of tests/parts.sh, which the shared script
# checks as it sources this; shellcheck, reading this file alone, sees
# neither them read nor the shared script's variables set.
# shellcheck disable=SC2034,SC2154
# The WebAssembly part of tests/check_binary.sh, sourced by it: how a
# module or an archive of objects is read (wabt's wasm-objdump, the build's
# archiver, AR), WebAssembly's forms of the shared checks, the check only
# it has, and their wrong inputs. A module links no loader, imports only
# the engine's WASI functions and holds no search path or ELF hardening:
# the shared checks of those have no WebAssembly form here.
#
# WebAssembly's forms of the shared checks: exports reads an archive's
# objects (a symbol that is defined, global and not hidden is what a
# program linked with the archive can call), or a module's Export section
# (Emscripten's side module), less the engine's hooks (__wasm_*,
# __post_instantiate); loader-failures runs Emscripten's main module under
# node, which looks for its side module in LD_LIBRARY_PATH, then beside the
# program.
#
# WebAssembly's own check (check_binary.sh WASM CHECK FILE [ARGS...]):
#   stores-and-loads FILE FUNCTION...
#                         the first FUNCTION of FILE that the module names
#                         stores to memory, loads a byte back and compares
#                         it: the answer is not a constant (a function
#                         inlined into its caller: the caller, named after it)
#   can-fail C_COMPILER [PERSON_DB_SHARED LIBRARY LIBRARY_DIR FUNCTION=STAND_IN_DIR... EXPECTED]
#                         the checks on wrong inputs; with Emscripten's
#                         person_db_shared, library-search on copies of it
#                         whose loader is changed
# The compiler is given target_flags (tests/checks.sh).
# The shared checks with no WebAssembly form (above).
binary_without=(no-build-path stack-protector fortified stack-probes)

# can-fail: the checks above on modules and archives made to be wrong: each
# must fail (status 1) with a FAIL line that names its reason.
binary_can_fail() {
  cc=$1
  make_work_dir
  # The byte order answered by a constant, as a compiler may fold it.
  printf '%s\n' '__attribute__((noinline)) int endianness(void) { return 1; }' \
    'int main(void) { return endianness() - 1; }' >"$work/constant.c"
  # Compiled optimised, and linked as the build links: without an
  # optimisation level, which would have clang run wasm-opt and drop the
  # names, and with debug information, without which emcc drops them.
  fixture constant.o "${target_flags[@]}" -O1 -c "$work/constant.c"
  fixture constant.wasm "${target_flags[@]}" -g "$work/constant.o"
  fails "stores-and-loads, a byte order the code returns as a constant" 'stores, loads a byte back' \
    bash "$check_binary" WASM stores-and-loads "$work/constant.wasm" endianness __original_main main
  fails "stores-and-loads, a module naming none of the functions" 'names none of the functions' \
    bash "$check_binary" WASM stores-and-loads "$work/constant.wasm" machine_endianness_type
  fails "stores-and-loads, a file that is no module" 'cannot read' \
    bash "$check_binary" WASM stores-and-loads "$work/constant.c" main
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
  fails "exports, an archive that exports a helper too" 'exports exactly.*found: add_data_to_dll get_new_dll helper' \
    bash "$check_binary" WASM exports "$work/libextra.a" add_data_to_dll get_new_dll
  fails "exports, an archive whose add_data_to_dll is hidden" 'exports exactly.*found: get_new_dll\)' \
    bash "$check_binary" WASM exports "$work/libhidden.a" add_data_to_dll get_new_dll
  fails "exports, a file that is no module" 'cannot read the exports' \
    bash "$check_binary" WASM exports "$work/constant.c" add_data_to_dll get_new_dll
  # Programs as a user runs them (check_program.sh output), built as the
  # build's are: one that writes x where the report is y, and one silent
  # when its write fails; under WASI, one that reads the locale's variable
  # (Emscripten's programs see an environment of their own, not node's).
  case $(basename "$cc") in emcc*) suffix=.js ;; *) suffix=.wasm ;; esac
  printf 'x\n' >"$work/x.txt"
  printf 'y\n' >"$work/y.txt"
  printf '#include <stdio.h>\nint main(void) { puts("x"); return 0; }\n' >"$work/silent.c"
  printf '#include <stdio.h>\n#include <stdlib.h>\nint main(void) { return puts(getenv("LC_ALL") ? "y" : "x") < 0; }\n' \
    >"$work/reads_locale.c"
  fixture "silent$suffix" "${target_flags[@]}" -O1 "$work/silent.c" "${program_flags[@]}"
  fails "output, another report" 'no arguments: x: stdout differs' \
    bash "$check_program" output "$work/silent$suffix" "$work/y.txt" WASM
  fails "output, a program silent on a full device" 'stdout on a full device: status 0 \(want 1\)' \
    bash "$check_program" output "$work/silent$suffix" "$work/x.txt" WASM
  if [[ $suffix == .wasm ]]; then
    fixture "reads_locale$suffix" "${target_flags[@]}" -O1 "$work/reads_locale.c" "${program_flags[@]}"
    fails "output, a program that reads its environment" 'a strange environment changes nothing: stdout differs' \
      bash "$check_program" output "$work/reads_locale$suffix" "$work/x.txt" WASM
  fi
  (($# > 1)) || return 0
  # Emscripten's person_db_shared, its loader changed: to keep an empty
  # entry of LD_LIBRARY_PATH, and to look beside the program first. Each
  # copy must differ from the program.
  program=$2 library=$3 library_dir=$4 stand_ins=("${@:5:$#-5}") report=${*: -1}
  mutant() { # NAME SED_SCRIPT
    mkdir "$work/$1"
    cp "${program%.js}.wasm" "$work/$1/"
    sed "$2" "$program" >"$work/$1/$(basename "$program")"
    differs "$program" "$work/$1/$(basename "$program")" "$1 loader"
  }
  mutant keeps_empty 's/\.filter((one) => one !== "")//'
  mutant beside_first 's/dirs\.push(dir);/dirs.unshift(dir);/'
  fails "library-search, a loader that keeps an empty entry" "LD_LIBRARY_PATH=':' \\(an empty entry\\), a stand-in in the start directory: not loaded:" \
    bash "$check_binary" WASM library-search "$work/keeps_empty/$(basename "$program")" "$library" "$library_dir" "${stand_ins[@]}" "$report"
  fails "library-search, a loader that looks beside the program first" "\\(the stand-in's directory\\), the library beside the program: the stand-in loaded:" \
    bash "$check_binary" WASM library-search "$work/beside_first/$(basename "$program")" "$library" "$library_dir" "${stand_ins[@]}" "$report"
}

binary_prepare() { require wasm-objdump; }
# binary_read: the program's name, as its messages give it (Emscripten's
# program is a JavaScript file, its code the module beside it); an
# archive's objects, unpacked.
binary_read() {
  name=$(basename "$file" .js)
  name=${name%.wasm}
  [[ $file == *.a ]] || return 0
  require "${AR:-llvm-ar}"
  make_work_dir
  mkdir "$work/objects"
  (cd "$work/objects" && "${AR:-llvm-ar}" x "$file") || { echo "FAIL cannot unpack $file"; exit 1; }
  objects=("$work/objects"/*)
  [[ -e ${objects[0]} ]] || { echo "FAIL $file holds no object"; exit 1; }
}

# exported_functions: what a program linked with FILE can call, one a line.
exported_functions() {
  local table
  if [[ $file == *.a ]]; then
    table=$(wasm-objdump -x "${objects[@]}") ||
      { echo "FAIL wasm-objdump -x cannot read the objects of $file" >&2; exit 1; }
    grep -q 'symbol table' <<<"$table" || { echo "FAIL no symbol table in the objects of $file" >&2; exit 1; }
    sed -n 's/^ *- [0-9]*: [FDG] <\([^>]*\)>.*\[ binding=global vis=default \]$/\1/p' <<<"$table" | sort -u
  else
    table=$(wasm-objdump -x -j Export "$file") ||
      { echo "FAIL wasm-objdump -x cannot read the exports of $file" >&2; exit 1; }
    sed -n 's/^ - func\[[0-9]*\] <[^>]*> -> "\(.*\)"$/\1/p' <<<"$table" |
      { grep -v -E '^(__wasm_|__post_instantiate$)' || true; } | sort -u
  fi
}
exports_more() { :; }

# loader-failures: the side module is looked for in LD_LIBRARY_PATH, then
# beside the program (where the build puts none). No function of a
# stand-in, which would say so on stderr, runs: the functions are checked
# before main.
library_path=LD_LIBRARY_PATH
library_dir() { echo "$1"; } # DIR
# library-search: the program is FILE, its JavaScript, and the module beside
# it of the same name.
copy_program() { cp "$1" "${1%.js}.wasm" "$2/"; } # FILE DIR
# search_cases: the rows of library-search, without and then with the side
# module beside the program. As the Linux loader, the program takes
# LD_LIBRARY_PATH's directories in their order, a relative one relative to
# the current directory, and then its own directory; unlike glibc's loader,
# it passes over an empty entry, which glibc takes as the current directory.
search_cases() {
  printf '%s|%s|%s\n' \
    refused "" "empty" \
    refused ":" "an empty entry" \
    refused "::" "empty entries" \
    stand-in rel "an entry relative to the current directory" \
    report "$real" "the library's directory" \
    report ":$real:" "the library's directory between empty entries" \
    stand-in "$work/start/rel:$real" "the stand-in's directory, then the library's"
}
beside_cases() {
  printf '%s|%s|%s\n' \
    report "" "empty" \
    stand-in "$work/start/rel" "the stand-in's directory"
}
stand_in_ran() { :; } # FUNCTION

# body_of DISASSEMBLY FUNCTION: the instructions of FUNCTION, one a line.
body_of() {
  awk -v name="<$2>:" '$3 == name { inside = 1; next } inside && /^[0-9a-f]+ func\[/ { exit }
    inside { sub(/^.*\| */, ""); print }' <<<"$1"
}

# binary_check CHECK ARGS...: WebAssembly's own check.
binary_check() {
  case $check in
    stores-and-loads)
      code=$(wasm-objdump -d "$file") || { echo "FAIL wasm-objdump -d cannot read $file"; exit 1; }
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
    *)
      echo "unknown check $check" >&2
      exit 2
      ;;
  esac
}

# The programs as a user runs them (tests/check_program.sh output): their
# lines end in LF and stderr is written as it is. node gives a program no
# signal for a pipe whose reader is gone, and no error the C library
# reports the same way on every node: that case is left unjudged.
program_line_end=''
program_text_stderr=0
program_gone_reader=''
