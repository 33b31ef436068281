#!/usr/bin/env bash
# Cross-builds Emberlune.vst3 for 64-bit Windows with Debian's MinGW-w64 and checks it,
# one job after another (each a script of its own in scripts/windows/, which runs alone
# too):
#
#  1. installs the Debian packages it needs (MinGW-w64 with posix threads, MinGW zlib,
#     Wine, Xvfb) and the native build's (scripts/setup.sh);
#  2. dependencies.sh: builds libpng and libjpeg for MinGW from Debian's source packages
#     into a prefix under the dependency folder: Debian's JUCE compiles against the
#     system's image libraries, and Debian packages those for MinGW in binary form for
#     zlib only;
#  3. bundle.sh: cross-builds the VST3 (editor included) and a small test host of our
#     own, built on JUCE's VST3 hosting;
#  4. checks the DLL's exports (GetPluginFactory, InitDll, ExitDll) and that it imports
#     only DLLs that ship with Windows (scripts/check-windows-dll.sh);
#  5. reference.sh: runs the same host source natively against the Linux bundle to write
#     reference renders and a saved state;
#  6. host-check.sh: runs the Windows host under Wine against the Windows bundle, which
#     compares its audio with the Linux references, loads the Linux state and opens the
#     editor (under Xvfb);
#  7. installer.sh: makes the installer and checks it under Wine, with the host check and
#     Steinberg's validator on the installed bundle.
#
# Any failure fails the script. Settings, all optional: those of scripts/windows/settings.sh
# (the folders, EMBERLUNE_JOBS), and
#   EMBERLUNE_WINDOWS_CHECKS     0: stop once the bundle is built (the release script)
set -euo pipefail
cd "$(dirname "$0")/.."
EMBERLUNE_WINDOWS_STARTED=$(date +%s)
source scripts/windows/settings.sh

step "Packages"
bash scripts/setup.sh build windows manual

step "libpng and libjpeg for MinGW from Debian's sources"
bash scripts/windows/dependencies.sh

step "Cross build: Emberlune.vst3 and the host check for Windows"
bash scripts/windows/bundle.sh

if [ "${EMBERLUNE_WINDOWS_CHECKS:-1}" = 0 ]; then
    step "Windows bundle built"
    exit 0
fi

step "DLL exports and imports"
bash scripts/check-windows-dll.sh "$dll" || fail "the DLL check failed"

step "Linux references"
bash scripts/windows/reference.sh

step "Windows host under Wine"
bash scripts/windows/host-check.sh

step "Installer under Wine: silent install, the installed bundle checked, silent uninstall"
bash scripts/windows/installer.sh

step "Windows build checked"
