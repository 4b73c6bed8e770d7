#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The nodechain developers
#
# SPDX-License-Identifier: MIT

# The programs' web pages, which the Emscripten build links from the same
# objects as the programs (cmake/platform/WASM.cmake), as a user meets them
# in a browser: each page's directory served on 127.0.0.1 by python3's
# http.server, which the check starts on a port the system picks and stops
# when it ends, and the page opened in Debian's chromium, headless, with a
# profile of its own, driven by playwright-core over a pipe
# (tests/browser/read_page.mjs). The page's program runs once when it
# loads; what the page then shows as stdout, as stderr and as its exit
# status is judged byte for byte, as tests/check_program.sh judges a
# program's run.
#
# usage: check_page.sh driver DRIVER_DIR
#          installs the driver into DRIVER_DIR with npm ci, as
#          tests/browser/package-lock.json pins it (no browser is
#          downloaded); where it cannot (no npm, a node older than the
#          driver needs, the registry out of reach) it skips, saying what is
#          missing, and so do the checks that need it
#        check_page.sh output DRIVER_DIR PAGE EXPECTED_STDOUT
#          PAGE shows exactly EXPECTED_STDOUT, nothing on stderr, status 0
#        check_page.sh loader-failures DRIVER_DIR PAGE LIBRARY FUNCTION=STAND_IN_DIR...
#          PAGE served without LIBRARY beside it, and with each stand-in,
#          STAND_IN_DIR's LIBRARY that holds only FUNCTION, shows one line
#          on stderr naming the library or the function, nothing on stdout,
#          status 127; the functions in the order the program first calls
#          them: with the first, the second is reported missing, with any
#          other the first
#        check_page.sh can-fail DRIVER_DIR PAGE_DIR C_COMPILER PAGE_PRE_JS REPORT LIBRARY FUNCTION=STAND_IN_DIR...
#          the checks on wrong pages, each of which must fail for its
#          reason; PAGE_DIR holds the build's pages, REPORT is person_db's
#          output; the fixtures' pages are linked with C_COMPILER,
#          NODECHAIN_PAGE_FLAGS and PAGE_PRE_JS, as the build links a page
# Without chromium or python3 a check skips, naming the package; with
# NODECHAIN_REQUIRE_TOOLS=1 it fails instead (tests/checks.sh optional).
# NODECHAIN_PAGE_TIMEOUT: seconds a page is given to show its exit status.
set -euo pipefail
# shellcheck source=checks.sh
source "$(dirname "$0")/checks.sh"
mode=${1:-} driver=${2:-}
[[ -n $driver ]] || { echo "FAIL usage: check_page.sh driver|output|loader-failures|can-fail DRIVER_DIR ..."; exit 1; }
shift 2
lock=$(dirname "$0")/browser/package-lock.json
read_page=$(dirname "$0")/browser/read_page.mjs

# The driver's install writes why it skipped here, for the checks after it.
if [[ $mode == driver ]]; then
  skip_record=$driver/skipped
  rm -f "$skip_record"
  optional npm npm
else
  skipped_before "$driver/skipped" "the browser driver's files (playwright-core)"
  optional chromium chromium
  optional python3 python3
fi
make_work_dir

# serve DIR: python3's http.server serves DIR on 127.0.0.1, on a port the
# system picks, until the script ends; sets url.
serve() {
  python3 -c 'import functools, http.server, sys
server = http.server.ThreadingHTTPServer(("127.0.0.1", 0),
    functools.partial(http.server.SimpleHTTPRequestHandler, directory=sys.argv[1]))
print(server.server_address[1], flush=True)
server.serve_forever()' "$1" >"$work/port" 2>"$work/server.log" &
  server=$!
  trap 'kill "$server" 2>/dev/null || true; rm -rf "${scratch[@]}"' EXIT
  local tries
  for ((tries = 0; tries < 100; tries++)); do
    [[ ! -s $work/port ]] || break
    kill -0 "$server" 2>/dev/null || break
    sleep 0.1
  done
  [[ $(cat "$work/port") =~ ^[0-9]+$ ]] ||
    { echo "FAIL python3's http.server did not start: $(cat "$work/server.log")"; exit 1; }
  url=http://127.0.0.1:$(cat "$work/port")
}

