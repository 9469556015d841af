#!/usr/bin/env bash
# torn_writes.sh VESK TEAR_LIBRARY WORKDIR
# A kill can come between any two writes of a run into its result file, or
# in the middle of one, between two of its pages (the kernel copies a write
# page by page). The run is killed so at each of its writes in turn (the
# preloaded TEAR_LIBRARY writes a write that spans pages up to its first
# page boundary, and none of another, then kills the run; a write that spans
# pages is also killed before): the file left reads whole after "h5clear -s",
# and holds every step its step count tells of, each as the uninterrupted run
# wrote it.
set -u
VESK="$1"
TEAR="$2"
WORK="$3"
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
rm -rf "$WORK"
mkdir -p "$WORK"
cd "$WORK" || exit 2

command -v h5clear >/dev/null || { echo "FAIL: no h5clear (Debian: hdf5-tools)"; exit 1; }

# One thread a run: the runs are many and short.
export OMP_NUM_THREADS=1
source "$HERE/shaken_block.sh"
find_python
shaken_block torn 2 30 UMFPack >run.zuv
FILE=torn_shake.h5.zuvoutput

# The uninterrupted run, which also counts the writes and those that span
# a page boundary.
VESK_TEAR_COUNT="$WORK/count" LD_PRELOAD="$TEAR" "$VESK" -n -f run.zuv >full.txt 2>&1 ||
  { cat full.txt; echo "FAIL: the uninterrupted run failed"; exit 1; }
mv "$FILE" full.h5
writes=$(sed -n 1p count)
spanning=" $(sed -n 2p count) "
[ "$writes" -ge 20 ] && [ "$spanning" != "  " ] ||
  { echo "FAIL: $writes writes, none spanning pages: the library does not see the run's writes"; exit 1; }

# One kill: run AT PAGE in a folder of its own; a file "failed" or "checked"
# there tells the outcome.
one_kill() {
  local at=$1 page=$2 status what
  local dir="$WORK/kill_${at}_$page"
  mkdir -p "$dir" && cd "$dir" || return
  cp "$WORK/run.zuv" .
  VESK_TEAR_AT=$at VESK_TEAR_PAGE=$page LD_PRELOAD="$TEAR" "$VESK" -n -f run.zuv >out.txt 2>&1 &
  wait $! 2>/dev/null
  status=$?
  what="killed at write $at of $writes"
  [ "$page" = 0 ] && what="$what, before it" || what="$what, in it"
  if [ "$status" != 137 ]; then
    echo "FAIL: $what: status $status, not a kill" | tee failed
    return
  fi
  wait_guards "$dir/$FILE" || echo "FAIL: $what: the file is still held open a minute after the kill" | tee failed
  # A kill before the mesh is whole leaves only the file under its writing
  # name.
  [ -f "$FILE" ] || return
  if ! h5clear -s "$FILE" >/dev/null 2>&1; then
    echo "FAIL: $what: h5clear -s fails on the file left" | tee failed
    return
  fi
  echo "$what" >checked
}

# The kills, four at a time.
for at in $(seq 1 "$writes"); do
  pages=1
  case "$spanning" in *" $at "*) pages="1 0" ;; esac
  for page in $pages; do
    while [ "$(jobs -rp | wc -l)" -ge 4 ]; do wait -n; done
    (one_kill "$at" "$page") &
  done
done
wait
FAILED=0
[ -z "$(find "$WORK" -name failed)" ] || FAILED=1
# Every file left, read by one Python, four files at a time.
files=()
for checked in "$WORK"/kill_*/checked; do
  [ -f "$checked" ] || continue
  files+=("$(dirname "$checked")/$FILE" "FAIL: $(cat "$checked")")
done
[ "${#files[@]}" -gt 0 ] || { echo "FAIL: no kill left a result file"; FAILED=1; }
[ "${#files[@]}" -eq 0 ] || "$python" "$HERE/check_result_file.py" --reference "$WORK/full.h5" --jobs 4 "${files[@]}" ||
  FAILED=1
echo "$((${#files[@]} / 2)) files left by kills checked"
exit "$FAILED"
