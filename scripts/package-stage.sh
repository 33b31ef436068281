#!/usr/bin/env bash
# The release as a user gets it: makes dist/ with scripts/package.sh, installs the Debian
# package for real, checks what it installed in the places hosts look, runs Steinberg's
# validator (built from Debian's VST3 SDK source) on the installed VST3, and removes the package
# again (also when a check fails), checking that none of its files stay behind.
#   package-stage.sh [BUILD_DIR]
# The build folder must hold the test command's build (the host check and the LV2 host
# tests run from it).
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-${EMBERLUNE_BUILD_DIR:-build}}

EMBERLUNE_BUILD_DIR="$build_dir" bash scripts/package.sh

if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; else sudo=""; fi
export DEBIAN_FRONTEND=noninteractive
source scripts/project-settings.sh
version=$project_version
dist=$(cd "${EMBERLUNE_DIST_DIR:-dist}" && pwd)
deb=$dist/emberlune_${version}_amd64.deb
fail() { echo "package-stage: $*" >&2; exit 1; }

if dpkg-query -W -f='${Status}' emberlune 2>/dev/null | grep -q "install ok installed"; then
    fail "emberlune is installed on this machine already; this stage installs and removes it, so remove it first (dpkg -r emberlune)"
fi

installed_files=$(mktemp)
cleanup() {
    # Whatever state a failed step left the package in, it goes.
    if dpkg -s emberlune >/dev/null 2>&1; then
        $sudo dpkg --purge emberlune >/dev/null || echo "package-stage: could not remove the emberlune package; remove it by hand" >&2
    fi
    rm -f "$installed_files"
}
trap cleanup EXIT

echo "== Installing $(basename "$deb") =="
# apt resolves the run-time dependencies the package declares.
$sudo apt-get install -y -qq --no-install-recommends "$deb" >/dev/null || fail "installing the package failed"
dpkg -L emberlune > "$installed_files"

for path in /usr/lib/vst3/Emberlune.vst3/Contents/x86_64-linux/Emberlune.so /usr/lib/lv2/Emberlune.lv2/manifest.ttl \
            /usr/bin/emberlune /usr/bin/emberlune-render /usr/share/applications/emberlune.desktop \
            /usr/share/icons/hicolor/scalable/apps/emberlune.svg /usr/share/icons/hicolor/256x256/apps/emberlune.png \
            /usr/share/man/man1/emberlune.1.gz /usr/share/man/man1/emberlune-render.1.gz \
            /usr/share/doc/emberlune/copyright /usr/share/doc/emberlune/manual/index.html; do
    [ -e "$path" ] || fail "the package installed no $path"
done

echo "== The installed programs and plug-ins =="
# Every library they link is declared: the package that ships it is in Depends (as
# dpkg-shlibdeps computed them), so that apt brings it on a machine without it.
depends=$(dpkg-deb -f "$deb" Depends)
depended_packages=$(tr ',|' '\n\n' <<<"$depends" | awk 'NF { print $1 }')
for binary in /usr/bin/emberlune /usr/bin/emberlune-render /usr/lib/vst3/Emberlune.vst3/Contents/x86_64-linux/Emberlune.so \
              /usr/lib/lv2/Emberlune.lv2/libEmberlune.so; do
    needed=$(objdump -p "$binary" | awk '$1 == "NEEDED" { print $2 }')
    [ -n "$needed" ] || fail "$binary links no libraries at all"
    resolved=$(ldd "$binary")
    for lib in $needed; do
        # The dynamic loader belongs to the C library's package.
        if [[ $lib == ld-linux* ]]; then
            grep -qxF libc6 <<<"$depended_packages" || fail "$binary needs the C library, which Depends does not list"
            continue
        fi
        path=$(awk -v lib="$lib" '$1 == lib && $2 == "=>" { print $3 }' <<<"$resolved")
        [ -n "$path" ] && [ "$path" != "not" ] || fail "$binary needs $lib, which is not installed"
        # dpkg knows a library by the path its package ships it at (/lib or /usr/lib).
        owner=""
        for candidate in "$path" "$(readlink -f "$path")" "${path#/usr}" "/usr${path}"; do
            owner=$(dpkg -S "$candidate" 2>/dev/null | head -n 1 | cut -d: -f1) && [ -n "$owner" ] && break
        done
        [ -n "$owner" ] || fail "no package ships $path, which $binary needs"
        grep -qxF "$owner" <<<"$depended_packages" || fail "$binary needs $lib from $owner, which Depends does not list ($depends)"
    done
done
echo "every library the binaries link comes from a package in Depends"

