# Sourced by the scripts: every build they make, each defined here once with all of its
# options.
#
#   configure_build NAME DIR [CMAKE_ARGS...]
#   emberlune_build_options NAME     the build's CMake arguments, one to a line
#
# CMake's cache keeps whatever options a folder was last configured with, and several
# scripts share a folder (build/: the test command, the install command and the release),
# so each build of ours sets every option of ours, not only those it changes from the
# default: whatever configured the folder before, it gets exactly what it needs.
# Arguments after the folder come next (where things are: a framework, a prefix), then
# the user's own, which win: EMBERLUNE_CMAKE_ARGS for our native builds,
# EMBERLUNE_WINDOWS_CMAKE_ARGS for the cross build (a native build's compiler would not
# fit it).
#
#   release    the test command's and the release's: the plug-ins in every format, the
#              renderer, the tests with the VST3 test hosts, the host check, the benchmarks
#   install    what the install command installs and runs: plug-ins and renderer only
#   juce8      the test command's against JUCE 8 (pass -DEMBERLUNE_JUCE_DIR=...), without
#              the standalone application and the benchmarks, which no test there runs
#   reference  the Linux VST3 and host check that the Windows checks compare against
#   windows    the Windows VST3 and host check, cross-compiled with MinGW-w64 against
#              Debian's JUCE (pass -DEMBERLUNE_MINGW_PREFIX=..., the image libraries
#              scripts/windows/dependencies.sh builds)
#   asan       the unit suite and the fuzzers under AddressSanitizer and UBSan (clang)
#   tsan       the threaded scenarios under ThreadSanitizer (clang)
#   validator, validator-windows
#              Steinberg's VST3 validator for this machine, and cross-compiled for Windows
#              as our bundle is (pass -DVST3_SDK_ROOT=..., an unpacked VST3 SDK); none of
#              our options, nor the user's, apply to it

emberlune_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
emberlune_mingw_toolchain=$emberlune_root/cmake/toolchains/x86_64-w64-mingw32.cmake

emberlune_default_build_date() {
    sed -n 's/^set(EMBERLUNE_BUILD_DATE "\([0-9-]*\)".*/\1/p' "$emberlune_root/CMakeLists.txt"
}

# Prints the arguments of one build, one to a line, the source folder first; fails on a
# name it does not know.
emberlune_build_options() {
    local name=$1 on=ON off=OFF
    local date=${EMBERLUNE_BUILD_DATE:-$(emberlune_default_build_date)}
    local sanitizers="" fuzzing=$off formats="VST3;LV2;Standalone" renderer=$on tests=$on host_check=$on
    local test_hosts=$on benchmarks=$on build_type=Release
    local extra=()
    case "$name" in
        release) ;;
        install) tests=$off host_check=$off test_hosts=$off benchmarks=$off ;;
        juce8) formats="VST3;LV2" benchmarks=$off ;;
        # The host check is built on the test hosts' copy of the framework.
        reference) formats=VST3 tests=$off benchmarks=$off ;;
        windows)
            formats=VST3 renderer=$off tests=$off benchmarks=$off
            # Debian's JUCE is the build machine's package, where the cross toolchain's
            # package search (MinGW's sysroot and the prefix only) does not look.
            local juce_dir
            juce_dir=$(dirname "$(dpkg -L juce-tools juce-modules-source 2>/dev/null | grep -m1 '/JUCEConfig\.cmake$' || true)")
            [ -f "$juce_dir/JUCEConfig.cmake" ] ||
                { echo "builds.sh: Debian's JUCE CMake package folder not found (juce-tools)" >&2; return 1; }
            extra=("-DCMAKE_TOOLCHAIN_FILE=$emberlune_mingw_toolchain" "-DJUCE_DIR=$juce_dir")
            ;;
        asan|tsan)
            formats=VST3 renderer=$off host_check=$off test_hosts=$off benchmarks=$off build_type=RelWithDebInfo
            sanitizers=address,undefined fuzzing=$on
            [ "$name" = tsan ] && sanitizers=thread fuzzing=$off
            # Line tables are all the sanitizers' reports need to name files and lines,
            # and take a fraction of full debug information's compile time.
            extra=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
                   "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -gline-tables-only -DNDEBUG"
                   "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -gline-tables-only -DNDEBUG")
            ;;
        validator|validator-windows)
            # The SDK's own build of its validator alone (tools/vst3-validator says how).
            printf '%s\n' -S "$emberlune_root/tools/vst3-validator" -G Ninja -DCMAKE_BUILD_TYPE=Release \
                -DSMTG_RUN_VST_VALIDATOR=OFF
            [ "$name" = validator ] || echo "-DCMAKE_TOOLCHAIN_FILE=$emberlune_mingw_toolchain"
            return 0
            ;;
        *) echo "builds.sh: no build '$name' (release, install, juce8, reference, windows, asan, tsan, validator, validator-windows)" >&2; return 2 ;;
    esac
    printf '%s\n' -S "$emberlune_root" -G Ninja "-DCMAKE_BUILD_TYPE=$build_type" "${extra[@]}" \
        "-DEMBERLUNE_PLUGIN_FORMATS=$formats" "-DEMBERLUNE_BUILD_RENDERER=$renderer" \
        "-DEMBERLUNE_BUILD_TESTS=$tests" "-DEMBERLUNE_BUILD_HOST_CHECK=$host_check" \
        "-DEMBERLUNE_BUILD_TEST_HOSTS=$test_hosts" "-DEMBERLUNE_BUILD_BENCHMARKS=$benchmarks" \
        "-DEMBERLUNE_SANITIZERS=$sanitizers" "-DEMBERLUNE_FUZZING=$fuzzing" \
        "-DEMBERLUNE_JUCE_DIR=" "-DEMBERLUNE_COPY_PLUGIN_AFTER_BUILD=OFF" "-DEMBERLUNE_BUILD_DATE=$date"
}

configure_build() {
    local name=$1 dir=$2
    shift 2
    local options user_args
    options=$(emberlune_build_options "$name") || return
    local args=()
    mapfile -t args <<<"$options"
    case "$name" in
        windows) user_args=${EMBERLUNE_WINDOWS_CMAKE_ARGS:-} ;;
        validator|validator-windows) user_args="" ;;
        *) user_args=${EMBERLUNE_CMAKE_ARGS:-} ;;
    esac
    # shellcheck disable=SC2086 # the user's arguments are a list of arguments
    cmake "${args[@]}" -B "$dir" "$@" $user_args
}
