#!/usr/bin/env bash
# Cross-builds Emberlune.vst3 for 64-bit Windows with Debian's MinGW-w64 and checks it:
#
#  1. installs the Debian packages it needs (MinGW-w64 with posix threads, MinGW zlib,
#     Wine, Xvfb) and the native build's (scripts/setup.sh);
#  2. builds libpng and libjpeg for MinGW from Debian's source packages into a prefix
#     under the dependency folder: Debian's JUCE compiles against the system's image
#     libraries, and Debian packages those for MinGW in binary form for zlib only;
#  3. cross-builds the VST3 (editor included) and a small test host of our own, built
#     on JUCE's VST3 hosting;
#  4. checks the DLL's exports (GetPluginFactory, InitDll, ExitDll) and that it imports
#     only DLLs that ship with Windows;
#  5. runs the same host source natively against the Linux bundle to write reference
#     renders and a saved state, then runs the Windows host under Wine against the
#     Windows bundle, which compares its audio with the Linux references, loads the
#     Linux state and opens the editor (under Xvfb).
#
# Any failure fails the script. Settings, all optional:
#   EMBERLUNE_WINDOWS_BUILD_DIR  cross build folder             (default build-windows)
#   EMBERLUNE_WINDOWS_DEPS_DIR   libpng/libjpeg sources, prefix  (default build-windows-deps)
#   EMBERLUNE_LINUX_BUILD_DIR    an existing native build to take the Linux bundle and
#                                host from (default: a VST3-only build made in
#                                $EMBERLUNE_WINDOWS_BUILD_DIR-linux)
#   EMBERLUNE_JOBS               parallel compile jobs          (default 2)
#   EMBERLUNE_WINDOWS_CHECKS     0: stop once the bundle is built (the release script)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/builds.sh
root=$PWD

win_dir=${EMBERLUNE_WINDOWS_BUILD_DIR:-build-windows}
deps_dir=${EMBERLUNE_WINDOWS_DEPS_DIR:-build-windows-deps}
linux_dir=${EMBERLUNE_LINUX_BUILD_DIR:-${win_dir}-linux}
jobs=${EMBERLUNE_JOBS:-2}
triple=x86_64-w64-mingw32
toolchain=$root/cmake/toolchains/$triple.cmake

mkdir -p "$win_dir" "$deps_dir"
win_dir=$(cd "$win_dir" && pwd)
deps_dir=$(cd "$deps_dir" && pwd)
prefix=$deps_dir/prefix

start=$(date +%s)
step() { echo "== $* ($(( $(date +%s) - start )) s) =="; }
fail() { echo "build-windows: $*" >&2; exit 1; }

if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; else sudo=""; fi
export DEBIAN_FRONTEND=noninteractive

# ---------------------------------------------------------------------------------------
step "Packages"
bash scripts/setup.sh build windows manual

# ---------------------------------------------------------------------------------------
# Source entries for the same Debian archive the machine installs binaries from, so the
# library sources match what Debian ships.
debian_src_list=/etc/apt/sources.list.d/emberlune-debian-src.sources

has_debian_deb_src() {
    grep -qsE '^[[:space:]]*deb-src[[:space:]].*debian' /etc/apt/sources.list /etc/apt/sources.list.d/*.list && return 0
    local f
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -e "$f" ] || continue
        awk 'BEGIN { RS = ""; found = 0 }
             /Types:[^\n]*deb-src/ && /URIs:[^\n]*debian/ && !/Enabled:[ \t]*no/ { found = 1 }
             END { exit !found }' "$f" && return 0
    done
    return 1
}

write_debian_deb_src() {
    local tmp
    tmp=$(mktemp)
    {
        # deb822 stanzas: the same archive, suites and keys, for sources.
        for f in /etc/apt/sources.list.d/*.sources; do
            [ -e "$f" ] || continue
            awk 'BEGIN { RS = ""; ORS = "\n\n" }
                 /Types:[^\n]*deb/ && /URIs:[^\n]*debian/ && !/Enabled:[ \t]*no/ {
                     sub(/Types:[^\n]*/, "Types: deb-src"); print }' "$f"
        done
        # One-line entries.
        { grep -hsE '^[[:space:]]*deb[[:space:]].*debian' /etc/apt/sources.list /etc/apt/sources.list.d/*.list || true; } |
            awk '{ sub(/^[ \t]*deb[ \t]+/, ""); split($0, a, " ");
                   opts = ""; if (a[1] ~ /^\[/) { opts = $0; sub(/\].*/, "]", opts); sub(/^[^\]]*\][ \t]*/, "") }
                   n = split($0, w, " ")
                   printf "Types: deb-src\nURIs: %s\nSuites: %s\nComponents:", w[1], w[2]
                   for (i = 3; i <= n; i++) printf " %s", w[i]
                   if (opts ~ /signed-by=/) { s = opts; sub(/.*signed-by=/, "", s); sub(/[ \]].*/, "", s); printf "\nSigned-By: %s", s }
                   printf "\n\n" }'
    } > "$tmp"
    [ -s "$tmp" ] || fail "no Debian archive found in the apt sources to add source entries for"
    $sudo install -m 0644 "$tmp" "$debian_src_list"
    rm -f "$tmp"
}

