#!/bin/sh
# Configures and builds the project into build/ (or $BUILD_DIR). Extra arguments go to CMake.
# BUILD_TARGETS (names separated by spaces) builds only those targets and what they need;
# unset, everything is built. CMAKE_BUILD_PARALLEL_LEVEL limits the jobs (Ninja's own default, set by
# the number of processors, otherwise): an explicit --parallel would override it.
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD_DIR=${BUILD_DIR:-$ROOT/build}
cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja "$@" >/dev/null
if [ -n "${BUILD_TARGETS:-}" ]; then
    # shellcheck disable=SC2086
    cmake --build "$BUILD_DIR" --target $BUILD_TARGETS
else
    cmake --build "$BUILD_DIR"
fi
