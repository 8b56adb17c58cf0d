#!/bin/sh
# Installs what is missing, builds, and runs every test suite offscreen. The secure store runs
# against a private D-Bus session with its own unlocked keyring and a fresh HOME, so tests never
# touch the user's own keyring or settings.
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD_DIR=${BUILD_DIR:-$ROOT/build}
"$ROOT/scripts/setup.sh"
BUILD_DIR="$BUILD_DIR" "$ROOT/scripts/build.sh"

TEST_HOME=$(mktemp -d)
trap 'rm -rf "$TEST_HOME"' EXIT INT TERM
export HOME="$TEST_HOME" XDG_CONFIG_HOME="$TEST_HOME/.config" XDG_DATA_HOME="$TEST_HOME/.local/share" \
       XDG_CACHE_HOME="$TEST_HOME/.cache" XDG_RUNTIME_DIR="$TEST_HOME/run" QT_QPA_PLATFORM=offscreen
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
cd "$BUILD_DIR"
timeout 3000 dbus-run-session -- sh -c \
    'echo -n "quorvantel-test-keyring" | gnome-keyring-daemon --unlock --components=secrets >/dev/null &&
     ctest --output-on-failure --parallel "$(nproc)" "$@"' ctest "$@"
