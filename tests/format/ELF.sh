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
# The ELF part of tests/check_binary.sh, sourced by it: how an ELF file is
# read (the target's readelf, nm, objdump and objcopy), ELF's forms of the
# shared checks, the checks only ELF has, and their wrong inputs.
#
# ELF's own checks (check_binary.sh ELF CHECK FILE [ARGS...]):
#   needed FILE LIB...    the NEEDED entries are exactly LIB..., in that order
#   hardened FILE BINDING PIE (for programs), no text relocations (for
#                         libraries), RELRO, non-executable stack;
#                         BINDING now: bound at load time, so the RELRO
#                         segment covers the GOT (full RELRO); lazy: no
#                         immediate binding
#   imports FILE SYM...   each SYM is an undefined dynamic symbol of FILE
#   soname FILE NAME      the SONAME is NAME
#   no-runpath FILE       neither RPATH nor RUNPATH
#   plt-calls FILE SYM... each SYM is called through a lazily bound PLT slot
#   stores-and-loads FILE FUNCTION CALLER
#                         FUNCTION stores to its stack frame and loads a
#                         byte back from memory (x86-64 code); CALLER does,
#                         where the optimiser inlined FUNCTION into it
#   landing-pads FILE ACCEPTED FUNCTION...
#                         the first FUNCTION, and each other one that the
#                         optimiser kept as a function of its own, begins
#                         with an indirect-branch landing pad:
#                         endbr64/endbr32 (x86, -fcf-protection) or
#                         paciasp/bti (AArch64, -mbranch-protection); skipped
#                         unless ACCEPTED is 1 (the compiler took either
#                         flag)
# ELF's forms of the shared ones: fortified also accepts the va_list form
# (__vFUNCTION_chk), and skips saying whether the C library (musl's) has no
# such function; no-build-path judges an object or archive of link-time
# optimisation objects once their intermediate code and debug information
# are stripped, as packages do; stack-probes judges x86 and AArch64 code
# (-fstack-clash-protection).
#   can-fail C_COMPILER PERSON_DB_SHARED LIBNODECHAIN ENDIAN_PROBE FUNCTION=STAND_IN_DIR...
#                         the checks on wrong inputs; the stand-ins, as
#                         tests/check_elf_loader_failures.sh takes them,
#                         for its case

# ELF's loader reports a missing library or function in its own words
# (tests/check_elf_loader_failures.sh): the shared checks of a program's own
# report have no ELF form.
binary_without=(loader-failures library-search)

