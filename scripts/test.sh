#!/bin/sh
# Installs what is missing, builds, and runs every test suite offscreen. The secure store runs
# against a private D-Bus session with its own unlocked keyring and a fresh HOME, so tests never
# touch the user's own keyring or settings.
#
# Without arguments (the CI run) the suites run twice: in the plain build (build/) and in a clang
# build under AddressSanitizer and UndefinedBehaviorSanitizer (build-sanitize/), where any report
# fails the run. The same sanitizer build holds the fuzz targets, which then run for a bounded
# time each (fuzz/run.sh). Arguments go to ctest and run the plain build only, for a quick loop.
# QV_TEST_SANITIZE=0/1 turns the sanitizer run off or on; QV_FUZZ_SECONDS sets the time per fuzz
# target (0: no fuzzing). The CI run also fails on a warning in the project's own code (QV_TEST_WERROR=0/1
# turns that off or on; a quick loop leaves it off, so as not to rebuild everything for a changed flag).
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD_DIR=${BUILD_DIR:-$ROOT/build}
SANITIZE_DIR=${SANITIZE_DIR:-$ROOT/build-sanitize}
if [ $# -eq 0 ]; then SANITIZE=${QV_TEST_SANITIZE:-1}; else SANITIZE=${QV_TEST_SANITIZE:-0}; fi
# The full run (CI) fails on a warning in the project's own code. A quick run with arguments leaves the
# build folder's setting as it is, so switching between the two does not rebuild everything.
if [ $# -eq 0 ]; then WERROR=${QV_TEST_WERROR:-1}; else WERROR=${QV_TEST_WERROR:-}; fi
case "$WERROR" in
    1) WARNINGS_ARG=-DQV_WARNINGS_AS_ERRORS=ON ;;
    0) WARNINGS_ARG=-DQV_WARNINGS_AS_ERRORS=OFF ;;
    *) WARNINGS_ARG= ;;
esac
FUZZ_SECONDS=${QV_FUZZ_SECONDS:-20}
[ "$SANITIZE" = 1 ] || FUZZ_SECONDS=0

if [ -z "${QV_TEST_SESSION:-}" ]; then
    "$ROOT/scripts/setup.sh"
    # Line tables are all the debug information test reports need, and a third of the compile time
    # less than full debug information.
    BUILD_DIR="$BUILD_DIR" "$ROOT/scripts/build.sh" $WARNINGS_ARG \
        -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG"
    if [ "$SANITIZE" = 1 ]; then
        # Light debug info (line tables are enough for the reports) and -O1 keep this build cheap.
        CC=clang CXX=clang++ BUILD_DIR="$SANITIZE_DIR" "$ROOT/scripts/build.sh" -DQV_SANITIZE=ON \
            -DQV_BUILD_FUZZERS=ON $WARNINGS_ARG -DCMAKE_BUILD_TYPE=RelWithDebInfo \
            -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only -DNDEBUG"
    fi

    TEST_HOME=$(mktemp -d)
    trap 'rm -rf "$TEST_HOME"' EXIT INT TERM
    export HOME="$TEST_HOME" XDG_CONFIG_HOME="$TEST_HOME/.config" XDG_DATA_HOME="$TEST_HOME/.local/share" \
           XDG_CACHE_HOME="$TEST_HOME/.cache" XDG_RUNTIME_DIR="$TEST_HOME/run" QT_QPA_PLATFORM=offscreen
    mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
    export QV_TEST_SESSION="$TEST_HOME" QV_TEST_SANITIZE="$SANITIZE" QV_FUZZ_SECONDS="$FUZZ_SECONDS"
    timeout 4800 dbus-run-session -- "$0" "$@"
    exit
fi

# Inside the private D-Bus session.
echo -n "quorvantel-test-keyring" | gnome-keyring-daemon --unlock --components=secrets >/dev/null
RESULTS="$QV_TEST_SESSION/results"
mkdir -p "$RESULTS"
failed=0

# Runs the suites of one build folder; keeps ctest's summary for the end.
run_suites() # <label> <build folder> [ctest arguments]
{
    label=$1 dir=$2
    shift 2
    echo "== Suites: $label"
    status=0
    (cd "$dir" && ctest --output-on-failure --parallel "$(nproc)" "$@") >"$RESULTS/$label.log" 2>&1 || status=1
    cat "$RESULTS/$label.log"
    return $status
}

run_suites plain "$BUILD_DIR" "$@" || failed=1

if [ "$SANITIZE" = 1 ]; then
    # Every report goes to a file, so that one from a child process (the local backend) counts too.
    REPORTS="$RESULTS/sanitizer-reports"
    mkdir -p "$REPORTS"
    SYMBOLIZER=$(command -v llvm-symbolizer || true)
    export ASAN_SYMBOLIZER_PATH="$SYMBOLIZER" LSAN_OPTIONS="suppressions=$ROOT/scripts/lsan.supp:print_suppressions=0"
    # The leak check scans each thread's dynamic TLS through what the sanitizer records from
    # __tls_get_addr; with this glibc those records can hold offsets, not addresses, and the check then
    # dies at exit ("Tracer caught signal 11", no finding) in about half the runs of a suite that
    # touches GLib's threads. Static TLS and every stack are still scanned.
    ASAN_OPTIONS="detect_leaks=1:intercept_tls_get_addr=0:check_initialization_order=1:log_path=$REPORTS/asan" \
    UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:log_path=$REPORTS/ubsan" \
        run_suites sanitizers "$SANITIZE_DIR" "$@" || failed=1
    if [ -n "$(ls -A "$REPORTS")" ]; then
        echo "== Sanitizer reports"
        for report in "$REPORTS"/*; do echo "-- $(basename "$report")"; cat "$report"; done
        failed=1
    fi
    if [ "$FUZZ_SECONDS" -gt 0 ]; then
        echo "== Fuzzing (${FUZZ_SECONDS}s per target)"
        UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
            "$ROOT/fuzz/run.sh" "$SANITIZE_DIR" "$FUZZ_SECONDS" >"$RESULTS/fuzz.log" 2>&1 || failed=1
        cat "$RESULTS/fuzz.log"
    fi
fi

echo "== Summary"
for label in plain sanitizers; do
    [ -f "$RESULTS/$label.log" ] || continue
    echo "$label: $(grep -E 'tests passed|tests failed' "$RESULTS/$label.log" | tail -n 1)"
    sed -n '/The following tests FAILED/,$p' "$RESULTS/$label.log"
done
if [ -f "$RESULTS/fuzz.log" ]; then grep -E '^fuzz_[a-z_]+: ' "$RESULTS/fuzz.log" || true; fi
exit $failed
