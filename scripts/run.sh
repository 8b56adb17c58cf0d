#!/bin/sh
# Installs what is missing, builds the application and the local backend, starts the backend with
# its demo data, and runs the application against it. Closing the application stops the backend.
# The backend keeps its state in a data folder of the user's, so a second run finds the accounts
# and the session of the first.
# Without a desktop the window opens on a virtual display, in a private D-Bus session with a
# keyring of the run's own, so no keyring prompt takes the keyboard.
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD_DIR=${BUILD_DIR:-$ROOT/build}
DATA_HOME=${XDG_DATA_HOME:-$HOME/.local/share}
BACKEND_DATA="$DATA_HOME/quorvantel-local-backend"
# Only this private keyring ever gets this password; it holds the sessions of local runs only.
KEYRING_DATA="$DATA_HOME/quorvantel-run-keyring"
KEYRING_PASSWORD="quorvantel-run-keyring"

if [ -z "${QUORVANTEL_RUN_VIRTUAL:-}" ]; then
    "$ROOT/scripts/setup.sh"
    if [ -f "$BUILD_DIR/CMakeCache.txt" ]; then
        echo "Building what changed in the application and the local backend (log: $BUILD_DIR/run-build.log)"
    else
        echo "Building the application and the local backend for the first time: about 18 minutes on two cores (log: $BUILD_DIR/run-build.log)"
    fi
    mkdir -p "$BUILD_DIR"
    # Only the application and the local backend: the test command builds the suites. The flags are
    # the test command's, so that it reuses what this build made.
    if ! BUILD_DIR="$BUILD_DIR" BUILD_TARGETS="quorvantel quorvantel-local-backend" "$ROOT/scripts/build.sh" \
            -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" >"$BUILD_DIR/run-build.log" 2>&1; then
        tail -n 30 "$BUILD_DIR/run-build.log" >&2
        echo "The build failed; the whole log is $BUILD_DIR/run-build.log" >&2
        exit 1
    fi
    if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}${QT_QPA_PLATFORM:-}" ]; then
        # The private bus logs to the system log only, as a desktop session's bus does: its own
        # notices (as root where the open-files limit cannot be raised, a warning at every start)
        # stay off this terminal, which keeps the run's own lines.
        BUS="$BUILD_DIR/run-session-bus"
        printf '#!/bin/sh\nexec dbus-daemon --syslog-only "$@"\n' >"$BUS"
        chmod +x "$BUS"
        QUORVANTEL_RUN_VIRTUAL=1 exec xvfb-run -a dbus-run-session --dbus-daemon="$BUS" -- "$0" "$@"
    fi
fi

RUN_DIR=$(mktemp -d)
BACKEND=""
cleanup() {
    [ -n "$BACKEND" ] && kill "$BACKEND" 2>/dev/null
    rm -rf "$RUN_DIR"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

if [ -n "${QUORVANTEL_RUN_VIRTUAL:-}" ]; then
    # gnome-keyring keeps its keyrings under XDG_DATA_HOME and its sockets under
    # XDG_RUNTIME_DIR: both point into folders of this run's own, never the user's.
    mkdir -p "$KEYRING_DATA" "$RUN_DIR/runtime" && chmod 700 "$KEYRING_DATA" "$RUN_DIR/runtime"
    if ! printf %s "$KEYRING_PASSWORD" | XDG_DATA_HOME="$KEYRING_DATA" XDG_RUNTIME_DIR="$RUN_DIR/runtime" \
            timeout 20 gnome-keyring-daemon --unlock --components=secrets >/dev/null; then
        echo "Could not start the private keyring: sign-in will not be kept after the window closes." >&2
    fi
    export XDG_RUNTIME_DIR="$RUN_DIR/runtime"
    cat <<INFO
No desktop: the window opens on the virtual display $DISPLAY, which no screen shows (the README
says how to see it). The app keeps its sign-in in a private keyring of its own, already unlocked
($KEYRING_DATA), so no keyring prompt appears and your own keyring is not touched.
INFO
fi

# Qt wants a private runtime folder and warns at every start where the session gives none (a
# desktop reached over su or ssh, say): the run then gets one of its own.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
    mkdir -p "$RUN_DIR/runtime" && chmod 700 "$RUN_DIR/runtime"
    export XDG_RUNTIME_DIR="$RUN_DIR/runtime"
fi

"$BUILD_DIR/tools/local-backend/quorvantel-local-backend" --port 0 --ws-port 0 --data "$BACKEND_DATA" \
    >"$RUN_DIR/backend.out" 2>"$RUN_DIR/backend.err" &
BACKEND=$!

# The backend prints its addresses once it listens.
for _ in $(seq 1 100); do
    grep -q 'Live channel:' "$RUN_DIR/backend.err" 2>/dev/null && break
    kill -0 "$BACKEND" 2>/dev/null || { cat "$RUN_DIR/backend.err" >&2; exit 1; }
    sleep 0.1
done
HTTP_URL=$(sed -n 's/^Quorvantel local backend: //p' "$RUN_DIR/backend.out")
WS_PORT=$(sed -n 's/^Live channel: ws:\/\/127\.0\.0\.1:\([0-9]*\).*/\1/p' "$RUN_DIR/backend.err")
if [ -z "$HTTP_URL" ] || [ -z "$WS_PORT" ]; then
    cat "$RUN_DIR/backend.err" >&2
    echo "The local backend did not start." >&2
    exit 1
fi
# From here on the backend's own lines (the SMS it "sends", what went wrong) reach this terminal;
# it logs the requests it answers to its data folder.
tail -n +1 -f --pid="$BACKEND" "$RUN_DIR/backend.err" | grep -v --line-buffered '^Live channel: ' >&2 &

cat <<INFO
Local backend: $HTTP_URL, its data in $BACKEND_DATA
  (its request log is requests.log there; delete the folder to start over with the demo data)
Sign in with a demo account:
    phone 9876543210, country India (+91), or e-mail demo@quorvantel.test; password Demo@1234
    phone 7400900123, country United Kingdom (+44), or e-mail asha.rao@quorvantel.test; password Asha#2024
One-time passwords that the backend sends by SMS are printed here.
Simulated people stand near the replayed demo position; turn the discoverable switch on to see them.
INFO

# The demo people stand around the built-in demo track, which replays as the position.
export QUORVANTEL_LOCATION_SOURCE="${QUORVANTEL_LOCATION_SOURCE-:/location/demo-track.nmea}"
QUORVANTEL_BACKEND_URL="$HTTP_URL" QUORVANTEL_WEBSOCKET_PORT="$WS_PORT" "$BUILD_DIR/src/quorvantel" "$@"