# can-fail: the checks above against wrong inputs: files built to lack what
# a check looks for, wrong expectations of the real files, and a PATH
# without binutils. Every case must fail (status 1) with a FAIL line that
# names its reason; none may pass, skip, or fail for another reason.
binary_can_fail() {
  cc=$1 program=$2 library=$3 probe=$4
  shift 4
  stand_ins "$@"
  stand_in_pairs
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
    local translating=$work/readelf-${1//[^A-Za-z]/_}
    printf '#!/bin/bash\n%q "$@" | sed "s/%s/%s/"\n' "$(command -v "$READELF")" "$1" "$2" >"$translating"
    chmod +x "$translating"
    READELF=$translating bash "$check_binary" ELF "${@:3}"
  }

  fails "needed, a library missing from the list" "NEEDED is 'libc.so.6'" bash "$check_binary" ELF needed "$program" libc.so.6
  fails "exports, a name too many" 'exports exactly' bash "$check_binary" ELF exports "$library" get_new_dll add_data_to_dll only_this_one
  fails "exports, a name too few" 'exports exactly' bash "$check_binary" ELF exports "$library" get_new_dll
  fails "soname, another name" 'SONAME is libnodechain.so.2' bash "$check_binary" ELF soname "$library" libnodechain.so.2
  fails "stack-protector, a program without a stack guard" 'imports __stack_chk_fail' \
    bash "$check_binary" ELF stack-protector "$work/main"
  fails "imports, a symbol not imported" 'imports no_such_function' bash "$check_binary" ELF imports "$probe" no_such_function
  fails "no-runpath, a file with RUNPATH" 'no RPATH or RUNPATH' bash "$check_binary" ELF no-runpath "$work/with_runpath"
  fails "hardened lazy, immediate binding" 'no immediate binding' bash "$check_binary" ELF hardened "$work/bind_now" lazy
  fails "hardened now, lazy binding" 'immediate binding, so full RELRO' bash "$check_binary" ELF hardened "$work/lazy" now
  fails "hardened, no binding named" 'needs BINDING' bash "$check_binary" ELF hardened "$work/bind_now"
  fails "hardened, not position independent" 'position independent \(type is EXEC' \
    bash "$check_binary" ELF hardened "$work/not_pie" lazy
  fails "hardened, a library with text relocations" 'without text relocations' \
    bash "$check_binary" ELF hardened "$work/libtextrel.so" now
  fails "hardened, executable stack" 'non-executable stack' bash "$check_binary" ELF hardened "$work/exec_stack" lazy
  fails "plt-calls, a call through the GOT" 'called through the GOT' bash "$check_binary" ELF plt-calls "$work/no_plt" get_new_dll
  fails "plt-calls, a function never called" 'no_such_function bound through a PLT slot' \
    bash "$check_binary" ELF plt-calls "$program" no_such_function
  fails "stores-and-loads, a constant answer" 'machine_endianness_type stores to its stack frame' \
    bash "$check_binary" ELF stores-and-loads "$work/constant" machine_endianness_type
  fails "stores-and-loads, inlined into a main that prints a constant" 'main stores to its stack frame' \
    bash "$check_binary" ELF stores-and-loads "$work/constant_main" machine_endianness_type main
  fails "stores-and-loads, no such function" 'has no function no_such_function' \
    bash "$check_binary" ELF stores-and-loads "$probe" no_such_function
  fails "stack-probes, a big frame without probes" 'big_frame probes each page' \
    bash "$check_binary" ELF stack-probes "$work/unprotected.o" 1 big_frame
  fails "landing-pads, the first function missing" 'has no function no_such_function' \
    bash "$check_binary" ELF landing-pads "$program" 1 no_such_function main
  fails "landing-pads, a function without endbr64" 'big_frame begins with endbr64' \
    bash "$check_binary" ELF landing-pads "$work/unprotected.o" 1 big_frame
  if nm "$work/fortified_probe.o" | grep -E '__v?printf_chk' >/dev/null; then
    fails "fortified, a program that calls plain printf" 'calls __printf_chk' \
      bash "$check_binary" ELF fortified "$work/unfortified" "$work/fortified_probe.o" printf
  else
    echo "skipped case: fortified ($cc does not fortify printf, so there is no probe to judge by)"
  fi
  fails "readelf in another language: Machine" 'names no machine' translated Machine: Maschine: plt-calls "$program" get_new_dll
  fails "plt-calls, a machine without a rule" 'no rule for lazily bound calls on Unknown' \
    translated 'Machine: *.*' 'Machine: Unknown' plt-calls "$program" get_new_dll
  fails "readelf in another language: Type" 'names no file type' translated Type: Typ: hardened "$library" now
  fails "readelf in another language: NEEDED" "NEEDED is 'libc.so.6' \(found ''\)" \
    translated NEEDED BENOETIGT needed "$program" libc.so.6
  fails "readelf in another language: program interpreter" 'names no program interpreter' \
    translated 'Requesting program interpreter' 'Angeforderter Programminterpreter' needed "$work/reads_guard" libc.so.6
  fails "no-build-path, debug information that names the build path" "does not name $work" \
    bash "$check_binary" ELF no-build-path "$work/with_build_path.o" "$work"
  # gcc's fat objects carry machine code beside their intermediate code;
  # clang makes bitcode alone, which the static library is never built as.
  if "$READELF" -h "$work/lto_build_path.o" >/dev/null 2>&1; then
    fails "no-build-path, link-time optimisation object whose machine code names the build path" \
      "does not name $work" bash "$check_binary" ELF no-build-path "$work/lto_build_path.o" "$work"
  else
    echo "skipped case: no-build-path of a fat LTO object ($cc makes no fat LTO objects)"
  fi
  # A program that reads the locale's variable, one silent when a write
  # fails, and one that ignores SIGPIPE itself, as a user runs them.
  printf 'x\n' >"$work/x.txt"
  printf '#include <stdio.h>\nint main(void) { puts("x"); return 0; }\n' >"$work/silent.c"
  printf '%s\n' '#include <signal.h>' '#include <stdio.h>' \
    'int main(void) {' '  signal(SIGPIPE, SIG_IGN);' '  if (puts("x") < 0 || fflush(stdout) != 0) {' \
    '    fputs("ignores_sigpipe: write error: Broken pipe\n", stderr);' '    return 1;' '  }' '  return 0;' '}' \
    >"$work/ignores_sigpipe.c"
  printf '#include <stdio.h>\n#include <stdlib.h>\nint main(void) { return puts(getenv("LC_ALL") ? "y" : "x") < 0; }\n' \
    >"$work/reads_locale.c"
  fixture silent "$work/silent.c"
  fixture reads_locale "$work/reads_locale.c"
  fails "output, a program that reads its environment" 'a strange environment changes nothing: stdout differs' \
    bash "$check_program" output "$work/reads_locale" "$work/x.txt" ELF
  fixture ignores_sigpipe "$work/ignores_sigpipe.c"
  fails "output, a program silent on a gone reader where SIGPIPE is ignored" \
    'a pipe whose reader is gone, SIGPIPE ignored: status 0 \(want 1\)' \
    bash "$check_program" output "$work/silent" "$work/x.txt" ELF
  if sigpipe_ignored; then
    echo "skipped case: output, a program that ignores SIGPIPE itself (this check was started with SIGPIPE ignored)"
  else
    fails "output, a program that ignores SIGPIPE itself" 'ended by SIGPIPE: status 1 \(want 141\)' \
      bash "$check_program" output "$work/ignores_sigpipe" "$work/x.txt" ELF
  fi
  fails "a file that is not there" 'nothing does not exist' bash "$check_binary" ELF needed "$work/nothing" libc.so.6
  fails "binutils missing from PATH" 'is not installed' \
    env -u READELF -u NM -u OBJDUMP PATH="$work/bin" bash "$check_binary" ELF exports "$library" get_new_dll add_data_to_dll
  fails "check_elf_loader_failures.sh, the stand-ins swapped" "library lacks ${called[0]}" \
    bash "$(dirname "$check_binary")/check_elf_loader_failures.sh" "$program" "${swapped[@]}"
}

