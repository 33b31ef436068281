#!/usr/bin/env bash
# Builds everything against JUCE 8 and runs the whole CTest suite there, and Steinberg's
# validator on its VST3, so that the tree keeps working with the framework version MSVC
# and Xcode builds use.
#
#   scripts/check-juce8.sh [--only fetch|build|test] [JUCE8_SOURCE_DIR]
#
# --only runs one phase: the test command fetches and builds early, in the background,
# and tests when it comes to this stage.
#
# Without an argument it takes Debian 13's JUCE 8 source package (juce 8.0.6+ds-2),
# fetched through a private apt configuration into the cache (scripts/debian-source.sh)
# and unpacked there with Debian's patches, which build it against the system's image
# libraries. The build goes to build-juce8/ (or $EMBERLUNE_JUCE8_BUILD_DIR). With
# EMBERLUNE_TEST_HOSTS_DIR set to a build that has the VST3 test hosts, those test this
# build's bundle (see below).
set -euo pipefail
cd "$(dirname "$0")/.."

phase=all
if [ "${1:-}" = --only ]; then
    phase=${2:-}
    case "$phase" in
        fetch|build|test) ;;
        *) echo "check-juce8.sh: --only takes fetch, build or test, not '$phase'" >&2; exit 2 ;;
    esac
    shift 2
fi

bash scripts/setup.sh build juce8
source scripts/debian-source.sh
source scripts/builds.sh

build_dir=${EMBERLUNE_JUCE8_BUILD_DIR:-build-juce8}

if [ $# -gt 0 ]; then
    [ -d "$1" ] || { echo "check-juce8.sh: '$1' is not a folder (give a JUCE 8 source tree)" >&2; exit 2; }
    juce_dir=$(cd "$1" && pwd)
else
    juce_version=8.0.6+ds-2
    juce_dir=$emberlune_cache_dir/juce-$juce_version/source
    lock_emberlune_cache
    if [ ! -f "$juce_dir/.unpacked" ]; then
        downloads=$emberlune_cache_dir/juce-$juce_version/downloads
        debian_source_fetch juce "$juce_version" trixie "$downloads"
        dsc=$downloads/juce_$juce_version.dsc
        [ -f "$dsc" ] || { echo "check-juce8.sh: Debian's archive gave no $(basename "$dsc")" >&2; exit 1; }
        # Debian's patches make the tree, which carries no image libraries of its own,
        # build against the system's libjpeg and libpng. Unpacked aside and moved into
        # place whole, so that an interrupted run leaves nothing that looks finished.
        rm -rf "$juce_dir" "$juce_dir.partial"
        dpkg-source --no-copy -x "$dsc" "$juce_dir.partial" >/dev/null
        touch "$juce_dir.partial/.unpacked"
        mv "$juce_dir.partial" "$juce_dir"
    fi
    unlock_emberlune_cache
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

[ "$phase" = fetch ] && exit 0

# The VST3 test hosts (the host check and the hosted tests) meet the plug-in only through
# its bundle. With EMBERLUNE_TEST_HOSTS_DIR naming another build that has them (the test
# command's JUCE 7 build), those run against this build's bundle and this build makes
# none of its own, nor the copy of JUCE 8 with hosting that they would need.
hosts_dir=${EMBERLUNE_TEST_HOSTS_DIR:-}
test_hosts=ON
[ -z "$hosts_dir" ] || test_hosts=OFF

# The test command's configuration, less what none of its tests runs: the benchmarks and
# the standalone application.
if [ "$phase" != test ]; then
    configure_build juce8 "$build_dir" -DEMBERLUNE_BUILD_TEST_HOSTS="$test_hosts" -DEMBERLUNE_JUCE_DIR="$juce_dir"
    cmake --build "$build_dir"
fi
[ "$phase" = build ] && exit 0

bundle=$build_dir/Emberlune_artefacts/Release/VST3/Emberlune.vst3
ctest --test-dir "$build_dir" --output-on-failure --no-tests=error
if [ -n "$hosts_dir" ]; then
    for host in "$hosts_dir/tests/emberlune_vst3_host_tests" "$hosts_dir/tests/host-check/emberlune_host_check"; do
        [ -x "$host" ] || { echo "check-juce8.sh: no test host $host (build $hosts_dir first)" >&2; exit 2; }
    done
    echo "== The test hosts of $hosts_dir on $bundle =="
    EMBERLUNE_VST3_BUNDLE=$(cd "$bundle" && pwd) "$hosts_dir/tests/emberlune_vst3_host_tests" --gtest_brief=1
    xvfb-run -a "$hosts_dir/tests/host-check/emberlune_host_check" --bundle "$bundle"
fi
bash scripts/validate-vst3.sh "$bundle" "$build_dir/validator.log"
echo "The whole suite passed against JUCE 8 ($juce_dir)."
