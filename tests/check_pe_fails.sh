#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The nodechain developers
#
# SPDX-License-Identifier: MIT

# check_pe.sh against wrong inputs: PE files built to lack what a check
# looks for, wrong expectations of the real files, a file that is not PE,
# and a PATH without binutils. Every case must fail (status 1); none may
# pass or skip.
#
# usage: check_pe_fails.sh PROCESSOR C_COMPILER DELAY_IMPORT_LIBRARY IMPORT_LIBRARY
#        PERSON_DB_SHARED LIBNODECHAIN HARDENING_PROBE APPLICATION_SOURCE
#        DLL_NAME ONLY_ADD_DATA_DIR ONLY_GET_NEW_DIR RELEASE_LIST
#        WINDRES VERSION DESCRIPTION PRODUCT COPYRIGHT [DELAY_LINK_OPTION...]
#   WINDRES...COPYRIGHT  the DLL's version resource: windres and the values
#   DELAY_LINK_OPTION  what a link against the delay-import library needs
#                      with it (NODECHAIN_DELAY_LINK_OPTIONS)
set -euo pipefail
# shellcheck source=checks.sh
source "$(dirname "$0")/checks.sh"
processor=$1
shift
cc=$1 delay_library=$2 import_library=$3 program=$4 library=$5 probe=$6 application=$7 dll=$8
only_add_data=$9 only_get_new=${10} release_list=${11} windres=${12}
version=("${@:13:4}") delay_link_options=("${@:17}")
source_dir=$(dirname "$application")/..
# The marks the linker can leave out for this processor, and another
# processor, whose files these are not: PE32 has no HIGH_ENTROPY_VA, and a
# PE32 file is not large address aware unless marked so.
case $processor in
  x86_64) unmarked=--disable-dynamicbase,--disable-high-entropy-va,--disable-nxcompat other=i686 ;;
  i686) unmarked=--disable-dynamicbase,--disable-nxcompat,--disable-large-address-aware other=x86_64 ;;
  *) echo "FAIL no PE form known for the processor $processor" && exit 1 ;;
esac
check_pe=$(dirname "$0")/check_pe.sh check_program=$(dirname "$0")/check_program.sh
make_work_dir

# Fixtures, each wrong in one way.
printf '#include <stdio.h>\nint main(void) { return puts("x") < 0; }\n' >"$work/main.c"
printf 'int small_frame(int i) { volatile char b[64]; b[i] = 1; return b[0]; }\n' >"$work/small.c"
fixture unmarked.exe -O2 "$work/main.c" "-Wl,$unmarked"
fixture unprotected.exe -O2 -fno-stack-protector "$work/main.c"
fixture small.o -O2 -c "$work/small.c"
# person_db_shared's source, with the DLL imported at start; and delay-loaded
# without the failure hook, where the helper's exception ends the program.
fixture eager.exe -O2 -x c++ -I"$(dirname "$application")/../list" "$application" -x none "$import_library"
fixture no_hook.exe -O2 -x c++ -I"$(dirname "$application")/../list" "$application" -x none "$delay_library" "${delay_link_options[@]}"
# Linked with the time in its header, twice, a second apart.
fixture stamped.exe -O2 "$work/main.c" -Wl,--insert-timestamp
sleep 1
fixture stamped-later.exe -O2 "$work/main.c" -Wl,--insert-timestamp
# The DLL under another file name than its resource gives.
cp "$library" "$work/renamed.dll"
# For an MSVC user: the .def without its LIBRARY line (list/exports.def), and
# the header without its calling convention.
mkdir -p "$work/no_convention/nodechain" "$work/msvc"
sed 's/NODECHAIN_CALL \([a-z_]*(\)/\1/' "$source_dir/list/nodechain/dll.h" >"$work/no_convention/nodechain/dll.h"
# And the header without the guard that lets a user set the export mark.
mkdir -p "$work/export_mark_fixed/nodechain"
awk '/^#ifndef NODECHAIN_EXPORT$/ { guard = 1; next }
     guard && /^#endif/ && previous ~ /^#endif/ { guard = 0; next }
     { print; previous = $0 }' "$source_dir/list/nodechain/dll.h" >"$work/export_mark_fixed/nodechain/dll.h"
printf 'LIBRARY %s\n' "$dll" | cat - "$source_dir/list/exports.def" >"$work/msvc/with_library.def"
printf 'c\nb\na\n' >"$work/consumer.lines"

tools_only "$work/bin" bash sed grep awk sort cat dirname basename mktemp rm tr xargs

fails "exports, a name too many" 'exports exactly' bash "$check_pe" exports "$library" get_new_dll add_data_to_dll only_this_one
fails "exports, a name too few" 'exports exactly' bash "$check_pe" exports "$library" get_new_dll
fails "exports, a program without an export table" 'exports exactly: .* \(found: \)' bash "$check_pe" exports "$program" get_new_dll add_data_to_dll
fails "exports, a file that is not PE" 'objdump -p' bash "$check_pe" exports "$work/main.c" get_new_dll
fails "dll-name, another name" 'names the DLL libnodechain.dll' bash "$check_pe" dll-name "$library" libnodechain.dll
fails "imports, a system DLL not allowed" 'imports from msvcrt.dll, one of' bash "$check_pe" imports "$library" KERNEL32.dll
fails "imports, the DLL imported at start" 'imports from libnodechain-1.dll' bash "$check_pe" imports "$work/eager.exe" KERNEL32.dll msvcrt.dll ADVAPI32.dll
fails "hardened, no ASLR or DEP marks" 'marked (DYNAMIC_BASE|HIGH_ENTROPY_VA|NX_COMPAT|large address aware)' \
  bash "$check_pe" hardened "$work/unmarked.exe" "$processor"
