#!/usr/bin/env bash
# Command one: set up, start the demo service on 127.0.0.1 and run the client
# against it. The set-up's and build's output goes to a log file, with one
# line on the terminal; the demo server's output is shown on the terminal and
# what is typed there goes to it, one packet text a line, pushed to the
# client. The demo service stops when the client ends.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${ZINTAR_BUILD_DIR:-$here/build}
mkdir -p "$build"
log=$build/run-demo.log

printf 'setting up and building zintar (output in %s) ...' "$log"
if ! "$here/scripts/setup.sh" >"$log" 2>&1 </dev/null; then
    printf ' failed:\n' >&2
    tail -n 25 "$log" >&2
    exit 1
fi
printf ' done\n'

out=$(mktemp)
# Started in the background, the server would read nothing: a script's
# background commands get /dev/null as their input unless told otherwise.
exec 3<&0
"$build/zintar-demo-server" --http-port "${ZINTAR_DEMO_HTTP_PORT:-0}" --push-port "${ZINTAR_DEMO_PUSH_PORT:-0}" \
    <&3 > >(tee "$out") 2>&1 &
demo=$!
exec 3<&-
trap 'kill "$demo" 2>/dev/null; wait "$demo" 2>/dev/null; rm -f "$out"' EXIT

http_port=
for _ in $(seq 100); do
    http_port=$(awk '$1 == "http-port" { print $2 }' "$out")
    [ -n "$http_port" ] && break
    kill -0 "$demo" 2>/dev/null || exit 1
    sleep 0.05
done
[ -n "$http_port" ] || { echo "demo server did not start" >&2; exit 1; }
echo "demo service: http://127.0.0.1:$http_port/ - type a packet text and Enter to push it"

"$build/zintar" --start-url "http://127.0.0.1:$http_port/" "$@" </dev/null