fetch_sources() {
    local src=$deps_dir/src
    if ls -d "$src"/libpng1.6-*/ "$src"/libjpeg-turbo-*/ >/dev/null 2>&1; then
        return
    fi
    if ! has_debian_deb_src; then
        write_debian_deb_src
        echo "Added source entries: $debian_src_list" >&2
        $sudo apt-get update -qq
    elif [ -z "$(apt-cache showsrc libpng1.6 libjpeg-turbo 2>/dev/null)" ]; then
        # Source entries, but package lists from before they were added.
        $sudo apt-get update -qq
    fi
    rm -rf "$src.tmp"
    mkdir -p "$src.tmp"
    local codename package
    codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
    for package in libpng1.6 libjpeg-turbo; do
        # The newest source may sit in an update archive whose pool lags its index; the
        # release's own suite is the fallback.
        (cd "$src.tmp" && apt-get source -qq "$package" >"$deps_dir/apt-source.log" 2>&1) ||
            { [ -n "$codename" ] && (cd "$src.tmp" && apt-get source -qq "$package/$codename" >>"$deps_dir/apt-source.log" 2>&1); } ||
            { cat "$deps_dir/apt-source.log"; fail "apt-get source $package failed"; }
        echo "source package: $(cd "$src.tmp" && ls "${package}"_*.dsc | head -1)"
    done
    rm -rf "$src"
    mv "$src.tmp" "$src"
}

cross_cmake() {
    cmake -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache "$@"
}

build_library() {
    local name=$1 source_dir=$2
    shift 2
    local dir=$deps_dir/build/$name
    cross_cmake -S "$source_dir" -B "$dir" -DCMAKE_INSTALL_PREFIX="$prefix" "$@" >"$dir.log" 2>&1 ||
        { cat "$dir.log"; fail "configuring $name failed"; }
    cmake --build "$dir" -j "$jobs" >>"$dir.log" 2>&1 || { tail -50 "$dir.log"; fail "building $name failed"; }
    cmake --install "$dir" >>"$dir.log" 2>&1 || { tail -50 "$dir.log"; fail "installing $name failed"; }
}

step "libpng and libjpeg for MinGW from Debian's sources"
stamp=$prefix/.complete
if [ ! -e "$stamp" ]; then
    fetch_sources
    mkdir -p "$deps_dir/build"
    rm -rf "$prefix"
    mingw_zlib=/usr/$triple/lib/libz.a
    build_library libpng "$(ls -d "$deps_dir"/src/libpng1.6-*/ | head -1)" \
        -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
        -DZLIB_LIBRARY="$mingw_zlib" -DZLIB_INCLUDE_DIR=/usr/$triple/include
    build_library libjpeg "$(ls -d "$deps_dir"/src/libjpeg-turbo-*/ | head -1)" \
        -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_SIMD=OFF
    # JUCE reads libjpeg's internal definitions too; Debian's -dev package installs
    # jpegint.h for that reason, and so do we.
    cp "$(ls -d "$deps_dir"/src/libjpeg-turbo-*/ | head -1)/jpegint.h" "$prefix/include/"
    # libjpeg's Windows configuration leaves "boolean" to rpcndr.h when that came first.
    # JUCE includes jpeglib.h inside a namespace of its own, after windows.h, and then
    # names jpeglibNamespace::boolean; a C++ typedef of the same type may be repeated,
    # so declaring it there always is harmless and keeps the library's ABI
    # (unsigned char either way).
    sed -i 's|^#ifndef __RPCNDR_H__ .*|#if !defined(__RPCNDR_H__) \|\| defined(__cplusplus)|' "$prefix/include/jconfig.h"
    grep -q 'defined(__cplusplus)' "$prefix/include/jconfig.h" || fail "could not adapt jconfig.h"
    touch "$stamp"
fi
echo "prefix: $prefix"