fails "hardened, the file of another processor" "a $other file" bash "$check_pe" hardened "$library" "$other"
fails "stack-protector, a file without it" 'defines _?__stack_chk_fail' bash "$check_pe" stack-protector "$work/unprotected.exe"
fails "stack-probes, a small frame" 'probes its frame page by page' bash "$check_pe" stack-probes "$work/small.o" 1 small_frame
fails "stack-probes, no such function" 'has no function _?no_such_function' bash "$check_pe" stack-probes "$probe" 1 no_such_function
fails "fortified, a file without the call" 'calls _?__memcpy_chk' bash "$check_pe" fortified "$work/unprotected.exe" "$probe" memcpy
fails "no-build-path, a name the file holds" 'does not name get_new_dll' bash "$check_pe" no-build-path "$library" get_new_dll
fails "delay-loaded, the DLL imported at start" 'imports nothing from libnodechain-1.dll at start' bash "$check_pe" delay-loaded "$work/eager.exe" "$dll" get_new_dll
fails "delay-loaded, a function not named" 'names no_such_function' bash "$check_pe" delay-loaded "$program" "$dll" no_such_function
fails "output, another report" 'stdout differs' bash "$check_pe" output "$work/unmarked.exe" "$work/main.c"
# It writes its x, and ignores the failure of every write.
printf 'x\n' >"$work/x.txt"
fails "output, a program silent on a gone reader" 'a pipe whose reader is gone: status 0 \(want 1\)' \
  bash "$check_pe" output "$work/unmarked.exe" "$work/x.txt"
fails "output, a program silent on a closed stdout" 'its stderr line ends in CR LF' \
  bash "$check_pe" output "$work/unmarked.exe" "$work/x.txt"
fails "runs, a program that does not print the line" 'writes a line matching' bash "$check_program" runs "$work/unmarked.exe" '^layout: '
fails "runs, a program that fails" 'exits 0 \(status 2\)' bash "$check_program" runs "$release_list" '^released'
fails "runs, the DLL's list released through ucrtbase.dll, whose heap does not hold it" \
  "not a block of ucrtbase.dll's heap" \
  bash "$check_program" runs "$release_list" '^released 3 nodes' ucrtbase.dll
fails "delay-load-failures, the DLL imported at start" 'without libnodechain-1.dll: status' \
  bash "$check_pe" delay-load-failures "$work/eager.exe" "$dll" "$only_add_data" "$only_get_new"
fails "delay-load-failures, no failure hook" 'without libnodechain-1.dll: status 126' \
  bash "$check_pe" delay-load-failures "$work/no_hook.exe" "$dll" "$only_add_data" "$only_get_new"
fails "delay-load-failures, the stand-ins swapped" 'lacking get_new_dll' \
  bash "$check_pe" delay-load-failures "$program" "$dll" "$only_get_new" "$only_add_data"
fails "version-info, a file without resources" "cannot read a resource" \
  bash "$check_pe" version-info "$work/unmarked.exe" "$windres" "${version[@]}"
fails "version-info, another version" 'FileVersion is "9.9.9"' \
  bash "$check_pe" version-info "$library" "$windres" 9.9.9 "${version[@]:1}"
fails "version-info, a file renamed" 'OriginalFilename is "renamed.dll"' \
  bash "$check_pe" version-info "$work/renamed.dll" "$windres" "${version[@]}"
fails "same-bytes, two links with their time" 'stamped-later.exe from the other build holds the same bytes' \
  bash "$check_pe" same-bytes "$work/stamped.exe" "$work/stamped-later.exe"
if optional_case clang clang && optional_case lld-link lld && optional_case llvm-dlltool llvm; then
  fails "msvc-consumer, a .def without LIBRARY" 'llvm-dlltool makes an import library' \
    bash "$check_pe" msvc-consumer "$library" "$processor" "$source_dir/list/exports.def" "$source_dir/list" \
    "$source_dir/tests/consumers/consumer.c" "$work/consumer.lines" "$cc"
  fails "msvc-consumer, a header without the calling convention" 'lld-link links it' \
    bash "$check_pe" msvc-consumer "$library" "$processor" "$work/msvc/with_library.def" "$work/no_convention" \
    "$source_dir/tests/consumers/consumer.c" "$work/consumer.lines" "$cc"
  fails "msvc-consumer, a header whose export mark cannot be set" 'NODECHAIN_EXPORT=__declspec\(dllimport\) compiles' \
    bash "$check_pe" msvc-consumer "$library" "$processor" "$work/msvc/with_library.def" "$work/export_mark_fixed" \
    "$source_dir/tests/consumers/consumer.c" "$work/consumer.lines" "$cc"
fi
fails "without binutils" 'objdump is not installed' env PATH="$work/bin" OBJDUMP=objdump NM=nm bash "$check_pe" hardened "$library" "$processor"
exit $failed
