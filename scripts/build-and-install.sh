#!/usr/bin/env bash
# Sets up the machine, builds Emberlune in Release, installs the plug-in into the
# user's plug-in folder and renders a demonstration through it.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

build_dir=${EMBERLUNE_BUILD_DIR:-build}
# Only what this command installs and runs: the plug-ins, the application and the
# renderer, which share one compiled copy of JUCE. The tests, the test hosts and the
# benchmarks are the test command's.
source scripts/builds.sh
configure_build install "$build_dir"
cmake --build "$build_dir" --target Emberlune_VST3 Emberlune_LV2 Emberlune_Standalone emberlune-render

artefacts="$build_dir/Emberlune_artefacts/Release"
vst3_dir="$HOME/.vst3"
mkdir -p "$vst3_dir"
rm -rf "$vst3_dir/Emberlune.vst3"
cp -R "$artefacts/VST3/Emberlune.vst3" "$vst3_dir/"

lv2_dir="$HOME/.lv2"
mkdir -p "$lv2_dir"
rm -rf "$lv2_dir/Emberlune.lv2"
cp -R "$artefacts/LV2/Emberlune.lv2" "$lv2_dir/"

echo "Installed the VST3 plug-in: $vst3_dir/Emberlune.vst3"
echo "Installed the LV2 plug-in:  $lv2_dir/Emberlune.lv2"
echo "Standalone application:    $(cd "$artefacts/Standalone" && pwd)/Emberlune"
renderer="$(cd "$build_dir/source/render" && pwd)/emberlune-render"
echo "Offline renderer:          $renderer"
echo

demo="$(cd "$build_dir" && pwd)/emberlune-demo.wav"
"$renderer" --demo "$demo" --snapshot "${demo%.wav}.png" --force
