#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The nodechain developers
#
# SPDX-License-Identifier: MIT

# Measures list additions and whole program runs, and prints one table.
#   time:          Google Benchmark, median of 10 repetitions, with the spread
#   instructions:  valgrind's callgrind, repeatable on a busy machine
#   heap:          mallinfo2 before and after each fill
#
# usage: bench/run.sh BUILD_DIR       (cmake --workflow --preset bench runs it)
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
command -v valgrind >/dev/null || { echo "bench: valgrind is needed (Debian package valgrind)" >&2; exit 1; }
# person_db_shared and the benchmark find libnodechain through the loader's
# search path; every measured program runs with the same environment.
export LD_LIBRARY_PATH=$build/list
count=100000

callgrind() { # COMMAND... -> instructions executed (with any --toggle-collect given first)
  local options=()
  while [[ $1 == --* ]]; do options+=("$1"); shift; done
  valgrind --tool=callgrind "${options[@]}" --callgrind-out-file="$work/callgrind.out" "$@" \
    >/dev/null 2>"$work/valgrind.log" || { cat "$work/valgrind.log" >&2; exit 1; }
  awk '/^(summary|totals): / { print $2; exit }' "$work/callgrind.out"
}

echo "Machine: $(nproc) cores, $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | sed -n 1p);" \
  "$(c++ --version | sed -n 1p); $(date -u +%Y-%m-%d)"
echo "Timing every method (about two minutes)..."
"$build/bench/add_bench" --benchmark_repetitions=10 --benchmark_report_aggregates_only=true >"$work/times"

for method in floor compiled_in shared std_list sys_queue; do
  echo "instructions $method $(callgrind --toggle-collect='*measured_fill*' "$build/bench/add_bench" --count $method $count)"
done >"$work/instructions"
for program in people/person_db people/person_db_shared probe/endian_probe bench/reference_report bench/reference_probe; do
  echo "whole ${program##*/} $(callgrind "$build/$program")"
done >"$work/whole"

awk -v count=$count '
  FILENAME ~ /times$/ && !/^#/ { ns[$1, $2] = $3; cv[$1, $2] = $4; heap[$1, $2] = $5 }
  FILENAME ~ /instructions$/ { ir[$2] = $3 / count }
  FILENAME ~ /whole$/ { whole[$2] = $3 }
  function verdict(ratio, limit) { targets++; if (ratio <= limit) return "ok"; missed++; return "MISSED" }
  END {
    n = split("floor compiled_in shared std_list sys_queue", methods, " ")
    printf "\n%-12s %8s %8s %8s %8s %8s %7s %7s %9s %8s %7s %8s\n", "add at front",
      "ns 1e3", "ns 1e5", "ns 1e6", "M/s 1e5", "1e6/1e3", "noise", "instr", "instr/fl", "time/fl", "heap B", "heap/fl"
    for (i = 1; i <= n; i++) {
      m = methods[i]
      printf "%-12s %8.2f %8.2f %8.2f %8.1f %8.3f %6.1f%% %7.1f %9.3f %8.3f %7.1f %8.2f\n", m,
        ns[m, 1000], ns[m, 100000], ns[m, 1000000], 1000 / ns[m, 100000], ns[m, 1000000] / ns[m, 1000],
        100 * cv[m, 100000], ir[m], ir[m] / ir["floor"], ns[m, 100000] / ns["floor", 100000],
        heap[m, 1000000], heap[m, 1000000] / heap["floor", 1000000]
    }
    printf "(ns: time per addition; M/s: million additions per second; instr: instructions per\n"
    printf " addition at n=%d; time/fl and noise at n=1e5; heap: bytes per item at n=1e6)\n", count

    printf "\n%-42s %10s %8s %s\n", "target", "measured", "limit", ""
    r = ir["compiled_in"] / ir["floor"];        printf "%-42s %10.3f %8s %s\n", "instructions: compiled_in / floor", r, "1.12", verdict(r, 1.12)
    noise = 2 * (cv["floor", 100000] > cv["compiled_in", 100000] ? cv["floor", 100000] : cv["compiled_in", 100000])
    r = ns["compiled_in", 100000] / ns["floor", 100000]
    printf "%-42s %10.3f %8.3f %s\n", "time: compiled_in / floor (1.12 + noise)", r, 1.12 + noise, verdict(r, 1.12 + noise)
    r = ir["shared"] / ir["compiled_in"];       printf "%-42s %10.3f %8s %s\n", "instructions: shared / compiled_in", r, "1.05", verdict(r, 1.05)
    noise = 2 * (cv["shared", 100000] > cv["compiled_in", 100000] ? cv["shared", 100000] : cv["compiled_in", 100000])
    r = ns["shared", 100000] / ns["compiled_in", 100000]
    printf "%-42s %10.3f %8.3f %s\n", "time: shared / compiled_in (1.05 + noise)", r, 1.05 + noise, verdict(r, 1.05 + noise)
    noise = 2 * (cv["compiled_in", 100000] > cv["shared", 100000] ? cv["compiled_in", 100000] : cv["shared", 100000])
    for (i = 2; i <= 3; i++) {
      m = methods[i]; r = ns[m, 1000000] / ns[m, 1000]
      printf "%-42s %10.3f %8.3f %s\n", "time per item flat: " m " 1e6 / 1e3", r, 1 + noise, verdict(r, 1 + noise)
    }
    r = heap["compiled_in", 1000000];           printf "%-42s %10.1f %8s %s\n", "heap bytes per item, add_data_to_dll", r, "32", verdict(r, 32.01)

    printf "\n%-42s %10s %8s %s\n", "whole run (instructions)", "measured", "ratio", "limit"
    split("person_db reference_report 1.05 person_db_shared reference_report 1.20 endian_probe reference_probe 1.05", w, " ")
    for (i = 1; i <= 9; i += 3) {
      r = whole[w[i]] / whole[w[i + 1]]
      printf "%-42s %10d %8.3f %s %s\n", w[i] " / " w[i + 1], whole[w[i]], r, w[i + 2], verdict(r, w[i + 2])
    }
    printf "%-42s %10d\n%-42s %10d\n", "reference_report", whole["reference_report"], "reference_probe", whole["reference_probe"]
    # A miss is a measurement to look into, not a failure (docs/benchmarks.md).
    printf "\n%d of %d targets met, %d missed\n", targets - missed, targets, missed
  }' "$work/times" "$work/instructions" "$work/whole"
