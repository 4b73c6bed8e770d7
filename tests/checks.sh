# SPDX-FileCopyrightText: 2026 The nodechain developers
#
# SPDX-License-Identifier: MIT

# shellcheck shell=bash
# Its variables (failed, status, verdict, sysroot, ...) are for the scripts
# that source it.
# shellcheck disable=SC2034
# Verdicts and helpers shared by the check scripts; source it. A condition is
# run as a command by expect itself, so nothing between the condition and its
# verdict (a command substitution in the label, say) can change the result.
# Every helper holds under set -euo pipefail, which the scripts set.
failed=0

# Tools' reports are read as text, so they are read in the C locale whatever
# the user's; LANGUAGE would still pick a translation, so it goes too.
export LC_ALL=C
unset LANGUAGE

# The binutils that read the build's files: the target's in a cross build
# (the suite names them), else those on PATH.
READELF=${READELF:-readelf} NM=${NM:-nm} OBJDUMP=${OBJDUMP:-objdump} OBJCOPY=${OBJCOPY:-objcopy}

# expect LABEL COMMAND [ARGS...]: "ok" when the command succeeds, else "FAIL".
expect() {
  local label=$1
  shift
  if "$@"; then
    echo "ok   $label"
  else
    echo "FAIL $label"
    failed=1
  fi
}

# logged LOG COMMAND...: runs the command with its output in LOG, and shows
# the log when it fails.
logged() {
  local log=$1
  shift
  "$@" >"$log" 2>&1 || { sed 's/^/    | /' "$log"; return 1; }
}

# fails LABEL REASON COMMAND...: for the checks of the checks; the command, a
# check run on a wrong input, must end with status 1 and print a FAIL line
# that matches REASON (an extended regular expression), so that it fails for
# the reason the case is about. The verdict shows that line, or else the
# first FAIL or skip line.
fails() {
  local label=$1 reason=$2 out status=0 verdict
  shift 2
  out=$("$@" 2>&1) || status=$?
  verdict=$(grep -m1 -E -- "^FAIL.*($reason)" <<<"$out") || verdict=
  [[ -n $verdict ]] || verdict="no FAIL line matching /$reason/; $(grep -m1 -E '^(FAIL|skipped)' <<<"$out" || true)"
  expect "$label fails (status $status): $verdict" test "$status" -eq 1 -a "${verdict#FAIL}" != "$verdict"
}

# differs RIGHT WRONG WHAT: for the checks of the checks, WRONG, a wrong
# input made from the file RIGHT, differs from it (whatever RIGHT's line
# ends: a checkout may give them as CR LF); one that does not ends the check
# with a FAIL naming WHAT.
differs() {
  ! cmp -s "$1" "$2" || { echo "FAIL the wrong input $3 is the same as $1"; exit 1; }
}

# fixture NAME COMPILER_ARGS...: for the checks of the checks, compiles a
# file made to be wrong into $work/NAME with the caller's compiler, $cc; one
# that does not build ends the check with a FAIL.
fixture() {
  local name=$1
  shift
  "${cc:?}" "$@" -o "$work/$name" 2>"$work/$name.log" || { cat "$work/$name.log"; echo "FAIL cannot build fixture $name"; exit 1; }
}

# run_with RUNNER STDOUT COMMAND...: runs COMMAND through RUNNER (the
# caller's function that runs a program on the target) with stdout to a
# file ($work/out), to /dev/full or closed (STDOUT file, full or closed);
# sets status, and leaves stderr in $work/err.
run_with() {
  local runner=$1 stdout=$2
  shift 2
  status=0
  : >"$work/out"
  case $stdout in
    file) "$runner" "$@" >"$work/out" 2>"$work/err" || status=$? ;;
    full) "$runner" "$@" >/dev/full 2>"$work/err" || status=$? ;;
    closed) "$runner" "$@" >&- 2>"$work/err" || status=$? ;;
  esac
}

