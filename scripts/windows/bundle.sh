#!/usr/bin/env bash
# Cross-builds Emberlune.vst3 (VST3 only, editor included) and the host check for 64-bit
# Windows: the "windows" build of scripts/builds.sh, against the image libraries in the
# prefix scripts/windows/dependencies.sh builds.
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/windows/settings.sh
source scripts/builds.sh

configure_build windows "$win_dir" -DEMBERLUNE_MINGW_PREFIX="$prefix" >"$win_dir/configure.log" 2>&1 ||
    { cat "$win_dir/configure.log"; fail "configuring the Windows build failed"; }
cmake --build "$win_dir" -j "$jobs" --target Emberlune_VST3 emberlune_host_check >"$win_dir/build.log" 2>&1 ||
    { grep -E -A5 'error|FAILED' "$win_dir/build.log" | head -80; fail "the Windows build failed (log: $win_dir/build.log)"; }

[ -f "$dll" ] || fail "no DLL at $dll"
[ -f "$host_exe" ] || fail "no host at $host_exe"
echo "bundle: $bundle"
