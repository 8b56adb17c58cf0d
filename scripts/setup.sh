#!/bin/sh
# Installs every Debian 12 package the project needs to build, run and test.
# clang with its sanitizer and libFuzzer runtimes (libclang-rt-14-dev) and llvm's symbolizer serve
# the sanitizer and fuzzing build of the test command; lld links every build faster.
# Non-interactive and idempotent: packages already present are left alone.
set -eu
PACKAGES="qt6-base-dev libqt6sql6-sqlite qt6-websockets-dev qt6-positioning-dev libqt6positioning6-plugins
qt6-httpserver-dev qt6-networkauth-dev qtkeychain-qt6-dev libphonenumber-dev cmake ninja-build g++ xvfb xauth
gnome-keyring dbus dbus-x11 fonts-dejavu-core libbenchmark-dev libgl-dev qt6-qpa-plugins tzdata
clang libclang-rt-14-dev llvm lld qt6-multimedia-dev"

missing=""
for p in $PACKAGES; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
# shellcheck disable=SC2086
$SUDO apt-get install -y -q --no-install-recommends $missing
