#!/usr/bin/env bash
# The Linux side of the Windows checks: the same host check, built natively from the same
# sources, writes reference renders and a saved state from the Linux bundle, which the
# Windows host then compares with. The Linux build is $EMBERLUNE_LINUX_BUILD_DIR when
# given (the test command's), else the "reference" build of scripts/builds.sh in its own
# folder. It makes the user's manual too, which the installer carries.
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/windows/settings.sh
source scripts/builds.sh

if [ -z "${EMBERLUNE_LINUX_BUILD_DIR:-}" ]; then
    configure_build reference "$linux_dir" >"$win_dir/linux-configure.log" 2>&1 ||
        { cat "$win_dir/linux-configure.log"; fail "configuring the Linux build failed"; }
fi
cmake --build "$linux_dir" -j "$jobs" --target Emberlune_VST3 emberlune_host_check manual >"$win_dir/linux-build.log" 2>&1 ||
    { grep -E -A5 'error|FAILED' "$win_dir/linux-build.log" | head -80; fail "the Linux build failed (log: $win_dir/linux-build.log)"; }

rm -rf "$reference"
# Both runs pass the bundle explicitly, so the Linux build folder may be anywhere.
linux_bundle=$(cd "$linux_dir" && pwd)/Emberlune_artefacts/Release/VST3/Emberlune.vst3
timeout 600 xvfb-run -a "$linux_dir/tests/host-check/emberlune_host_check" \
    --bundle "$linux_bundle" --write-reference "$reference" ||
    fail "the host check failed on the Linux bundle"
