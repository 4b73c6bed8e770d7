#!/usr/bin/env bash
# Checks what the compiler and linker recorded in a built file, with binutils.
#
# usage: check_elf.sh CHECK FILE [ARGS...]
#   needed FILE LIB...    the NEEDED entries are exactly LIB..., in that order
#   hardened FILE         PIE (for programs), RELRO, non-executable stack,
#                         no immediate binding
#   imports FILE SYM...   each SYM is an undefined dynamic symbol of FILE
#   fortified FILE PROBE FUNCTION
#                         FILE calls __FUNCTION_chk, when the object PROBE,
#                         built with the same compiler and flags, shows that
#                         they fortify FUNCTION; otherwise skipped
#   soname FILE NAME      the SONAME is NAME
#   exports FILE SYM...   the defined dynamic symbols are exactly SYM...,
#                         functions of default visibility, unversioned
#   no-runpath FILE       neither RPATH nor RUNPATH
#   plt-calls FILE SYM... each SYM is called through a lazily bound PLT slot
#   stores-and-loads FILE FUNCTION
#                         FUNCTION stores to its stack frame and loads a
#                         byte back from memory (x86-64 code)
#   stack-probes FILE ACCEPTED FUNCTION
#                         FUNCTION, whose frame spans many pages, touches
#                         each page as it grows the stack (x86-64, AArch64);
#                         skipped unless ACCEPTED is 1 (the compiler took
#                         -fstack-clash-protection)
#   landing-pads FILE ACCEPTED FUNCTION...
#                         each FUNCTION begins with an indirect-branch
#                         landing pad: endbr64 (x86-64, -fcf-protection) or
#                         paciasp/bti (AArch64, -mbranch-protection); skipped
#                         unless ACCEPTED is 1 (the compiler took either
#                         flag)
set -u -o pipefail
source "$(dirname "$0")/checks.sh"
check=$1 file=$2
shift 2

if [[ ${NODECHAIN_SANITIZE:-0} == 1 ]]; then
  case $check in
    needed | imports | exports | fortified)
      skip "sanitizer builds add their runtimes as NEEDED entries and symbols of their own"
      ;;
    stores-and-loads | stack-probes | landing-pads)
      skip "sanitizer instrumentation rewrites functions' prologues and stack accesses"
      ;;
  esac
fi

require readelf nm objdump
[[ -f $file ]] || { echo "FAIL $file does not exist"; exit 1; }
readelf_or_fail() { # ARGS...: readelf's output; a file it cannot read fails the check
  readelf -W "$@" "$file" || { echo "FAIL readelf $* $file" >&2; exit 1; }
}
dynamic=$(readelf_or_fail -d) || exit 1
machine=$(readelf_or_fail -h | sed -n 's/^ *Machine: *//p') || exit 1

