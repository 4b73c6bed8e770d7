#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The nodechain developers
#
# SPDX-License-Identifier: MIT

# check_elf.sh against wrong inputs: files built to lack what a check looks
# for, wrong expectations of the real files, and a PATH without binutils.
# Every case must fail (status 1) with a FAIL line that names its reason;
# none may pass, skip, or fail for another reason.
#
# usage: check_elf_fails.sh C_COMPILER PERSON_DB_SHARED LIBNODECHAIN ENDIAN_PROBE
set -euo pipefail
# shellcheck source=checks.sh
source "$(dirname "$0")/checks.sh"
cc=$1 program=$2 library=$3 probe=$4
check_elf=$(dirname "$0")/check_elf.sh
make_work_dir
# The fixtures are plain builds, whatever the build under test is.
unset NODECHAIN_SANITIZE

# Fixtures, each wrong in one way.
printf 'int main(void) { return 0; }\n' >"$work/main.c"
printf 'int get_new_dll(void);\nint main(void) { return get_new_dll() != 0; }\n' >"$work/calls.c"
printf 'int get_new_dll(void) { return 0; }\n' >"$work/library.c"
printf 'int machine_endianness_type(void) { return 1; }\n' >"$work/constant.c"
printf '#include <stdio.h>\nint main(void) { return puts("Little endian machine") < 0; }\n' >"$work/constant_main.c"
printf 'int big_frame(int i) { volatile char b[65536]; b[i] = 1; return b[0]; }\n' >"$work/big_frame.c"
printf '#include <stdio.h>\nint main(int c, char **v) { (void)v; return printf("%%d\\n", c) < 0; }\n' >"$work/printf.c"
fixture with_runpath "$work/main.c" -Wl,-rpath,/nowhere
fixture main "$work/main.c"
fixture bind_now "$work/main.c" -Wl,-z,now
fixture not_pie "$work/main.c" -no-pie
fixture exec_stack "$work/main.c" -Wl,-z,execstack
fixture libstub.so -shared -fPIC "$work/library.c"
fixture no_plt -O2 -fno-plt "$work/calls.c" "$work/libstub.so"
fixture constant -O2 -shared -fPIC "$work/constant.c"
fixture constant_main -O2 "$work/constant_main.c"
fixture lazy "$work/main.c" -Wl,-z,lazy
fixture unprotected.o -O2 -c -fno-stack-clash-protection -fcf-protection=none "$work/big_frame.c"
fixture fortified_probe.o -O2 -D_FORTIFY_SOURCE=2 -c "$work/printf.c"
fixture unfortified -O0 "$work/printf.c"
fixture with_build_path.o -g -c "$work/main.c"
# A library whose code is patched at load time: an absolute address in .text.
printf '\t.text\n\t.globl textrel_probe\ntextrel_probe:\n\t.dc.a textrel_target\n\t.data\n\t.globl textrel_target\ntextrel_target:\n\t.long 0\n\t.section .note.GNU-stack,"",@progbits\n' >"$work/textrel.s"
fixture libtextrel.so -shared -Wl,-soname,libtextrel.so.1 -Wl,-z,now -Wl,-z,notext "$work/textrel.s"
# A program that reads the stack guard as a variable, as programs do where
# the loader defines it (AArch64, Arm, ...); here a library stands in.
printf 'unsigned long __stack_chk_guard = 1;\n' >"$work/guard.c"
printf 'extern unsigned long __stack_chk_guard;\nint main(void) { return (int)__stack_chk_guard; }\n' >"$work/reads_guard.c"
fixture libguard.so -shared -fPIC "$work/guard.c"
fixture reads_guard -fPIC "$work/reads_guard.c" "$work/libguard.so"
printf 'const char *where(void) { return __FILE__; }\n' >"$work/where.c"
fixture lto_build_path.o -O2 -flto -ffat-lto-objects -c "$work/where.c"

# A PATH with the shell's tools but without binutils.
tools_only "$work/bin" bash sed grep awk sort paste cat dirname mktemp rm

