#!/bin/sh
# Builds the benchmarks in Release mode and prints every figure, one a line
# (about ten minutes):
#   name value unit ratio-to-baseline   ("-" where the baseline has no such figure)
# Usage: bench/run.sh [BUILD_FOLDER]   (default: build-bench)
# Everything runs offscreen on 127.0.0.1; every process started is stopped by its PID.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build-bench"}
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target zintar zintar-baseline ProgramBench BridgeBench >/dev/null
export QT_QPA_PLATFORM=offscreen
echo "# $(nproc) cores"
"$build/ProgramBench" --zintar "$build/zintar" --baseline "$build/zintar-baseline"
# The bridge alone, in one process; its figures have no baseline.
"$build/BridgeBench" | awk '{ print $1, $2, $3, "-" }'
