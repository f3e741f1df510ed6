#!/bin/sh
# Builds the benchmarks in Release mode and prints every figure, one a line
# (about twenty minutes):
#   name value unit ratio-to-baseline goal as user|root   ("-" where the
#   baseline has no such figure, or the figure has no goal)
# Usage: bench/run.sh [--as-root] [--only start|idle-main|idle|frames|session|hidden] [BUILD_FOLDER]
#   (default folder: build-bench; --only runs that part of ProgramBench alone)
# The benchmarks run as users run the program, as an unprivileged user with
# the engine's sandbox on (bench/run-as-user.sh: root hands them to user
# 65534); --as-root measures as root, where the sandbox is off.
# ZINTAR_BENCH_JOBS=6 builds with 6 jobs (default: one a core).
# ZINTAR_BENCH_CPUS=12-14 holds every measured program (the client and the
# floor alike) to those CPUs, while the build takes the others.
# Everything runs offscreen on 127.0.0.1 (Chromium, the second reference,
# on a private X server); every process started is stopped by its PID.
# ProgramBench's figures are kept in BUILD_FOLDER/programbench.txt; those of
# the window counts also in BUILD_FOLDER/frames.dat (bench/frames-data.sh),
# plotted into BUILD_FOLDER/frames.png (bench/plot-frames.sh).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
only=
as_root=
while [ $# -gt 0 ]; do
    case $1 in
        --only) only=$2; shift 2 ;;
        --as-root) as_root=--as-root; shift ;;
        *) break ;;
    esac
done
build=${1:-"$root/build-bench"}
cpus=${ZINTAR_BENCH_CPUS:-}
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j"${ZINTAR_BENCH_JOBS:-$(nproc)}" --target zintar zintar-baseline ProgramBench BridgeBench PopupBench >/dev/null
export QT_QPA_PLATFORM=offscreen
pin() {
    if [ -n "$cpus" ]; then
        taskset -c "$cpus" "$root/bench/run-as-user.sh" $as_root "$@"
    else
        "$root/bench/run-as-user.sh" $as_root "$@"
    fi
}
echo "# $(nproc --all) cores${cpus:+, the benchmarks on CPUs $cpus ($(taskset -c "$cpus" nproc) cores)}; load average $(cut -d' ' -f1-3 /proc/loadavg)"
# The figures are kept beside the build, and those of the window counts
# plotted from them. The benchmark's user may not write there.
figures=$build/programbench.txt
status=$build/programbench.status
rm -f "$status"
{ pin "$build/ProgramBench" --zintar "$build/zintar" --baseline "$build/zintar-baseline" ${only:+--only "$only"} \
    || echo $? >"$status"; } | tee "$figures"
if [ -f "$status" ]; then
    exit "$(cat "$status")"
fi
if grep -q '^pss_frames_' "$figures"; then
    "$root/bench/frames-data.sh" "$figures" >"$build/frames.dat"
    if "$root/bench/plot-frames.sh" "$build/frames.png" "$build/frames.dat"; then
        echo "# windows against memory and idle CPU: $build/frames.png (figures in $build/frames.dat)"
    else
        echo "# the window counts' figures are in $build/frames.dat; not plotted"
    fi
fi
if [ -z "$only" ]; then
    # Alarm pop-ups in waves: what the tree keeps once they have closed.
    pin "$build/PopupBench" --zintar "$build/zintar" --baseline "$build/zintar-baseline"
    # The bridge alone, in one process; its figures have no baseline.
    pin "$build/BridgeBench"
fi
echo "# load average at the end $(cut -d' ' -f1-3 /proc/loadavg)"
