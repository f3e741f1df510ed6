#!/bin/sh
# Pages that change: builds the benchmarks in Release mode and runs
# RepaintBench inside a private X session (Xvfb, openbox, picom, tray host),
# where the windows are really drawn. Figures one a line, as bench/run.sh.
# Usage: bench/run-repaint.sh [--as-root] [BUILD_FOLDER] [REPAINTBENCH OPTIONS...]
#   e.g. bench/run-repaint.sh build-bench --loads append20,text250 --cpus 0,1
#        bench/run-repaint.sh build-bench --soak 600 --loads append20 --paths software
# Every figure of every load and path takes about 40 minutes; --loads and
# --paths choose. As bench/run.sh, it measures as an unprivileged user when
# started by root (bench/run-as-user.sh), the engine's sandbox on; --as-root
# measures as root. Everything runs on 127.0.0.1; every process is stopped by its PID.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-bench"
as_root=
if [ "${1:-}" = --as-root ]; then
    as_root=--as-root
    shift
fi
case ${1:-} in -*|"") ;; *) build=$1; shift ;; esac
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j"${ZINTAR_BENCH_JOBS:-$(nproc)}" --target zintar zintar-baseline RepaintBench >/dev/null
echo "# $(nproc) cores"
exec "$root/tests/fixtures/desktop-session.sh" "$root/bench/run-as-user.sh" $as_root "$build/RepaintBench" --zintar "$build/zintar" \
    --baseline "$build/zintar-baseline" "$@"
