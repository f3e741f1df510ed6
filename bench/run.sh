#!/bin/sh
# Builds the benchmarks in Release mode and prints every figure, one a line
# (about twenty minutes):
#   name value unit ratio-to-baseline goal   ("-" where the baseline has no
#   such figure, or the figure has no goal)
# Usage: bench/run.sh [--only start|idle-main|idle|frames|session] [BUILD_FOLDER]
#   (default folder: build-bench; --only runs that part of ProgramBench alone)
# ZINTAR_BENCH_CPUS=12-14 holds every measured program (the client and the
# floor alike) to those CPUs, while the build takes the others.
# Everything runs offscreen on 127.0.0.1; every process started is stopped by its PID.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
only=
if [ "${1:-}" = --only ]; then
    only=$2
    shift 2
fi
build=${1:-"$root/build-bench"}
cpus=${ZINTAR_BENCH_CPUS:-}
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target zintar zintar-baseline ProgramBench BridgeBench PopupBench >/dev/null
export QT_QPA_PLATFORM=offscreen
pin() {
    if [ -n "$cpus" ]; then taskset -c "$cpus" "$@"; else "$@"; fi
}
echo "# $(nproc --all) cores${cpus:+, the benchmarks on CPUs $cpus ($(taskset -c "$cpus" nproc) cores)}; load average $(cut -d' ' -f1-3 /proc/loadavg)"
pin "$build/ProgramBench" --zintar "$build/zintar" --baseline "$build/zintar-baseline" ${only:+--only "$only"}
[ -z "$only" ] || exit 0
# Alarm pop-ups in waves: what the tree keeps once they have closed.
pin "$build/PopupBench" --zintar "$build/zintar" --baseline "$build/zintar-baseline"
# The bridge alone, in one process; its figures have no baseline.
pin "$build/BridgeBench" | awk '{ print $1, $2, $3, "-", "-" }'
