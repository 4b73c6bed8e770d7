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
# The PE part of tests/check_binary.sh, sourced by it: how a PE file is
# read (MinGW's objdump -p and nm), PE's forms of the shared checks, the
# checks only PE has, among them the programs as a user runs them under
# wine (NODECHAIN_EMULATOR_FILE), and their wrong inputs.
#
# PE's forms of the shared checks: exports reads the DLL's export table;
# loader-failures runs the program under wine, with the DLL looked for
# through WINEPATH (delay-loaded: its hook reports the failure), and
# library-search with the rows of search_cases;
# stack-protector wants the failure routine and guard linked into FILE
# itself (libssp); fortified wants __FUNCTION_chk; stack-probes wants a call
# of ___chkstk_ms.
#
# The checks name C symbols as the source does; in a 32-bit file (pe-i386,
# pei-i386) the compiler gives each a leading underscore, which they add
# (c_symbol).
#
# PE's own checks (check_binary.sh PE CHECK FILE [ARGS...]):
#   imports FILE DLL...   FILE imports from DLL... only (any case), at least
#                         one of them: system DLLs, none of MinGW's runtime
#   hardened FILE PROCESSOR
#                         a PE file of PROCESSOR (x86_64: PE32+, pei-x86-64;
#                         i686: PE32, pei-i386), marked for ASLR and DEP,
#                         DYNAMIC_BASE and NX_COMPAT, and for the addresses
#                         of its bitness: HIGH_ENTROPY_VA (PE32+), or large
#                         address aware (PE32, which has no HIGH_ENTROPY_VA)
#   dll-name FILE NAME    the DLL's export directory names it NAME
#   delay-loaded FILE DLL SYM...
#                         FILE imports nothing from DLL when it starts, but
#                         names DLL and each SYM, and imports the loader's
#                         LoadLibrary and GetProcAddress to bind them later
#   version-info FILE WINDRES VERSION DESCRIPTION PRODUCT COPYRIGHT
#                         FILE's version resource, as windres reads it back:
#                         FILEVERSION and PRODUCTVERSION VERSION (four
#                         numbers), and the strings FileVersion and
#                         ProductVersion VERSION, OriginalFilename FILE's own
#                         name, FileDescription, ProductName, LegalCopyright
#   same-bytes FILE OTHER  OTHER, the same file from another build, holds
#                         exactly FILE's bytes
#   msvc-consumer DLL PROCESSOR DEF INCLUDE_DIR SOURCE EXPECTED C_COMPILER
#                         SOURCE compiled as MSVC compiles it for PROCESSOR
#                         (clang-cl /W4 /WX, with the default calling
#                         convention, with /Gv and /Gz, and with
#                         NODECHAIN_EXPORT defined as dllimport) against
#                         INCLUDE_DIR's header, linked by lld-link with an
#                         import library that llvm-dlltool made from DEF,
#                         writes EXPECTED's lines under wine with DLL's
#                         directory on its search path. Debian has no MSVC C
#                         runtime: the program starts with MinGW's (crt2.o,
#                         msvcrt.dll), found by C_COMPILER
#   can-fail PROCESSOR C_COMPILER DELAY_IMPORT_LIBRARY IMPORT_LIBRARY
#            PERSON_DB_SHARED LIBNODECHAIN HARDENING_PROBE APPLICATION_SOURCE
#            DLL_NAME FUNCTION=STAND_IN_DIR... RELEASE_LIST
#            WINDRES VERSION DESCRIPTION PRODUCT COPYRIGHT [DELAY_LINK_OPTION...]
#                         the checks above on wrong inputs, each of which
#                         must fail for its reason (below); WINDRES...
#                         COPYRIGHT: the DLL's version resource, windres and
#                         the values; DELAY_LINK_OPTION: what a link against
#                         the delay-import library needs with it
#                         (NODECHAIN_DELAY_LINK_OPTIONS)

