#!/usr/bin/env bash
# Hosts the built plug-in in a real DAW, Debian's Ardour 7 driven headless: sessions are
# made, saved, reopened and exported, and the exports checked against each other and
# against our own hosts (tests/daw/ardour_stage.py). Installs Ardour when it is missing.
#
#   scripts/ardour-stage.sh [BUILD_DIR]     (default: build, or $EMBERLUNE_BUILD_DIR)
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=${1:-${EMBERLUNE_BUILD_DIR:-build}}

if ! dpkg-query -W -f='${Status}' ardour 2>/dev/null | grep -q "install ok installed"; then
    echo "Installing: ardour" >&2
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    export DEBIAN_FRONTEND=noninteractive
    $sudo apt-get update -qq
    $sudo apt-get install -y -qq --no-install-recommends ardour >/dev/null
fi

# The stage retries only what Ardour itself spoils: its classifier is checked first.
python3 -m unittest discover -s tests/daw -p 'test_*.py'
exec python3 tests/daw/ardour_stage.py "$build_dir"
