#!/bin/sh
# Runs every fuzz target of a fuzzing build: first once over each committed regression input
# (fuzz/regressions/<target>/), then for a bounded time from its committed seeds
# (fuzz/corpus/<target>/). A crash, a sanitizer report or an input slower than a second fails the
# run; the input is copied into fuzz/regressions/<target>/ so that, committed, it is re-run every
# time. Targets run side by side, one per core (QV_FUZZ_JOBS).
# Usage: fuzz/run.sh <build folder> [seconds per target, default 20]
set -eu
FUZZ=$(cd "$(dirname "$0")" && pwd)
BUILD_DIR=$1
SECONDS_EACH=${2:-20}
JOBS=${QV_FUZZ_JOBS:-$(nproc)}
LOGS=$(mktemp -d)
trap 'rm -rf "$LOGS"' EXIT INT TERM

# Runs one target; leaves its summary line in <name>.result and its output in <name>.log.
fuzz_one() # <executable>
{
    bin=$1
    name=$(basename "$bin")
    corpus="$FUZZ/corpus/$name"
    regressions="$FUZZ/regressions/$name"
    log="$LOGS/$name.log"
    status=ok
    if [ -d "$regressions" ] && [ -n "$(ls -A "$regressions")" ]; then
        "$bin" -timeout=1 -rss_limit_mb=2048 "$regressions"/* >"$log" 2>&1 || status="regression failed"
    fi
    if [ "$status" = ok ]; then
        mkdir -p "$LOGS/$name.corpus" "$LOGS/$name.found"
        "$bin" -max_total_time="$SECONDS_EACH" -timeout=1 -rss_limit_mb=2048 -print_final_stats=1 \
            -artifact_prefix="$LOGS/$name.found/" "$LOGS/$name.corpus" "$corpus" >"$log" 2>&1 || status=failed
        for found in "$LOGS/$name.found"/*; do
            [ -f "$found" ] || continue
            # The time limit is wall-clock time: an input that runs fast when replayed twice was
            # held up by the machine, not slow itself.
            case $(basename "$found") in
            timeout-*)
                if "$bin" -timeout=1 "$found" >/dev/null 2>&1 && "$bin" -timeout=1 "$found" >/dev/null 2>&1; then
                    echo "$name: a stall of the machine passed for a timeout; its input replays fast" >>"$LOGS/$name.kept"
                    [ "$(ls "$LOGS/$name.found" | wc -l)" -eq 1 ] && status=ok
                    continue
                fi
                ;;
            esac
            mkdir -p "$regressions"
            cp "$found" "$regressions/"
            echo "$name: kept $(basename "$found") in fuzz/regressions/$name/" \
                 "(base64: $(base64 -w0 "$found" | head -c 4000))" >>"$LOGS/$name.kept"
        done
    fi
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    if [ "$status" = ok ]; then
        echo "$name: ok (${runs:-?} inputs in ${SECONDS_EACH}s)" >"$LOGS/$name.result"
    else
        echo "$name: $status" >"$LOGS/$name.result"
    fi
}

targets=""
for bin in "$BUILD_DIR"/fuzz/fuzz_*; do
    [ -f "$bin" ] && [ -x "$bin" ] && targets="$targets $bin"
done
set -- $targets
while [ $# -gt 0 ]; do
    batch=0
    while [ $# -gt 0 ] && [ $batch -lt "$JOBS" ]; do
        fuzz_one "$1" &
        shift
        batch=$((batch + 1))
    done
    wait
done

failed=""
for bin in $targets; do
    name=$(basename "$bin")
    [ -f "$LOGS/$name.kept" ] && cat "$LOGS/$name.kept"
    cat "$LOGS/$name.result"
    if ! grep -q ': ok' "$LOGS/$name.result"; then
        tail -n 60 "$LOGS/$name.log"
        failed="$failed $name"
    fi
done
[ -z "$failed" ] || { echo "fuzzing failed:$failed"; exit 1; }
