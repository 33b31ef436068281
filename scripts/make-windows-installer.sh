#!/usr/bin/env bash
# Makes the Windows installer and zip of a built Emberlune.vst3:
#   make-windows-installer.sh BUNDLE VERSION OUT_DIR
# writes OUT_DIR/Emberlune-VERSION-win64-setup.exe and OUT_DIR/Emberlune-VERSION-win64.zip.
set -euo pipefail

[ $# -eq 3 ] || { echo "usage: make-windows-installer.sh BUNDLE VERSION OUT_DIR" >&2; exit 2; }
# The paths as given, from where the script was called.
[ -d "$1" ] || { echo "make-windows-installer: no folder $1" >&2; exit 1; }
bundle=$(cd "$1" && pwd)
version=$2
mkdir -p "$3"
out=$(cd "$3" && pwd)

cd "$(dirname "$0")/.."
root=$PWD
[ -f "$bundle/Contents/x86_64-win/Emberlune.vst3" ] || { echo "make-windows-installer: no Windows bundle at $bundle" >&2; exit 1; }
[[ $version =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]] || { echo "make-windows-installer: version '$version' is not X.Y.Z" >&2; exit 1; }
command -v makensis >/dev/null || { echo "make-windows-installer: makensis not found (Debian package nsis)" >&2; exit 1; }

source scripts/project-settings.sh

setup=$out/Emberlune-$version-win64-setup.exe
makensis -V2 -DVERSION="$version" -DBUNDLE="$bundle" -DOUTFILE="$setup" \
    -DMAKER="$maker_name" -DMAKER_URL="$maker_url" -DLICENCE="$root/LICENSE" packaging/windows/emberlune.nsi

zip=$out/Emberlune-$version-win64.zip
rm -f "$zip"
(cd "$(dirname "$bundle")" && python3 -m zipfile -c "$zip" "$(basename "$bundle")" "$root/LICENSE")
echo "installer: $setup"
echo "zip: $zip"