case $check in
  needed)
    actual=$(sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' <<<"$dynamic" | paste -sd ' ')
    expect "NEEDED is '$*' (found '$actual')" equal "$actual" "$*"
    ;;
  hardened)
    headers=$(readelf_or_fail -l) || exit 1
    type=$(readelf_or_fail -h | sed -n 's/^ *Type: *//p') || exit 1
    if [[ $type != DYN* ]]; then
      expect "position independent (type is $type)" false
    elif matches '\(SONAME\)' "$dynamic"; then
      echo "ok   position independent (a shared library)"
    else
      expect "position independent executable" matches '\(FLAGS_1\).*PIE' "$dynamic"
    fi
    expect "RELRO segment" matches 'GNU_RELRO' "$headers"
    expect "non-executable stack" matches 'GNU_STACK +(0x[0-9a-f]+ +){5}RW ' "$headers"
    expect "no immediate binding" lacks '\(BIND_NOW\)|\(FLAGS\).*BIND_NOW|\(FLAGS_1\).*NOW' "$dynamic"
    ;;
  imports)
    undefined=$(nm -D --undefined-only "$file" | awk '{print $NF}' | sed 's/@.*//')
    for symbol in "$@"; do
      expect "imports $symbol" matches "^$symbol\$" "$undefined"
    done
    ;;
  fortified)
    probe=$1 function=$2
    probe_calls=$(nm --undefined-only "$probe" | awk '{print $NF}') || { echo "FAIL nm $probe"; exit 1; }
    if ! matches "^__${function}_chk\$" "$probe_calls"; then
      matches "^${function}\$" "$probe_calls" || { echo "FAIL the probe calls neither $function nor __${function}_chk"; exit 1; }
      skip "this compiler with these flags does not fortify $function (the probe calls plain $function)"
    fi
    undefined=$(nm -D --undefined-only "$file" | awk '{print $NF}' | sed 's/@.*//')
    expect "calls __${function}_chk, as the probe does" matches "^__${function}_chk\$" "$undefined"
    ;;
  soname)
    actual=$(sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p' <<<"$dynamic")
    expect "SONAME is $1 (found '$actual')" equal "$actual" "$1"
    ;;
  exports)
    # Name, type, binding and visibility of every defined dynamic symbol.
    actual=$(readelf_or_fail --dyn-syms | awk '$1 ~ /^[0-9]+:$/ && $7 != "UND" && $4 != "SECTION" {print $8, $4, $5, $6}' | sort) || exit 1
    wanted=$(for symbol in "$@"; do echo "$symbol FUNC GLOBAL DEFAULT"; done | sort)
    expect "exports exactly: $* (found: $(paste -sd ' ' <<<"$actual"))" equal "$actual" "$wanted"
    expect "defines no symbol versions" lacks '\(VERDEF\)' "$dynamic"
    ;;
  no-runpath)
    expect "no RPATH or RUNPATH" lacks '\((RPATH|RUNPATH)\)' "$dynamic"
    ;;
  plt-calls)
    case $machine in
      "Advanced Micro Devices X86-64") slot=R_X86_64_JUMP_SLOT got=R_X86_64_GLOB_DAT ;;
      *) skip "lazily bound calls are judged on x86-64 only; this file is for $machine" ;;
    esac
    relocations=$(readelf_or_fail -r) || exit 1
    for symbol in "$@"; do
      if matches "$got +[0-9a-f]+ +$symbol( |$)" "$relocations" && lacks "$slot +[0-9a-f]+ +$symbol( |$)" "$relocations"; then
        expect "$symbol bound through a PLT slot (it is called through the GOT and bound at load time: built with -fno-plt?)" false
      else
        expect "$symbol bound through a PLT slot ($slot)" matches "$slot +[0-9a-f]+ +$symbol( |$)" "$relocations"
      fi
    done
    ;;
  stores-and-loads)
    [[ $machine == "Advanced Micro Devices X86-64" ]] || skip "the disassembly is read as x86-64 code only; this file is for $machine"
    code=$(objdump -d --no-show-raw-insn --disassemble="$1" "$file") || { echo "FAIL objdump $file"; exit 1; }
    matches "<$1>:" "$code" || { echo "FAIL $file has no function $1"; exit 1; }
    expect "$1 stores to its stack frame" matches '\smov[bwlq]? +[^,]+,-?(0x[0-9a-f]+)?\(%r[sb]p\)' "$code"
    # Any instruction that reads a byte from memory: a zero or sign extending
    # load, a move into a byte register, or a byte compare or test.
    memory='[^,]*\([^)]*\)'
    byte_register='%([a-d]l|[a-d]h|[sd]il|r[0-9]+b)'
    expect "$1 loads a byte from memory" matches \
      "\\s(movzb|movsb)[wlq]? +$memory,|\\smovb? +$memory,$byte_register\$|\\s(cmpb|testb) .*\\(" "$code"
    ;;
  stack-probes | landing-pads)
    accepted=$1
    shift
    [[ $accepted == 1 ]] || skip "the compiler took none of the flags this looks for (see the configure output)"
    for function in "$@"; do
      code=$(objdump -d --no-show-raw-insn --disassemble="$function" "$file" | sed -n "/<$function>:/,\$p") ||
        { echo "FAIL objdump $file"; exit 1; }
      [[ -n $code ]] || { echo "FAIL $file has no function $function"; exit 1; }
      first=$(sed -n '2s/^ *[0-9a-f]*:\s*//p' <<<"$code")
      case $check:$machine in
        "stack-probes:Advanced Micro Devices X86-64")
          expect "$function probes each page of its frame" matches '\s(or|mov)q +\$0x0,(0x[0-9a-f]+)?\(%rsp\)' "$code" ;;
        stack-probes:AArch64)
          expect "$function probes each page of its frame" matches '\sstr +xzr, \[sp' "$code" ;;
        "landing-pads:Advanced Micro Devices X86-64")
          expect "$function begins with endbr64 (found: $first)" matches '^endbr64' "$first" ;;
        landing-pads:AArch64)
          expect "$function begins with paciasp or bti (found: $first)" matches '^(paciasp|bti|hint\s+#(25|34|38))' "$first" ;;
        *) skip "$check is judged on x86-64 and AArch64 only; this file is for $machine" ;;
      esac
    done
    ;;
  *)
    echo "unknown check $check" >&2
    exit 2
    ;;
esac
exit $failed