# verify LABEL STATUS STDOUT_FILE STDERR_TEXT: judges the last run_with, byte
# for byte; STDOUT_FILE is - for a run whose stdout went nowhere a file
# could hold.
verify() {
  if judged "$2" "$3" "$4"; then
    echo "ok   $1"
  else
    echo "FAIL $1:$problems"
    show_differences "$3"
    failed=1
  fi
}

# judged STATUS STDOUT_FILE STDERR_TEXT: whether the last run_with ended
# with STATUS and wrote the bytes of STDOUT_FILE (- : not judged) and the
# line STDERR_TEXT (empty: nothing); sets problems to what differed.
judged() {
  local want_status=$1 want_out=$2 want_err=$3
  problems=""
  if [[ -n $want_err ]]; then printf '%s\n' "$want_err" >"$work/want_err"; else : >"$work/want_err"; fi
  [[ $status == "$want_status" ]] || problems+=" status $status (want $want_status);"
  [[ $want_out == - ]] || cmp -s "$work/out" "$want_out" || problems+=" stdout differs;"
  cmp -s "$work/err" "$work/want_err" || problems+=" stderr is '$(cat "$work/err")';"
  [[ -z $problems ]]
}

# show_differences STDOUT_FILE: the start of a diff of the last run_with's
# stdout against STDOUT_FILE (- : none), a CR shown as ^M.
show_differences() {
  [[ $1 == - ]] || cmp -s "$work/out" "$1" ||
    { diff -- "$1" "$work/out" | head -n 12 | cat -v | sed 's/^/    | /'; } || true
}

