# Sourced by the jobs that run Windows programs: Wine, with a prefix of its own in the
# Windows build folder, made on first use (needs scripts/windows/settings.sh first).

wine=/usr/lib/wine/wine64
[ -x "$wine" ] || wine=$(command -v wine64 || command -v wine) || fail "Wine not found"
export WINEPREFIX=$win_dir/wine WINEARCH=win64 WINEDEBUG=-all
# No Mono or Gecko: their installers would ask questions, and nothing here needs them.
export WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    timeout 300 "$wine" wineboot -i >"$win_dir/wineboot.log" 2>&1 ||
        { cat "$win_dir/wineboot.log"; fail "wineboot failed"; }
    timeout 120 wineserver -w || true
fi

# Wine maps the Linux file system to drive Z:.
to_windows() { local p=${1//\//\\}; printf 'Z:%s' "$p"; }
