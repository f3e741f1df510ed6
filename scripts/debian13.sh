#!/usr/bin/env bash
# Runs a command of this checkout inside a Debian 13 (trixie, Qt 6.8) root
# file system, made on first use with mmdebstrap from Debian's archive and
# reused after that (apt inside it brings it up to date whenever
# scripts/setup.sh finds a package missing). The checkout is seen inside the
# root at the same path, so build folders and the paths in test output mean
# the same on both sides; the root's own files stay apart from this
# machine's.
#
#   scripts/debian13.sh COMMAND [ARGUMENTS...]
#
# The root lives in $ZINTAR_DEBIAN13_ROOT (default
# /var/cache/zintar/debian13). Needs root (or sudo): mmdebstrap makes the
# root as root, and the command runs in a mount namespace of its own that
# pivot_root enters. A plain chroot would not do: inside one the kernel
# refuses new user namespaces, so the web engine's sandbox, and with it the
# tests that start the program as an unprivileged user, could not start.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
root=${ZINTAR_DEBIAN13_ROOT:-/var/cache/zintar/debian13}

(($#)) || { echo "usage: $0 COMMAND [ARGUMENTS...]" >&2; exit 2; }

if [ "$(id -u)" -ne 0 ]; then
    exec sudo --preserve-env=ZINTAR_DEBIAN13_ROOT,CI "$0" "$@"
fi

make_root() {
    command -v mmdebstrap >/dev/null || {
        echo "installing: mmdebstrap"
        apt-get update -q
        DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends mmdebstrap
    }
    echo "making the Debian 13 root in $root"
    local partial=$root.partial
    rm -rf "$partial"
    mkdir -p "$(dirname "$root")"
    # The release and its security updates, as a Debian 13 machine has them.
    mmdebstrap --mode=root --variant=apt --include=ca-certificates,mount trixie "$partial" \
        "deb http://deb.debian.org/debian trixie main" \
        "deb http://deb.debian.org/debian trixie-updates main" \
        "deb http://deb.debian.org/debian-security trixie-security main"
    # The packages that scripts/setup.sh installs there are not kept once
    # installed (some 600 MB).
    echo 'APT::Keep-Downloaded-Packages "false";' >"$partial/etc/apt/apt.conf.d/90zintar-keep-no-packages"
    # Only a finished root is ever used: an interrupted one is made anew.
    mv "$partial" "$root"
}

[ -x "$root/usr/bin/apt-get" ] || make_root

# Inside a private mount namespace: the root gets /proc, /sys, /dev (with
# /dev/shm, which the web engine's processes share pictures through), a
# fresh /tmp and /run, this machine's name server for apt, and the
# checkout; then pivot_root makes it /, and the old / is let go, so
# nothing of this machine but those mounts is reachable from inside.
# shellcheck disable=SC2016
exec unshare --mount --propagation private -- bash -euc '
    root=$1 here=$2
    shift 2
    mount --bind "$root" "$root"
    mount -t proc proc "$root/proc"
    mount --rbind /sys "$root/sys"
    mount --rbind /dev "$root/dev"
    mount -t tmpfs -o mode=1777 tmpfs "$root/tmp"
    mount -t tmpfs -o mode=755 tmpfs "$root/run"
    cp -L /etc/resolv.conf "$root/etc/resolv.conf"
    mkdir -p "$root$here"
    mount --bind "$here" "$root$here"
    mkdir -p "$root/.oldroot"
    cd "$root"
    pivot_root . .oldroot
    umount -l /.oldroot
    cd "$here"
    # The X servers of the tests'"'"' desktop sessions leave their lock files
    # in the fresh /tmp, where this machine'"'"'s sessions cannot see them, but
    # listen on abstract sockets shared with this machine: so the root'"'"'s
    # sessions take display numbers of a range of their own, and a suite
    # run here beside one run on this machine never meets its X servers.
    exec env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        HOME=/root LANG=C.UTF-8 TERM="${TERM:-dumb}" ${CI:+CI="$CI"} ZINTAR_DISPLAY_FIRST=700 "$@"
' zintar-debian13 "$root" "$here" "$@"
