#!/bin/sh
# Starts the real program again and again, with site isolation as it runs
# for users, and counts the starts in which a window or frame of the
# service's came up without its bridge: each start has the main window, a
# frame window holding a frame of the service's and a foreign one and
# opening a foreign window, an alarm pop-up and a frame window on a foreign
# address (SiteIsolationDesktopTest's bridgeInEveryWindowOfEachStart, in a
# private desktop session of its own). Exits non-zero on any loss.
# Usage: bench/run-bridge-starts.sh [--starts N] [--copies K] [BUILD_FOLDER]
#   N starts in each of K sessions run side by side (default 50 and 1; more
#   copies load the machine as a busy desktop does). BUILD_FOLDER is a
#   configured build with its tests (default build/); it is brought up to date.
# Everything runs on 127.0.0.1; every process started is stopped by its PID.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
starts=50
copies=1
while [ $# -gt 0 ]; do
    case $1 in
        --starts) starts=$2; shift 2 ;;
        --copies) copies=$2; shift 2 ;;
        *) break ;;
    esac
done
build=${1:-"$root/build"}
cmake --build "$build" -j6 --target zintar SiteIsolationDesktopTest >/dev/null
logs=$(mktemp -d)
pids=
i=1
while [ "$i" -le "$copies" ]; do
    ZINTAR_STARTS=$starts ZINTAR_BINARY="$build/zintar" ZINTAR_FIXTURES="$root/tests/fixtures" \
        QTWEBENGINE_CHROMIUM_FLAGS="--disable-gpu --disable-background-networking --disable-component-update" \
        "$root/tests/fixtures/desktop-session.sh" "$build/SiteIsolationDesktopTest" bridgeInEveryWindowOfEachStart \
        >"$logs/$i.log" 2>&1 &
    pids="$pids $!"
    i=$((i + 1))
done
failed=0
for pid in $pids; do
    wait "$pid" || failed=1
done
lost=0
for log in "$logs"/*.log; do
    line=$(grep -o '[0-9]* starts, [0-9]* with a window' "$log" || echo "0 starts, 0 with a window")
    echo "$(basename "$log" .log): $line or frame that lost its bridge"
    lost=$((lost + $(echo "$line" | awk '{ print $3 }')))
done
echo "bridge-lost-starts $lost of $((starts * copies)) starts"
if [ "$failed" -ne 0 ]; then
    echo "logs kept in $logs" >&2
    exit 1
fi
rm -r "$logs"
