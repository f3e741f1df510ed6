#!/bin/sh
# The window counts' figures of a ProgramBench output (its lines
# pss_frames_N_PROGRAM and idle_cpu_frames_N_PROGRAM) as the table that
# bench/plot-frames.sh plots, one line a window count:
#   windows zintar_pss baseline_pss chromium_pss zintar_idle baseline_idle chromium_idle
# ("-" where the output has no such figure: Chromium not measured).
# Usage: bench/frames-data.sh PROGRAMBENCH_OUTPUT
set -eu
[ $# -eq 1 ] || { echo "usage: $0 PROGRAMBENCH_OUTPUT" >&2; exit 2; }
echo "# windows zintar_pss_mb baseline_pss_mb chromium_pss_mb zintar_idle_ms baseline_idle_ms chromium_idle_ms (per 5 s)"
awk '
    $1 ~ /^(pss|idle_cpu)_frames_[0-9]+_(zintar|baseline|chromium)$/ {
        split($1, parts, "_frames_")
        n = parts[2]
        sub(/_.*/, "", n)
        program = parts[2]
        sub(/^[0-9]+_/, "", program)
        value[n, parts[1], program] = $2
        counts[n] = 1
    }
    END {
        split("pss idle_cpu", kinds, " ")
        split("zintar baseline chromium", programs, " ")
        for (n in counts) {
            line = n
            for (k = 1; k <= 2; ++k)
                for (p = 1; p <= 3; ++p)
                    line = line " " (((n, kinds[k], programs[p]) in value) ? value[n, kinds[k], programs[p]] : "-")
            print line
        }
    }' "$1" | sort -n