# The programs as a user runs them (tests/check_program.sh output): their
# lines end in LF, stderr is written as it is, and a program whose stdout
# reader is gone ends by SIGPIPE, or, where SIGPIPE is ignored, says that
# the write failed (EPIPE). A preloaded module makes stdout line buffered
# (the line-buffered case).
program_line_end=''
program_text_stderr=0
program_gone_reader=SIGPIPE

# binary_prepare: the tools, and the checks a sanitized build cannot pass.
binary_prepare() {
  if [[ ${NODECHAIN_SANITIZE:-0} == 1 ]]; then
    case $check in
      needed | imports | exports | fortified | stack-protector)
        skip "sanitizer builds add their runtimes as NEEDED entries and symbols of their own"
        ;;
      stores-and-loads | stack-probes | landing-pads)
        skip "sanitizer instrumentation rewrites functions' prologues and stack accesses"
        ;;
      no-build-path)
        skip "sanitizer instrumentation records the source path of every check it adds (sanitized builds are never shipped)"
        ;;
    esac
  fi
  require "$READELF" "$NM" "$OBJDUMP" "$OBJCOPY"
}
readelf_or_fail() { # ARGS...: readelf's output; a file it cannot read fails the check
  "$READELF" -W "$@" "$file" || { echo "FAIL readelf $* $file" >&2; exit 1; }
}
imported() { # [FILE]: the undefined dynamic symbols of FILE, without versions
  "$NM" -D --undefined-only "${1:-$file}" | awk '{print $NF}' | sed 's/@.*//'
}
# binary_read: FILE's dynamic section and machine.
binary_read() {
  dynamic=$(readelf_or_fail -d) || exit 1
  machine=$(readelf_or_fail -h | sed -n 's/^ *Machine: *//p') || exit 1
  # A report that cannot be read is a failure, never a reason to skip.
  [[ -n $machine ]] || { echo "FAIL readelf -h $file names no machine (is its report in English?)"; exit 1; }
}
c_symbol() { echo "$1"; } # NAME FILE: an ELF file holds C names as they are

# exported_functions: FILE's defined dynamic symbols, one a line: the name
# of a function of default visibility, any other with its type, binding and
# visibility. Without readelf's notes in brackets ("[<localentry>: 8]" on
# ppc64el, "[STD GPLOAD]" on Alpha), and without the ABS
# _GLOBAL_OFFSET_TABLE_ that the HPPA linker puts in every shared object's
# table.
exported_functions() {
  readelf_or_fail --dyn-syms | sed 's/ \[[^]]*\]//' |
    awk '$1 ~ /^[0-9]+:$/ && $7 != "UND" && $4 != "SECTION" && !($7 == "ABS" && $8 == "_GLOBAL_OFFSET_TABLE_") {
           print ($4 " " $5 " " $6 == "FUNC GLOBAL DEFAULT") ? $8 : $8 " " $4 " " $5 " " $6 }'
}
exports_more() {
  expect "defines no symbol versions" lacks '\(VERDEF\)' "$dynamic"
}

