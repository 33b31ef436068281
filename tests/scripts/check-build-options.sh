#!/usr/bin/env bash
# Each build the scripts make gets its own options whatever configured its folder
# before: one scratch folder is configured as the builds that share a folder, one after
# another in both orders, and after each its cache must hold exactly the options a fresh
# folder of that build holds.
#   check-build-options.sh SCRATCH_DIR
set -euo pipefail
scratch=${1:?give a scratch folder}
source "$(dirname "$0")/../../scripts/builds.sh"
# A user's own arguments would be the same in every build: this compares the builds.
unset EMBERLUNE_CMAKE_ARGS EMBERLUNE_BUILD_DATE

builds=(release install reference)
root=$(cd "$(dirname "$0")/../.." && pwd)

# Our options: every option() and cache setting of ours in the project's CMake files.
# (The cross toolchain's own setting is where the Windows build's prefix is, given by
# scripts/windows/bundle.sh.)
mapfile -t options < <(find "$root" \( -path "$root/build*" -o -path "$root/cmake/toolchains" -o -path "$root/.git" \) -prune -o \( -name CMakeLists.txt -o -name '*.cmake' \) -print0 |
    xargs -0 grep -hoE '(option\(EMBERLUNE_[A-Z0-9_]+|set\(EMBERLUNE_[A-Z0-9_]+ [^)]* CACHE )' |
    sed -E 's/^(option|set)\((EMBERLUNE_[A-Z0-9_]+).*/\2/' | sort -u)
[ ${#options[@]} -ge 8 ] || { echo "found only ${#options[@]} options of ours: ${options[*]}" >&2; exit 1; }

# Each build names every one of them, so that none is left as another build set it.
for name in "${builds[@]}" juce8 windows asan tsan; do
    given=$(emberlune_build_options "$name")
    for option in "${options[@]}"; do
        grep -q -- "^-D$option=" <<<"$given" || { echo "the $name build does not set $option" >&2; exit 1; }
    done
done

options_of() {
    local pattern
    pattern="^(CMAKE_BUILD_TYPE|$(IFS='|'; echo "${options[*]}")):[A-Z]+="
    grep -E "$pattern" "$1/CMakeCache.txt" | sort
}

rm -rf "$scratch"
mkdir -p "$scratch"
# What the scripts build in each: the build must offer every one of those targets.
declare -A targets=(
    [release]="Emberlune_VST3 Emberlune_LV2 Emberlune_Standalone emberlune-render emberlune_package_files manual
               emberlune_tests emberlune_vst3_host_tests emberlune_lv2_host_tests emberlune_host_check emberlune_benchmarks"
    [install]="Emberlune_VST3 Emberlune_LV2 Emberlune_Standalone emberlune-render"
    [reference]="Emberlune_VST3 emberlune_host_check manual"
)

declare -A fresh
for name in "${builds[@]}"; do
    configure_build "$name" "$scratch/fresh-$name" >"$scratch/fresh-$name.log" 2>&1 ||
        { cat "$scratch/fresh-$name.log"; echo "configuring a fresh $name build failed" >&2; exit 1; }
    fresh[$name]=$(options_of "$scratch/fresh-$name")
    offered=$(ninja -C "$scratch/fresh-$name" -t targets all | sed 's/:.*//')
    for target in ${targets[$name]}; do
        grep -qx -- "$target" <<<"$offered" || { echo "the $name build has no target $target" >&2; exit 1; }
    done
done
# The builds must differ, or this check compares nothing.
[ "${fresh[release]}" != "${fresh[install]}" ] && [ "${fresh[release]}" != "${fresh[reference]}" ] ||
    { echo "the builds' options do not differ" >&2; exit 1; }

failures=0
sequence=(install release reference install reference release install)
for name in "${sequence[@]}"; do
    configure_build "$name" "$scratch/shared" >"$scratch/shared.log" 2>&1 ||
        { cat "$scratch/shared.log"; echo "configuring $name over the folder failed" >&2; exit 1; }
    if ! diff <(echo "${fresh[$name]}") <(options_of "$scratch/shared") >"$scratch/diff"; then
        echo "$name configured over the folder differs from a fresh $name build (< fresh, > over):"
        cat "$scratch/diff"
        failures=$((failures + 1))
    else
        echo "$name: as fresh ($(echo "${fresh[$name]}" | wc -l) options)"
    fi
done
rm -rf "$scratch"
[ "$failures" -eq 0 ]
