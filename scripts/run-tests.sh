#!/usr/bin/env bash
# Sets up the machine, builds everything and runs the whole test suite: the CTest suite
# of the Release build, then the plug-in hosted in Ardour, then the release packages
# installed and checked, then the Windows x64 build and its installer checked under Wine,
# then the whole suite against JUCE 8, then the unit suite under AddressSanitizer and
# UndefinedBehaviorSanitizer with bounded runs of the saved-state and preset-file fuzzers, then the
# threaded scenarios under ThreadSanitizer. Any failure or sanitizer report fails it.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

build_dir=${EMBERLUNE_BUILD_DIR:-build}
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DEMBERLUNE_PLUGIN_FORMATS="VST3;LV2;Standalone" \
    -DEMBERLUNE_BUILD_RENDERER=ON -DEMBERLUNE_BUILD_TESTS=ON -DEMBERLUNE_BUILD_HOST_CHECK=ON \
    -DEMBERLUNE_BUILD_BENCHMARKS=ON ${EMBERLUNE_CMAKE_ARGS:-}
cmake --build "$build_dir"
ctest --test-dir "$build_dir" --output-on-failure
bash scripts/validate-vst3.sh "$build_dir/Emberlune_artefacts/Release/VST3/Emberlune.vst3" "$build_dir/validator.log"

# A real DAW: Ardour, headless, hosts the VST3 and LV2 bundles through save, reopen and
# export (EMBERLUNE_SKIP_DAW=1 leaves it out).
if [ "${EMBERLUNE_SKIP_DAW:-0}" != 1 ]; then
    echo "== Ardour =="
    bash scripts/ardour-stage.sh "$build_dir"
fi

# The release as a user gets it: the Debian package, Windows installer and zip made in
# dist/, the package installed for real and checked where hosts look (Steinberg's
# validator included), then removed again
# (EMBERLUNE_SKIP_PACKAGES=1 leaves it out).
if [ "${EMBERLUNE_SKIP_PACKAGES:-0}" != 1 ]; then
    echo "== Release packages =="
    bash scripts/package-stage.sh "$build_dir"
fi

# The Windows x64 build, cross-compiled with MinGW-w64 and run under Wine against
# references the Linux build above writes (EMBERLUNE_SKIP_WINDOWS=1 leaves it out).
if [ "${EMBERLUNE_SKIP_WINDOWS:-0}" != 1 ]; then
    echo "== Windows x64 build under Wine =="
    EMBERLUNE_LINUX_BUILD_DIR="$build_dir" bash scripts/build-windows.sh
fi

# The whole suite and the validator again, built against Debian 13's JUCE 8
# (EMBERLUNE_SKIP_JUCE8=1 leaves it out).
if [ "${EMBERLUNE_SKIP_JUCE8:-0}" != 1 ]; then
    echo "== JUCE 8 =="
    bash scripts/check-juce8.sh
fi

if [ "${EMBERLUNE_SKIP_SANITIZERS:-0}" = 1 ]; then
    exit 0
fi

sanitizer_build() {
    local dir=$1 sanitizers=$2 fuzzing=$3
    shift 3
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
        -DEMBERLUNE_SANITIZERS="$sanitizers" -DEMBERLUNE_FUZZING="$fuzzing" \
        -DEMBERLUNE_BUILD_RENDERER=OFF -DEMBERLUNE_PLUGIN_FORMATS=VST3 -DEMBERLUNE_BUILD_TESTS=ON
    cmake --build "$dir" --target "$@"
}

echo "== AddressSanitizer + UndefinedBehaviorSanitizer =="
asan_dir=${build_dir}-asan
sanitizer_build "$asan_dir" address,undefined ON emberlune_tests emberlune_state_fuzzer emberlune_preset_fuzzer
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:halt_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:suppressions=$PWD/tests/sanitizers/ubsan.supp
"$asan_dir/tests/emberlune_tests" --gtest_brief=1

# A fixed seed and number of runs make the fuzzing stage the same on every run, so a
# submission passes or fails on its own merits; EMBERLUNE_FUZZ_SEED and
# EMBERLUNE_FUZZ_RUNS explore further.
echo "== Saved-state fuzzer (seed ${EMBERLUNE_FUZZ_SEED:-1}, ${EMBERLUNE_FUZZ_RUNS:-50000} runs) =="
corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
EMBERLUNE_FUZZ_SEED_DIR="$corpus" "$asan_dir/fuzz/emberlune_state_fuzzer" \
    -seed="${EMBERLUNE_FUZZ_SEED:-1}" -runs="${EMBERLUNE_FUZZ_RUNS:-50000}" -max_total_time=600 \
    -timeout=10 -print_final_stats=1 "$corpus"

echo "== Preset-file fuzzer (seed ${EMBERLUNE_FUZZ_SEED:-1}, ${EMBERLUNE_PRESET_FUZZ_RUNS:-200000} runs) =="
preset_corpus="$corpus/presets"
mkdir -p "$preset_corpus"
EMBERLUNE_FUZZ_SEED_DIR="$preset_corpus" "$asan_dir/fuzz/emberlune_preset_fuzzer" \
    -seed="${EMBERLUNE_FUZZ_SEED:-1}" -runs="${EMBERLUNE_PRESET_FUZZ_RUNS:-200000}" -max_total_time=300 \
    -timeout=10 -print_final_stats=1 "$preset_corpus"

echo "== ThreadSanitizer =="
tsan_dir=${build_dir}-tsan
sanitizer_build "$tsan_dir" thread OFF emberlune_tests
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
# This TSan release needs the classic address-space layout.
setarch "$(uname -m)" -R "$tsan_dir/tests/emberlune_tests" --gtest_filter='Threads.*:SpectrumDisplay.DisplaysComeAndGo*' --gtest_brief=1

echo "All test stages passed."
