#!/bin/sh
# Plots what ProgramBench --windows-data wrote: the whole tree's memory and
# its idle CPU against the number of windows, for the client, the floor and
# Chromium. Given the data of several runs, each point is the median of the
# runs' figures for it.
# Usage: bench/plot-frames.sh [--title TEXT] OUT.png DATA...
set -eu
title="windows of one origin"
if [ "${1:-}" = --title ]; then
    title=$2
    shift 2
fi
[ $# -ge 2 ] || { echo "usage: $0 [--title TEXT] OUT.png DATA..." >&2; exit 2; }
out=$1
shift
command -v gnuplot >/dev/null || { echo "$0: gnuplot is not installed (apt-get install gnuplot-nox)" >&2; exit 1; }
medians=$(mktemp)
trap 'rm -f "$medians"' EXIT
# Row by row and field by field across the files: the median of the
# numbers, "-" where no run has one (Chromium not measured).
awk '
    FNR == 1 { row = 0 }
    /^#/ { next }
    {
        rows[++row] = 1
        for (i = 1; i <= NF; ++i) {
            if ($i == "-")
                continue
            key = row SUBSEP i
            n = ++count[key]
            value[key, n] = $i + 0
            if (NF > fields)
                fields = NF
        }
    }
    END {
        for (row = 1; row in rows; ++row) {
            line = ""
            for (i = 1; i <= fields; ++i) {
                key = row SUBSEP i
                n = count[key]
                if (n == 0) {
                    line = line (i > 1 ? " " : "") "-"
                    continue
                }
                for (a = 1; a <= n; ++a)
                    sorted[a] = value[key, a]
                for (a = 2; a <= n; ++a)
                    for (b = a; b > 1 && sorted[b - 1] > sorted[b]; --b) {
                        t = sorted[b]; sorted[b] = sorted[b - 1]; sorted[b - 1] = t
                    }
                m = n % 2 ? sorted[(n + 1) / 2] : (sorted[n / 2] + sorted[n / 2 + 1]) / 2
                line = line (i > 1 ? " " : "") m
            }
            print line
        }
    }' "$@" >"$medians"
gnuplot <<GNUPLOT
set terminal pngcairo size 1200,480 font "sans,11"
set output "$out"
set datafile missing "-"
set key top left
set grid
set xrange [0:33]
set xtics (1, 4, 8, 16, 32)
set xlabel "windows"
set multiplot layout 1,2 title "$title"
set ylabel "whole tree PSS (MB)"
plot "$medians" using 1:2 with linespoints lw 2 title "zintar", \
     "" using 1:3 with linespoints lw 2 title "bare engine", \
     "" using 1:4 with linespoints lw 2 title "Chromium --app"
set ylabel "idle CPU over 5 s (ms)"
plot "$medians" using 1:5 with linespoints lw 2 title "zintar", \
     "" using 1:6 with linespoints lw 2 title "bare engine", \
     "" using 1:7 with linespoints lw 2 title "Chromium --app"
unset multiplot
GNUPLOT
