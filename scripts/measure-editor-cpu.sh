#!/usr/bin/env bash
# What the editor costs to keep open, as a user feels it: the built VST3's editor in a
# real window (on Xvfb) in our JUCE-hosted host, while audio plays (100 ms noise bursts
# every 250 ms, so the spectrum and the meters never settle): the host process's CPU
# time over 20 s as a share of one core, at the opening size and at the largest, beside
# the host alone with the window closed; then with the display settled, the host playing
# silence and stopped, where the window must cost next to nothing over the host alone.
# The goals are 4 % and 8 %; this fails only at twice those, so that a regression is
# caught and a busy shared machine is not.
#   measure-editor-cpu.sh [BUILD_DIR [BUNDLE]]
# BUILD_DIR holds the host (default: build, or $EMBERLUNE_BUILD_DIR); BUNDLE is the VST3 to
# measure (default: BUILD_DIR's), for instance the JUCE 8 build's in the same host.
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=${1:-${EMBERLUNE_BUILD_DIR:-build}}
host=$build_dir/tests/host-check/emberlune_host_check
bundle=${2:-$build_dir/Emberlune_artefacts/Release/VST3/Emberlune.vst3}
[ -x "$host" ] && [ -d "$bundle" ] || { echo "measure-editor-cpu: build first ($host, $bundle)" >&2; exit 2; }

# The largest editor needs a screen larger than Xvfb's default.
echo "The editor of $bundle:"
for size_and_limit in 720x600:8 1600x1200:16; do
    size=${size_and_limit%%:*}
    limit=${size_and_limit##*:}
    timeout 300 xvfb-run -a -s "-screen 0 1920x1280x24" "$host" --bundle "$bundle" --editor-cpu "$size" --limit "$limit"
done
