#!/usr/bin/env bash
# Makes the Debian package zintar_VERSION_ARCH.deb: sets up and builds as
# scripts/setup.sh does, then packages the build with CPack and checks the
# package with lintian. The package lands in the folder given (default:
# build/packages); install it with `apt install ./zintar_….deb`.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${ZINTAR_BUILD_DIR:-$here/build}
out=$(realpath -m "${1:-$build/packages}")

"$here/scripts/setup.sh"

rm -f "$out"/zintar_*.deb
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out"
deb=$(ls "$out"/zintar_*.deb)
# Errors fail the run; warnings and notes are shown.
report=$(lintian --info "$deb" 2>/dev/null || true)
[ -z "$report" ] || echo "$report"
if grep -q '^E:' <<<"$report"; then
    echo "lintian found errors in $deb" >&2
    exit 1
fi
echo "package: $deb"
