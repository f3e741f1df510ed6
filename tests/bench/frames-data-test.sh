#!/usr/bin/env bash
# bench/frames-data.sh turns the window counts' figure lines of one or more
# ProgramBench outputs into the table that README's curve is plotted from:
# one line a window count in numeric order, each figure the median of the
# runs that have it, "-" where none has; other figure lines are not taken.
# bench/plot-frames.sh then plots such a table, Chromium's columns missing
# or not.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# Three runs, as ProgramBench prints them. Chromium only in the first two;
# the window counts out of order; lines that look alike but are other figures.
cat >"$scratch/run1.txt" <<'OUT'
# 15 cores; load average 1.00 1.00 1.00
pss_frames_16_zintar 300.000 MB 0.800 - as user
pss_frames_4_zintar 160.000 MB 0.700 - as user
pss_frames_1_zintar 100.000 MB 0.900 - as user
pss_frames_1_baseline 150.000 MB 1.000 - as user
pss_frames_1_chromium 350.000 MB 2.333 - as user
idle_cpu_frames_16_zintar 40.000 ms/5s 1.400 <=1.1 as user
idle_cpu_frames_16_chromium 60.000 ms/5s 2.000 - as user
pss_per_frame_zintar 9.000 MB 0.600 - as user
pss_frames_1_zintar_extra 1.000 MB - - as user
OUT
cat >"$scratch/run2.txt" <<'OUT'
pss_frames_1_zintar 90.000 MB 0.900 - as user
pss_frames_4_zintar 170.000 MB 0.700 - as user
pss_frames_16_zintar 320.000 MB 0.800 - as user
pss_frames_1_baseline 140.000 MB 1.000 - as user
pss_frames_1_chromium 370.000 MB 2.333 - as user
idle_cpu_frames_16_zintar 44.000 ms/5s 1.400 <=1.1 as user
idle_cpu_frames_16_chromium 50.000 ms/5s 2.000 - as user
OUT
cat >"$scratch/run3.txt" <<'OUT'
pss_frames_1_zintar 120.000 MB 0.900 - as user
pss_frames_4_zintar 150.000 MB 0.700 - as user
pss_frames_16_zintar 310.000 MB 0.800 - as user
idle_cpu_frames_16_zintar 41.000 ms/5s 1.400 <=1.1 as user
OUT

# case | runs given | the expected table without its heading
check() {
    local name=$1 runs=$2 expected=$3 actual
    # shellcheck disable=SC2086
    actual=$(cd "$scratch" && "$here/bench/frames-data.sh" $runs | sed "/^#/d")
    [ "$actual" = "$expected" ] || fail "$name: expected
$expected
got
$actual"
}
check "one run: its own figures, in the order of the window counts" "run1.txt" \
"1 100 150 350 - - -
4 160 - - - - -
16 300 - - 40 - 60"
check "three runs: the middle one of each; two that have it: their mean" "run1.txt run2.txt run3.txt" \
"1 100 145 360 - - -
4 160 - - - - -
16 310 - - 41 - 55"
check "no frames figures at all: the heading alone" "/dev/null" ""

status=0
"$here/bench/frames-data.sh" 2>/dev/null || status=$?
[ "$status" -eq 2 ] || fail "no output given: expected exit status 2, got $status"

if command -v gnuplot >/dev/null; then
    "$here/bench/frames-data.sh" "$scratch/run1.txt" "$scratch/run2.txt" >"$scratch/frames.dat"
    if "$here/bench/plot-frames.sh" --title "test" "$scratch/frames.png" "$scratch/frames.dat" 2>"$scratch/plot.err"; then
        head -c 8 "$scratch/frames.png" | od -An -c | grep -q 'P   N   G' \
            || fail "plot-frames.sh wrote no PNG"
    else
        fail "plot-frames.sh failed: $(cat "$scratch/plot.err")"
    fi
else
    echo "gnuplot is not installed: the plot is not tried"
fi

[ "$failures" -eq 0 ] || { echo "$failures failure(s)"; exit 1; }
echo "PASS"
