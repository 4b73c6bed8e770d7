#!/usr/bin/env bash
# Checks what the linker recorded in a built file, with binutils.
#
# usage: check_elf.sh CHECK FILE [ARGS...]
#   needed FILE LIB...    the NEEDED entries are exactly LIB..., in that order
#   hardened FILE         PIE (for programs), RELRO, non-executable stack,
#                         no immediate binding
#   imports FILE SYM...   each SYM is an undefined dynamic symbol of FILE
#                         (empty SYMs are ignored)
set -u
check=$1 file=$2
shift 2

if [[ ${NODECHAIN_SANITIZE:-0} == 1 && $check != hardened ]]; then
  echo "skipped: sanitizer builds add their runtimes as NEEDED entries and symbols of their own"
  exit 77
fi

failed=0
expect() { # LABEL CONDITION-RESULT
  if [[ $2 == 0 ]]; then echo "ok   $1"; else echo "FAIL $1"; failed=1; fi
}
dynamic=$(readelf -d -W "$file")
headers=$(readelf -l -W "$file")

case $check in
  needed)
    actual=$(sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' <<<"$dynamic" | tr '\n' ' ')
    [[ "$actual" == "$* " ]]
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
  *)
    echo "unknown check $check" >&2
    exit 2
    ;;
esac
exit $failed