# A readelf whose report is in another language, one word at a time: each
# guard of the checks meets the word it reads translated, and must say it
# cannot read the report rather than pass or skip.
translated() { # WORD TRANSLATION CHECK ARGS...
  local readelf=$work/readelf-${1//[^A-Za-z]/_}
  printf '#!/bin/bash\n%q "$@" | sed "s/%s/%s/"\n' "$(command -v "$READELF")" "$1" "$2" >"$readelf"
  chmod +x "$readelf"
  READELF=$readelf bash "$check_elf" "${@:3}"
}

fails "needed, a library missing from the list" "NEEDED is 'libc.so.6'" bash "$check_elf" needed "$program" libc.so.6
fails "exports, a name too many" 'exports exactly' bash "$check_elf" exports "$library" get_new_dll add_data_to_dll only_this_one
fails "exports, a name too few" 'exports exactly' bash "$check_elf" exports "$library" get_new_dll
fails "soname, another name" 'SONAME is libnodechain.so.2' bash "$check_elf" soname "$library" libnodechain.so.2
fails "stack-protector, a program without a stack guard" 'imports __stack_chk_fail' \
  bash "$check_elf" stack-protector "$work/main"
fails "imports, a symbol not imported" 'imports no_such_function' bash "$check_elf" imports "$probe" no_such_function
fails "no-runpath, a file with RUNPATH" 'no RPATH or RUNPATH' bash "$check_elf" no-runpath "$work/with_runpath"
fails "hardened lazy, immediate binding" 'no immediate binding' bash "$check_elf" hardened "$work/bind_now" lazy
fails "hardened now, lazy binding" 'immediate binding, so full RELRO' bash "$check_elf" hardened "$work/lazy" now
fails "hardened, no binding named" 'needs BINDING' bash "$check_elf" hardened "$work/bind_now"
fails "hardened, not position independent" 'position independent \(type is EXEC' \
  bash "$check_elf" hardened "$work/not_pie" lazy
fails "hardened, a library with text relocations" 'without text relocations' \
  bash "$check_elf" hardened "$work/libtextrel.so" now
fails "hardened, executable stack" 'non-executable stack' bash "$check_elf" hardened "$work/exec_stack" lazy
fails "plt-calls, a call through the GOT" 'called through the GOT' bash "$check_elf" plt-calls "$work/no_plt" get_new_dll
fails "plt-calls, a function never called" 'no_such_function bound through a PLT slot' \
  bash "$check_elf" plt-calls "$program" no_such_function
fails "stores-and-loads, a constant answer" 'machine_endianness_type stores to its stack frame' \
  bash "$check_elf" stores-and-loads "$work/constant" machine_endianness_type
fails "stores-and-loads, inlined into a main that prints a constant" 'main stores to its stack frame' \
  bash "$check_elf" stores-and-loads "$work/constant_main" machine_endianness_type main
fails "stores-and-loads, no such function" 'has no function no_such_function' \
  bash "$check_elf" stores-and-loads "$probe" no_such_function
fails "stack-probes, a big frame without probes" 'big_frame probes each page' \
  bash "$check_elf" stack-probes "$work/unprotected.o" 1 big_frame
fails "landing-pads, the first function missing" 'has no function no_such_function' \
  bash "$check_elf" landing-pads "$program" 1 no_such_function main
fails "landing-pads, a function without endbr64" 'big_frame begins with endbr64' \
  bash "$check_elf" landing-pads "$work/unprotected.o" 1 big_frame
if nm "$work/fortified_probe.o" | grep -E '__v?printf_chk' >/dev/null; then
  fails "fortified, a program that calls plain printf" 'calls __printf_chk' \
    bash "$check_elf" fortified "$work/unfortified" "$work/fortified_probe.o" printf
else
  echo "skipped case: fortified ($cc does not fortify printf, so there is no probe to judge by)"
fi
fails "readelf in another language: Machine" 'names no machine' translated Machine: Maschine: plt-calls "$program" get_new_dll
fails "readelf in another language: Type" 'names no file type' translated Type: Typ: hardened "$library" now
fails "readelf in another language: NEEDED" "NEEDED is 'libc.so.6' \(found ''\)" \
  translated NEEDED BENOETIGT needed "$program" libc.so.6
fails "readelf in another language: program interpreter" 'names no program interpreter' \
  translated 'Requesting program interpreter' 'Angeforderter Programminterpreter' needed "$work/reads_guard" libc.so.6
fails "no-build-path, debug information that names the build path" "does not name $work" \
  bash "$check_elf" no-build-path "$work/with_build_path.o" "$work"
# gcc's fat objects carry machine code beside their intermediate code;
# clang makes bitcode alone, which the static library is never built as.
if "$READELF" -h "$work/lto_build_path.o" >/dev/null 2>&1; then
  fails "no-build-path, link-time optimisation object whose machine code names the build path" \
    "does not name $work" bash "$check_elf" no-build-path "$work/lto_build_path.o" "$work"
else
  echo "skipped case: no-build-path of a fat LTO object ($cc makes no fat LTO objects)"
fi
fails "a file that is not there" 'nothing does not exist' bash "$check_elf" needed "$work/nothing" libc.so.6
fails "binutils missing from PATH" 'is not installed' \
  env -u READELF -u NM -u OBJDUMP PATH="$work/bin" bash "$check_elf" exports "$library" get_new_dll add_data_to_dll
exit $failed
