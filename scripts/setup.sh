#!/usr/bin/env bash
# Installs the Debian packages a part of the work needs, by group:
#   build      the build and the test suite (the default)
#   daw        the Ardour stages: Ardour 7, and for its GUI a virtual screen, openbox,
#              xdotool, the X window tools and ImageMagick's screen grabs
#   packaging  the release packages: Debian packaging tools, lintian, NSIS
#   windows    the Windows cross-build and its checks: MinGW-w64, Wine
#   juce8      unpacking Debian 13's JUCE 8 source package
#   manual     making the user's manual: Python's matplotlib and numpy, and its fonts
#   browser    reading the manual as a reader does: Debian's Chromium
#   setup.sh [GROUP...]
# Idempotent and quiet: when everything is present it prints nothing and never touches
# the package lists. One call with several groups runs apt once for all of them.
set -euo pipefail

build=(
    build-essential cmake ninja-build ccache pkg-config
    juce-modules-source juce-tools
    libasound2-dev libfreetype-dev libfontconfig1-dev libx11-dev libxcomposite-dev
    libxcursor-dev libxext-dev libxinerama-dev libxrandr-dev libxrender-dev
    libgl-dev libcurl4-openssl-dev
    libflac-dev libvorbis-dev libogg-dev libpng-dev libjpeg-dev zlib1g-dev
    libgtest-dev libgmock-dev libbenchmark-dev liblilv-dev lv2-dev
    libxtst-dev xvfb xauth clang libclang-rt-14-dev
    # The fonts the tests draw with, and each sans-serif face they check the editor in.
    fonts-dejavu-core fonts-liberation fonts-liberation2 ttf-bitstream-vera fonts-freefont-ttf
)
daw=(ardour xvfb xauth openbox xdotool x11-utils imagemagick)
packaging=(dpkg-dev fakeroot lintian help2man librsvg2-bin nsis python3)
windows=(
    g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
    mingw-w64-x86-64-dev libz-mingw-w64-dev
    wine wine64 fonts-wine
    dpkg-dev xvfb xauth nsis python3
)
juce8=(dpkg-dev)
manual=(python3 python3-matplotlib python3-numpy fonts-dejavu-core)
browser=(chromium)

[ $# -gt 0 ] || set -- build
packages=()
for group in "$@"; do
    case "$group" in
        build) packages+=("${build[@]}") ;;
        daw) packages+=("${daw[@]}") ;;
        packaging) packages+=("${packaging[@]}") ;;
        windows) packages+=("${windows[@]}") ;;
        juce8) packages+=("${juce8[@]}") ;;
        manual) packages+=("${manual[@]}") ;;
        browser) packages+=("${browser[@]}") ;;
        *) echo "setup.sh: no package group '$group' (build, daw, packaging, windows, juce8, manual, browser)" >&2; exit 2 ;;
    esac
done

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        [[ " ${missing[*]} " == *" $p "* ]] || missing+=("$p")
    fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}" >&2
if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
else
    sudo=""
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
