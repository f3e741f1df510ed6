#!/bin/sh
# The window counts' figures of ProgramBench outputs (their lines
# pss_frames_N_PROGRAM and idle_cpu_frames_N_PROGRAM) as the table that
# bench/plot-frames.sh plots, one line a window count:
#   windows zintar_pss baseline_pss chromium_pss zintar_idle baseline_idle chromium_idle
# Given several outputs (runs), each figure is the median of the runs that
# have it; "-" where none has (Chromium not measured).
# Usage: bench/frames-data.sh PROGRAMBENCH_OUTPUT...
set -eu
[ $# -ge 1 ] || { echo "usage: $0 PROGRAMBENCH_OUTPUT..." >&2; exit 2; }
echo "# windows zintar_pss_mb baseline_pss_mb chromium_pss_mb zintar_idle_ms baseline_idle_ms chromium_idle_ms (per 5 s)"
awk '
    $1 ~ /^(pss|idle_cpu)_frames_[0-9]+_(zintar|baseline|chromium)$/ {
        split($1, parts, "_frames_")
        n = parts[2]
        sub(/_.*/, "", n)
        program = parts[2]
        sub(/^[0-9]+_/, "", program)
        key = n SUBSEP parts[1] SUBSEP program
        runs[key] = runs[key] + 1
        value[key, runs[key]] = $2 + 0
        counts[n] = 1
    }
    function median(key,    n, a, b, t, sorted) {
        n = runs[key]
        for (a = 1; a <= n; ++a)
            sorted[a] = value[key, a]
        for (a = 2; a <= n; ++a)
            for (b = a; b > 1 && sorted[b - 1] > sorted[b]; --b) {
                t = sorted[b]; sorted[b] = sorted[b - 1]; sorted[b - 1] = t
            }
        return n % 2 ? sorted[(n + 1) / 2] : (sorted[n / 2] + sorted[n / 2 + 1]) / 2
    }
    END {
        split("pss idle_cpu", kinds, " ")
        split("zintar baseline chromium", programs, " ")
        for (n in counts) {
            line = n
            for (k = 1; k <= 2; ++k)
                for (p = 1; p <= 3; ++p) {
                    key = n SUBSEP kinds[k] SUBSEP programs[p]
                    line = line " " ((key in runs) ? median(key) : "-")
                }
            print line
        }
    }' "$@" | sort -n
