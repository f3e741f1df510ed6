#!/usr/bin/env bash
# Makes the Debian packages: zintar_VERSION+deb12_ARCH.deb on this Debian 12
# machine and zintar_VERSION+deb13_ARCH.deb in the Debian 13 root of
# scripts/debian13.sh, each built against its release's Qt, with the
# Depends that dpkg-shlibdeps finds there, and checked with that release's
# lintian. Each sets up and builds as scripts/setup.sh does, then packages
# the build with CPack. The packages land in the folder given (default:
# build/packages); install the one of your release with
# `apt install ./zintar_….deb`.
#
#   scripts/package.sh [--this-release] [FOLDER]
#
# --this-release makes only the package of the release it runs on (on
# another distribution: the build's package, named by the program's version).
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${ZINTAR_BUILD_DIR:-$here/build}
this_release_only=false
if [ "${1:-}" = --this-release ]; then
    this_release_only=true
    shift
fi
out=$(realpath -m "${1:-$build/packages}")

release_of_machine() {
    # shellcheck disable=SC1091
    (. /etc/os-release && [ "${ID:-}" = debian ] && echo "${VERSION_ID:-}") || true
}

package_this_release() {
    "$here/scripts/setup.sh"
    local staging
    staging=$(mktemp -d)
    cpack -G DEB --config "$build/CPackConfig.cmake" -B "$staging"
    local made
    made=$(ls "$staging"/zintar_*.deb)
    mkdir -p "$out"
    local deb
    deb=$out/$(basename "$made")
    mv -f "$made" "$deb"
    rm -rf "$staging"
    # Errors fail the run; warnings and notes are shown.
    local report
    report=$(lintian --info "$deb" 2>/dev/null || true)
    [ -z "$report" ] || echo "$report"
    if grep -q '^E:' <<<"$report"; then
        echo "lintian found errors in $deb" >&2
        exit 1
    fi
    echo "package: $deb"
}

package_this_release
if ! $this_release_only && [ "$(release_of_machine)" = 12 ]; then
    # The Debian 13 package, from the build folder of scripts/test-debian13.sh
    # (inside the checkout: the root sees nothing else of this machine).
    inner=$here/build-debian13/packages
    "$here/scripts/debian13.sh" env ZINTAR_BUILD_DIR="$here/build-debian13" \
        "$here/scripts/package.sh" --this-release "$inner"
    for deb in "$inner"/zintar_*+deb13_*.deb; do
        mv -f "$deb" "$out/"
        echo "package: $out/$(basename "$deb")"
    done
fi
