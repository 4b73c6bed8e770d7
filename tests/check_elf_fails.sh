#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The nodechain developers
#
# SPDX-License-Identifier: MIT

# check_elf.sh against wrong inputs: files built to lack what a check looks
# for, wrong expectations of the real files, and a PATH without binutils.
# Every case must fail (status 1); none may pass or skip.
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
build() { # NAME COMPILER-ARGS...
  local name=$1
  shift
  "$cc" "$@" -o "$work/$name" 2>"$work/$name.log" || { cat "$work/$name.log"; echo "FAIL cannot build fixture $name"; exit 1; }
}
build with_runpath "$work/main.c" -Wl,-rpath,/nowhere
build bind_now "$work/main.c" -Wl,-z,now
build not_pie "$work/main.c" -no-pie
build exec_stack "$work/main.c" -Wl,-z,execstack
build libstub.so -shared -fPIC "$work/library.c"
build no_plt -O2 -fno-plt "$work/calls.c" "$work/libstub.so"
build constant -O2 -shared -fPIC "$work/constant.c"
build constant_main -O2 "$work/constant_main.c"
build lazy "$work/main.c" -Wl,-z,lazy
build unprotected.o -O2 -c -fno-stack-clash-protection -fcf-protection=none "$work/big_frame.c"
build fortified_probe.o -O2 -D_FORTIFY_SOURCE=2 -c "$work/printf.c"
build unfortified -O0 "$work/printf.c"
build with_build_path.o -g -c "$work/main.c"
printf 'const char *where(void) { return __FILE__; }\n' >"$work/where.c"
build lto_build_path.o -O2 -flto -ffat-lto-objects -c "$work/where.c"

# A PATH with the shell's tools but without binutils.
tools_only "$work/bin" bash sed grep awk sort paste cat dirname mktemp rm

# A readelf whose report is in another language: the checks cannot read it,
# and must say so rather than pass or skip.
cat >"$work/readelf-translated" <<EOF
#!/bin/bash
$(command -v "$READELF") "\$@" | sed -e 's/Machine:/Maschine:/' -e 's/Type:/Typ:/' -e 's/NEEDED/BENOETIGT/' \\
  -e 's/Requesting program interpreter/Angeforderter Programminterpreter/'
EOF
chmod +x "$work/readelf-translated"
translated() { READELF=$work/readelf-translated bash "$check_elf" "$@"; }

fails "needed, a library missing from the list" bash "$check_elf" needed "$program" libc.so.6
fails "exports, a name too many" bash "$check_elf" exports "$library" get_new_dll add_data_to_dll only_this_one
fails "exports, a name too few" bash "$check_elf" exports "$library" get_new_dll
fails "soname, another name" bash "$check_elf" soname "$library" libnodechain.so.2
fails "imports, a symbol not imported" bash "$check_elf" imports "$probe" no_such_function
fails "no-runpath, a file with RUNPATH" bash "$check_elf" no-runpath "$work/with_runpath"
fails "hardened lazy, immediate binding" bash "$check_elf" hardened "$work/bind_now" lazy
fails "hardened now, lazy binding" bash "$check_elf" hardened "$work/lazy" now
fails "hardened, no binding named" bash "$check_elf" hardened "$work/bind_now"
fails "hardened, not position independent" bash "$check_elf" hardened "$work/not_pie" lazy
fails "hardened, executable stack" bash "$check_elf" hardened "$work/exec_stack" lazy
fails "plt-calls, a call through the GOT" bash "$check_elf" plt-calls "$work/no_plt" get_new_dll
fails "plt-calls, a function never called" bash "$check_elf" plt-calls "$program" no_such_function
fails "stores-and-loads, a constant answer" bash "$check_elf" stores-and-loads "$work/constant" machine_endianness_type
fails "stores-and-loads, inlined into a main that prints a constant" \
  bash "$check_elf" stores-and-loads "$work/constant_main" machine_endianness_type main
fails "stores-and-loads, no such function" bash "$check_elf" stores-and-loads "$probe" no_such_function
fails "stack-probes, a big frame without probes" bash "$check_elf" stack-probes "$work/unprotected.o" 1 big_frame
fails "landing-pads, the first function missing" bash "$check_elf" landing-pads "$program" 1 no_such_function main
fails "landing-pads, a function without endbr64" bash "$check_elf" landing-pads "$work/unprotected.o" 1 big_frame
if nm "$work/fortified_probe.o" | grep -E '__v?printf_chk' >/dev/null; then
  fails "fortified, a program that calls plain printf" bash "$check_elf" fortified "$work/unfortified" "$work/fortified_probe.o" printf
else
  echo "skipped case: fortified ($cc does not fortify printf, so there is no probe to judge by)"
fi
fails "hardened, readelf in another language" translated hardened "$library" now
fails "plt-calls, readelf in another language" translated plt-calls "$program" get_new_dll
fails "landing-pads, readelf in another language" translated landing-pads "$program" 1 main
fails "stores-and-loads, readelf in another language" translated stores-and-loads "$probe" machine_endianness_type
fails "no-build-path, debug information that names the build path" \
  bash "$check_elf" no-build-path "$work/with_build_path.o" "$work"
fails "no-build-path, link-time optimisation object whose machine code names the build path" \
  bash "$check_elf" no-build-path "$work/lto_build_path.o" "$work"
fails "a file that is not there" bash "$check_elf" needed "$work/nothing" libc.so.6
fails "binutils missing from PATH" env -u READELF -u NM -u OBJDUMP PATH="$work/bin" bash "$check_elf" exports "$library" get_new_dll add_data_to_dll
exit $failed
