#!/usr/bin/env bash
# Builds Steinberg's VST3 validator from Debian's vst3sdk source package and prints the
# path of the program:
#
#   scripts/build-vst3-validator.sh linux      the validator for this machine
#   scripts/build-vst3-validator.sh windows    validator.exe, cross-compiled with MinGW-w64
#                                             as our Windows bundle is, to run under Wine
#
# The SDK's sources and both programs are kept in the cache (scripts/debian-source.sh),
# keyed by the SDK's version, so a second run reuses them. Everything but the last line
# goes to standard error.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
source scripts/debian-source.sh
source scripts/builds.sh

target=${1:-}
case "$target" in
    linux|windows) ;;
    *) echo "usage: build-vst3-validator.sh linux|windows" >&2; exit 2 ;;
esac

# Debian 13's VST3 SDK (the validator 3.7.10). The mirror may lack this version's .dsc
# and Debian's packaging files; the original tarballs are the whole SDK.
sdk_version=3.7.10.14+~4.13.3
sdk_package_version=$sdk_version-4
sdk_dir=$emberlune_cache_dir/vst3sdk-$sdk_version
components=(base cmake pluginterfaces public-sdk vstgui4)
lock_emberlune_cache

if [ ! -f "$sdk_dir/source/.unpacked" ]; then
    downloads=$sdk_dir/downloads
    debian_source_fetch vst3sdk "$sdk_package_version" trixie "$downloads" >&2
    tarball() { echo "$downloads/vst3sdk_$sdk_version.orig${1:+-$1}.tar.gz"; }
    for component in "" "${components[@]}"; do
        [ -f "$(tarball "$component")" ] ||
            { echo "build-vst3-validator: Debian's archive gave no $(basename "$(tarball "$component")")" >&2; exit 1; }
    done
    # Laid out as dpkg-source lays out a multi-tarball package: each component's tarball
    # in the folder of its name. Unpacked aside and moved into place whole, so that an
    # interrupted run leaves nothing that looks finished.
    unpacking=$sdk_dir/source.partial
    rm -rf "$unpacking" "$sdk_dir/source"
    mkdir -p "$unpacking"
    tar -C "$unpacking" -xzf "$(tarball "")" --strip-components=1
    for component in "${components[@]}"; do
        folder=$component
        [ "$component" = public-sdk ] && folder=public.sdk
        mkdir -p "$unpacking/$folder"
        tar -C "$unpacking/$folder" -xzf "$(tarball "$component")" --strip-components=1
    done
    touch "$unpacking/.unpacked"
    mv "$unpacking" "$sdk_dir/source"
fi

# The builds of scripts/builds.sh: "validator" and "validator-windows".
build_name=validator
program_name=validator
[ "$target" = linux ] || build_name=validator-windows program_name=validator.exe

# The programs are rebuilt when our build description of them changes: the build's own
# CMake file, the toolchain and the build's arguments (wherever the clone is).
recipe=$( { cat tools/vst3-validator/CMakeLists.txt cmake/toolchains/x86_64-w64-mingw32.cmake
            emberlune_build_options "$build_name" | sed "s|$emberlune_root/||"; } | sha256sum | cut -c1-16)
out_dir=$sdk_dir/$target-$recipe
program=$out_dir/$program_name

if [ ! -x "$program" ]; then
    build=$(mktemp -d)
    trap 'rm -rf "$build"' EXIT
    echo "Building Steinberg's VST3 validator $sdk_version for $target" >&2
    configure_build "$build_name" "$build" -DVST3_SDK_ROOT="$sdk_dir/source" >"$build/configure.log" 2>&1 ||
        { tail -30 "$build/configure.log" >&2; exit 1; }
    cmake --build "$build" --target validator -j "${EMBERLUNE_JOBS:-2}" >"$build/build.log" 2>&1 ||
        { grep -E -A5 "error|FAILED" "$build/build.log" | head -40 >&2; exit 1; }
    built=$(find "$build" -type f -name "$(basename "$program")" | head -n 1)
    [ -n "$built" ] || { echo "build-vst3-validator: the build made no $(basename "$program")" >&2; exit 1; }
    mkdir -p "$out_dir"
    install -m 0755 "$built" "$program.tmp"
    mv "$program.tmp" "$program"
fi

echo "$program"
