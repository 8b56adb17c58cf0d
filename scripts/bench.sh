#!/bin/sh
# Builds the benchmarks in release mode, runs every one of them, and prints one table of their
# measurements, baselines, ratios and targets (each benchmark's own output is kept in the log).
# A row with a ratio measured by pairs of turns prints the median pair and its spread; each
# benchmark with such rows runs them on one processor: QV_BENCH_CPU, or else the fastest of those
# this script may use (taskset narrows them).
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD_DIR=${BUILD_DIR:-$ROOT/build-release}
"$ROOT/scripts/setup.sh"
BUILD_DIR="$BUILD_DIR" "$ROOT/scripts/build.sh" -DCMAKE_BUILD_TYPE=Release -DQV_BUILD_BENCH=ON
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
LOG="$BUILD_DIR/bench.log"
: >"$LOG"
failed=0
started=$(date +%s)
for bench in "$BUILD_DIR"/bench/bench_*; do
    [ -f "$bench" ] && [ -x "$bench" ] || continue
    echo "== $(basename "$bench")" >>"$LOG"
    "$bench" >>"$LOG" 2>&1 || { echo "$(basename "$bench") failed" >&2; failed=1; }
done
printf '| %-46s | %13s | %13s | %8s | %-10s | %-20s |\n' benchmark measured baseline ratio target \
    "pairs: low - high (n)"
printf '|%s|%s|%s|%s|%s|%s|\n' "------------------------------------------------" "---------------" \
    "---------------" "----------" "------------" "----------------------"
grep -h '^| ' "$LOG"
processors=$(sed -n 's/^ratios measured on processor //p' "$LOG" | sort -un | tr '\n' ' ')
echo "(ratios by pairs of turns on processor ${processors:-(none)}; benchmarks ran $(($(date +%s) - started)) s)"
echo "(details: $LOG)"
exit $failed