# judged_file: an object or archive of link-time optimisation objects is
# judged as packages ship it. Only objects and archives can hold link-time
# optimisation sections. Their intermediate code records the compiler's
# options, and gcc's fat objects keep line tables that name the build
# directory. Packages strip both from a static library (dh_strip, rpm's
# brp-strip-static-archive), so what is judged is a copy stripped the same
# way: the machine code and its data, as shipped.
judged_file() {
  if "$READELF" -S -W "$file" | grep -E ' \.gnu\.(debug)?lto_' >/dev/null; then
    make_work_dir
    judged=$work/$(basename "$file")
    # (objcopy warns that a slim object needs the plugin: its copy keeps
    # no code at all, as its code is made where programs link it, and
    # their own checks judge it there.)
    logged "$work/objcopy.log" "$OBJCOPY" --strip-debug --remove-section='.gnu.lto_*' \
      --remove-section='.gnu.debuglto_*' "$file" "$judged" ||
      { echo "FAIL objcopy could not strip the link-time optimisation sections of $file"; exit 1; }
    echo "     (judging a copy without its link-time optimisation sections and debug information, as packages strip them)"
  fi
}

# The stack protector's failure routine is the C library's.
stack_protector_symbols=(__stack_chk_fail)
stack_protector_verb=imports
stack_protector_has() { # SYMBOL
  local undefined
  undefined=$(imported) || { echo "FAIL nm -D $file"; exit 1; }
  matches "^$1\$" "$undefined"
}

# The checked forms of FUNCTION: __FUNCTION_chk, or for the printf family
# the one that takes a va_list, which glibc's headers call from an inline
# wrapper where the compiler cannot forward the arguments (clang: printf
# becomes __vprintf_chk).
fortified_names() { echo "__${1}_chk or __v${1}_chk"; } # FUNCTION
calls_fortified() { # FILE FUNCTION
  local undefined
  undefined=$(imported "$1") || { echo "FAIL nm -D $1"; exit 1; }
  matches "^__v?${2}_chk\$" "$undefined"
}
# probe_fortifies PROBE FUNCTION: returns where PROBE calls a checked form
# of FUNCTION; skips, saying why, where it calls the plain one.
probe_fortifies() {
  local probe=$1 function=$2 probe_calls interpreter libc_defines
  probe_calls=$("$NM" --undefined-only "$probe" | awk '{print $NF}' | sed 's/@.*//') || { echo "FAIL nm $probe"; exit 1; }
  matches "^__v?${function}_chk\$" "$probe_calls" && return 0
  matches "^${function}\$" "$probe_calls" ||
    { echo "FAIL the probe calls neither $function nor __${function}_chk or __v${function}_chk"; exit 1; }
  # musl's loader is its C library too; one without the checked
  # function leaves _FORTIFY_SOURCE nothing to call.
  interpreter=$(elf_interpreter "$file") || exit 1
  if [[ ${interpreter##*/} == ld-musl-* ]]; then
    libc_defines=$("$NM" -D --defined-only "$sysroot$interpreter" | awk '{print $NF}' | sed 's/@.*//') ||
      { echo "FAIL nm -D $sysroot$interpreter"; exit 1; }
    if lacks "^__${function}_chk\$" "$libc_defines"; then
      skip "musl has no fortified functions: its C library, $interpreter, defines no __${function}_chk (the probe calls plain $function)"
    fi
  fi
  skip "this compiler with these flags does not fortify $function (the probe calls plain $function)"
}

# frame_probe: the instruction that touches a page as the frame grows, by
# machine (-fstack-clash-protection).
frame_probe() {
  case $machine in
    "Advanced Micro Devices X86-64" | "Intel 80386")
      # An or of zero (orq; orb from gcc 16) or a store of zero to the new
      # top of the stack.
      # shellcheck disable=SC2016 # a regular expression: $0x0 is the immediate zero
      probe_pattern='\s(or[bwlq]?|mov[lq]) +\$0x0,(0x[0-9a-f]+)?\(%[re]sp\)' probe_what="an or or store of zero at the stack pointer"
      ;;
    AArch64) probe_pattern='\sstr\s+xzr, *\[sp' probe_what="a store of xzr at the stack pointer" ;;
    *) skip "stack-probes is judged on x86 and AArch64 only; this file is for $machine" ;;
  esac
}

