#!/usr/bin/env bash
# reference_committed.sh BUILT COMMITTED
# The committed language reference is the one the build writes from the
# grammar and the keyword table: a change to either comes with its reference.
set -u
built="$1"; committed="$2"
[ -s "$built" ] || { echo "FAIL: the build wrote no language reference at $built"; exit 1; }
if ! cmp -s "$built" "$committed"; then
  echo "FAIL: $committed differs from the reference this build writes ($built):"
  diff -u "$committed" "$built" | head -60
  echo "Bring it up to date with: cmake --build BUILD_FOLDER --target vesk_update_language_reference"
  exit 1
fi
echo "the committed language reference is the one the build writes"
