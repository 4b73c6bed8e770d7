# Verdicts shared by the check scripts; source it. A condition is run as a
# command by expect itself, so nothing between the condition and its verdict
# (a command substitution in the label, say) can change the result.
failed=0

# The binutils that read the build's files: the target's in a cross build
# (the suite names them), else those on PATH.
READELF=${READELF:-readelf} NM=${NM:-nm} OBJDUMP=${OBJDUMP:-objdump}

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

# fails LABEL COMMAND...: for the checks of the checks; the command, a check
# run on a wrong input, must end with status 1. The verdict shows its first
# FAIL or skip line.
fails() {
  local label=$1 out status
  shift
  out=$("$@" 2>&1)
  status=$?
  expect "$label fails (status $status): $(grep -m1 -E '^(FAIL|skipped)' <<<"$out")" equal "$status" 1
}

# Conditions for expect.
equal() { [[ $1 == "$2" ]]; }
matches() { grep -qE -- "$1" <<<"$2"; }   # matches PATTERN TEXT
lacks() { ! grep -qE -- "$1" <<<"$2"; }   # lacks PATTERN TEXT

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

# skip REASON...: the check does not apply here; ctest reports it skipped.
skip() {
  echo "skipped: $*"
  exit 77
}

# optional TOOL DEBIAN_PACKAGE: a check that needs a tool the suite does not
# require skips without it, and says which package brings it; where the run
# must be complete (NODECHAIN_REQUIRE_TOOLS=1, as in CI) it fails instead.
optional() {
  command -v "$1" >/dev/null && return 0
  if [[ ${NODECHAIN_REQUIRE_TOOLS:-} == 1 ]]; then
    echo "FAIL $1 is not installed (Debian package $2), and NODECHAIN_REQUIRE_TOOLS is set"
    exit 1
  fi
  skip "$1 is not installed (Debian package $2)"
}

# The emulator that runs the target's programs in a cross build
# (NODECHAIN_EMULATOR, a command line; empty in a native build), and the
# target's root, where its loader and libraries are (NODECHAIN_SYSROOT).
read -ra emulator <<<"${NODECHAIN_EMULATOR:-}"
sysroot=${NODECHAIN_SYSROOT:-}

# on_target [NAME=VALUE...] PROGRAM [ARGS...]: runs a program of the target
# with NAME=VALUE in its environment: directly, or under the emulator, which
# is told to hand them to the guest (-E) rather than take them itself.
on_target() {
  local settings=() options=() setting
  while (($#)) && [[ $1 == [A-Za-z_]*=* ]]; do
    settings+=("$1")
    shift
  done
  if ((${#emulator[@]})); then
    for setting in "${settings[@]}"; do options+=(-E "$setting"); done
    "${emulator[@]}" "${options[@]}" "$@"
  else
    env "${settings[@]}" "$@"
  fi
}

# preloading MODULE: the settings that preload MODULE, for on_target. The
# module goes by its bare name, found through the library path: LD_PRELOAD
# splits its list at spaces, and a build directory may have them.
preloading() {
  echo "LD_PRELOAD=$(basename "$1")"
  echo "LD_LIBRARY_PATH=$(dirname "$1")${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
}
