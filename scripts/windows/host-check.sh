#!/usr/bin/env bash
# Runs the Windows host check under Wine (on Xvfb) on the built Windows bundle: it
# compares the bundle's audio with the Linux references (scripts/windows/reference.sh),
# loads the Linux build's saved state and opens the editor, whose picture it leaves in
# the build folder (editor-windows.png).
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/windows/settings.sh
source scripts/windows/wine.sh

rm -f "$win_dir/editor-windows.png"
status=0
timeout 600 xvfb-run -a "$wine" "$host_exe" \
    --bundle "$(to_windows "$bundle")" \
    --compare-reference "$(to_windows "$reference")" \
    --tolerance "$tolerance" \
    --editor-picture "$(to_windows "$win_dir/editor-windows.png")" || status=$?
timeout 60 wineserver -w || true
[ "$status" -eq 0 ] || fail "the host check failed on the Windows bundle under Wine (exit $status)"
