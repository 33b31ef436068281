#!/usr/bin/env bash
# Checks a Windows VST3 module (the DLL inside Emberlune.vst3/Contents/x86_64-win/):
# a 64-bit PE that exports the VST3 entry points and imports only DLLs that every
# Windows system has.
#
#   scripts/check-windows-dll.sh PATH/TO/Emberlune.vst3
set -euo pipefail

dll=${1:?usage: check-windows-dll.sh DLL}
objdump=${OBJDUMP:-x86_64-w64-mingw32-objdump}
fail() { echo "check-windows-dll: $*" >&2; exit 1; }

[ -f "$dll" ] || fail "no file at $dll"
"$objdump" -f "$dll" | grep -q 'file format pei-x86-64' || fail "$dll is not a 64-bit Windows DLL"
headers=$("$objdump" -p "$dll")

# Exported names, from the export table's name list.
exports=$(awk '/^\[Ordinal\/Name Pointer\] Table/ { on = 1; next } on && NF == 0 { on = 0 } on { print $NF }' <<<"$headers")
echo "exports: $(echo $exports)"
for symbol in GetPluginFactory InitDll ExitDll; do
    grep -qx "$symbol" <<<"$exports" || fail "the DLL does not export $symbol"
done

imports=$(awk '/DLL Name:/ { print $3 }' <<<"$headers")
echo "imports: $(echo $imports)"
[ -n "$imports" ] || fail "no import table found"

# MinGW's runtime DLLs (libstdc++-6, libgcc_s_seh-1, libwinpthread-1) and the image
# libraries' (zlib1, libpng16, libjpeg-62) are not on a user's machine: they must be
# linked in. Anything else must be one of the DLLs every Windows system has.
system_dlls=(
    advapi32.dll bcrypt.dll comctl32.dll comdlg32.dll crypt32.dll dwmapi.dll dxgi.dll
    gdi32.dll imm32.dll kernel32.dll msvcrt.dll ole32.dll oleaut32.dll opengl32.dll
    rpcrt4.dll shell32.dll shlwapi.dll ucrtbase.dll user32.dll uxtheme.dll version.dll
    wininet.dll winmm.dll ws2_32.dll wsock32.dll
)
for name in $imports; do
    lower=${name,,}
    case $lower in
        lib*.dll | zlib*.dll) fail "the DLL imports $name, which Windows does not provide" ;;
    esac
    [[ " ${system_dlls[*]} " == *" $lower "* ]] || fail "the DLL imports $name, which is not a Windows system DLL"
done
echo "imports only Windows system DLLs"