# can-fail: the checks above against wrong inputs: PE files built to lack
# what a check looks for, wrong expectations of the real files, a file that
# is not PE, and a PATH without binutils. Every case must fail (status 1);
# none may pass or skip.
binary_can_fail() {
  processor=$1
  shift
  cc=$1 delay_library=$2 import_library=$3 program=$4 library=$5 probe=$6 application=$7 dll=$8
  # The stand-ins, one for each of the library's functions.
  library_functions
  shift 8
  stand_ins "${@:1:${#functions[@]}}"
  shift "${#functions[@]}"
  release_list=$1 windres=$2
  version_resource=("${@:3:4}") delay_link_options=("${@:7}")
  source_dir=$(dirname "$application")/..
  # The marks the linker can leave out for this processor, and another
  # processor, whose files these are not: PE32 has no HIGH_ENTROPY_VA, and a
  # PE32 file is not large address aware unless marked so.
  case $processor in
    x86_64) unmarked=--disable-dynamicbase,--disable-high-entropy-va,--disable-nxcompat other=i686 ;;
    i686) unmarked=--disable-dynamicbase,--disable-nxcompat,--disable-large-address-aware other=x86_64 ;;
    *) echo "FAIL no PE form known for the processor $processor" && exit 1 ;;
  esac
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
  header=$source_dir/list/nodechain/dll.h
  sed 's/NODECHAIN_CALL \([a-z_]*(\)/\1/' "$header" >"$work/no_convention/nodechain/dll.h"
  differs "$header" "$work/no_convention/nodechain/dll.h" "header without the calling convention"
  # And the header without the guard that lets a user set the export mark;
  # its lines may end in CR LF, as a checkout may give them: the same header
  # with those line ends loses its guard too.
  without_guard() { # HEADER
    awk '/^#ifndef NODECHAIN_EXPORT\r?$/ { guard = 1; next }
         guard && /^#endif/ && previous ~ /^#endif/ { guard = 0; next }
         { print; previous = $0 }' "$1"
  }
  mkdir -p "$work/export_mark_fixed/nodechain"
  without_guard "$header" >"$work/export_mark_fixed/nodechain/dll.h"
  differs "$header" "$work/export_mark_fixed/nodechain/dll.h" "header whose export mark cannot be set"
  sed 's/$/\r/' "$header" >"$work/crlf.h"
  without_guard "$work/crlf.h" >"$work/crlf_without_guard.h"
  differs "$work/crlf.h" "$work/crlf_without_guard.h" "header whose export mark cannot be set, with CR LF line ends"
  printf 'LIBRARY %s\n' "$dll" | cat - "$source_dir/list/exports.def" >"$work/msvc/with_library.def"
  cp "$source_dir/tests/consumers/consumer.txt" "$work/consumer.lines"

  tools_only "$work/bin" bash sed grep awk sort cat dirname basename mktemp rm tr xargs

  fails "exports, a name too many" 'exports exactly' bash "$check_binary" PE exports "$library" get_new_dll add_data_to_dll only_this_one
  fails "exports, a name too few" 'exports exactly' bash "$check_binary" PE exports "$library" get_new_dll
  fails "exports, a program without an export table" 'exports exactly: .* \(found: \)' bash "$check_binary" PE exports "$program" get_new_dll add_data_to_dll
  fails "exports, a file that is not PE" 'objdump -p' bash "$check_binary" PE exports "$work/main.c" get_new_dll
  fails "dll-name, another name" 'names the DLL libnodechain.dll' bash "$check_binary" PE dll-name "$library" libnodechain.dll
  fails "imports, a system DLL not allowed" 'imports from msvcrt.dll, one of' bash "$check_binary" PE imports "$library" KERNEL32.dll
  fails "imports, the DLL imported at start" 'imports from libnodechain-1.dll' bash "$check_binary" PE imports "$work/eager.exe" KERNEL32.dll msvcrt.dll ADVAPI32.dll
  fails "hardened, no ASLR or DEP marks" 'marked (DYNAMIC_BASE|HIGH_ENTROPY_VA|NX_COMPAT|large address aware)' \
    bash "$check_binary" PE hardened "$work/unmarked.exe" "$processor"
  fails "hardened, the file of another processor" "a $other file" bash "$check_binary" PE hardened "$library" "$other"
  fails "stack-protector, a file without it" 'defines _?__stack_chk_fail' bash "$check_binary" PE stack-protector "$work/unprotected.exe"
  fails "stack-probes, a small frame" 'small_frame probes each page' bash "$check_binary" PE stack-probes "$work/small.o" 1 small_frame
  fails "stack-probes, no such function" 'has no function _?no_such_function' bash "$check_binary" PE stack-probes "$probe" 1 no_such_function
  fails "fortified, a file without the call" 'calls _?__memcpy_chk' bash "$check_binary" PE fortified "$work/unprotected.exe" "$probe" memcpy
  fails "no-build-path, a name the file holds" 'does not name get_new_dll' bash "$check_binary" PE no-build-path "$library" get_new_dll
  fails "delay-loaded, the DLL imported at start" 'imports nothing from libnodechain-1.dll at start' bash "$check_binary" PE delay-loaded "$work/eager.exe" "$dll" get_new_dll
  fails "delay-loaded, a function not named" 'names no_such_function' bash "$check_binary" PE delay-loaded "$program" "$dll" no_such_function
  fails "output, another report" 'stdout differs' bash "$check_program" output "$work/unmarked.exe" "$work/main.c" PE
  # It writes its x, and ignores the failure of every write.
  printf 'x\n' >"$work/x.txt"
  fails "output, a program silent on a gone reader" 'a pipe whose reader is gone: status 0 \(want 1\)' \
    bash "$check_program" output "$work/unmarked.exe" "$work/x.txt" PE
  fails "output, a program silent on a closed stdout" 'its stderr line ends in CR LF' \
    bash "$check_program" output "$work/unmarked.exe" "$work/x.txt" PE
  fails "runs, a program that does not print the line" 'writes a line matching' bash "$check_program" runs "$work/unmarked.exe" '^layout: '
  fails "runs, a program that fails" 'exits 0 \(status 2\)' bash "$check_program" runs "$release_list" '^released'
  fails "runs, the DLL's list released through ucrtbase.dll, whose heap does not hold it" \
    "not a block of ucrtbase.dll's heap" \
    bash "$check_program" runs "$release_list" '^released 3 nodes' ucrtbase.dll
  stand_in_pairs
  fails "loader-failures, the DLL imported at start" 'without libnodechain-1.dll: status' \
    bash "$check_binary" PE loader-failures "$work/eager.exe" "$dll" "${pairs[@]}"
  fails "loader-failures, no failure hook" 'without libnodechain-1.dll: status 126' \
    bash "$check_binary" PE loader-failures "$work/no_hook.exe" "$dll" "${pairs[@]}"
  fails "loader-failures, the stand-ins swapped" "lacking ${called[0]}" \
    bash "$check_binary" PE loader-failures "$program" "$dll" "${swapped[@]}"
  report=$source_dir/people/tests/report.txt
  fails "library-search, the helper's own search" "WINEPATH='' \\(no entry of the check's\\), a stand-in in the start directory: not loaded:" \
    bash "$check_binary" PE library-search "$work/no_hook.exe" "$dll" "$(dirname "$library")" "${pairs[@]}" "$report"
  fails "library-search, a stand-in where the DLL should be" "WINEPATH='Z:[^']*' \\(the DLL's directory\\), a stand-in in the start directory: the library found: status 127" \
    bash "$check_binary" PE library-search "$program" "$dll" "${stand_in_dir[${called[0]}]}" "${pairs[@]}" "$report"
  fails "version-info, a file without resources" "cannot read a resource" \
    bash "$check_binary" PE version-info "$work/unmarked.exe" "$windres" "${version_resource[@]}"
  fails "version-info, another version" 'FileVersion is "9.9.9"' \
    bash "$check_binary" PE version-info "$library" "$windres" 9.9.9 "${version_resource[@]:1}"
  fails "version-info, a file renamed" 'OriginalFilename is "renamed.dll"' \
    bash "$check_binary" PE version-info "$work/renamed.dll" "$windres" "${version_resource[@]}"
  fails "same-bytes, two links with their time" 'stamped-later.exe from the other build holds the same bytes' \
    bash "$check_binary" PE same-bytes "$work/stamped.exe" "$work/stamped-later.exe"
  if optional_case clang clang && optional_case lld-link lld && optional_case llvm-dlltool llvm; then
    # msvc_case CASE PATTERN DEF HEADER_DIR LINES: msvc-consumer with the
    # module-definition file DEF, the header of HEADER_DIR and the lines
    # LINES wanted must fail, with a line matching PATTERN.
    msvc_case() {
      fails "msvc-consumer, $1" "$2" bash "$check_binary" PE msvc-consumer "$library" "$processor" "$3" "$4" \
        "$source_dir/tests/consumers/consumer.c" "$5" "$cc"
    }
    sed '1s/.*/x/' "$work/consumer.lines" >"$work/other.lines"
    differs "$work/consumer.lines" "$work/other.lines" "other consumer lines"
    local def=$work/msvc/with_library.def
    msvc_case "a .def without LIBRARY" 'llvm-dlltool makes an import library' \
      "$source_dir/list/exports.def" "$source_dir/list" "$work/consumer.lines"
    msvc_case "a header without the calling convention" 'lld-link links it' \
      "$def" "$work/no_convention" "$work/consumer.lines"
    msvc_case "other lines wanted" "writes other\\.lines's lines" "$def" "$source_dir/list" "$work/other.lines"
    msvc_case "a header whose export mark cannot be set" 'NODECHAIN_EXPORT=__declspec\(dllimport\) compiles' \
      "$def" "$work/export_mark_fixed" "$work/consumer.lines"
  fi
  fails "without binutils" 'objdump is not installed' env PATH="$work/bin" OBJDUMP=objdump NM=nm bash "$check_binary" PE hardened "$library" "$processor"
}

