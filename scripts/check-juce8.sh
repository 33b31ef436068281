#!/usr/bin/env bash
# Builds everything against JUCE 8 and runs the whole CTest suite there, so that the
# tree keeps working with the framework version MSVC and Xcode builds use.
#
#   scripts/check-juce8.sh [JUCE8_SOURCE_DIR | JUCE8_ARCHIVE.tar.xz]
#
# Without an argument it takes ../shared/juce/juce-8.0.12.tar.xz beside the project root.
# An archive is extracted into build-juce8-source/ (once); the build goes to
# build-juce8/ (or $EMBERLUNE_JUCE8_BUILD_DIR). Not part of CI: a second full build costs
# too much of CI's time on two cores.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

source=${1:-../shared/juce/juce-8.0.12.tar.xz}
build_dir=${EMBERLUNE_JUCE8_BUILD_DIR:-build-juce8}

if [ -f "$source" ]; then
    archive=$(cd "$(dirname "$source")" && pwd)/$(basename "$source")
    juce_dir=$PWD/build-juce8-source
    stamp=$juce_dir/.extracted-from
    if [ ! -f "$stamp" ] || [ "$(cat "$stamp")" != "$archive" ]; then
        rm -rf "$juce_dir"
        mkdir -p "$juce_dir"
        echo "Extracting $archive" >&2
        tar -C "$juce_dir" -xJf "$archive"
        echo "$archive" >"$stamp"
    fi
elif [ -d "$source" ]; then
    juce_dir=$(cd "$source" && pwd)
else
    echo "check-juce8.sh: no JUCE 8 source at '$source' (give a source folder or the release archive)" >&2
    exit 2
fi

if [ ! -f "$juce_dir/modules/juce_core/juce_core.h" ]; then
    echo "check-juce8.sh: '$juce_dir' holds no JUCE modules" >&2
    exit 2
fi

version=$(sed -n 's/^ *#define JUCE_MAJOR_VERSION *\([0-9]*\).*/\1/p' "$juce_dir/modules/juce_core/system/juce_StandardHeader.h")
if [ "$version" != 8 ]; then
    echo "check-juce8.sh: '$juce_dir' is JUCE $version, not JUCE 8" >&2
    exit 2
fi

cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DEMBERLUNE_BUILD_TESTS=ON \
    -DEMBERLUNE_JUCE_DIR="$juce_dir" ${EMBERLUNE_CMAKE_ARGS:-}
cmake --build "$build_dir"
ctest --test-dir "$build_dir" --output-on-failure
echo "The whole suite passed against JUCE 8 ($juce_dir)."
