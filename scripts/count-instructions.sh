#!/usr/bin/env bash
# Instructions per stereo frame, counted by callgrind (not timed, so the machine's load
# does not matter): the processor with ducking active (-20 dBFS noise) and idle
# (-60 dBFS noise), and JUCE's own reverb as the peer on the -20 dBFS noise, each over
# the same fixed 5-second signal at 48 kHz, in blocks of 64 and of each further size
# given (512 unless told). Only the processing loop is counted: making the signal and
# preparing the processors are not.
#
#   scripts/count-instructions.sh [BENCHMARK [BLOCK...]]
#
# From two block sizes over the same frames follows the work done once per block
# whatever its length: the difference of the totals over the difference of the block
# counts (the first further size against 64).
set -euo pipefail
cd "$(dirname "$0")/.."

bench=${1:-build/benchmarks/emberlune_benchmarks}
shift || true
blocks=("$@")
[ ${#blocks[@]} -gt 0 ] || blocks=(512)
frames=$((48000 * 5))
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

count() {
    valgrind --tool=callgrind --toggle-collect='*runFixedSignal*' --callgrind-out-file="$out/$1-$2.out" \
        "$bench" "--fixed-$1" "$2" > /dev/null 2>&1
    callgrind_annotate "$out/$1-$2.out" 2>/dev/null | awk '/PROGRAM TOTALS/ { gsub(",", "", $1); print $1 }'
}

# Prints the three lines for one block size; `label` goes after "per frame".
report() {
    local label=$1 active=$2 idle=$3 peer=$4
    printf 'instructions per frame%s: peer %.0f\n' "$label" "$(echo "$peer / $frames" | bc -l)"
    printf 'instructions per frame%s: processBlock, ducking active %.0f (ratio %.3f)\n' \
        "$label" "$(echo "$active / $frames" | bc -l)" "$(echo "$active / $peer" | bc -l)"
    printf 'instructions per frame%s: processBlock, ducking idle %.0f (ratio %.3f)\n' \
        "$label" "$(echo "$idle / $frames" | bc -l)" "$(echo "$idle / $peer" | bc -l)"
}

active=$(count processor 64)
idle=$(count processor-idle 64)
peer=$(count peer 64)
report "" "$active" "$idle" "$peer"

first=""
for block in "${blocks[@]}"; do
    a=$(count processor "$block")
    i=$(count processor-idle "$block")
    p=$(count peer "$block")
    report " in blocks of $block" "$a" "$i" "$p"
    [ -n "$first" ] || first="$block $a $i $p"
done

read -r block a i p <<<"$first"
if [ "$block" != 64 ]; then
    blocks64=$(( (frames + 63) / 64 ))
    blocksN=$(( (frames + block - 1) / block ))
    perBlock() { echo "($1 - $2) / ($blocks64 - $blocksN)" | bc -l; }
    printf 'instructions per block of fixed work (64 against %d): processBlock, ducking active %.0f, ducking idle %.0f; peer %.0f\n' \
        "$block" "$(perBlock "$active" "$a")" "$(perBlock "$idle" "$i")" "$(perBlock "$peer" "$p")"
fi
