#!/usr/bin/env bash
# tests/fuzz/run_fuzz.sh [MINUTES [PROCESSES]]: builds vesk with the address
# and undefined-behaviour sanitizers in build-fuzz/ (once; later runs rebuild
# what changed), then fuzzes it with token mutations of the example and test
# scripts for MINUTES (default 20) on PROCESSES processes (default 8).
# Findings land in build-fuzz/fuzz-out/findings/<kind>/<signature>/ with the
# mutated script and its output; the figures are printed at the end. Exits 1
# when a run crashed, a sanitizer reported or a run hung outside a loop.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
MINUTES="${1:-20}"
PROCESSES="${2:-8}"
BUILD="${VESK_FUZZ_BUILD_DIR:-$ROOT/build-fuzz}"
"$ROOT/scripts/setup.sh" >/dev/null
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVESK_SANITIZE=ON >/dev/null
cmake --build "$BUILD" --target vesk -j "${VESK_JOBS:-6}"
rm -rf "$BUILD/fuzz-out"
exec python3 "$ROOT/tests/fuzz/fuzz.py" --vesk "$BUILD/src/vesk" --out "$BUILD/fuzz-out" \
  --seconds "$((MINUTES * 60))" --jobs "$PROCESSES" ${VESK_FUZZ_SEED:+--seed "$VESK_FUZZ_SEED"}
