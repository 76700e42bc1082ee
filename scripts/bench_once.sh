#!/usr/bin/env bash
# Runs the benchmarks once, briefly, so that ./test.sh builds and runs them
# and they cannot rot: the first of each family (BM_RENDER/picture:1/...)
# at the shortest time and in their brief mode (C3BENCH_BRIEF=1: a round or
# a few, on smaller pictures; bench/brief.h), with what they print in LOG.
# Their figures mean little here; docs/speed.md says how to measure with
# them.
#
#   bench_once.sh C3BENCH LOG
set -euo pipefail
if (($# != 2)); then
    echo "usage: $0 C3BENCH LOG" >&2
    exit 2
fi
BENCH=$1 LOG=$2
# The names, as regular expressions, of the first benchmark of each family.
first=$(C3BENCH_BRIEF=1 "$BENCH" --benchmark_list_tests | awk -F/ '!seen[$1]++' |
    sed -e 's/[].[*^$()+?{}|\\]/\\&/g' | paste -sd'|')
[[ -n $first ]] || {
    echo "bench_once.sh: $BENCH lists no benchmarks" >&2
    exit 1
}
export C3BENCH_BRIEF=1
if ! "$BENCH" --benchmark_min_time=0.001 --benchmark_filter="^($first)\$" >"$LOG" 2>&1; then
    tail -n 20 "$LOG" >&2
    echo "bench_once.sh: a benchmark failed (all it said is in $LOG)" >&2
    exit 1
fi
echo "benchmarks: $(grep -c '^BM_' "$LOG") run once ($LOG)"
