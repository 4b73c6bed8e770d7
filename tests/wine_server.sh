#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The nodechain developers
#
# SPDX-License-Identifier: MIT

# wine's server for the build's prefix, kept running while the suite runs
# the target's programs. Debian's wineserver ends as soon as its last
# program has ended (it runs with -p0); a program that starts in that moment
# connects to a server on its way out, which then ends it with status 1 and
# nothing on stderr. Run after run, back to back, that is about one start in
# two thousand; a suite makes hundreds.
#
# start runs a server that stays (-p, after Debian's -p0, which it
# overrides) and wine's own programs (services.exe and the rest, through
# wineboot), with their output in LOG_DIR (wineserver.log, wineboot.log):
# each keeps the stderr it was started with, and ctest would wait on a test
# whose stderr they held. stop ends them and the server.
#
# usage: wine_server.sh start WINESERVER LOG_DIR
#        wine_server.sh stop WINESERVER
# The emulator's command (NODECHAIN_EMULATOR_FILE) is env, its settings
# (WINEPREFIX among them) and the wine loader.
set -euo pipefail
# shellcheck source=checks.sh
source "$(dirname "$0")/checks.sh"

mode=$1 server=$2 logs=${3:-}
((${#emulator[@]} >= 2)) || {
  echo "FAIL the emulator's command (NODECHAIN_EMULATOR_FILE) is not env, its settings and wine's loader"
  exit 1
}
settings=("${emulator[@]:0:${#emulator[@]}-1}")
require "$server"

# A server already running (the build's, say) keeps its own persistence:
# one is ended before the lasting one starts, which it could not otherwise.
stop() {
  "${settings[@]}" "$server" -k 2>/dev/null || true
  "${settings[@]}" "$server" -w
}

case $mode in
  start)
    stop
    mkdir -p "$logs"
    expect "$server starts, to stay until stopped" logged "$logs/wineserver.log" "${settings[@]}" "$server" -p </dev/null
    expect "wineboot starts wine's own programs" logged "$logs/wineboot.log" "${emulator[@]}" wineboot </dev/null
    ;;
  stop)
    expect "$server ends its programs and itself" stop
    ;;
  *)
    echo "FAIL wine_server.sh: no mode $mode"
    exit 1
    ;;
esac
exit $failed
