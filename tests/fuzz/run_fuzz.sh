#!/usr/bin/env bash
# tests/fuzz/run_fuzz.sh [MINUTES [PROCESSES]]: builds vesk with the address
# and undefined-behaviour sanitizers in build-fuzz/ (once; later runs rebuild
# what changed), then runs every example and test script once as it is and
# fuzzes vesk with mutations of them and of the files they read for MINUTES
# (default 20) on PROCESSES processes (default 8). Findings land in
# build-fuzz/fuzz-out/findings/<class>/<signature>/ with the mutated script,
# the data file fed to it and its output; the figures are printed at the end
# and kept in build-fuzz/fuzz-out/summary.txt. Exits 1 when a run crashed,
# drew a sanitizer report, failed with status 0, left a file that does not
# read whole or hung outside a loop, or when an example does not run as it is.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
MINUTES="${1:-20}"
PROCESSES="${2:-8}"
BUILD="${VESK_FUZZ_BUILD_DIR:-$ROOT/build-fuzz}"
"$ROOT/scripts/setup.sh" >/dev/null
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVESK_SANITIZE=ON >/dev/null
cmake --build "$BUILD" --target vesk vesk_finite_check -j "${VESK_JOBS:-6}"
rm -rf "$BUILD/fuzz-out"
exec python3 "$ROOT/tests/fuzz/fuzz.py" --vesk "$BUILD/src/vesk" --checker "$BUILD/tests/vesk_finite_check" \
  --out "$BUILD/fuzz-out" --plain --seconds "$((MINUTES * 60))" --jobs "$PROCESSES" \
  ${VESK_FUZZ_SEED:+--seed "$VESK_FUZZ_SEED"}
