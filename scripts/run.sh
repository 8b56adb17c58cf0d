#!/bin/sh
# Installs what is missing, builds, starts the local backend with its demo data, and runs the
# application against it. Closing the application stops the backend. Without a desktop the window
# opens on a virtual display.
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD_DIR=${BUILD_DIR:-$ROOT/build}
"$ROOT/scripts/setup.sh"
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}${QT_QPA_PLATFORM:-}" ]; then
    exec xvfb-run -a "$0" "$@"
fi
BUILD_DIR="$BUILD_DIR" "$ROOT/scripts/build.sh"

LOGS=$(mktemp -d)
"$BUILD_DIR/tools/local-backend/quorvantel-local-backend" --port 0 --ws-port 0 \
    >"$LOGS/backend.out" 2>"$LOGS/backend.err" &
BACKEND=$!
trap 'kill $BACKEND 2>/dev/null; rm -rf "$LOGS"' EXIT INT TERM

# The backend prints its addresses once it listens.
for _ in $(seq 1 100); do
    grep -q 'Live channel:' "$LOGS/backend.err" 2>/dev/null && break
    kill -0 $BACKEND 2>/dev/null || { cat "$LOGS/backend.err" >&2; exit 1; }
    sleep 0.1
done
HTTP_URL=$(sed -n 's/^Quorvantel local backend: //p' "$LOGS/backend.out")
WS_PORT=$(sed -n 's/^Live channel: ws:\/\/127\.0\.0\.1:\([0-9]*\).*/\1/p' "$LOGS/backend.err")

cat <<INFO
Local backend: $HTTP_URL (live channel port $WS_PORT)
Sign in with the demo account:
    phone 9876543210 (country India, +91) or e-mail demo@quorvantel.test
    password Demo@1234
Simulated people stand near the replayed demo position; turn the discoverable switch on to see them.
INFO

# The demo people stand around the built-in demo track, which replays as the position.
export QUORVANTEL_LOCATION_SOURCE="${QUORVANTEL_LOCATION_SOURCE-:/location/demo-track.nmea}"
QUORVANTEL_BACKEND_URL="$HTTP_URL" QUORVANTEL_WEBSOCKET_PORT="$WS_PORT" "$BUILD_DIR/src/quorvantel" "$@"
