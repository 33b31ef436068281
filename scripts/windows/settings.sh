# Sourced by build-windows.sh and each of its jobs (scripts/windows/*.sh): where the
# Windows build's folders are, and how a job reports. Settings, all optional:
#   EMBERLUNE_WINDOWS_BUILD_DIR  cross build folder             (default build-windows)
#   EMBERLUNE_WINDOWS_DEPS_DIR   libpng/libjpeg sources, prefix  (default build-windows-deps)
#   EMBERLUNE_LINUX_BUILD_DIR    an existing native build to take the Linux bundle and
#                                host from (default: a VST3-only build made in
#                                $EMBERLUNE_WINDOWS_BUILD_DIR-linux)
#   EMBERLUNE_JOBS               parallel compile jobs          (default 2)
#   EMBERLUNE_WINDOWS_TOLERANCE  how far the Windows renders may stand from the Linux
#                                ones (default 1e-6)
# The caller is at the top of the clone.

win_dir=${EMBERLUNE_WINDOWS_BUILD_DIR:-build-windows}
deps_dir=${EMBERLUNE_WINDOWS_DEPS_DIR:-build-windows-deps}
linux_dir=${EMBERLUNE_LINUX_BUILD_DIR:-${win_dir}-linux}
jobs=${EMBERLUNE_JOBS:-2}
tolerance=${EMBERLUNE_WINDOWS_TOLERANCE:-1e-6}
triple=x86_64-w64-mingw32

mkdir -p "$win_dir" "$deps_dir"
win_dir=$(cd "$win_dir" && pwd)
deps_dir=$(cd "$deps_dir" && pwd)
prefix=$deps_dir/prefix

bundle=$win_dir/Emberlune_artefacts/Release/VST3/Emberlune.vst3
dll=$bundle/Contents/x86_64-win/Emberlune.vst3
host_exe=$win_dir/tests/host-check/emberlune_host_check.exe
# The Linux host's renders and saved state, which the Windows host compares with.
reference=$win_dir/reference

# build-windows.sh's start, so that every job's steps count from it.
export EMBERLUNE_WINDOWS_STARTED=${EMBERLUNE_WINDOWS_STARTED:-$(date +%s)}
step() { echo "== $* ($(( $(date +%s) - EMBERLUNE_WINDOWS_STARTED )) s) =="; }
fail() { echo "build-windows: $*" >&2; exit 1; }
