#!/usr/bin/env bash
# What the editor costs to keep open, as a user feels it: the built VST3's editor in a
# real window (on Xvfb) in our JUCE-hosted host, while audio plays (100 ms noise bursts
# every 250 ms, so the spectrum and the meters never settle), the host process's CPU time
# as a share of one core, at the opening size and at the largest. The editor's own
# share is what the host costs with the editor open less what the same host costs with no
# editor, playing the same audio: measured in rounds taken in turn within one run (the
# host alone for 5 s, the editor opened and measured for 5 s after its first 1.5 s, then
# closed), the median of the rounds' differences, so that the host's own load, which
# drifts, falls on both alike. Then, with the display settled, the host playing silence
# and stopped, where the window must cost next to nothing over the host alone.
#
# Each size is measured at the content scales given (a host passes the desktop's scale,
# 125 % or 150 % on most laptops, and the window is that much larger in pixels): by
# default 100 % and 125 %. The goals for the editor's own share are 1 % at 720 x 600 and
# 3 % at the largest, and at another scale those times its pixels over 100 %'s; for the
# whole host with the editor open, 4 % and 8 %. The editor's own share is not there yet
# (about 2 % and 5.5 % on 2027-01-03): a run fails at twice its figures of that day, and
# at twice the goals for the whole host, so that a regression is caught and a busy
# shared machine is not.
#
#   measure-editor-cpu.sh [OPTIONS] [BUILD_DIR [BUNDLE]]
#
# BUILD_DIR holds the host (default: build, or $EMBERLUNE_BUILD_DIR); BUNDLE is the VST3 to
# measure (default: BUILD_DIR's), for instance the JUCE 8 build's in the same host.
#   --sizes "720x600 1600x1200"   the editor's sizes, in its own units
#   --scales "1 1.25"             the content scales
#   --runs N                      rounds (1); each round measures every bundle, size and
#                                 scale once, in turn, so that a shared machine's load
#                                 falls on all of them alike; with more than one, the
#                                 medians are reported
#   --seconds S                   each measure with audio playing, the editor open and
#                                 the host alone (5 s)
#   --rounds N                    such pairs within one run, in turn (3)
#   --against BUNDLE              another bundle (say, one built before a change) measured
#                                 in the same rounds, in turn with the first
#   --cores LIST                  runs each measure on these cores (taskset), away from
#                                 whatever else the machine runs
#   --no-limits                   reports only, failing on no figure
set -euo pipefail
cd "$(dirname "$0")/.."

sizes="720x600 1600x1200"
scales="1 1.25"
runs=1
seconds=5
rounds=3
against=""
cores=""
limits=1
while [ $# -gt 0 ]; do
    case "$1" in
        --sizes) sizes=$2; shift 2 ;;
        --scales) scales=$2; shift 2 ;;
        --runs) runs=$2; shift 2 ;;
        --seconds) seconds=$2; shift 2 ;;
        --rounds) rounds=$2; shift 2 ;;
        --against) against=$2; shift 2 ;;
        --cores) cores=$2; shift 2 ;;
        --no-limits) limits=0; shift ;;
        --*) echo "measure-editor-cpu: unknown option $1" >&2; exit 2 ;;
        *) break ;;
    esac
done

build_dir=${1:-${EMBERLUNE_BUILD_DIR:-build}}
host=$build_dir/tests/host-check/emberlune_host_check
bundle=${2:-$build_dir/Emberlune_artefacts/Release/VST3/Emberlune.vst3}
[ -x "$host" ] && [ -d "$bundle" ] || { echo "measure-editor-cpu: build first ($host, $bundle)" >&2; exit 2; }
[ -z "$against" ] || [ -d "$against" ] || { echo "measure-editor-cpu: no bundle $against" >&2; exit 2; }

bundles=("$bundle")
[ -z "$against" ] || bundles+=("$against")
pin=()
[ -z "$cores" ] || pin=(taskset -c "$cores")

# The goals with audio playing at 100 % for a size, the whole host and the editor's own;
# at other sizes, the largest's.
goal_for() {
    case "$1" in
        720x600) echo 4 ;;
        *) echo 8 ;;
    esac
}
own_limit_for() {
    case "$1" in
        720x600) echo 4 ;;
        *) echo 11 ;;
    esac
}

