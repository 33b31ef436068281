#!/usr/bin/env bash
# Sets up the machine, builds everything and runs the whole test suite: the CTest suite
# of the Release build, then the plug-in hosted in Ardour, headless and then in Ardour's
# own windows, then the release packages
# installed and checked, then the Windows x64 build and its installer checked under Wine,
# then the whole suite against JUCE 8, then the unit suite under AddressSanitizer and
# UndefinedBehaviorSanitizer with bounded runs of the saved-state and preset-file fuzzers, then the
# threaded scenarios under ThreadSanitizer, then the editor's CPU share in a real window. Any
# failure or sanitizer report fails it.
#
# The stages run in that order. What later stages build (the Windows bundle, the JUCE 8
# build, the sanitizer builds, Steinberg's validators) and the packages and sources they
# need are made meanwhile in the background at the lowest priority, so that both cores
# work while the stages in front run single-threaded. Each stage prints its time, and the
# run ends with a line of them all.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/stage-clock.sh
source scripts/builds.sh

build_dir=${EMBERLUNE_BUILD_DIR:-build}
skipped() { [ "${1:-0}" = 1 ]; }

# ---------------------------------------------------------------------------------------
# The work of later stages, queued for the background.

prefetch() {
    # The packages of every later stage in one apt run, and the Debian source packages
    # they build from.
    local groups=()
    skipped "${EMBERLUNE_SKIP_DAW:-0}" || groups+=(daw)
    skipped "${EMBERLUNE_SKIP_PACKAGES:-0}" || groups+=(packaging manual browser)
    skipped "${EMBERLUNE_SKIP_WINDOWS:-0}" || groups+=(windows)
    skipped "${EMBERLUNE_SKIP_JUCE8:-0}" || groups+=(juce8)
    [ ${#groups[@]} -eq 0 ] || bash scripts/setup.sh "${groups[@]}"
    skipped "${EMBERLUNE_SKIP_JUCE8:-0}" || bash scripts/check-juce8.sh --only fetch
}

validator_build() {
    bash scripts/build-vst3-validator.sh linux
}

windows_build() {
    # The same configuration the release and the Windows stage use, which then find it built.
    EMBERLUNE_WINDOWS_CHECKS=0 bash scripts/build-windows.sh
    bash scripts/build-vst3-validator.sh windows
}

# The JUCE 8 build tests its bundle with the release build's VST3 test hosts, which meet
# the plug-in only through the bundle: it compiles no second copy of JUCE with hosting.
export EMBERLUNE_TEST_HOSTS_DIR="$build_dir"

juce8_build() {
    bash scripts/check-juce8.sh --only build
}

sanitizer_build() {
    local name=$1 dir=$2
    shift 2
    configure_build "$name" "$dir"
    cmake --build "$dir" --target "$@"
}

asan_dir=${build_dir}-asan
tsan_dir=${build_dir}-tsan
asan_build() {
    sanitizer_build asan "$asan_dir" emberlune_tests emberlune_state_fuzzer emberlune_preset_fuzzer
}
tsan_build() {
    # Only the threaded scenarios run under ThreadSanitizer: their own small test program.
    sanitizer_build tsan "$tsan_dir" emberlune_thread_tests
}

# ---------------------------------------------------------------------------------------
# The stages.

release_suite() {
    configure_build release "$build_dir"
    cmake --build "$build_dir"
    ctest --test-dir "$build_dir" --output-on-failure --no-tests=error
    await validator_build
    bash scripts/validate-vst3.sh "$build_dir/Emberlune_artefacts/Release/VST3/Emberlune.vst3" "$build_dir/validator.log"
}

# A real DAW: Ardour, headless, hosts the VST3 and LV2 bundles through save, reopen and
# export.
ardour_stage() {
    bash scripts/ardour-stage.sh "$build_dir"
}

# Ardour's own windows on a virtual screen, driven as a user drives them: keys, typing,
# the knob's menu, reopening the plug-in's window, and what a closed editor costs.
ardour_gui_stage() {
    bash scripts/ardour-stage.sh --gui "$build_dir"
}


# The release as a user gets it: the Debian package, Windows installer and zip made in
# dist/, the package installed for real and checked where hosts look (Steinberg's
# validator included), then removed again.
package_stage() {
    bash scripts/package-stage.sh "$build_dir"
}

# The Windows x64 build, cross-compiled with MinGW-w64 and run under Wine against
# references the Linux build above writes.
windows_stage() {
    EMBERLUNE_LINUX_BUILD_DIR="$build_dir" bash scripts/build-windows.sh
}

# The whole suite and the validator again, built against Debian 13's JUCE 8.
juce8_stage() {
    bash scripts/check-juce8.sh --only test
}

asan_stage() {
    export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:halt_on_error=1
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:suppressions=$PWD/tests/sanitizers/ubsan.supp
    "$asan_dir/tests/emberlune_tests" --gtest_brief=1

    # A fixed seed and number of runs make the fuzzing stage the same on every run, so a
    # submission passes or fails on its own merits; EMBERLUNE_FUZZ_SEED and
    # EMBERLUNE_FUZZ_RUNS explore further. Each fuzzer is single-threaded: the two run
    # side by side, each on a core, and each keeps its own log.
    local corpus seed=${EMBERLUNE_FUZZ_SEED:-1}
    corpus=$(mktemp -d)
    mkdir -p "$corpus/state" "$corpus/presets"
    echo "Saved-state fuzzer: seed $seed, ${EMBERLUNE_FUZZ_RUNS:-50000} runs"
    echo "Preset-file fuzzer: seed $seed, ${EMBERLUNE_PRESET_FUZZ_RUNS:-200000} runs"
    local state_status=0 preset_status=0
    EMBERLUNE_FUZZ_SEED_DIR="$corpus/state" "$asan_dir/fuzz/emberlune_state_fuzzer" \
        -seed="$seed" -runs="${EMBERLUNE_FUZZ_RUNS:-50000}" -max_total_time=600 \
        -timeout=10 -print_final_stats=1 "$corpus/state" >"$corpus/state.log" 2>&1 &
    local state_pid=$!
    EMBERLUNE_FUZZ_SEED_DIR="$corpus/presets" "$asan_dir/fuzz/emberlune_preset_fuzzer" \
        -seed="$seed" -runs="${EMBERLUNE_PRESET_FUZZ_RUNS:-200000}" -max_total_time=300 \
        -timeout=10 -print_final_stats=1 "$corpus/presets" >"$corpus/presets.log" 2>&1 || preset_status=$?
    wait "$state_pid" || state_status=$?
    # A failing fuzzer's whole report; of a passing one, its final statistics.
    local name
    for name in state presets; do
        local status=$state_status
        [ "$name" = presets ] && status=$preset_status
        echo "-- $name fuzzer: exit $status --"
        if [ "$status" -eq 0 ]; then grep -E "^(INFO: Seed|Done|stat::)" "$corpus/$name.log"; else cat "$corpus/$name.log"; fi
    done
    rm -rf "$corpus"
    [ "$state_status" -eq 0 ] && [ "$preset_status" -eq 0 ]
}

tsan_stage() {
    export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
    # Every test of the threaded scenarios' program, by its label; none found is a
    # failure. This TSan release needs the classic address-space layout.
    setarch "$(uname -m)" -R ctest --test-dir "$tsan_dir" -L '^threads$' --no-tests=error --output-on-failure
}

# ---------------------------------------------------------------------------------------

stage "Setup" bash scripts/setup.sh build

queue=(prefetch validator_build)
sanitizers=1
skipped "${EMBERLUNE_SKIP_SANITIZERS:-0}" && sanitizers=0
# The release stage makes the Windows installer too, unless Windows is left out.
skipped "${EMBERLUNE_SKIP_WINDOWS:-0}" || queue+=(windows_build)
skipped "${EMBERLUNE_SKIP_JUCE8:-0}" || queue+=(juce8_build)
[ "$sanitizers" = 0 ] || queue+=(asan_build tsan_build)
background_queue "${queue[@]}"

stage "Release build and suite" release_suite

if ! skipped "${EMBERLUNE_SKIP_DAW:-0}"; then
    await prefetch
    stage "Ardour" ardour_stage
    stage "Ardour's GUI" ardour_gui_stage
fi

if ! skipped "${EMBERLUNE_SKIP_PACKAGES:-0}"; then
    await prefetch
    skipped "${EMBERLUNE_SKIP_WINDOWS:-0}" || await windows_build
    stage "Release packages" package_stage
fi

if ! skipped "${EMBERLUNE_SKIP_WINDOWS:-0}"; then
    await windows_build
    stage "Windows x64 under Wine" windows_stage
fi

if ! skipped "${EMBERLUNE_SKIP_JUCE8:-0}"; then
    await juce8_build
    stage "JUCE 8" juce8_stage
fi

if [ "$sanitizers" = 1 ]; then
    await asan_build
    stage "AddressSanitizer, UBSan and fuzzers" asan_stage
    await tsan_build
    stage "ThreadSanitizer" tsan_stage
fi

# What the editor costs to keep open, in a real window with audio playing, once nothing
# else runs beside it: the release build's bundle at 100 % and at a desktop's 125 %, and
# JUCE 8's, at 100 %, in the same host.
editor_cpu_stage() {
    bash scripts/measure-editor-cpu.sh "$build_dir"
    if ! skipped "${EMBERLUNE_SKIP_JUCE8:-0}"; then
        bash scripts/measure-editor-cpu.sh --scales 1 "$build_dir" \
            "${EMBERLUNE_JUCE8_BUILD_DIR:-build-juce8}/Emberlune_artefacts/Release/VST3/Emberlune.vst3"
    fi
}
stage "Editor CPU in a real window" editor_cpu_stage

echo "All test stages passed."
