#!/usr/bin/env bash
# Runs every test (unit, integration, desktop) on Debian 13 with its Qt 6.8,
# as scripts/test.sh does on this machine: inside the Debian 13 root of
# scripts/debian13.sh (made on first use; about 2.5 GB with what the tests
# need), where scripts/setup.sh installs what is missing and builds into
# build-debian13/, and ctest runs the suite.
# Arguments go to ctest.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
exec "$here/scripts/debian13.sh" env ZINTAR_BUILD_DIR="$here/build-debian13" "$here/scripts/test.sh" "$@"
