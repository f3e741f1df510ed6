#!/usr/bin/env bash
# Command two: set up and run every test (unit, integration, desktop). The
# desktop tests start their own X session around each test.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${ZINTAR_BUILD_DIR:-$here/build}
"$here/scripts/setup.sh"

cd "$build"
ctest --output-on-failure -j"$(nproc)" "$@"
