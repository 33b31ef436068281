#!/usr/bin/env bash
# Builds libpng and libjpeg for MinGW, as static libraries, from Debian's source packages
# into the prefix the Windows build links them from ($EMBERLUNE_WINDOWS_DEPS_DIR/prefix):
# Debian's JUCE compiles against the system's image libraries rather than the copies JUCE
# bundles, and Debian packages only zlib for MinGW. Done once; a finished prefix is kept.
#
# These are builds of Debian's sources with their own options, not builds of ours, so
# they are made here rather than in scripts/builds.sh.
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/windows/settings.sh
source scripts/debian-source.sh
root=$PWD

# The sources of the Debian release the machine runs, the one its own libpng and libjpeg
# come from: the newest its suites hold, a security update included. An update's pool
# may lag its index; the release's own suite is the fallback.
fetch_sources() {
    local src=$deps_dir/src
    if ls -d "$src"/libpng1.6-*/ "$src"/libjpeg-turbo-*/ >/dev/null 2>&1; then
        return
    fi
    local release
    release=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
    [ -n "$release" ] || fail "no release codename in /etc/os-release"
    rm -rf "$src.tmp"
    mkdir -p "$src.tmp"
    : >"$deps_dir/apt-source.log"
    lock_emberlune_cache
    local package suites dsc
    for package in libpng1.6 libjpeg-turbo; do
        dsc=""
        for suites in "$release $release-updates $release-security" "$release"; do
            rm -rf "$src.tmp/fetch" "$src.tmp/$package"-*/
            debian_source_fetch "$package" "" "$suites" "$src.tmp/fetch" >>"$deps_dir/apt-source.log" 2>&1 || continue
            dsc=$(ls "$src.tmp/fetch/${package}"_*.dsc 2>/dev/null | head -1) || true
            [ -n "$dsc" ] || continue
            # Unpacked with Debian's patches, as apt-get source unpacks it.
            if (cd "$src.tmp" && dpkg-source -x "$dsc" >>"$deps_dir/apt-source.log" 2>&1); then break; fi
            dsc=""
        done
        [ -n "$dsc" ] || { cat "$deps_dir/apt-source.log"; fail "fetching the $package source package failed"; }
        mv "$src.tmp/fetch/"* "$src.tmp/"
        echo "source package: $(basename "$dsc")"
    done
    unlock_emberlune_cache
    rm -rf "$src.tmp/fetch" "$src"
    mv "$src.tmp" "$src"
}

# The toolchain and ccache, as our own builds have them.
cross_cmake() {
    cmake -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/$triple.cmake" -DCMAKE_BUILD_TYPE=Release \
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
