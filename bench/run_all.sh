#!/bin/bash
# `make bench`: every benchmark of the tree, then the figures each is judged by, one per line.
#
#   bench/run_all.sh [BUILD_DIR]
#
# BENCH_SOLVER=0 skips timing the level solver over all levels (on two CPUs, at most
# SOLVER_TIMEOUT seconds, default 600).
set -u
build=${1:-build}
out=$(mktemp)
trap 'rm -f "$out"' EXIT
for b in "$build"/bench/*_bench; do
    echo "== $b"
    "$b" 2>&1 | tee -a "$out"
done
echo "== bench/window_usage.sh (the game in a window)"
"$(dirname "$0")/window_usage.sh" "$build" 2>&1 | tee -a "$out"

solver="$build/tools/level-solver/level-solver"
if [ "${BENCH_SOLVER:-1}" != 0 ] && [ -x "$solver" ]; then
    echo "== level solver over all levels on two CPUs"
    tmp=$(mktemp -d)
    limit=${SOLVER_TIMEOUT:-600}
    cpus=$(taskset -pc $$ 2>/dev/null | awk -F': ' '{print $2}' | tr ',' '\n' | head -1)
    start=$(date +%s.%N)
    if timeout "$limit" taskset -c "${cpus:-0}-$(( ${cpus:-0} + 1 ))" "$solver" --out "$tmp/solutions.json" >"$tmp/log" 2>&1; then
        secs=$(awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN {printf "%.1f", b - a}')
        echo "RATIO solver, all levels on 2 CPUs: $secs s (goal: 60 s or less)" | tee -a "$out"
    else
        echo "RATIO solver, all levels on 2 CPUs: did not finish within $limit s (goal: 60 s or less)" | tee -a "$out"
    fi
    rm -rf "$tmp"
fi

echo
echo "== Summary"
grep '^RATIO' "$out" | sed 's/^RATIO //'