# binary_check CHECK ARGS...: ELF's own checks.
binary_check() {
  case $check in
    needed)
      actual=$(sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' <<<"$dynamic" | paste -sd ' ')
      wanted="$*"
      # Where the stack guard is a variable of the dynamic loader (AArch64, Arm,
      # RISC-V, MIPS, m68k), a program that reads it needs the loader too.
      if matches '^__stack_chk_guard$' "$(imported)"; then
        interpreter=$(elf_interpreter "$file") || exit 1
        [[ -n $interpreter ]] || { echo "FAIL readelf -l $file names no program interpreter"; exit 1; }
        wanted+=" ${interpreter##*/}"
      fi
      expect "NEEDED is '$wanted' (found '$actual')" equal "$actual" "$wanted"
      ;;
    hardened)
      headers=$(readelf_or_fail -l) || exit 1
      type=$(readelf_or_fail -h | sed -n 's/^ *Type: *//p') || exit 1
      [[ -n $type ]] || { echo "FAIL readelf -h $file names no file type"; exit 1; }
      if [[ $type != DYN* ]]; then
        expect "position independent (type is $type)" false
      elif matches '\(SONAME\)' "$dynamic"; then
        # Code built without -fPIC still links into a shared library on some
        # machines (i386), with relocations that patch its text at load time.
        expect "position independent (a shared library without text relocations)" \
          lacks '\(TEXTREL\)|\(FLAGS\).*TEXTREL' "$dynamic"
      else
        expect "position independent executable" matches '\(FLAGS_1\).*PIE' "$dynamic"
      fi
      expect "RELRO segment" matches 'GNU_RELRO' "$headers"
      expect "non-executable stack" matches 'GNU_STACK +(0x[0-9a-f]+ +){5}RW ' "$headers"
      bind_now='\(BIND_NOW\)|\(FLAGS\).*BIND_NOW|\(FLAGS_1\).*NOW'
      case ${1:-} in
        now) expect "immediate binding, so full RELRO" matches "$bind_now" "$dynamic" ;;
        lazy) expect "no immediate binding" lacks "$bind_now" "$dynamic" ;;
        *) echo "FAIL hardened needs BINDING, now or lazy (given '${1:-}')"; exit 1 ;;
      esac
      ;;
    imports)
      undefined=$(imported) || { echo "FAIL nm -D $file"; exit 1; }
      for symbol in "$@"; do
        expect "imports $symbol" matches "^$symbol\$" "$undefined"
      done
      ;;
    soname)
      actual=$(elf_soname "$file") || exit 1
      expect "SONAME is $1 (found '$actual')" equal "$actual" "$1"
      ;;
    no-runpath)
      expect "no RPATH or RUNPATH" lacks '\((RPATH|RUNPATH)\)' "$dynamic"
      ;;
    plt-calls)
      # The relocation of a lazily bound call, by machine.
      case $machine in
        "Advanced Micro Devices X86-64") slot=R_X86_64_JUMP_SLOT ;;
        "Intel 80386") slot=R_386_JUMP_SLOT ;;
        AArch64) slot=R_AARCH64_JUMP_SLOT ;;
        ARM) slot=R_ARM_JUMP_SLOT ;;
        RISC-V) slot=R_RISCV_JUMP_SLOT ;;
        PowerPC) slot=R_PPC_JMP_SLOT ;;
        PowerPC64) slot=R_PPC64_JMP_SLOT ;;
        "IBM S/390") slot=R_390_JMP_SLOT ;;
        "Sparc v9") slot=R_SPARC_JMP_SLOT ;;
        MC68000) slot=R_68K_JMP_SLOT ;;
        Alpha) slot=R_ALPHA_JMP_SLOT ;;
        HPPA) slot=R_PARISC_IPLT ;;
        MIPS*) slot=mips-stub ;;
        # A machine without a row here would go unjudged: it fails, for its
        # row to be added with its architecture (cmake/cross-targets.txt).
        *) echo "FAIL no rule for lazily bound calls on $machine (tests/format/ELF.sh plt-calls)"; exit 1 ;;
      esac
      if [[ $slot == mips-stub ]]; then
        # MIPS binds lazily without a relocation: the function's global GOT
        # entry starts out holding the address of its stub in .MIPS.stubs.
        got=$(readelf_or_fail -A) || exit 1
        stubs=$(readelf_or_fail -S | awk '$2 == ".MIPS.stubs" {print $4, $6}') || exit 1
        read -r stubs_start stubs_size <<<"$stubs"
        in_stubs() { # ADDRESS
          [[ -n $1 && -n $stubs_start ]] && ((16#$1 >= 16#$stubs_start && 16#$1 < 16#$stubs_start + 16#$stubs_size))
        }
        for symbol in "$@"; do
          initial=$(awk -v name="$symbol" '$NF == name && $(NF-2) == "FUNC" && $(NF-1) == "UND" {print $3}' <<<"$got")
          expect "$symbol bound lazily through a MIPS stub (GOT entry starts at '$initial')" in_stubs "$initial"
        done
      else
        relocations=$(readelf_or_fail -r) || exit 1
        for symbol in "$@"; do
          if matches "_GLOB_DAT +[0-9a-f]+ +$symbol( |$)" "$relocations" && lacks "$slot +[0-9a-f]+ +$symbol( |$)" "$relocations"; then
            expect "$symbol bound through a PLT slot (it is called through the GOT and bound at load time: built with -fno-plt?)" false
          else
            expect "$symbol bound through a PLT slot ($slot)" matches "$slot +[0-9a-f]+ +$symbol( |$)" "$relocations"
          fi
        done
      fi
      ;;
    stores-and-loads)
      [[ $machine == "Advanced Micro Devices X86-64" ]] || skip "the disassembly is read as x86-64 code only; this file is for $machine"
      # The function itself, or the caller it was inlined into.
      function=$1
      defines() { "$NM" --defined-only "$file" | awk '{print $NF}' | grep -x -- "$1" >/dev/null; }
      if ! defines "$function" && [[ -n ${2:-} ]] && defines "$2"; then
        echo "     ($function was inlined; reading $2, where it went)"
        function=$2
      fi
      code=$("$OBJDUMP" -d --no-show-raw-insn --disassemble="$function" "$file") || { echo "FAIL objdump $file"; exit 1; }
      matches "<$function>:" "$code" || { echo "FAIL $file has no function $function"; exit 1; }
      expect "$function stores to its stack frame" matches '\smov[bwlq]? +[^,]+,-?(0x[0-9a-f]+)?\(%r[sb]p\)' "$code"
      # Any instruction that reads a byte from memory: a zero or sign extending
      # load, a move into a byte register, or a byte compare or test.
      memory='[^,]*\([^)]*\)'
      byte_register='%([a-d]l|[a-d]h|[sd]il|r[0-9]+b)'
      expect "$function loads a byte from memory" matches \
        "\\s(movzb|movsb)[wlq]? +$memory,|\\smovb? +$memory,$byte_register\$|\\s(cmpb|testb) .*\\(" "$code"
      ;;
    landing-pads)
      accepted=$1
      shift
      [[ $accepted == 1 ]] || skip "the compiler took none of the flags this looks for (see the configure output)"
      case $machine in
        "Advanced Micro Devices X86-64" | "Intel 80386" | AArch64) ;;
        *) skip "$check is judged on x86 and AArch64 only; this file is for $machine" ;;
      esac
      required=$1
      for function in "$@"; do
        code=$("$OBJDUMP" -d --no-show-raw-insn --disassemble="$function" "$file" | sed -n "/<$function>:/,\$p") ||
          { echo "FAIL objdump $file"; exit 1; }
        if [[ -z $code ]]; then
          [[ $function == "$required" ]] && { echo "FAIL $file has no function $function"; exit 1; }
          echo "     ($function was inlined: no function of its own to look at)"
          continue
        fi
        first=$(sed -n '2s/^ *[0-9a-f]*:\s*//p' <<<"$code")
        case $machine in
          "Advanced Micro Devices X86-64")
            expect "$function begins with endbr64 (found: $first)" matches '^endbr64' "$first" ;;
          "Intel 80386")
            expect "$function begins with endbr32 (found: $first)" matches '^endbr32' "$first" ;;
          AArch64)
            expect "$function begins with paciasp or bti (found: $first)" matches '^(paciasp|bti|hint\s+#(25|34|38))' "$first" ;;
        esac
      done
      ;;
    *)
      echo "unknown check $check" >&2
      exit 2
      ;;
  esac
}
