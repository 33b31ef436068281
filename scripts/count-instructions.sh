#!/usr/bin/env bash
# Instructions per stereo frame, counted by callgrind (not timed, so the machine's load
# does not matter): the processor with ducking active (-20 dBFS noise) and idle
# (-60 dBFS noise), and JUCE's own reverb as the peer on the -20 dBFS noise, each over
# the same fixed 5-second signal at 48 kHz in blocks of 64. Only the processing loop is
# counted: making the signal and preparing the processors are not.
set -euo pipefail
cd "$(dirname "$0")/.."

bench=${1:-build/benchmarks/emberlune_benchmarks}
frames=$((48000 * 5))
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

count() {
    valgrind --tool=callgrind --toggle-collect='*runFixedSignal*' --callgrind-out-file="$out/$1.out" \
        "$bench" "--fixed-$1" > /dev/null 2>&1
    callgrind_annotate "$out/$1.out" 2>/dev/null | awk '/PROGRAM TOTALS/ { gsub(",", "", $1); print $1 }'
}

active=$(count processor)
idle=$(count processor-idle)
peer=$(count peer)
printf 'instructions per frame: peer %.0f\n' "$(echo "$peer / $frames" | bc -l)"
printf 'instructions per frame: processBlock, ducking active %.0f (ratio %.3f)\n' \
    "$(echo "$active / $frames" | bc -l)" "$(echo "$active / $peer" | bc -l)"
printf 'instructions per frame: processBlock, ducking idle %.0f (ratio %.3f)\n' \
    "$(echo "$idle / $frames" | bc -l)" "$(echo "$idle / $peer" | bc -l)"
