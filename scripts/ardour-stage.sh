#!/usr/bin/env bash
# Hosts the built plug-in in a real DAW, Debian's Ardour 7. Headless: sessions are made,
# saved, reopened and exported, and the exports checked against each other and against
# our own hosts (tests/daw/ardour_stage.py). With --gui, in Ardour's own window on a
# virtual screen instead: the editor reopened, typed into, keyed, its menus closed and
# its cost once closed (tests/daw/ardour_gui_stage.py). Installs what it needs.
#
#   scripts/ardour-stage.sh [--gui] [BUILD_DIR]     (default: build, or $EMBERLUNE_BUILD_DIR)
set -euo pipefail
cd "$(dirname "$0")/.."

gui=0
if [ "${1:-}" = --gui ]; then
    gui=1
    shift
fi
build_dir=${1:-${EMBERLUNE_BUILD_DIR:-build}}

bash scripts/setup.sh daw
if [ "$gui" = 1 ]; then
    exec python3 tests/daw/ardour_gui_stage.py "$build_dir"
fi

# The stage retries only what Ardour itself spoils: its classifier is checked first.
python3 -m unittest discover -s tests/daw -p 'test_*.py'
exec python3 tests/daw/ardour_stage.py "$build_dir"
