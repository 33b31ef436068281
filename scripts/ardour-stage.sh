#!/usr/bin/env bash
# Hosts the built plug-in in a real DAW, Debian's Ardour 7 driven headless: sessions are
# made, saved, reopened and exported, and the exports checked against each other and
# against our own hosts (tests/daw/ardour_stage.py). Installs Ardour when it is missing.
#
#   scripts/ardour-stage.sh [BUILD_DIR]     (default: build, or $EMBERLUNE_BUILD_DIR)
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=${1:-${EMBERLUNE_BUILD_DIR:-build}}

bash scripts/setup.sh daw

# The stage retries only what Ardour itself spoils: its classifier is checked first.
python3 -m unittest discover -s tests/daw -p 'test_*.py'
exec python3 tests/daw/ardour_stage.py "$build_dir"
