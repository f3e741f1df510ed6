#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz with the release's clang into build-fuzz/
# (or $ZINTAR_FUZZ_BUILD_DIR) and runs each for as long as asked, from the
# seed corpus in tests/fuzz/corpus/TARGET. Inputs found on the way are kept
# in build-fuzz/corpus/TARGET, a crashing input in build-fuzz/crashes/. Any
# crash, hang (10 s for one input) or more than 2 GB of memory fails the run.
#
#   scripts/fuzz.sh [SECONDS [TARGET...]]     default: 60 s, every target
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${ZINTAR_FUZZ_BUILD_DIR:-$here/build-fuzz}
seconds=${1:-60}
[ $# -gt 0 ] && shift
targets=("$@")
((${#targets[@]})) || targets=(PacketFuzz PacketStreamFuzz)

if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_CXX_COMPILER=clang++ -DZINTAR_FUZZ=ON -DBUILD_TESTING=OFF
fi
cmake --build "$build" -j"$(nproc)" --target "${targets[@]}"

mkdir -p "$build/crashes"
for target in "${targets[@]}"; do
    mkdir -p "$build/corpus/$target"
    echo "fuzz: $target for $seconds s"
    log="$build/$target.log"
    status=0
    "$build/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$build/crashes/$target-" \
        "$build/corpus/$target" "$here/tests/fuzz/corpus/$target" > "$log" 2>&1 || status=$?
    if [ "$status" -ne 0 ]; then
        tail -n 60 "$log"
        echo "fuzz: $target failed ($status); the input is in $build/crashes/"
        exit "$status"
    fi
    grep -E '^(Done|stat::(number_of_executed_units|average_exec_per_sec|peak_rss_mb))' "$log" || true
done
