#!/usr/bin/env bash
# Command one: set up, start the demo service on 127.0.0.1 and run the client
# against it. The demo service stops when the client ends.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${ZINTAR_BUILD_DIR:-$here/build}
"$here/scripts/setup.sh"

out=$(mktemp)
"$build/zintar-demo-server" --http-port "${ZINTAR_DEMO_HTTP_PORT:-0}" --push-port "${ZINTAR_DEMO_PUSH_PORT:-0}" >"$out" 2>&1 &
demo=$!
trap 'kill "$demo" 2>/dev/null; wait "$demo" 2>/dev/null; rm -f "$out"' EXIT

http_port=
for _ in $(seq 100); do
    http_port=$(awk '$1 == "http-port" { print $2 }' "$out")
    [ -n "$http_port" ] && break
    kill -0 "$demo" 2>/dev/null || { cat "$out" >&2; exit 1; }
    sleep 0.05
done
[ -n "$http_port" ] || { echo "demo server did not start" >&2; exit 1; }
echo "demo service: http://127.0.0.1:$http_port/"

"$build/zintar" --start-url "http://127.0.0.1:$http_port/" "$@"