# ---------------------------------------------------------------------------------------
step "Cross build: Emberlune.vst3 and the host check for Windows"
juce_dir=$(dirname "$(dpkg -L juce-tools juce-modules-source 2>/dev/null | grep -m1 '/JUCEConfig\.cmake$')")
[ -f "$juce_dir/JUCEConfig.cmake" ] || fail "Debian's JUCE CMake package folder not found"
mapfile -t windows_options < <(emberlune_build_options windows)
cross_cmake -S . -B "$win_dir" "${windows_options[@]}" \
    -DEMBERLUNE_MINGW_PREFIX="$prefix" -DJUCE_DIR="$juce_dir" \
    ${EMBERLUNE_WINDOWS_CMAKE_ARGS:-} >"$win_dir/configure.log" 2>&1 ||
    { cat "$win_dir/configure.log"; fail "configuring the Windows build failed"; }
cmake --build "$win_dir" -j "$jobs" --target Emberlune_VST3 emberlune_host_check >"$win_dir/build.log" 2>&1 ||
    { grep -E -A5 'error|FAILED' "$win_dir/build.log" | head -80; fail "the Windows build failed (log: $win_dir/build.log)"; }

bundle=$win_dir/Emberlune_artefacts/Release/VST3/Emberlune.vst3
dll=$bundle/Contents/x86_64-win/Emberlune.vst3
host_exe=$win_dir/tests/host-check/emberlune_host_check.exe
[ -f "$dll" ] || fail "no DLL at $dll"
[ -f "$host_exe" ] || fail "no host at $host_exe"
echo "bundle: $bundle"

if [ "${EMBERLUNE_WINDOWS_CHECKS:-1}" = 0 ]; then
    step "Windows bundle built"
    exit 0
fi

# ---------------------------------------------------------------------------------------
step "DLL exports and imports"
bash scripts/check-windows-dll.sh "$dll" || fail "the DLL check failed"

# ---------------------------------------------------------------------------------------
step "Linux references"
if [ -z "${EMBERLUNE_LINUX_BUILD_DIR:-}" ]; then
    configure_build reference "$linux_dir" >"$win_dir/linux-configure.log" 2>&1 ||
        { cat "$win_dir/linux-configure.log"; fail "configuring the Linux build failed"; }
fi
# The user's manual too, which the installer carries.
cmake --build "$linux_dir" -j "$jobs" --target Emberlune_VST3 emberlune_host_check manual >"$win_dir/linux-build.log" 2>&1 ||
    { grep -E -A5 'error|FAILED' "$win_dir/linux-build.log" | head -80; fail "the Linux build failed (log: $win_dir/linux-build.log)"; }

reference=$win_dir/reference
rm -rf "$reference"
# Both runs pass the bundle explicitly, so the Linux build folder may be anywhere.
linux_bundle=$(cd "$linux_dir" && pwd)/Emberlune_artefacts/Release/VST3/Emberlune.vst3
timeout 600 xvfb-run -a "$linux_dir/tests/host-check/emberlune_host_check" \
    --bundle "$linux_bundle" --write-reference "$reference" ||
    fail "the host check failed on the Linux bundle"

# ---------------------------------------------------------------------------------------
step "Windows host under Wine"
wine=/usr/lib/wine/wine64
[ -x "$wine" ] || wine=$(command -v wine64 || command -v wine) || fail "Wine not found"
export WINEPREFIX=$win_dir/wine WINEARCH=win64 WINEDEBUG=-all
# No Mono or Gecko: their installers would ask questions, and nothing here needs them.
export WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    timeout 300 "$wine" wineboot -i >"$win_dir/wineboot.log" 2>&1 ||
        { cat "$win_dir/wineboot.log"; fail "wineboot failed"; }
    timeout 120 wineserver -w || true
fi

