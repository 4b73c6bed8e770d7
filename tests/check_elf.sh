#!/usr/bin/env bash
# Checks what the linker recorded in a built file, with binutils.
#
# usage: check_elf.sh CHECK FILE [ARGS...]
#   needed FILE LIB...    the NEEDED entries are exactly LIB..., in that order
#   hardened FILE         PIE (for programs), RELRO, non-executable stack,
#                         no immediate binding
#   imports FILE SYM...   each SYM is an undefined dynamic symbol of FILE
#                         (empty SYMs are ignored)
#   soname FILE NAME      the SONAME is NAME
#   exports FILE SYM...   the defined dynamic symbols are exactly SYM...,
#                         functions of default visibility, unversioned
#   no-runpath FILE       neither RPATH nor RUNPATH
#   plt-calls FILE SYM... each SYM is called through a lazily bound PLT slot
#   stores-and-loads FILE FUNCTION
#                         FUNCTION writes to its stack frame and reads a byte
#                         back (x86-64 code)
set -u
check=$1 file=$2
shift 2

if [[ ${NODECHAIN_SANITIZE:-0} == 1 ]]; then
  case $check in
    needed | imports | exports)
      echo "skipped: sanitizer builds add their runtimes as NEEDED entries and symbols of their own"
      exit 77
      ;;
    stores-and-loads)
      echo "skipped: sanitizer instrumentation rewrites the function's stack accesses"
      exit 77
      ;;
  esac
fi

failed=0
expect() { # LABEL CONDITION-RESULT
  if [[ $2 == 0 ]]; then echo "ok   $1"; else echo "FAIL $1"; failed=1; fi
}
dynamic=$(readelf -d -W "$file")
headers=$(readelf -l -W "$file")

case $check in
  needed)
    actual=$(sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' <<<"$dynamic" | paste -sd ' ')
    [[ "$actual" == "$*" ]]
    expect "NEEDED is '$*' (found '$actual')" $?
    ;;
  hardened)
    grep -q '(FLAGS_1).*PIE' <<<"$dynamic" || [[ $(readelf -h "$file") != *EXEC* ]]
    expect "position independent" $?
    grep -q 'GNU_RELRO' <<<"$headers"
    expect "RELRO segment" $?
    grep -E 'GNU_STACK' <<<"$headers" | grep -qv 'RWE'
    expect "non-executable stack" $?
    ! grep -qE '\(BIND_NOW\)|\(FLAGS\).*BIND_NOW|\(FLAGS_1\).*NOW' <<<"$dynamic"
    expect "no immediate binding" $?
    ;;
  imports)
    undefined=$(nm -D --undefined-only "$file" | awk '{print $NF}' | sed 's/@.*//')
    for symbol in "$@"; do
      [[ -n $symbol ]] || continue
      grep -qx "$symbol" <<<"$undefined"
      expect "imports $symbol" $?
    done
    ;;
  soname)
    actual=$(sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p' <<<"$dynamic")
    [[ $actual == "$1" ]]
    expect "SONAME is $1 (found '$actual')" $?
    ;;
  exports)
    # Name, type, binding and visibility of every defined dynamic symbol.
    actual=$(readelf --dyn-syms -W "$file" | awk '$1 ~ /^[0-9]+:$/ && $7 != "UND" && $4 != "SECTION" {print $8, $4, $5, $6}' | sort)
    wanted=$(for symbol in "$@"; do echo "$symbol FUNC GLOBAL DEFAULT"; done | sort)
    [[ $actual == "$wanted" ]]
    expect "exports exactly: $* (found: $(echo $actual))" $?
    ! grep -q '(VERDEF)' <<<"$dynamic"
    expect "defines no symbol versions" $?
    ;;
  no-runpath)
    ! grep -qE '\((RPATH|RUNPATH)\)' <<<"$dynamic"
    expect "no RPATH or RUNPATH" $?
    ;;
  plt-calls)
    relocations=$(readelf -r -W "$file")
    for symbol in "$@"; do
      grep -qE "R_X86_64_JUMP_SLOT +[0-9a-f]+ +$symbol( |$)" <<<"$relocations"
      expect "$symbol bound through a PLT slot" $?
    done
    ;;
  stores-and-loads)
    code=$(objdump -d --no-show-raw-insn --disassemble="$1" "$file")
    grep -qE 'mov[wl]? +[^,]+,-?0x[0-9a-f]+\(%r[sb]p\)' <<<"$code"
    expect "$1 stores to its stack frame" $?
    grep -qE 'movzbl +-?0x[0-9a-f]+\(%r[sb]p\),' <<<"$code"
    expect "$1 loads a byte from its stack frame" $?
    ;;
  *)
    echo "unknown check $check" >&2
    exit 2
    ;;
esac
exit $failed
