#!/usr/bin/env bash
# Instructions per stereo frame, counted by callgrind (not timed, so the machine's load
# does not matter): the processor with ducking active (-20 dBFS noise) and idle
# (-60 dBFS noise), and JUCE's own reverb as the peer on the -20 dBFS noise, each over
# the same fixed 5-second signal at 48 kHz, in blocks of 64 and of each further size
# given (512 and 128 unless told). Only the processing loop is counted: making the signal and
# preparing the processors are not.
#
#   scripts/count-instructions.sh [BENCHMARK [BLOCK...]]
#
# From two block sizes over the same frames follows the work done once per block
# whatever its length: the difference of the totals over the difference of the block
# counts (the first further size against 64). It is given for the whole loop, which
# copies the input into the block as a host would, and for processBlock alone. The
# plate works in chunks of up to 128 frames, so against 64 this includes what each
# chunk costs beyond its frames; a second further size (128 by default) measured
# against the first has as many chunks, and leaves only what each block costs.
#
# Where the LV2 benchmark is built beside BENCHMARK (emberlune_lv2_benchmarks), the same
# for the LV2 bundle in a plain lilv host: the whole run call, the framework's wrapper
# and our processBlock inside it.
set -euo pipefail
cd "$(dirname "$0")/.."

bench=${1:-build/benchmarks/emberlune_benchmarks}
shift || true
blocks=("$@")
[ ${#blocks[@]} -gt 0 ] || blocks=(512 128)
lv2bench=$(dirname "$bench")/emberlune_lv2_benchmarks
frames=$((48000 * 5))
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# Runs one mode under callgrind: prints the loop's total, then processBlock's share.
count() {
    local program=$1 mode=$2 block=$3 file="$out/$(basename "$1")-$2-$3.out"
    valgrind --tool=callgrind --toggle-collect='*runFixedSignal*' --callgrind-out-file="$file" \
        "$program" "--fixed-$mode" "$block" > /dev/null 2>&1
    callgrind_annotate --inclusive=yes "$file" 2>/dev/null | awk '
        /PROGRAM TOTALS/ { gsub(",", "", $1); total = $1 }
        /EmberluneAudioProcessor::processBlock\(/ && ours == "" { gsub(",", "", $1); ours = $1 }
        /LV2PluginInstance::run\(/ && run == "" { gsub(",", "", $1); run = $1 }
        END { print total, (ours == "" ? 0 : ours), (run == "" ? 0 : run) }'
}

perFrame() { echo "$1 / $frames" | bc -l; }

# Prints the three lines for one block size; `label` goes after "per frame".
report() {
    local label=$1 active=$2 idle=$3 peer=$4
    printf 'instructions per frame%s: peer %.0f\n' "$label" "$(perFrame "$peer")"
    printf 'instructions per frame%s: processBlock, ducking active %.0f (ratio %.3f)\n' \
        "$label" "$(perFrame "$active")" "$(echo "$active / $peer" | bc -l)"
    printf 'instructions per frame%s: processBlock, ducking idle %.0f (ratio %.3f)\n' \
        "$label" "$(perFrame "$idle")" "$(echo "$idle / $peer" | bc -l)"
}

blockCount() { echo $(( (frames + $1 - 1) / $1 )); }
perBlock() { echo "($1 - $2) / ($(blockCount 64) - $(blockCount "$3"))" | bc -l; }

read -r active activeOurs _ <<<"$(count "$bench" processor 64)"
read -r idle idleOurs _ <<<"$(count "$bench" processor-idle 64)"
read -r peer _ _ <<<"$(count "$bench" peer 64)"
report "" "$active" "$idle" "$peer"

first="" second=""
for block in "${blocks[@]}"; do
    read -r a aOurs _ <<<"$(count "$bench" processor "$block")"
    read -r i iOurs _ <<<"$(count "$bench" processor-idle "$block")"
    read -r p _ _ <<<"$(count "$bench" peer "$block")"
    report " in blocks of $block" "$a" "$i" "$p"
    if [ -z "$first" ]; then first="$block $a $aOurs $i $iOurs $p"
    elif [ -z "$second" ]; then second="$block $a $aOurs $i $iOurs $p"; fi
done

read -r block a aOurs i iOurs p <<<"$first"
[ "$block" != 64 ] || exit 0
printf 'instructions per block of fixed work (64 against %d): processBlock, ducking active %.0f, ducking idle %.0f; peer %.0f\n' \
    "$block" "$(perBlock "$active" "$a" "$block")" "$(perBlock "$idle" "$i" "$block")" "$(perBlock "$peer" "$p" "$block")"
printf 'instructions per block of fixed work (64 against %d), processBlock alone: ducking active %.0f, ducking idle %.0f\n' \
    "$block" "$(perBlock "$activeOurs" "$aOurs" "$block")" "$(perBlock "$idleOurs" "$iOurs" "$block")"

# The same between the two further sizes: a difference of block counts over the same
# chunks.
between() { echo "($1 - $2) / ($(blockCount "$3") - $(blockCount "$4"))" | bc -l; }
if [ -n "$second" ]; then
    read -r block2 a2 aOurs2 i2 iOurs2 _ <<<"$second"
    printf 'instructions once per block, beyond the chunks (%d against %d), processBlock alone: ducking active %.0f, ducking idle %.0f\n' \
        "$block2" "$block" "$(between "$aOurs2" "$aOurs" "$block2" "$block")" "$(between "$iOurs2" "$iOurs" "$block2" "$block")"
fi

[ -x "$lv2bench" ] || exit 0
for mode in processor processor-idle; do
    read -r t64 o64 r64 <<<"$(count "$lv2bench" "$mode" 64)"
    read -r tN oN rN <<<"$(count "$lv2bench" "$mode" "$block")"
    name=$([ "$mode" = processor ] && echo "ducking active" || echo "ducking idle")
    printf 'LV2 in lilv, %s: instructions per frame %.0f at 64, %.0f at %d (processBlock %.0f, %.0f); per block of fixed work %.0f (processBlock %.0f, the wrapper %.0f)\n' \
        "$name" "$(perFrame "$t64")" "$(perFrame "$tN")" "$block" "$(perFrame "$o64")" "$(perFrame "$oN")" \
        "$(perBlock "$t64" "$tN" "$block")" "$(perBlock "$o64" "$oN" "$block")" \
        "$(perBlock "$((r64 - o64))" "$((rN - oN))" "$block")"
done
