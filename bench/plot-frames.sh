#!/bin/sh
# Plots the table of bench/frames-data.sh: the whole tree's memory and its
# idle CPU against the number of windows, for the client, the floor and
# Chromium.
# Usage: bench/plot-frames.sh [--title TEXT] OUT.png DATA
set -eu
title="windows of one origin, 1200 x 770 each"
if [ "${1:-}" = --title ]; then
    title=$2
    shift 2
fi
[ $# -eq 2 ] || { echo "usage: $0 [--title TEXT] OUT.png DATA" >&2; exit 2; }
command -v gnuplot >/dev/null || { echo "$0: gnuplot is not installed (apt-get install gnuplot-nox)" >&2; exit 1; }
gnuplot <<GNUPLOT
set terminal pngcairo size 1200,480 font "sans,11"
set output "$1"
set datafile missing "-"
set key top left
set grid
set xrange [0:33]
set xtics (1, 4, 8, 16, 32)
set xlabel "windows"
set multiplot layout 1,2 title "$title"
set ylabel "whole tree PSS (MB)"
plot "$2" using 1:2 with linespoints lw 2 title "zintar", \
     "" using 1:3 with linespoints lw 2 title "bare engine", \
     "" using 1:4 with linespoints lw 2 title "Chromium --app"
set ylabel "idle CPU over 5 s (ms)"
plot "$2" using 1:5 with linespoints lw 2 title "zintar", \
     "" using 1:6 with linespoints lw 2 title "bare engine", \
     "" using 1:7 with linespoints lw 2 title "Chromium --app"
unset multiplot
GNUPLOT
