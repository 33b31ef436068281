#!/usr/bin/env bash
# Makes a release in dist/, from a fresh clone:
#   emberlune_<version>_amd64.deb          the Debian package (checked with lintian)
#   Emberlune-<version>-win64-setup.exe    the Windows installer (NSIS)
#   Emberlune-<version>-win64.zip          the Windows bundle, for copying by hand
#   SHA256SUMS                             checksums of the three
# Installs what it needs (Debian packages, and the Windows cross-build's), builds the
# Linux release and the Windows bundle, and fails on any lintian error. The version is
# the project's (CMakeLists.txt). Settings, all optional:
#   EMBERLUNE_BUILD_DIR          the Linux build folder (default build, shared with the tests)
#   EMBERLUNE_WINDOWS_BUILD_DIR  the Windows build folder (default build-windows)
#   EMBERLUNE_DIST_DIR           where the release goes (default dist)
#   EMBERLUNE_BUILD_DATE         the release date the About panel and the package show
#                                (YYYY-MM-DD; default: the build's setting)
#   EMBERLUNE_SKIP_WINDOWS=1     the Debian package only, without the Windows files
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh build packaging manual

build_dir=${EMBERLUNE_BUILD_DIR:-build}
win_dir=${EMBERLUNE_WINDOWS_BUILD_DIR:-build-windows}
dist=${EMBERLUNE_DIST_DIR:-dist}

# The same configuration as the test command's, so the two share one build.
echo "== Linux release build =="
source scripts/builds.sh
configure_build release "$build_dir" >/dev/null
cmake --build "$build_dir" --target Emberlune_VST3 Emberlune_LV2 Emberlune_Standalone emberlune-render emberlune_package_files manual
source scripts/project-settings.sh
version=$project_version

rm -rf "$dist"
mkdir -p "$dist"

echo "== Debian package =="
(cd "$build_dir" && cpack --config CPackConfig.cmake >cpack.log 2>&1) ||
    { cat "$build_dir/cpack.log"; echo "package: cpack failed" >&2; exit 1; }
deb=$build_dir/cpack/emberlune_${version}_amd64.deb
[ -f "$deb" ] || { cat "$build_dir/cpack.log"; echo "package: cpack wrote no $deb" >&2; exit 1; }
cp "$deb" "$dist/"
dpkg-deb --info "$dist/$(basename "$deb")" | sed -n '/Package:/,$p'
echo "lintian:"
lintian --fail-on error --display-level ">=warning" "$dist/$(basename "$deb")" ||
    { echo "package: lintian reports errors" >&2; exit 1; }

released=("emberlune_${version}_amd64.deb")
if [ "${EMBERLUNE_SKIP_WINDOWS:-0}" = 1 ]; then
    echo "Skipped the Windows installer and zip: EMBERLUNE_SKIP_WINDOWS=1"
else
    echo "== Windows bundle, installer and zip =="
    EMBERLUNE_WINDOWS_CHECKS=0 EMBERLUNE_WINDOWS_BUILD_DIR="$win_dir" \
        bash scripts/build-windows.sh
    bash scripts/make-windows-installer.sh "$win_dir/Emberlune_artefacts/Release/VST3/Emberlune.vst3" "$build_dir/manual" \
        "$version" "$dist"
    released+=("Emberlune-${version}-win64-setup.exe" "Emberlune-${version}-win64.zip")
fi

(cd "$dist" && sha256sum "${released[@]}" > SHA256SUMS)
echo "== $dist =="
ls -l "$dist"