# Every shared check has a PE form.
binary_without=()
binary_prepare() { require "$OBJDUMP" "$NM"; }
# binary_read: the program's name, as its messages give it.
binary_read() { name=$(basename "$file" .exe); }

# private_headers: objdump's reading of FILE's headers and tables; a file it
# cannot read as PE fails the check.
private_headers() {
  local headers
  headers=$("$OBJDUMP" -p "$file") || { echo "FAIL $OBJDUMP -p $file" >&2; return 1; }
  grep -q 'DllCharacteristics' <<<"$headers" || { echo "FAIL $OBJDUMP -p $file shows no PE optional header" >&2; return 1; }
  printf '%s\n' "$headers"
}
# dll_names: the DLLs FILE imports at start, one a line, lower case.
dll_names() {
  sed -n 's/^\s*DLL Name: *//p' <<<"$headers" | tr '[:upper:]' '[:lower:]' | sort -u
}
# imported_functions DLL: the functions FILE imports from DLL at start.
imported_functions() {
  awk -v dll="$1" 'tolower($0) ~ /^[ \t]*dll name: / { here = (tolower($3) == tolower(dll)); next }
                   here && NF == 0 { here = 0 }
                   here && $1 ~ /^[0-9a-f]+$/ && NF >= 3 { print $NF }' <<<"$headers"
}
defines() { "$NM" --defined-only "$2" | awk -v symbol="$1" '$NF == symbol { found = 1 } END { exit !found }'; } # defines SYM FILE
# file_format FILE: the BFD format objdump reads FILE as (pei-x86-64, pe-i386,
# ...); a file it cannot read fails the caller.
file_format() {
  local header
  header=$("$OBJDUMP" -f "$1") || { echo "FAIL $OBJDUMP -f $1" >&2; return 1; }
  sed -n 's/.*file format //p' <<<"$header"
}
# c_symbol NAME FILE: NAME as FILE's symbol table holds it.
c_symbol() {
  local format
  format=$(file_format "$2") || return 1
  case $format in
    pe-i386 | pei-i386) echo "_$1" ;;
    *) echo "$1" ;;
  esac
}

