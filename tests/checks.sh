# Verdicts shared by the check scripts; source it. A condition is run as a
# command by expect itself, so nothing between the condition and its verdict
# (a command substitution in the label, say) can change the result.
failed=0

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
