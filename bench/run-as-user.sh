#!/bin/sh
# Runs a benchmark as users run the program: as an unprivileged user, so that
# the engine's sandbox is on and page processes are forked from its zygote.
# Started by root, it runs the command as user 65534 (nobody) in folders of
# that user's own (HOME, the XDG folders, a runtime folder of mode 0700 and
# TMPDIR), made for the command and removed after it; started by any other
# user, it runs the command as that user, as it is. --as-root keeps root, with
# the sandbox off as the program turns it off for root.
# Usage: bench/run-as-user.sh [--as-root] COMMAND [ARGUMENTS...]
set -eu
user=65534
as_root=
if [ "${1:-}" = --as-root ]; then
    as_root=1
    shift
fi
[ $# -gt 0 ] || { echo "usage: $0 [--as-root] COMMAND [ARGUMENTS...]" >&2; exit 2; }
if [ "$(id -u)" -ne 0 ]; then
    [ -z "$as_root" ] || { echo "$0: --as-root needs root" >&2; exit 2; }
    exec "$@"
fi
if [ -n "$as_root" ]; then
    exec "$@"
fi
# In /tmp, which every user can reach: a caller's own TMPDIR may not be.
home=$(mktemp -d /tmp/zintar-bench-user.XXXXXX)
# The engine's helpers may still write in the folders for a moment after the
# command has ended: removal is tried again for up to 10 s.
remove_home() {
    tries=0
    until rm -rf "$home" 2>/dev/null || [ $tries -ge 100 ]; do
        tries=$((tries + 1))
        sleep 0.1
    done
}
trap remove_home EXIT
for folder in config cache data runtime tmp; do
    mkdir "$home/$folder"
done
chmod 0700 "$home/runtime"
chown -R "$user:$user" "$home"
# A sandbox switch left in the environment would measure the user's
# program without the sandbox it has.
unset QTWEBENGINE_DISABLE_SANDBOX
# setpriv and env become the command: the PID is the command's. A signal to
# this script goes on to it, and its folders are removed once it has ended.
setpriv --reuid="$user" --regid="$user" --clear-groups -- \
    env HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_CACHE_HOME="$home/cache" \
    XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home/runtime" TMPDIR="$home/tmp" \
    "$@" &
command=$!
trap 'kill -TERM "$command" 2>/dev/null' INT TERM HUP
status=0
wait "$command" || status=$?
# A signal ends the first wait early; the second waits for the command itself.
while kill -0 "$command" 2>/dev/null; do
    wait "$command" || status=$?
done
exit "$status"
