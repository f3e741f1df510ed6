#!/usr/bin/env bash
# bench/run-as-user.sh decides as whom the benchmarks measure: started by
# root it hands the command to user 65534 in folders of that user's own,
# with --as-root it keeps root, and started by another user it runs the
# command as that user. Exit status 77 (skipped) when not run by root, which
# alone can try all three.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
wrapper=$here/bench/run-as-user.sh
[ "$(id -u)" -eq 0 ] || { echo "SKIP: needs root to run commands as other users"; exit 77; }

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
expect() {  # expect WHAT EXPECTED ACTUAL
    [ "$2" = "$3" ] || fail "$1: expected '$2', got '$3'"
}

scratch=$(mktemp -d)
# What a failing wrapper left behind is ended by its PID and removed.
children=()
leftovers=()
cleanup() {
    for pid in "${children[@]}"; do kill -KILL "$pid" 2>/dev/null || true; done
    rm -rf "$scratch" "${leftovers[@]}"
}
trap cleanup EXIT

# What the command sees, one "name value" a line: who it is, and for each of
# its folders the folder, its owner and mode, and whether it can write there.
report='
echo "uid $(id -u)"
echo "gid $(id -g)"
echo "groups $(id -G)"
echo "sandbox-switch ${QTWEBENGINE_DISABLE_SANDBOX:-unset}"
for name in HOME XDG_CONFIG_HOME XDG_CACHE_HOME XDG_DATA_HOME XDG_RUNTIME_DIR TMPDIR; do
    eval "folder=\${$name:-}"
    echo "$name $folder"
    if [ -n "$folder" ] && [ -d "$folder" ]; then
        echo "$name-owner $(stat -c %u "$folder")"
        echo "$name-mode $(stat -c %a "$folder")"
        if touch "$folder/written" 2>/dev/null; then echo "$name-writable yes"; else echo "$name-writable no"; fi
    fi
done
'
field() { awk -v name="$1" '$1 == name { $1 = ""; sub(/^ /, ""); print; exit }' "$2"; }

# Root, by default: user 65534 with no other groups, every folder its own and
# writable, the runtime folder 0700, a sandbox switch from the caller dropped;
# the folders are gone after the command, whose exit status comes back.
out=$scratch/user.txt
status=0
QTWEBENGINE_DISABLE_SANDBOX=1 HOME=/root "$wrapper" sh -c "$report exit 3" >"$out" || status=$?
expect "exit status passed on" 3 "$status"
expect "uid" 65534 "$(field uid "$out")"
expect "gid" 65534 "$(field gid "$out")"
expect "supplementary groups cleared" 65534 "$(field groups "$out")"
expect "the caller's sandbox switch" unset "$(field sandbox-switch "$out")"
home=$(field HOME "$out")
case $home in
    /tmp/zintar-bench-user.*) ;;
    *) fail "HOME is '$home', not a folder made for the user" ;;
esac
for name in HOME XDG_CONFIG_HOME XDG_CACHE_HOME XDG_DATA_HOME XDG_RUNTIME_DIR TMPDIR; do
    folder=$(field "$name" "$out")
    [ "$name" = HOME ] || case $folder in "$home"/*) ;; *) fail "$name '$folder' is not inside HOME '$home'" ;; esac
    expect "$name owner" 65534 "$(field "$name-owner" "$out")"
    expect "$name writable by the user" yes "$(field "$name-writable" "$out")"
done
expect "runtime folder mode" 700 "$(field XDG_RUNTIME_DIR-mode "$out")"
[ ! -e "$home" ] || { fail "the user's folders $home outlived the command"; leftovers+=("$home"); }

# --as-root: root, with the caller's own environment.
out=$scratch/root.txt
HOME=/root "$wrapper" --as-root sh -c "$report" >"$out"
expect "uid with --as-root" 0 "$(field uid "$out")"
expect "HOME with --as-root" /root "$(field HOME "$out")"

# Started by an unprivileged user: that user, as it is; --as-root refused.
# That user runs a copy of the wrapper: the checkout may lie in a folder only
# its owner can enter (a fresh clone in a folder made by mktemp -d).
shared=$(mktemp -d)
leftovers+=("$shared")
chmod 0755 "$shared"
install -m 0755 "$wrapper" "$shared/run-as-user.sh"
out=$scratch/plain.txt
status=0
setpriv --reuid=65534 --regid=65534 --clear-groups -- env HOME=/nonexistent "$shared/run-as-user.sh" sh -c "$report" >"$out" || status=$?
expect "exit status when started by a user" 0 "$status"
expect "uid when started by a user" 65534 "$(field uid "$out")"
expect "HOME when started by a user" /nonexistent "$(field HOME "$out")"
status=0
setpriv --reuid=65534 --regid=65534 --clear-groups -- "$shared/run-as-user.sh" --as-root true 2>/dev/null || status=$?
expect "--as-root refused to a user" 2 "$status"

# SIGTERM to the wrapper ends the command it runs, and its folders go.
started=$scratch/started.txt
"$wrapper" sh -c 'echo "$$ $HOME"; exec sleep 60' >"$started" &
wrapper_pid=$!
children+=("$wrapper_pid")
wait_for() {  # wait_for SECONDS COMMAND...: until the command succeeds
    local deadline=$((SECONDS + $1))
    shift
    until "$@"; do
        [ $SECONDS -lt $deadline ] || return 1
        sleep 0.05
    done
}
if wait_for 10 test -s "$started"; then
    read -r command_pid home <"$started"
    children+=("$command_pid")
    leftovers+=("$home")
    kill -TERM "$wrapper_pid"
    wait_for 10 sh -c "! kill -0 $wrapper_pid 2>/dev/null" || fail "the wrapper did not end on SIGTERM"
    wait "$wrapper_pid" 2>/dev/null || true
    [ ! -e "/proc/$command_pid" ] || fail "the command $command_pid outlived the wrapper's SIGTERM"
    [ ! -e "$home" ] || fail "the folders $home outlived the wrapper's SIGTERM"
else
    fail "the command did not start"
fi

[ "$failures" -eq 0 ] || { echo "$failures failure(s)"; exit 1; }
echo "PASS"