# in_browser PAGE: PAGE, a path below the served directory, opened as a
# program for run_with: the page's stdout, stderr and exit status are this
# function's (read_page.mjs), with a new profile directory each time.
in_browser() {
  NODECHAIN_PAGE_DRIVER=$driver NODECHAIN_CHROMIUM=$(command -v chromium) \
    NODECHAIN_PAGE_PROFILE=$(mktemp -d "$work/profile.XXXXXX") node "$read_page" "$url/$1"
}

# copy_page DIR PAGE: the page and its script and module, into DIR.
copy_page() {
  local page=$2 base
  base=${page%.html}
  mkdir -p "$1"
  cp "$page" "$base.page.js" "$base.page.wasm" "$1"
}

case $mode in
  driver)
    # playwright-core's engines field: the oldest node it runs on.
    wanted=$(sed -n '/"node_modules\/playwright-core"/,/}$/s/.*"node": ">=\([0-9]*\).*/\1/p' "$lock" | head -n 1)
    [[ $wanted =~ ^[0-9]+$ ]] || { echo "FAIL $lock names no node version for playwright-core"; exit 1; }
    have=$(node -p 'process.versions.node.split(".")[0]') || { echo "FAIL node cannot say its version"; exit 1; }
    ((have >= wanted)) || lacking "node $have is older than the $wanted that playwright-core needs" ""
    mkdir -p "$driver"
    # The same lock installed before is kept: npm ci would remove it and
    # install the same again.
    if [[ -f $driver/node_modules/playwright-core/package.json ]] && cmp -s "$lock" "$driver/installed.lock"; then
      echo "ok   playwright-core, as $lock pins it, is installed in $driver"
      exit 0
    fi
    rm -f "$driver/installed.lock"
    cp "$lock" "$(dirname "$lock")/package.json" "$driver"
    # Only the package, from the npm cache where it is there: its own
    # scripts are not run, and nothing downloads a browser.
    if ! (cd "$driver" && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --prefer-offline --ignore-scripts --no-audit \
      --no-fund --fetch-retries=1 >"$work/npm.log" 2>&1); then
      sed 's/^/    | /' "$work/npm.log"
      lacking "playwright-core cannot be installed from the npm registry (npm ci failed)" ""
    fi
    cp "$lock" "$driver/installed.lock"
    echo "ok   playwright-core, as $lock pins it, is installed in $driver"
    ;;
  output)
    page=$1 expected=$2
    serve "$(dirname "$page")"
    run_with in_browser file "$(basename "$page")"
    first=$(head -n 1 "$work/out")
    verify "$(basename "$page") shows: ${first:-nothing}" 0 "$expected" ""
    ;;
  loader-failures)
    page=$1 library=$2
    shift 2
    stand_ins "$@"
    name=$(basename "$page" .html)
    : >"$work/empty"
    # Each case a directory of its own below the one served: the page's
    # files, and a stand-in for the library beside them, or none.
    cases=(none) libraries=("") labels=("without $library") lines=("cannot load $library")
    for function in "${called[@]}"; do
      reported=$(missing_with "$function")
      cases+=("only_$function") libraries+=("${stand_in_dir[$function]}/$library")
      labels+=("with a $library lacking $reported") lines+=("$library has no function $reported")
    done
    for i in "${!cases[@]}"; do
      copy_page "$work/site/${cases[i]}" "$page"
      [[ -z ${libraries[i]} ]] || cp "${libraries[i]}" "$work/site/${cases[i]}/"
    done
    serve "$work/site"
    for i in "${!cases[@]}"; do
      run_with in_browser file "${cases[i]}/$name.html"
      verify "${labels[i]}" 127 "$work/empty" "$name: ${lines[i]}"
    done
    ;;
  can-fail)
    pages=$1 cc=$2 pre_js=$3 report=$4 library=$5
    shift 5
    stand_ins "$@"
    stand_in_pairs
    read -ra page_flags <<<"${NODECHAIN_PAGE_FLAGS:-}"
    : >"$work/empty"
    # Programs that print nothing: one ends with status 3, one writes a
    # line on stderr; each linked as a page, beside a copy of person_db's
    # page that loads it.
    printf '%s\n' 'int main(void) { return 3; }' >"$work/status.c"
    printf '%s\n' '#include <stdio.h>' 'int main(void) { fputs("a warning\n", stderr); return 0; }' >"$work/stderr.c"
    builds=()
    for name in status stderr; do
      mkdir "$work/$name"
      fixture "$name/$name.page.js" "${page_flags[@]}" --pre-js "$pre_js" "$work/$name.c" &
      builds+=($!)
    done
    for build in "${builds[@]}"; do
      wait "$build" || exit 1
    done
    for name in status stderr; do
      sed "s/person_db\.page\.js/$name.page.js/" "$pages/person_db.html" >"$work/$name/$name.html"
    done
    # person_db's page whose script is not served, and one whose page
    # throws before its program starts.
    mkdir "$work/unserved"
    cp "$pages/person_db.html" "$work/unserved/"
    copy_page "$work/throws" "$pages/person_db.html"
    sed -i 's|<script src=|<script>throw new Error("a fault of the page");</script>\n&|' "$work/throws/person_db.html"
    check_page=("$0" output "$driver")
    fails "output, a page whose program printed something else" 'endian_probe.html shows: .*stdout differs' \
      bash "${check_page[@]}" "$pages/endian_probe.html" "$report"
    fails "output, a page whose program ends with status 3" 'status 3 \(want 0\)' \
      bash "${check_page[@]}" "$work/status/status.html" "$work/empty"
    fails "output, a page whose program writes on stderr" "stderr is 'a warning'" \
      bash "${check_page[@]}" "$work/stderr/stderr.html" "$work/empty"
    fails "output, a page whose script is not there" 'showed no exit status' \
      env NODECHAIN_PAGE_TIMEOUT=2 bash "${check_page[@]}" "$work/unserved/person_db.html" "$report"
    fails "output, a page that throws" 'the page threw: .*a fault of the page' \
      bash "${check_page[@]}" "$work/throws/person_db.html" "$report"
    fails "loader-failures, the stand-ins swapped" "lacking ${called[0]}" \
      bash "$0" loader-failures "$driver" "$pages/person_db_shared.html" "$library" "${swapped[@]}"
    # The driver where it cannot be installed: a node older than it needs
    # (one that says it is 18), and a registry out of reach (npm offline,
    # with an empty cache). Where every tool is required, each fails.
    mkdir "$work/old-node"
    printf '#!/bin/sh\necho 18\n' >"$work/old-node/node"
    chmod +x "$work/old-node/node"
    ln -s "$(command -v npm)" "$work/old-node/npm"
    fails "driver, a node older than playwright-core needs" 'node 18 is older than the [0-9]+ that playwright-core needs' \
      env PATH="$work/old-node:$PATH" NODECHAIN_REQUIRE_TOOLS=1 bash "$0" driver "$work/driver-old-node"
    fails "driver, no npm registry" 'playwright-core cannot be installed from the npm registry' \
      env npm_config_offline=true npm_config_cache="$work/npm-cache" NODECHAIN_REQUIRE_TOOLS=1 \
      bash "$0" driver "$work/driver-offline"
    # Without npm the driver skips, without chromium a page's check does;
    # each fails where every tool is required.
    # (Each in a directory of its own, for the tools it keeps.)
    driver_check() { bash "$0" driver "$work/driver-no-npm"; }
    page_check() { bash "${check_page[@]}" "$pages/endian_probe.html" "$work/empty"; }
    for tool in npm chromium; do
      (
        work=$work/without-$tool
        mkdir "$work"
        if [[ $tool == npm ]]; then
          missing_tool_ends_check npm driver_check bash dirname rm mkdir
        else
          missing_tool_ends_check chromium page_check bash dirname
        fi
        exit $failed
      ) || failed=1
    done
    ;;
  *)
    echo "FAIL check_page.sh: no mode $mode"
    exit 1
    ;;
esac
exit $failed
