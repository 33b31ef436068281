#!/usr/bin/env bash
# Runs Steinberg's VST3 validator in extensive mode on a bundle, with the validator built
# from Debian's VST3 SDK source (scripts/build-vst3-validator.sh, cached), and prints its
# result line. Fails when the validator reports any failed test.
#   validate-vst3.sh BUNDLE LOG
set -euo pipefail
bundle=${1:?usage: validate-vst3.sh BUNDLE LOG}
log=${2:?usage: validate-vst3.sh BUNDLE LOG}
[ -d "$bundle" ] || { echo "validate-vst3: no bundle at $bundle" >&2; exit 2; }

validator=$(bash "$(dirname "$0")/build-vst3-validator.sh" linux)
echo "== Steinberg's validator (extensive) on $bundle =="
if ! timeout 900 "$validator" -e "$bundle" >"$log" 2>&1; then
    tail -60 "$log" >&2
    echo "validate-vst3: Steinberg's validator failed on $bundle (log: $log)" >&2
    exit 1
fi
grep -E "Result:" "$log" | tail -n 1 || true