# Wine maps the Linux file system to drive Z:.
to_windows() { local p=${1//\//\\}; printf 'Z:%s' "$p"; }

rm -f "$win_dir/editor-windows.png"
status=0
timeout 600 xvfb-run -a "$wine" "$host_exe" \
    --bundle "$(to_windows "$bundle")" \
    --compare-reference "$(to_windows "$reference")" \
    --tolerance "${EMBERLUNE_WINDOWS_TOLERANCE:-1e-6}" \
    --editor-picture "$(to_windows "$win_dir/editor-windows.png")" || status=$?
timeout 60 wineserver -w || true
[ "$status" -eq 0 ] || fail "the host check failed on the Windows bundle under Wine (exit $status)"

# ---------------------------------------------------------------------------------------
step "Installer under Wine: silent install, the installed bundle checked, silent uninstall"
source scripts/project-settings.sh
version=$project_version
manual=$linux_dir/manual
bash scripts/make-windows-installer.sh "$bundle" "$manual" "$version" "$win_dir/installer" >"$win_dir/installer.log" 2>&1 ||
    { cat "$win_dir/installer.log"; fail "making the installer failed"; }
setup=$win_dir/installer/Emberlune-$version-win64-setup.exe
vst3_dir="$WINEPREFIX/drive_c/Program Files/Common Files/VST3"
installed="$vst3_dir/Emberlune.vst3"
support_dir="$WINEPREFIX/drive_c/Program Files/$maker_name/Emberlune"
uninstaller="C:\\Program Files\\$maker_name\\Emberlune\\uninstall.exe"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Emberlune'
key_exists() { "$wine" reg query "$uninstall_key" 2>&1 | grep -q "DisplayName"; }

# Nothing of an earlier run may stand in for what this installer does.
rm -rf "$installed" "$support_dir"
"$wine" reg delete "$uninstall_key" /f >/dev/null 2>&1 || true
! key_exists || fail "could not clear the uninstaller's registry key of an earlier run"
# A check that fails below still leaves the prefix clean for the next run.
uninstall_on_exit() { [ -f "$support_dir/uninstall.exe" ] && timeout 120 "$wine" "$uninstaller" /S >/dev/null 2>&1; timeout 60 wineserver -w || true; }
trap uninstall_on_exit EXIT

# Twice: the second install is an upgrade over the first and must leave the same.
for attempt in first second; do
    timeout 300 "$wine" "$(to_windows "$setup")" /S || fail "the $attempt silent install failed"
    timeout 120 wineserver -w || true
done
[ -f "$installed/Contents/x86_64-win/Emberlune.vst3" ] || fail "the installer put no bundle into $vst3_dir"
cmp -s "$installed/Contents/x86_64-win/Emberlune.vst3" "$dll" || fail "the installed DLL differs from the built one"
diff -r "$installed" "$bundle" >/dev/null || fail "the installed bundle differs from the built one: $(diff -rq "$installed" "$bundle" | head -3)"
[ -f "$support_dir/uninstall.exe" ] || fail "the installer wrote no uninstaller"
diff -r "$support_dir/Manual" "$manual" >/dev/null || fail "the installed manual differs from the one made: $(diff -rq "$support_dir/Manual" "$manual" 2>&1 | head -3)"
python3 -m zipfile -l "$win_dir/installer/Emberlune-$version-win64.zip" | grep -q "^Manual/index.html " ||
    fail "the zip holds no Manual/index.html"
"$wine" reg query "$uninstall_key" /v DisplayVersion 2>/dev/null | grep -q "$version" ||
    fail "the installer registered no uninstaller with version $version"
"$wine" reg query "$uninstall_key" /v QuietUninstallString 2>/dev/null | grep -q '/S' ||
    fail "the installer registered no silent uninstall"
echo "installed: C:\\Program Files\\Common Files\\VST3\\Emberlune.vst3"

# The installed DLL is the one whose editor the check above opened (compared above), so
# this run leaves the editor out and checks loading, sound and state from where hosts
# find the plug-in.
status=0
timeout 600 "$wine" "$host_exe" --bundle 'C:\Program Files\Common Files\VST3\Emberlune.vst3' \
    --compare-reference "$(to_windows "$reference")" --no-editor \
    --tolerance "${EMBERLUNE_WINDOWS_TOLERANCE:-1e-6}" || status=$?
timeout 60 wineserver -w || true
[ "$status" -eq 0 ] || fail "the host check failed on the installed bundle (exit $status)"

step "Steinberg's validator under Wine on the installed bundle"
validator_exe=$(bash scripts/build-vst3-validator.sh windows) || fail "Steinberg's validator for Windows could not be built"
status=0
timeout 900 xvfb-run -a "$wine" "$(to_windows "$validator_exe")" -e \
    'C:\Program Files\Common Files\VST3\Emberlune.vst3' >"$win_dir/validator.log" 2>&1 || status=$?
timeout 60 wineserver -w || true
grep -E "Result:" "$win_dir/validator.log" | tail -1 || true
[ "$status" -eq 0 ] || { tail -60 "$win_dir/validator.log"; fail "the validator failed under Wine (exit $status)"; }

timeout 300 "$wine" "$uninstaller" /S || fail "the silent uninstall failed"
timeout 120 wineserver -w || true
trap - EXIT
[ ! -e "$installed" ] || fail "the uninstaller left $installed"
[ ! -e "$support_dir" ] || fail "the uninstaller left $support_dir"
[ -d "$vst3_dir" ] || fail "the uninstaller removed the VST3 folder, which other plug-ins share"
! key_exists || fail "the uninstaller left its registry key"
echo "uninstalled: the bundle, the uninstaller and the registry key are gone"

step "Windows build checked"