# prints EXPECTED [NAME=VALUE...] PROGRAM [ARGS...]: a condition for expect:
# PROGRAM, run on the target with the settings (run_with, on_target), exits
# 0, writes nothing on stderr and, on stdout, the lines of the file EXPECTED
# byte for byte, each ending as the target's programs end theirs: with the
# caller's program_line_end (a format's part), else CR LF under wine (the
# text mode of Windows' C library) and LF elsewhere. What differed is shown.
prints() {
  local expected=$1 end=${program_line_end-} program
  shift
  for program in "$@"; do [[ $program == [A-Za-z_]*=* ]] || break; done
  [[ -n ${program_line_end+set} || ${#emulator[@]} -eq 0 || $(runner_of "${emulator[@]}") != wine ]] || end=$'\r'
  sed "s/\$/$end/" "$expected" >"$work/prints.expected" || return 1
  run_with on_target file "$@"
  judged 0 "$work/prints.expected" "" && return 0
  echo "    $(basename "$program"):$problems"
  show_differences "$work/prints.expected"
  return 1
}

# check_variants RUN: the checks of the checks on wrong copies. For each
# index i of the caller's names[], runs `RUN i` with its output in
# $work/NAME.out, all at once; then a variant whose patterns[i] is empty
# must pass (its output shown if not), and any other must end with status 1
# and print a line that matches patterns[i].
# shellcheck disable=SC2154 # names and patterns are the caller's
check_variants() {
  local run=$1 i status verdict
  for i in "${!names[@]}"; do
    (
      status=0
      "$run" "$i" >"$work/${names[i]}.out" 2>&1 || status=$?
      echo "$status" >"$work/${names[i]}.status"
    ) &
  done
  wait
  for i in "${!names[@]}"; do
    status=$(cat "$work/${names[i]}.status")
    if [[ -z ${patterns[i]} ]]; then
      expect "${names[i]}: passes (status $status)" equal "$status" 0
      ((status == 0)) || sed 's/^/    | /' "$work/${names[i]}.out"
    else
      verdict=$(grep -m1 -E -- "${patterns[i]}" "$work/${names[i]}.out") || verdict=
      expect "${names[i]} fails (status $status): ${verdict:-no FAIL line matching ${patterns[i]}}" \
        test "$status" -eq 1 -a -n "$verdict"
    fi
  done
}

# status_of COMMAND...: runs the command with its output in $work/out, and
# sets status to its exit status and verdict to its first verdict line.
status_of() {
  status=0
  "$@" >"$work/out" 2>&1 || status=$?
  verdict=$(grep -m1 -E '^(ok|FAIL|skipped)' "$work/out" || true)
}

# Conditions for expect.
equal() { [[ $1 == "$2" ]]; }
matches() { grep -qE -- "$1" <<<"$2"; }   # matches PATTERN TEXT
lacks() { ! grep -qE -- "$1" <<<"$2"; }   # lacks PATTERN TEXT
not() { ! "$@"; }                          # not COMMAND...

# require TOOL...: a missing tool fails the check; it never lets one pass.
require() {
  local tool
  for tool in "$@"; do
    if ! command -v "$tool" >/dev/null; then
      echo "FAIL $tool is not installed, so this check cannot look"
      exit 1
    fi
  done
}

# unix_stderr: the stderr of a program that writes it in text mode (a
# Windows program's CR LF line ends), $work/err, with Unix line ends; its
# bytes kept in $work/err.raw.
unix_stderr() {
  mv "$work/err" "$work/err.raw"
  tr -d '\r' <"$work/err.raw" >"$work/err"
}

# library_functions: sets functions, an array of the library's functions in
# the order a program first calls them: NODECHAIN_FUNCTIONS (the build's
# nodechain_functions, which nodechain_check_environment passes), or, for a
# script run outside a build, read as the build reads it from
# list/exports.def of the tree the script is in.
library_functions() {
  local def
  if [[ -n ${NODECHAIN_FUNCTIONS:-} ]]; then
    read -ra functions <<<"$NODECHAIN_FUNCTIONS"
  else
    def=$(dirname "${BASH_SOURCE[0]}")/../list/exports.def
    [[ -f $def ]] || { echo "FAIL no NODECHAIN_FUNCTIONS, and no $def to read the functions from"; exit 1; }
    mapfile -t functions < <(sed -n -E 's/^[[:space:]]+([A-Za-z_][A-Za-z0-9_]*).*/\1/p' "$def")
  fi
  ((${#functions[@]} > 0)) || { echo "FAIL the library's functions are not known (NODECHAIN_FUNCTIONS, list/exports.def)"; exit 1; }
}

# stand_ins FUNCTION=DIR...: sets called, the functions in the order a
# program first calls them, and stand_in_dir, the directory of the stand-in
# that holds only FUNCTION, for each; at least two.
stand_ins() {
  local pair
  called=()
  declare -gA stand_in_dir=()
  for pair in "$@"; do
    [[ $pair == ?*=?* ]] || { echo "FAIL '$pair' is not FUNCTION=STAND_IN_DIR"; exit 1; }
    called+=("${pair%%=*}")
    stand_in_dir[${pair%%=*}]=${pair#*=}
  done
  ((${#called[@]} >= 2)) || { echo "FAIL stand-ins for ${#called[@]} function(s): the checks need two or more"; exit 1; }
}

# stand_in_pairs: sets pairs, the stand-ins again as FUNCTION=DIR, and
# swapped, the same with the first two functions' directories swapped (the
# checks of the checks that take them).
stand_in_pairs() {
  local function
  pairs=()
  for function in "${called[@]}"; do
    pairs+=("$function=${stand_in_dir[$function]}")
  done
  swapped=("${called[0]}=${stand_in_dir[${called[1]}]}" "${called[1]}=${stand_in_dir[${called[0]}]}" "${pairs[@]:2}")
}

# missing_with FUNCTION: the function a program reports missing with the
# stand-in that holds only FUNCTION (stand_ins): the first it calls, or,
# where the stand-in holds that, the next.
missing_with() {
  if [[ $1 == "${called[0]}" ]]; then echo "${called[1]}"; else echo "${called[0]}"; fi
}

# make_work_dir: sets work to a new scratch directory, removed with all it
# holds when the script ends, as is each one made before it (scratch).
scratch=()
make_work_dir() {
  work=$(mktemp -d)
  scratch+=("$work")
  trap 'rm -rf "${scratch[@]}"' EXIT
}

# copy_tree SOURCE DESTINATION [BUILD_DIR]: the source tree at SOURCE as it
# is, copied writable to DESTINATION (the one way the suite copies it): in a
# git checkout the files git tracks; elsewhere every file but those of the
# build trees, BUILD_DIR and each directory that holds a CMakeCache.txt,
# whatever its name and wherever it is. Other tests write in a build tree
# while the copy is made, and a package or release would hold it.
copy_tree() {
  local source=$1 destination=$2 build=${3:-} left_out=(--no-wildcards) cache tree
  mkdir -p "$destination" || return 1
  if git -C "$source" rev-parse --git-dir >/dev/null 2>&1; then
    git -C "$source" ls-files -z | (cd "$source" && xargs -0 -r cp -P --parents -t "$destination") || return 1
  else
    [[ -z $build || ${build#"$source"/} == "$build" ]] || left_out+=(--exclude="./${build#"$source"/}")
    while IFS= read -r -d '' cache; do
      tree=$(dirname "${cache#"$source"/}")
      [[ $tree == . ]] || left_out+=(--exclude="./$tree")
    done < <(find "$source" -name CMakeCache.txt -print0 2>/dev/null)
    tar -C "$source" "${left_out[@]}" -cf - . | tar -C "$destination" -xf - || return 1
  fi
  chmod -R u+w "$destination"
}

# offline_as USER DIR COMMAND...: runs COMMAND in DIR as USER, in USER's
# group and no other, with none of the caller's environment (setpriv gives
# USER's HOME, SHELL and PATH; COMMAND may begin with NAME=VALUE words, as
# for env) and without network: unshare leaves only a loopback device, down.
# How the package builds run as a build daemon runs them; CI's, and the
# clean roots' (which take it whole into their steps: declare -f).
offline_as() {
  local user=$1 dir=$2 group
  shift 2
  group=$(id -gn "$user") || return 1
  unshare --net setpriv --reuid="$user" --regid="$group" --clear-groups --reset-env env --chdir="$dir" "$@"
}

# git_top SOURCE: SOURCE is the top of a git work tree, and git is here.
git_top() {
  [[ -e $1/.git ]] && command -v git >/dev/null &&
    [[ $(git -C "$1" rev-parse --show-toplevel 2>/dev/null) == "$(realpath "$1")" ]]
}

# release_tarball SOURCE VERSION DIR: DIR/nodechain-VERSION.tar.gz, the
# release tarball of the tree at SOURCE (the one way the suite makes it): at
# the top of a git work tree, git archive of HEAD as the dist preset makes
# it (cmake/NodechainDist.cmake); elsewhere (CI copies a tree without its
# history) copy_tree's files under nodechain-VERSION/, in name order, with
# no owner or time of their own and none writable by others, as git archive
# gives them.
release_tarball() {
  local source=$1 version=$2 dir=$3 top=nodechain-$2 tree
  if git_top "$source"; then
    cmake -DSOURCE_DIR="$source" -DVERSION="$version" -DOUTPUT_DIR="$dir" -DTARBALL_ONLY=ON \
      -P "$source/cmake/NodechainDist.cmake"
  else
    # Every entry gets the time of the tree's newest file, as git archive
    # gives each the commit's: a time gzip can record (it cannot record 0),
    # the same each time the same tree is archived.
    local newest
    tree=$(mktemp -d "$dir/tree.XXXXXX") && copy_tree "$source" "$tree/$top" && chmod -R go-w "$tree/$top" &&
      newest=$(find "$tree/$top" -type f -printf '%T@\n' | sort -n | tail -n 1) && newest=${newest%.*} &&
      [[ $newest =~ ^[1-9][0-9]*$ ]] &&
      tar --sort=name --owner=0 --group=0 --numeric-owner --mtime=@"$newest" -C "$tree" -c "$top" |
      gzip -n >"$dir/$top.tar.gz" && rm -rf "$tree"
  fi
}

# tools_only DIR TOOL...: fills DIR with links to TOOL... and nothing else,
# for a PATH that lacks every other tool.
tools_only() {
  local dir=$1 tool
  shift
  mkdir -p "$dir"
  for tool in "$@"; do
    ln -s "$(command -v "$tool")" "$dir/$tool"
  done
}

# missing_tool_ends_check TOOL RUN KEPT...: runs RUN, a check that needs
# TOOL, with a PATH that holds only KEPT...: it must skip (status 77), and
# fail (status 1) when NODECHAIN_REQUIRE_TOOLS=1. Its output goes to $work/out.
missing_tool_ends_check() {
  local tool=$1 run=$2 require status
  shift 2
  tools_only "$work/bin" "$@"
  for require in '' 1; do
    status=0
    PATH=$work/bin NODECHAIN_REQUIRE_TOOLS=$require "$run" >"$work/out" 2>&1 || status=$?
    if [[ -z $require ]]; then
      expect "$tool missing: skips (status $status): $(head -n 1 "$work/out")" equal "$status" 77
    else
      expect "$tool missing, NODECHAIN_REQUIRE_TOOLS=1: fails (status $status): $(head -n 1 "$work/out")" \
        equal "$status" 1
    fi
  done
}

# packages_hold_exactly PACKAGE...: each PACKAGE holds exactly the entries
# of $work/PACKAGE.wanted ("mode owner/group path" lines, in any order),
# against the sorted list of what it holds in $work/PACKAGE.found; and
# while directories may be shared, no file or link is in two of them.
packages_hold_exactly() {
  local package difference shared
  for package in "$@"; do
    sort -u "$work/$package.wanted" -o "$work/$package.wanted"
    difference=$(diff "$work/$package.wanted" "$work/$package.found" | sed -n 's/^</    missing:/p; s/^>/    extra:  /p') ||
      true
    expect "$package holds exactly its $(wc -l <"$work/$package.wanted") entries${difference:+:
$difference}" equal "$difference" ""
  done
  shared=$(for package in "$@"; do
    grep -v '^d' "$work/$package.found" | cut -d ' ' -f 3
  done | sort | uniq -d) || true
  expect "no file is in two packages${shared:+: $shared}" equal "$shared" ""
}

# elf_interpreter FILE: the program interpreter FILE asks for; empty if none.
# elf_soname FILE: the SONAME of FILE; empty if none.
# A file readelf cannot read fails the caller.
elf_interpreter() {
  local headers
  headers=$("$READELF" -l -W "$1") || return 1
  sed -n 's/.*Requesting program interpreter: \(.*\)\]$/\1/p' <<<"$headers"
}
elf_soname() {
  local dynamic
  dynamic=$("$READELF" -d -W "$1") || return 1
  sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p' <<<"$dynamic"
}

# skip REASON...: the check does not apply here; ctest reports it skipped.
# A test that makes what a later one checks sets skip_record to a file first:
# its skip writes the reason there, for the later test (skipped_before).
skip() {
  # A case that failed stays failed: ctest reports a skip, not a FAIL line.
  if ((failed)); then
    echo "FAIL a case failed before the check could skip: $*"
    exit 1
  fi
  echo "skipped: $*"
  if [[ -n ${skip_record:-} ]]; then
    mkdir -p "$(dirname "$skip_record")" && echo "$*" >"$skip_record"
  fi
  exit 77
}

# skipped_before RECORD WHAT: when the test that makes WHAT skipped (it left
# the file RECORD), this one skips too, for the same reason, rather than
# fail on what was never made.
skipped_before() {
  [[ ! -f $1 ]] || skip "$2 were not made: $(cat "$1")"
}

# optional TOOL DEBIAN_PACKAGE: a check that needs a tool the suite does not
# require skips without it, and says which package brings it; where the run
# must be complete (NODECHAIN_REQUIRE_TOOLS=1, as in CI) it fails instead.
optional() {
  command -v "$1" >/dev/null && return 0
  lacking "$1 is not installed" "$2"
}

# lacking WHAT DEBIAN_PACKAGE: the same for anything else the machine lacks
# (DEBIAN_PACKAGE empty where no package of Debian's brings it).
lacking() {
  local what="$1${2:+ (Debian package $2)}"
  if [[ ${NODECHAIN_REQUIRE_TOOLS:-} == 1 ]]; then
    echo "FAIL $what, and NODECHAIN_REQUIRE_TOOLS is set"
    exit 1
  fi
  skip "$what"
}

# optional_case TOOL DEBIAN_PACKAGE: the same for one case of a check: true
# when TOOL is installed; else the case is skipped, saying which package
# brings it, or fails where the run must be complete.
optional_case() {
  command -v "$1" >/dev/null && return 0
  lacking_case "$1 is not installed" "$2"
}

# lacking_case WHAT DEBIAN_PACKAGE: the same for anything else a case needs
# and the machine lacks (a tool too old, say); false.
lacking_case() {
  if [[ ${NODECHAIN_REQUIRE_TOOLS:-} == 1 ]]; then
    echo "FAIL $1 (Debian package $2), and NODECHAIN_REQUIRE_TOOLS is set"
    failed=1
  else
    echo "skipped case: $1 (Debian package $2)"
  fi
  return 1
}

# read_emulator FILE: sets emulator to the command in FILE, one word a line,
# so that a word may hold spaces.
read_emulator() {
  emulator=()
  mapfile -t emulator <"$1" || { echo "FAIL cannot read the emulator's command from $1"; exit 1; }
}
# The emulator that runs the target's programs in a cross build (CMake's
# CMAKE_CROSSCOMPILING_EMULATOR, in the file NODECHAIN_EMULATOR_FILE; none in
# a native build), and the target's root, where its loader and libraries are
# (NODECHAIN_SYSROOT).
emulator=()
[[ -z ${NODECHAIN_EMULATOR_FILE:-} ]] || read_emulator "$NODECHAIN_EMULATOR_FILE"
sysroot=${NODECHAIN_SYSROOT:-}
# The compiler's flags for the target (NODECHAIN_TARGET_FLAGS: its target and
# root, for clang's WebAssembly builds; none elsewhere), and for a program's
# link (NODECHAIN_PROGRAM_FLAGS: for emcc, built for node as the build's
# programs are).
read -ra target_flags <<<"${NODECHAIN_TARGET_FLAGS:-}"
read -ra program_flags <<<"${NODECHAIN_PROGRAM_FLAGS:-}"

# runner_of COMMAND...: how on_target runs a program through COMMAND, the
# emulator (none: native), from the name of the program it starts, past env
# and its settings: qemu for qemu-user, which would take settings such as
# LD_PRELOAD itself and hands them to the guest only when told (-E); wine
# and node, whose programs see the environment they are started in. Another
# emulator is one the suite cannot run a program under: the run fails,
# saying so on stderr.
runner_of() {
  local word
  (($#)) || { echo native; return 0; }
  for word in "$@"; do
    [[ $word == env || $word == */env || $word == [A-Za-z_]*=* ]] || break
  done
  case ${word##*/} in
    qemu-*) echo qemu ;;
    wine | wine64 | wine64-stable | wine-stable) echo wine ;;
    node | nodejs) echo node ;;
    *)
      echo "FAIL no runner for the emulator '$*' (native, qemu-user, wine or node)" >&2
      return 1
      ;;
  esac
}

# on_target [NAME=VALUE...] PROGRAM [ARGS...]: runs a program of the target,
# with NAME=VALUE in its environment, the one way every check does: directly
# in a native build, else under the emulator (runner_of).
on_target() {
  local settings=() options=() setting runner
  while (($#)) && [[ $1 == [A-Za-z_]*=* ]]; do
    settings+=("$1")
    shift
  done
  runner=$(runner_of "${emulator[@]}") || return 1
  case $runner in
    native) env "${settings[@]}" "$@" ;;
    qemu)
      for setting in "${settings[@]}"; do options+=(-E "$setting"); done
      "${emulator[@]}" "${options[@]}" "$@"
      ;;
    wine | node) env "${settings[@]}" "${emulator[@]}" "$@" ;;
  esac
}

# has_network: whether this machine has a route out (a default route, IPv4
# or IPv6): a case that needs a registry cannot run where there is none, as
# in a root whose tests run without network, whatever tools it has.
has_network() {
  awk 'NR > 1 && $2 == "00000000" { found = 1 } END { exit !found }' /proc/net/route 2>/dev/null ||
    awk '$1 == "00000000000000000000000000000000" && $2 == "00" && $10 != "lo" { found = 1 } END { exit !found }' \
      /proc/net/ipv6_route 2>/dev/null
}

# ignoring_sigpipe COMMAND...: runs COMMAND with SIGPIPE ignored, which what
# it starts inherits.
ignoring_sigpipe() (
  trap '' PIPE
  "$@"
)
# sigpipe_ignored: whether this shell was started with SIGPIPE (signal 13)
# ignored, which it then cannot undo for what it starts: its bit in the
# kernel's mask of the process's ignored signals.
sigpipe_ignored() {
  local mask
  mask=$(sed -n 's/^SigIgn:[[:space:]]*//p' "/proc/$$/status") || mask=""
  [[ $mask =~ ^[0-9a-f]+$ ]] || { echo "FAIL cannot read the ignored signals of /proc/$$/status"; exit 1; }
  (((16#$mask >> 12) & 1))
}

# preloading MODULE: the settings that preload MODULE, for on_target. The
# module goes by its bare name, found through the library path: LD_PRELOAD
# splits its list at spaces, and a build directory may have them.
preloading() {
  echo "LD_PRELOAD=$(basename "$1")"
  echo "LD_LIBRARY_PATH=$(dirname "$1")${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
}

# ---- The packages, Debian's and RPM's: what their checks share ----

# package_files ROLE LIBDIR VERSION LIBRARY_MODE: the files and links of
# the package of ROLE (library, development or tools) that both packagings
# make, as "mode owner/group path[ -> target]" lines; LIBDIR is the
# packaging's library directory (/usr/lib/<multiarch>, /usr/lib64), VERSION
# the upstream version, and LIBRARY_MODE the mode the packaging gives the
# shared library. The directories, the
# documentation and what else one packaging adds are its check's to list.
package_files() {
  local libdir=${2:-} version=${3:-}
  case $1 in
    library)
      echo "lrwxrwxrwx root/root $libdir/libnodechain.so.1 -> libnodechain.so.$version"
      echo "${4:-} root/root $libdir/libnodechain.so.$version"
      ;;
    development)
      printf -- '-rw-r--r-- root/root %s\n' /usr/include/nodechain/dll.h "$libdir/libnodechain.a" \
        "$libdir"/cmake/nodechain/nodechain{Config,ConfigVersion,Targets-release,Targets}.cmake \
        "$libdir/pkgconfig/nodechain.pc" /usr/share/man/man3/nodechain.3.gz
      library_functions
      printf -- '-rw-r--r-- root/root /usr/share/man/man3/%s.3.gz\n' "${functions[@]}"
      echo "lrwxrwxrwx root/root $libdir/libnodechain.so -> libnodechain.so.1"
      ;;
    tools)
      printf -- '-rwxr-xr-x root/root /usr/bin/%s\n' endian_probe person_db person_db_shared
      printf -- '-rw-r--r-- root/root /usr/share/man/man1/%s.1.gz\n' endian_probe person_db
      echo "lrwxrwxrwx root/root /usr/share/man/man1/person_db_shared.1.gz -> person_db.1.gz"
      ;;
    *) echo "(no role $1)" ;;
  esac
}

# compressed_with_gzip_9n ROOT DIR: each .gz file below ROOT/DIR was made
# with gzip -9n: no file name, no time stamp, best compression (the
# header's flags, modification time and extra flags bytes), as lintian
# asks and rpm's brp-compress does. The labels name the files below ROOT.
compressed_with_gzip_9n() {
  local gz header
  while IFS= read -r -d '' gz; do
    header=$(od -An -tx1 -j3 -N6 "$gz" | tr -d ' \n')
    expect "${gz#"$1"} is compressed with gzip -9n (header $header)" equal "$header" 000000000002
  done < <(find "$1$2" -name '*.gz' -type f -print0)
}

# reasons_given LABEL FILE each|group: each entry of FILE (a lintian
# override, an rpmlint filter) follows a comment that gives its reason:
# the line just before it (each), or one before it with no blank line
# between (group: one comment may head several). The SPDX lines are no
# reason.
reasons_given() {
  local bare
  bare=$(awk -v each="$([[ $3 == each ]] && echo 1)" '
    /^[[:space:]]*#/ { reason = !/SPDX-/ && /^[[:space:]]*#[[:space:]]*[^[:space:]]/; next }
    /^[[:space:]]*$/ { reason = 0; next }
    { if (!reason) print; if (each) reason = 0 }' "$2" | paste -sd ' ') || bare="$2 is unreadable"
  expect "$1 follows a comment that gives its reason${bare:+; not: $bare}" equal "$bare" ""
}

# without_build_settings COMMAND...: runs COMMAND, a package build, as a
# plain one: the caller's build options, profiles and flags (dpkg's DEB_*,
# debhelper's DH_*), compilers and compiler flags (debhelper and rpm's
# %{set_build_flags} keep those they find set), make, CMake and CTest
# settings and DESTDIR stay out.
without_build_settings() {
  local unset=() variable
  for variable in $(compgen -e); do
    case $variable in
      DEB_* | DH_* | CC | CXX | CFLAGS | CXXFLAGS | CPPFLAGS | LDFLAGS | FFLAGS | FCFLAGS | MAKEFLAGS | MFLAGS | \
        MAKELEVEL | DESTDIR | CMAKE_* | CTEST_*)
        unset+=(-u "$variable") ;;
    esac
  done
  env "${unset[@]}" "$@"
}

# pkg_config_consumer LINKAGE SOURCE OUTPUT [PKG_CONFIG_OPTION...] -- COMPILER [OPTION...]:
# compiles SOURCE, a consumer of the installed library, as a user's
# Makefile would: with the flags of `pkg-config --cflags --libs nodechain`,
# and for LINKAGE static with --static and linked wholly static (-static).
# pkg-config reads the .pc file where the caller's PKG_CONFIG_PATH or
# PKG_CONFIG_LIBDIR say (its own search path without them). The flags are
# shown, for the log.
pkg_config_consumer() {
  local linkage=$1 source=$2 output=$3 options=() link=() flags words=()
  shift 3
  while (($#)) && [[ $1 != -- ]]; do
    options+=("$1")
    shift
  done
  (($#)) || { echo "pkg_config_consumer: no -- before the compiler"; return 1; }
  shift
  [[ $linkage == shared ]] || options+=(--static) link=(-static)
  flags=$(pkg-config "${options[@]}" --cflags --libs nodechain) || return 1
  echo "pkg-config ${options[*]} --cflags --libs nodechain: $flags"
  # pkg-config escapes a space in a value (a path) with a backslash: read
  # without -r splits the flags as the shell of a Makefile would.
  # shellcheck disable=SC2162
  read -a words <<<"$flags"
  "$@" "${link[@]}" "$source" "${words[@]}" -o "$output"
}
