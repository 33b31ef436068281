#!/usr/bin/env bash
# Makes the Windows installer of the built bundle and the Linux build's manual and checks
# it under Wine: two silent installs (the second an upgrade), the installed bundle and
# manual against the built ones, the uninstaller's registry entry, the host check and
# Steinberg's validator on the bundle where hosts find it, and a silent uninstall that
# leaves nothing of it behind but the VST3 folder other plug-ins share.
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/windows/settings.sh
source scripts/windows/wine.sh
source scripts/project-settings.sh

version=$project_version
manual=$linux_dir/manual
bash scripts/make-windows-installer.sh "$bundle" "$manual" "$version" "$win_dir/installer" >"$win_dir/installer.log" 2>&1 ||
    { cat "$win_dir/installer.log"; fail "making the installer failed"; }
setup=$win_dir/installer/Emberlune-$version-win64-setup.exe
vst3_dir="$WINEPREFIX/drive_c/Program Files/Common Files/VST3"
installed="$vst3_dir/Emberlune.vst3"
support_dir="$WINEPREFIX/drive_c/Program Files/$maker_name/Emberlune"
uninstaller="C:\\Program Files\\$maker_name\\Emberlune\\uninstall.exe"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Emberlune'
key_exists() { "$wine" reg query "$uninstall_key" 2>&1 | grep -q "DisplayName"; }

# Nothing of an earlier run may stand in for what this installer does.
rm -rf "$installed" "$support_dir"
"$wine" reg delete "$uninstall_key" /f >/dev/null 2>&1 || true
! key_exists || fail "could not clear the uninstaller's registry key of an earlier run"
# A check that fails below still leaves the prefix clean for the next run.
uninstall_on_exit() { [ -f "$support_dir/uninstall.exe" ] && timeout 120 "$wine" "$uninstaller" /S >/dev/null 2>&1; timeout 60 wineserver -w || true; }
trap uninstall_on_exit EXIT

# Twice: the second install is an upgrade over the first and must leave the same.
for attempt in first second; do
    timeout 300 "$wine" "$(to_windows "$setup")" /S || fail "the $attempt silent install failed"
    timeout 120 wineserver -w || true
done
[ -f "$installed/Contents/x86_64-win/Emberlune.vst3" ] || fail "the installer put no bundle into $vst3_dir"
cmp -s "$installed/Contents/x86_64-win/Emberlune.vst3" "$dll" || fail "the installed DLL differs from the built one"
diff -r "$installed" "$bundle" >/dev/null || fail "the installed bundle differs from the built one: $(diff -rq "$installed" "$bundle" | head -3)"
[ -f "$support_dir/uninstall.exe" ] || fail "the installer wrote no uninstaller"
diff -r "$support_dir/Manual" "$manual" >/dev/null || fail "the installed manual differs from the one made: $(diff -rq "$support_dir/Manual" "$manual" 2>&1 | head -3)"
python3 -m zipfile -l "$win_dir/installer/Emberlune-$version-win64.zip" | grep -q "^Manual/index.html " ||
    fail "the zip holds no Manual/index.html"
"$wine" reg query "$uninstall_key" /v DisplayVersion 2>/dev/null | grep -q "$version" ||
    fail "the installer registered no uninstaller with version $version"
"$wine" reg query "$uninstall_key" /v QuietUninstallString 2>/dev/null | grep -q '/S' ||
    fail "the installer registered no silent uninstall"
echo "installed: C:\\Program Files\\Common Files\\VST3\\Emberlune.vst3"

# The installed DLL is the one whose editor the check on the built bundle opened
# (compared above), so this run leaves the editor out and checks loading, sound and state
# from where hosts find the plug-in.
status=0
timeout 600 "$wine" "$host_exe" --bundle 'C:\Program Files\Common Files\VST3\Emberlune.vst3' \
    --compare-reference "$(to_windows "$reference")" --no-editor \
    --tolerance "$tolerance" || status=$?
timeout 60 wineserver -w || true
[ "$status" -eq 0 ] || fail "the host check failed on the installed bundle (exit $status)"

step "Steinberg's validator under Wine on the installed bundle"
validator_exe=$(bash scripts/build-vst3-validator.sh windows) || fail "Steinberg's validator for Windows could not be built"
status=0
timeout 900 xvfb-run -a "$wine" "$(to_windows "$validator_exe")" -e \
    'C:\Program Files\Common Files\VST3\Emberlune.vst3' >"$win_dir/validator.log" 2>&1 || status=$?
timeout 60 wineserver -w || true
grep -E "Result:" "$win_dir/validator.log" | tail -1 || true
[ "$status" -eq 0 ] || { tail -60 "$win_dir/validator.log"; fail "the validator failed under Wine (exit $status)"; }

timeout 300 "$wine" "$uninstaller" /S || fail "the silent uninstall failed"
timeout 120 wineserver -w || true
trap - EXIT
[ ! -e "$installed" ] || fail "the uninstaller left $installed"
[ ! -e "$support_dir" ] || fail "the uninstaller left $support_dir"
[ -d "$vst3_dir" ] || fail "the uninstaller removed the VST3 folder, which other plug-ins share"
! key_exists || fail "the uninstaller left its registry key"
echo "uninstalled: the bundle, the uninstaller and the registry key are gone"