actual=$(/usr/bin/emberlune-render --version)
[ "$actual" = "emberlune-render $version" ] || fail "emberlune-render --version says '$actual', not 'emberlune-render $version'"

echo "== The installed manual, in a real browser =="
# Debian's Chromium, headless and offline, reads the installed copy; the screenshots go
# with the test output. The checks are first shown to refuse pages broken on purpose.
bash scripts/setup.sh manual browser
/usr/bin/python3 tests/manual/check_manual.py --self-test /usr/bin/emberlune-render || fail "the manual's checks let a broken page through"
/usr/bin/python3 tests/manual/check_manual.py /usr/share/doc/emberlune/manual/index.html /usr/bin/emberlune-render \
    "$build_dir/manual-check" || fail "the installed manual does not read as it should"
/usr/bin/emberlune-render --help | grep -qF "/usr/share/doc/emberlune/manual/index.html" ||
    fail "emberlune-render --help does not say where the manual is"
for page in emberlune emberlune-render; do
    zcat "/usr/share/man/man1/$page.1.gz" | grep -qF "manual/index.html" || fail "the manual page of $page does not say where the manual is"
done
echo "$actual"
zcat /usr/share/man/man1/emberlune-render.1.gz | grep -qF -- '\-\-preset' || fail "the renderer's manual page does not describe its options"

# A preset saved in a user's data folder (here a temporary one) is found by the installed
# renderer by name, and sounds as its settings given one by one do.
user_data=$(mktemp -d)
mkdir -p "$user_data/Tarnwick/Emberlune/Presets"
cat > "$user_data/Tarnwick/Emberlune/Presets/Release Check.emberlune-preset" <<'PRESET'
{
  "plugin": "Emberlune",
  "version": "1.0.0",
  "parameters": {
    "decay": 7.5,
    "predelay": 120,
    "damping": 15,
    "highCut": 4000
  }
}
PRESET
listing=$(XDG_DATA_HOME="$user_data" /usr/bin/emberlune-render --list)
grep -qxF "  Release Check" <<<"$listing" || fail "the installed renderer does not list the user's preset: $listing"
XDG_DATA_HOME="$user_data" /usr/bin/emberlune-render --demo "$user_data/by-name.wav" --tail 0 --preset "release check" >/dev/null ||
    fail "the installed renderer did not render with the user's preset"
/usr/bin/emberlune-render --demo "$user_data/by-file.wav" --tail 0 \
    --preset-file "$user_data/Tarnwick/Emberlune/Presets/Release Check.emberlune-preset" >/dev/null ||
    fail "the installed renderer did not render with --preset-file"
/usr/bin/emberlune-render --demo "$user_data/by-settings.wav" --tail 0 \
    --set decay=7.5 --set predelay=120 --set damping=15 --set highCut=4000 >/dev/null ||
    fail "the installed renderer did not render with the same settings"
cmp -s "$user_data/by-name.wav" "$user_data/by-settings.wav" || fail "the user's preset does not sound as its settings"
cmp -s "$user_data/by-file.wav" "$user_data/by-settings.wav" || fail "--preset-file does not sound as the preset's settings"
rm -rf "$user_data"
echo "the installed renderer finds a preset saved in the user's data folder"

# The installed VST3 in our own host on JUCE's hosting (editor included, under Xvfb), and
# the installed LV2 in our lilv host.
timeout 600 xvfb-run -a "$build_dir/tests/host-check/emberlune_host_check" --bundle /usr/lib/vst3/Emberlune.vst3 ||
    fail "the host check failed on the installed VST3"
EMBERLUNE_LV2_BUNDLE_UNDER_TEST=/usr/lib/lv2/Emberlune.lv2 "$build_dir/tests/emberlune_lv2_host_tests" --gtest_brief=1 ||
    fail "the LV2 host tests failed on the installed LV2"

bash scripts/validate-vst3.sh /usr/lib/vst3/Emberlune.vst3 "$build_dir/validator-installed.log" ||
    fail "Steinberg's validator failed on the installed VST3"

echo "== Removing the package =="
$sudo dpkg --purge emberlune >/dev/null || fail "removing the package failed"
left=()
while IFS= read -r path; do
    # Folders the package shares with others (/usr/bin, /usr/lib/lv2...) may stay.
    if [ -f "$path" ] || [ -L "$path" ]; then
        left+=("$path")
    elif [ -d "$path" ] && [[ $path == */Emberlune.vst3* || $path == */Emberlune.lv2* || $path == /usr/share/doc/emberlune* ]]; then
        left+=("$path")
    fi
done < "$installed_files"
[ ${#left[@]} -eq 0 ] || fail "removing the package left: ${left[*]}"
echo "removed: none of the package's files stay"
