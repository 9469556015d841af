#!/usr/bin/env bash
# Configures (once) and builds VESK in build/ with Ninja, in parallel
# (VESK_JOBS jobs when set, else one per core).
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${VESK_BUILD_DIR:-$ROOT/build}"
"$ROOT/scripts/setup.sh"
if [ ! -f "$BUILD/build.ninja" ]; then
  cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$BUILD" --parallel "${VESK_JOBS:-$(nproc)}" "$@"