results=$(mktemp)
trap 'rm -f "$results"' EXIT

echo "The editor of $bundle${against:+, in turn with $against ([against])}:"
for ((round = 1; round <= runs; ++round)); do
    for size in $sizes; do
        for scale in $scales; do
            for b in "${!bundles[@]}"; do
                which=${bundles[$b]}
                width=${size%%x*}
                height=${size##*x}
                # Twice the goal, times the pixels over 100 %'s; the screen holds the
                # window in pixels with room to spare.
                read -r limit own_limit screen < <(awk -v g="$(goal_for "$size")" -v o="$(own_limit_for "$size")" -v s="$scale" -v w="$width" -v h="$height" 'BEGIN {
                    sw = int (w * s + 0.5) + 64; sh = int (h * s + 0.5) + 64
                    if (sw < 1920) sw = 1920; if (sh < 1280) sh = 1280
                    printf "%.2f %.2f %dx%d\n", 2 * g * s * s, o * s * s, sw, sh }')
                limit_args=()
                [ "$limits" = 0 ] || limit_args=(--limit "$limit" --own-limit "$own_limit")
                line=$(timeout 300 "${pin[@]}" xvfb-run -a -s "-screen 0 ${screen}x24" "$host" --bundle "$which" --editor-cpu "$size" \
                           --scale "$scale" --seconds "$seconds" --rounds "$rounds" "${limit_args[@]}") || { echo "$line"; exit 1; }
                label=$([ "$b" = 0 ] && echo "" || echo "[against] ")
                echo "$label$line"
                # bundle size scale with-audio host-alone own
                echo "$line" | sed -n 's/.*: \([0-9.]*\) % of a core with audio playing (the host alone: \([0-9.]*\) %, so the editor.s own \(-*[0-9.]*\) %).*/\1 \2 \3/p' |
                    awk -v b="$b" -v size="$size" -v scale="$scale" '{ print b, size, scale, $1, $2, $3 }' >> "$results"
            done
        done
    done
done

# Medians over the rounds, each bundle, size and scale apart; the editor's own share per
# million of the window's pixels, against the same at 100 %.
[ "$runs" -gt 1 ] || [ -n "$against" ] || exit 0
echo
echo "Medians of $runs rounds (the editor's own share: with audio playing less the host alone, run by run):"
awk '
function median (list,    n, a, i, t, j) {
    n = split (list, a, " ")
    for (i = 2; i <= n; ++i) { t = a[i]; for (j = i - 1; j >= 1 && a[j] > t; --j) a[j + 1] = a[j]; a[j + 1] = t }
    return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
}
function lowest (list,    n, a, i, m) { n = split (list, a, " "); m = a[1]; for (i = 2; i <= n; ++i) if (a[i] < m) m = a[i]; return m }
function highest (list,    n, a, i, m) { n = split (list, a, " "); m = a[1]; for (i = 2; i <= n; ++i) if (a[i] > m) m = a[i]; return m }
{
    key = $1 " " $2 " " $3
    if (! (key in audio)) order[++count] = key
    audio[key] = audio[key] " " $4; alone[key] = alone[key] " " $5; own[key] = own[key] " " $6
}
END {
    for (i = 1; i <= count; ++i) {
        split (order[i], k, " "); split (k[2], wh, "x")
        pixels = wh[1] * wh[2] * k[3] * k[3] / 1.0e6
        m = median (own[order[i]]); ownMedian[order[i]] = m
        base = k[1] " " k[2] " 1"
        relative = (base in ownMedian && ownMedian[base] > 0) ? sprintf (", %.2f times 100 %%'"'"'s per pixel", (m / pixels) / (ownMedian[base] / (wh[1] * wh[2] / 1.0e6))) : ""
        printf "%s%s at %s: %.2f %% with audio, the host alone %.2f %%, the editor'"'"'s own %.2f %% (%.2f - %.2f), %.2f %% per million pixels%s\n",
               k[1] == 1 ? "[against] " : "", k[2], k[3], median (audio[order[i]]), median (alone[order[i]]), m,
               lowest (own[order[i]]), highest (own[order[i]]), m / pixels, relative
    }
}' "$results"