# run STDOUT [NAME=VALUE...] [ARGS...]: runs FILE on the target, under wine
# (run_with, on_target). wine's C library writes stderr in text mode too:
# its line ends are made Unix ones before verify reads it (unix_stderr).
run() {
  ((${#emulator[@]})) || { echo "FAIL NODECHAIN_EMULATOR_FILE names no wine to run $file"; exit 1; }
  run_with on_target "$@"
  unix_stderr
}
# The programs as a user runs them (tests/check_program.sh output, which
# runs them with run above): their lines end in CR LF (the text mode of
# Windows' C library), and so does the line on stderr; Windows has no
# SIGPIPE, so a write to a pipe whose reader is gone fails, with EINVAL.
# (A Windows program cannot be given a preloaded module: there is no
# line-buffered case.)
program_line_end=$'\r'
# loader-failures: the program looks for the DLL beside itself, then in
# the absolute directories of PATH, which wine starts with WINEPATH's; a
# Unix directory is absolute on wine's drive Z:, the Unix root. The
# stand-in's first function runs: the DLL was loaded at the first list
# call, and the second fails as it is made.
library_path=WINEPATH
library_dir() { echo "Z:$1"; } # DIR
# library-search: FILE alone is the program.
copy_program() { cp "$1" "$2/"; } # FILE DIR
# search_cases: the rows of library-search, without and then with the DLL
# beside the program. Never a stand-in reached through the current
# directory: not there, nor through an empty entry of PATH, nor a relative
# one (to the current directory, to the current drive's root, or to a
# drive's current directory), nor a quoted one. The DLL from an absolute
# directory of PATH, as written with either separator, after a relative
# entry passed over; PATH's directories in their order; the program's own
# directory first.
search_cases() {
  local start_windows=${work//\//\\}\\start
  printf '%s|%s|%s\n' \
    refused "" "no entry of the check's" \
    refused ";;" "empty entries" \
    refused rel "an entry relative to the current directory" \
    refused '.\rel' "an entry relative to the current directory" \
    refused "$start_windows\\rel" "an entry on the current drive" \
    refused Z:rel "an entry relative to a drive's current directory" \
    refused "\"Z:$work/start/rel\"" "a quoted entry" \
    report "Z:$real" "the DLL's directory" \
    report "Z:${real//\//\\}\\" "the DLL's directory, in backslashes, ended by one" \
    report "rel;Z:$real" "a relative entry, then the DLL's directory" \
    stand-in "Z:$work/start/rel;Z:$real" "the stand-in's directory, then the DLL's"
}
beside_cases() {
  printf '%s|%s|%s\n' report "Z:$work/start/rel" "the stand-in's directory"
}
stand_in_ran() { echo "stand-in $1 called"; } # FUNCTION
program_text_stderr=1
program_gone_reader="Invalid argument"

# exported_functions: the names of the DLL's export table, one a line. The
# name is the last field of each entry, whatever else a version of objdump
# shows beside it (ordinals, hints).
exported_functions() {
  local headers
  headers=$(private_headers) || exit 1
  awk '/\[Ordinal\/Name Pointer\] Table/ { table = 1; next }
       table && NF == 0 { table = 0 }
       table && $1 ~ /^\[/ { print $NF }' <<<"$headers"
}
exports_more() { :; }
judged_file() { :; } # FILE as it is shipped

# The stack protector's failure routine and guard, linked in (libssp).
stack_protector_symbols=(__stack_chk_fail __stack_chk_guard)
stack_protector_verb=defines
stack_protector_has() { # SYMBOL
  local symbol
  symbol=$(c_symbol "$1" "$file") || exit 1
  defines "$symbol" "$file"
}

fortified_names() { echo "__${1}_chk"; } # FUNCTION
calls_fortified() { # FILE FUNCTION
  local symbol
  symbol=$(c_symbol "__${2}_chk" "$file") || exit 1
  "$NM" "$1" | awk -v symbol="$symbol" '$NF == symbol { found = 1 } END { exit !found }'
}
probe_fortifies() { # PROBE FUNCTION
  calls_fortified "$1" "$2" || skip "the probe calls no __${2}_chk: these flags fortify nothing"
}

# frame_probe: MinGW's compilers probe a frame of a page or more through
# ___chkstk_ms.
frame_probe() {
  probe_pattern='\scall.*<___chkstk_ms>' probe_what="calls ___chkstk_ms"
}

# binary_check CHECK ARGS...: PE's own checks.
binary_check() {
  case $check in
    imports)
      headers=$(private_headers) || exit 1
      actual=$(dll_names | xargs)
      allowed=" $(printf '%s\n' "$@" | tr '[:upper:]' '[:lower:]' | xargs) "
      expect "imports from some DLL" not equal "" "$actual"
      for dll in $actual; do
        expect "imports from $dll, one of:$allowed" matches " $dll " "$allowed"
      done
      ;;
    hardened)
      processor=$1
      case $processor in
        x86_64) format=pei-x86-64 magic=020b marks=(DYNAMIC_BASE HIGH_ENTROPY_VA NX_COMPAT) large_addresses=0 ;;
        i686) format=pei-i386 magic=010b marks=(DYNAMIC_BASE NX_COMPAT) large_addresses=1 ;;
        *) echo "FAIL no PE form known for the processor $processor" && exit 1 ;;
      esac
      headers=$(private_headers) || exit 1
      actual=$(file_format "$file") || exit 1
      expect "a $processor file ($format; found: $actual)" equal "$format" "$actual"
      expect "optional header magic $magic" matches "^Magic\s+$magic(\s|\$)" "$headers"
      characteristics=$(sed -n '/^DllCharacteristics/,/^[A-Z]/p' <<<"$headers")
      for flag in "${marks[@]}"; do
        expect "marked $flag" matches "^\s+$flag\$" "$characteristics"
      done
      if ((large_addresses)); then
        file_characteristics=$(sed -n '/^Characteristics/,/^$/p' <<<"$headers")
        expect "marked large address aware" matches "^\s+large address aware\$" "$file_characteristics"
      fi
      ;;
    dll-name)
      headers=$(private_headers) || exit 1
      actual=$(sed -n 's/^Name[ \t]*[0-9a-f]* *//p' <<<"$headers")
      expect "the export directory names the DLL $1 (found: $actual)" equal "$1" "$actual"
      ;;
    delay-loaded)
      dll=$1
      shift
      headers=$(private_headers) || exit 1
      dlls=$(dll_names | xargs)
      expect "imports nothing from $dll at start (imports from: $dlls)" lacks "(^| )${dll,,}( |$)" "$dlls"
      kernel=$(imported_functions KERNEL32.dll | xargs)
      expect "imports the loader's LoadLibrary" matches '(^| )LoadLibrary(A|W|ExA|ExW)( |$)' "$kernel"
      expect "imports the loader's GetProcAddress" matches '(^| )GetProcAddress( |$)' "$kernel"
      names() { grep -aqF -- "$1" "$file"; }
      for wanted in "$dll" "$@"; do
        expect "names $wanted" names "$wanted"
      done
      ;;
    version-info)
      windres=$1 version=$2 description=$3 product=$4 copyright=$5
      require "$windres"
      resource=$("$windres" --input-format=coff --output-format=rc --input="$file") ||
        { echo "FAIL $windres cannot read a resource of $file"; exit 1; }
      matches '^1 VERSIONINFO$' "$resource" || { echo "FAIL $file has no VERSIONINFO"; exit 1; }
      # VERSION as the four numbers of the fixed part, "1, 0, 0, 0".
      IFS=. read -r major minor patch tweak <<<"$version"
      numbers="${major:-0}, ${minor:-0}, ${patch:-0}, ${tweak:-0}"
      fixed() { sed -n "s/^ *$1 //p" <<<"$resource"; }
      for field in FILEVERSION PRODUCTVERSION; do
        actual=$(fixed "$field")
        expect "$field is $numbers (found: $actual)" equal "$numbers" "$actual"
      done
      value() { sed -n "s/^ *VALUE \"$1\", \"\(.*\)\"$/\1/p" <<<"$resource"; }
      for pair in "FileVersion=$version" "ProductVersion=$version" "OriginalFilename=$(basename "$file")" \
        "FileDescription=$description" "ProductName=$product" "LegalCopyright=$copyright"; do
        field=${pair%%=*} wanted=${pair#*=}
        actual=$(value "$field")
        expect "$field is \"$wanted\" (found: \"$actual\")" equal "$wanted" "$actual"
      done
      ;;
    same-bytes)
      other=$1
      [[ -f $other ]] || { echo "FAIL $other does not exist"; exit 1; }
      expect "$(basename "$other") from the other build holds the same bytes" cmp "$file" "$other"
      ;;
    msvc-consumer)
      processor=$1 def=$2 include=$3 source=$4 expected=$5 cc=$6
      # What differs by processor: llvm-dlltool's machine, clang's target, and
      # lld-link's options. MinGW's start files name the image base as GNU ld
      # does, and lld-link's __ImageBase takes the leading underscore of
      # 32-bit C names on i686; there MinGW's objects carry no table of safe
      # exception handlers, which lld-link asks of every object by default.
      case $processor in
        x86_64)
          machine=i386:x86-64 target=x86_64-pc-windows-msvc
          link_options=(/alternatename:__image_base__=__ImageBase)
          ;;
        i686)
          machine=i386 target=i686-pc-windows-msvc
          link_options=(/alternatename:__image_base__=___ImageBase /safeseh:no)
          ;;
        *) echo "FAIL no MSVC target known for the processor $processor" && exit 1 ;;
      esac
      # clang-cl is clang's driver in its cl mode.
      require clang lld-link llvm-dlltool
      make_work_dir
      crt=$("$cc" -print-file-name=crt2.o) libgcc=$("$cc" -print-libgcc-file-name)
      [[ -f $crt && -f $libgcc ]] || { echo "FAIL $cc finds no crt2.o ($crt) or libgcc ($libgcc)"; exit 1; }
      mingw=$(dirname "$crt")
      expect "llvm-dlltool makes an import library from $(basename "$def")" logged "$work/dlltool.log" \
        llvm-dlltool -m "$machine" -d "$def" -l "$work/nodechain.lib"
      # The default convention; vectorcall (/Gv) and stdcall (/Gz) by default;
      # and the user's own export mark, dllimport, set before the header is read.
      variants=('' /Gv /Gz '/DNODECHAIN_EXPORT=__declspec(dllimport)')
      for i in "${!variants[@]}"; do
        object=$work/consumer-$i.obj program=$work/consumer-$i.exe
        options=(/nologo /W4 /WX /Zl ${variants[i]:+"${variants[i]}"})
        # MinGW's C headers, as system headers, stand in for MSVC's. A path
        # after -- is a file, never one of cl's /options.
        expect "clang-cl ${options[*]} compiles $(basename "$source")" logged "$work/compile.log" \
          clang --driver-mode=cl --target="$target" "${options[@]}" -imsvc "$mingw/../include" \
          -I"$include" /Fo"$object" /c -- "$source"
        expect "lld-link links it with the import library" logged "$work/link.log" \
          lld-link /nologo /subsystem:console /entry:mainCRTStartup "${link_options[@]}" \
          /out:"$program" "$crt" "$object" "$work/nodechain.lib" /libpath:"$mingw" /libpath:"$(dirname "$libgcc")" \
          libmingw32.a libmingwex.a libmsvcrt.a libkernel32.a libgcc.a
        [[ -f $program ]] || continue
        expect "it runs under wine, loading $(basename "$file"), and writes $(basename "$expected")'s lines" \
          prints "$expected" WINEPATH="$(dirname "$file")" "$program"
      done
      ;;
    *)
      echo "unknown check $check" >&2
      exit 2
      ;;
  esac
}
