#!/usr/bin/env bash
# Makes the Windows installer and zip of a built Emberlune.vst3 and the user's manual:
#   make-windows-installer.sh BUNDLE MANUAL_DIR VERSION OUT_DIR
# writes OUT_DIR/Emberlune-VERSION-win64-setup.exe and OUT_DIR/Emberlune-VERSION-win64.zip.
# The installer puts the manual in Program Files\Tarnwick\Emberlune\Manual; the zip holds
# it as a folder "Manual" beside the bundle.
set -euo pipefail

usage="usage: make-windows-installer.sh BUNDLE MANUAL_DIR VERSION OUT_DIR"
[ $# -eq 4 ] || { echo "$usage" >&2; exit 2; }
# The paths as given, from where the script was called.
[ -d "$1" ] || { echo "make-windows-installer: no folder $1" >&2; exit 1; }
[ -f "$2/index.html" ] || { echo "make-windows-installer: no manual at $2 (cmake --build BUILD --target manual)" >&2; exit 1; }
bundle=$(cd "$1" && pwd)
manual=$(cd "$2" && pwd)
version=$3
mkdir -p "$4"
out=$(cd "$4" && pwd)

cd "$(dirname "$0")/.."
root=$PWD
[ -f "$bundle/Contents/x86_64-win/Emberlune.vst3" ] || { echo "make-windows-installer: no Windows bundle at $bundle" >&2; exit 1; }
[[ $version =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]] || { echo "make-windows-installer: version '$version' is not X.Y.Z" >&2; exit 1; }
command -v makensis >/dev/null || { echo "make-windows-installer: makensis not found (Debian package nsis)" >&2; exit 1; }

source scripts/project-settings.sh

setup=$out/Emberlune-$version-win64-setup.exe
makensis -V2 -DVERSION="$version" -DBUNDLE="$bundle" -DOUTFILE="$setup" \
    -DMAKER="$maker_name" -DMAKER_URL="$maker_url" -DLICENCE="$root/LICENSE" -DMANUAL="$manual" packaging/windows/emberlune.nsi

zip=$out/Emberlune-$version-win64.zip
rm -f "$zip"
# The zip's folders by their names in it: the bundle, and the manual as "Manual".
staging=$(mktemp -d)
trap 'rm -rf "$staging"' EXIT
cp -r "$bundle" "$staging/"
cp -r "$manual" "$staging/Manual"
cp "$root/LICENSE" "$staging/"
(cd "$staging" && python3 -m zipfile -c "$zip" "$(basename "$bundle")" Manual LICENSE)
echo "installer: $setup"
echo "zip: $zip"
