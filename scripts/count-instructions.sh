#!/usr/bin/env bash
# Instructions per stereo frame, counted by callgrind (not timed, so the machine's load
# does not matter): the processor with ducking active, and JUCE's own reverb as the
# peer, each over the same fixed 5-second signal at 48 kHz in blocks of 64.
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

ours=$(count processor)
peer=$(count peer)
printf 'instructions per frame: processBlock (ducking active) %.0f, peer %.0f, ratio %.3f\n' \
    "$(echo "$ours / $frames" | bc -l)" "$(echo "$peer / $frames" | bc -l)" "$(echo "$ours / $peer" | bc -l)"
