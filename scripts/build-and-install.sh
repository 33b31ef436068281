#!/usr/bin/env bash
# Sets up the machine, builds Emberlune in Release and installs the VST3 bundle into
# the user's plug-in folder.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

build_dir=${EMBERLUNE_BUILD_DIR:-build}
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release ${EMBERLUNE_CMAKE_ARGS:-}
cmake --build "$build_dir" --target Emberlune_VST3 Emberlune_Standalone

artefacts="$build_dir/Emberlune_artefacts/Release"
vst3_dir="$HOME/.vst3"
mkdir -p "$vst3_dir"
rm -rf "$vst3_dir/Emberlune.vst3"
cp -R "$artefacts/VST3/Emberlune.vst3" "$vst3_dir/"

echo "Installed the VST3 plug-in: $vst3_dir/Emberlune.vst3"
echo "Standalone application:    $(cd "$artefacts/Standalone" && pwd)/Emberlune"
