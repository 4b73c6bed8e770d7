#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The nodechain developers
#
# SPDX-License-Identifier: MIT

# Checks what the compiler and linker recorded in a built file, with binutils.
#
# usage: check_elf.sh CHECK FILE [ARGS...]
#   needed FILE LIB...    the NEEDED entries are exactly LIB..., in that order
#   hardened FILE BINDING PIE (for programs), no text relocations (for
#                         libraries), RELRO, non-executable stack;
#                         BINDING now: bound at load time, so the RELRO
#                         segment covers the GOT (full RELRO); lazy: no
#                         immediate binding
#   imports FILE SYM...   each SYM is an undefined dynamic symbol of FILE
#   stack-protector FILE  FILE imports the C library's __stack_chk_fail
#   fortified FILE PROBE FUNCTION
#                         FILE calls __FUNCTION_chk (or __vFUNCTION_chk),
#                         when the object PROBE,
#                         built with the same compiler and flags, shows that
#                         they fortify FUNCTION; otherwise skipped, saying
#                         whether the C library (musl's) has no such function
#   soname FILE NAME      the SONAME is NAME
#   exports FILE SYM...   the defined dynamic symbols are exactly SYM...,
#                         functions of default visibility, unversioned
#   no-runpath FILE       neither RPATH nor RUNPATH
#   no-build-path FILE DIR...
#                         no DIR appears anywhere in FILE (its debug
#                         information included); in an object or archive
#                         of link-time optimisation objects, what is left
#                         once their intermediate code and debug
#                         information are stripped, as packages do
#   plt-calls FILE SYM... each SYM is called through a lazily bound PLT slot
#   stores-and-loads FILE FUNCTION CALLER
#                         FUNCTION stores to its stack frame and loads a
#                         byte back from memory (x86-64 code); CALLER does,
#                         where the optimiser inlined FUNCTION into it
#   stack-probes FILE ACCEPTED FUNCTION
#                         FUNCTION, whose frame spans many pages, touches
#                         each page as it grows the stack (x86, AArch64);
#                         skipped unless ACCEPTED is 1 (the compiler took
#                         -fstack-clash-protection)
#   landing-pads FILE ACCEPTED FUNCTION...
#                         the first FUNCTION, and each other one that the
#                         optimiser kept as a function of its own, begins
#                         with an indirect-branch
#                         landing pad: endbr64/endbr32 (x86, -fcf-protection) or
#                         paciasp/bti (AArch64, -mbranch-protection); skipped
#                         unless ACCEPTED is 1 (the compiler took either
#                         flag)
set -euo pipefail
# shellcheck source=checks.sh
source "$(dirname "$0")/checks.sh"
check=$1 file=$2
shift 2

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
[[ -f $file ]] || { echo "FAIL $file does not exist"; exit 1; }
readelf_or_fail() { # ARGS...: readelf's output; a file it cannot read fails the check
  "$READELF" -W "$@" "$file" || { echo "FAIL readelf $* $file" >&2; exit 1; }
}
imported() { # the undefined dynamic symbols of FILE, without versions
  "$NM" -D --undefined-only "$file" | awk '{print $NF}' | sed 's/@.*//'
}
dynamic=$(readelf_or_fail -d) || exit 1
machine=$(readelf_or_fail -h | sed -n 's/^ *Machine: *//p') || exit 1
# A report that cannot be read is a failure, never a reason to skip.
[[ -n $machine ]] || { echo "FAIL readelf -h $file names no machine (is its report in English?)"; exit 1; }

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
  stack-protector)
    undefined=$(imported) || { echo "FAIL nm -D $file"; exit 1; }
    expect "imports __stack_chk_fail" matches '^__stack_chk_fail$' "$undefined"
    ;;
  fortified)
    probe=$1 function=$2
    # The checked forms of FUNCTION: __FUNCTION_chk, or for the printf
    # family the one that takes a va_list, which glibc's headers call from
    # an inline wrapper where the compiler cannot forward the arguments
    # (clang: printf becomes __vprintf_chk).
    checked="^__v?${function}_chk\$"
    probe_calls=$("$NM" --undefined-only "$probe" | awk '{print $NF}' | sed 's/@.*//') || { echo "FAIL nm $probe"; exit 1; }
    if ! matches "$checked" "$probe_calls"; then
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
    fi
    undefined=$(imported) || { echo "FAIL nm -D $file"; exit 1; }
    expect "calls __${function}_chk or __v${function}_chk, as the probe does" matches "$checked" "$undefined"
    ;;
  soname)
    actual=$(elf_soname "$file") || exit 1
    expect "SONAME is $1 (found '$actual')" equal "$actual" "$1"
    ;;
  exports)
    # Name, type, binding and visibility of every defined dynamic symbol.
    # Without readelf's notes in brackets ("[<localentry>: 8]" on ppc64el,
    # "[STD GPLOAD]" on Alpha), and without the ABS _GLOBAL_OFFSET_TABLE_
    # that the HPPA linker puts in every shared object's table.
    actual=$(readelf_or_fail --dyn-syms | sed 's/ \[[^]]*\]//' |
      awk '$1 ~ /^[0-9]+:$/ && $7 != "UND" && $4 != "SECTION" && !($7 == "ABS" && $8 == "_GLOBAL_OFFSET_TABLE_") {print $8, $4, $5, $6}' |
      sort) || exit 1
    wanted=$(for symbol in "$@"; do echo "$symbol FUNC GLOBAL DEFAULT"; done | sort)
    expect "exports exactly: $* (found: $(paste -sd ' ' <<<"$actual"))" equal "$actual" "$wanted"
    expect "defines no symbol versions" lacks '\(VERDEF\)' "$dynamic"
    ;;
  no-runpath)
    expect "no RPATH or RUNPATH" lacks '\((RPATH|RUNPATH)\)' "$dynamic"
    ;;
  no-build-path)
    judged=$file
    # Only objects and archives can hold link-time optimisation sections.
    # Their intermediate code records the compiler's options, and gcc's fat
    # objects keep line tables that name the build directory. Packages
    # strip both from a static library (dh_strip, rpm's
    # brp-strip-static-archive), so what is judged is a copy stripped the
    # same way: the machine code and its data, as shipped.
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
    names() { grep -aF -- "$1" "$judged" >/dev/null; }
    for dir in "$@"; do
      expect "does not name $dir" not names "$dir"
    done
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
      *) skip "no rule for lazily bound calls on $machine" ;;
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
  stack-probes | landing-pads)
    accepted=$1
    shift
    [[ $accepted == 1 ]] || skip "the compiler took none of the flags this looks for (see the configure output)"
    case $check:$machine in
      *":Advanced Micro Devices X86-64" | *":Intel 80386" | *:AArch64) ;;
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
      case $check:$machine in
        "stack-probes:Advanced Micro Devices X86-64" | "stack-probes:Intel 80386")
          # An or of zero (orq; orb from gcc 16) or a store of zero to the
          # new top of the stack.
          # shellcheck disable=SC2016 # a regular expression: $0x0 is the immediate zero
          expect "$function probes each page of its frame" matches '\s(or[bwlq]?|mov[lq]) +\$0x0,(0x[0-9a-f]+)?\(%[re]sp\)' "$code" ;;
        stack-probes:AArch64)
          expect "$function probes each page of its frame" matches '\sstr\s+xzr, *\[sp' "$code" ;;
        "landing-pads:Advanced Micro Devices X86-64")
          expect "$function begins with endbr64 (found: $first)" matches '^endbr64' "$first" ;;
        "landing-pads:Intel 80386")
          expect "$function begins with endbr32 (found: $first)" matches '^endbr32' "$first" ;;
        landing-pads:AArch64)
          expect "$function begins with paciasp or bti (found: $first)" matches '^(paciasp|bti|hint\s+#(25|34|38))' "$first" ;;
      esac
    done
    ;;
  *)
    echo "unknown check $check" >&2
    exit 2
    ;;
esac
exit $failed
