#!/usr/bin/env bash
# guard_alone.sh VESK WORKDIR
# The guard of a result file, killed on its own while the run goes on, is
# said once in the run log and in the file's attribute "VESK write guard";
# the run ends as it would have. The guard is given the user's environment,
# not the settings vesk made for itself (a BLAS thread count cut to fit a
# memory limit). A vesk that has no vesk_guard beside it names the guard it
# uses.
set -u
VESK="$1"
WORK="$2"
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$HERE/shaken_block.sh"
in_work_folder "$WORK"
find_python
FILE=alone_shake.h5.zuvoutput
shaken_block alone 4 3000 UMFPack >run.zuv

# The guard that holds the file open (once it has started), by its process;
# none once the run has ended.
guard_of() {
  local guard deadline=$((SECONDS + 60))
  while [ "$SECONDS" -lt "$deadline" ] && kill -0 "$pid" 2>/dev/null; do
    for guard in /proc/[0-9]*; do
      [ "$(cat "$guard/comm" 2>/dev/null)" = vesk_guard ] || continue
      ls -l "$guard/fd" 2>/dev/null | grep -q -F -- "$WORK/$1" && { basename "$guard"; return 0; }
    done
    sleep 0.01
  done
  return 1
}

# Under a limit that cuts the user's count of BLAS threads (vesk starts
# itself again with fewer). A vesk built with the address sanitizer cannot
# start under an address-space limit (its shadow of the whole address space
# is mapped as it starts): there the run goes without one, and the guard is
# still given the user's count.
LIMIT=4194304
[ -z "${VESK_ADDRESS_SANITIZER:-}" ] || LIMIT=unlimited
(
  ulimit -v "$LIMIT"
  # A list whose later entry is no count: vesk takes its first, and keeps
  # the rest from the OpenMP runtime, not from the guard.
  export OPENBLAS_NUM_THREADS=8 OMP_NUM_THREADS=1,x
  start_long run.zuv out.txt
  guard=$(guard_of "$FILE") || { echo "FAIL: no guard holds $FILE"; kill "$pid"; exit 1; }
  tr '\0' '\n' <"/proc/$guard/environ" >guard_environment.txt
  kill -KILL "$guard"
  wait "$pid"
  echo "$?" >status.txt
) || FAILED=1
[ "$(cat status.txt 2>/dev/null)" = 0 ] || { tail -5 out.txt; echo "FAIL: the run whose guard was killed ended with status $(cat status.txt 2>/dev/null)"; FAILED=1; }
grep -q "^OPENBLAS_NUM_THREADS=8$" guard_environment.txt ||
  { echo "FAIL: the guard got $(grep OPENBLAS_NUM_THREADS guard_environment.txt), not the user's 8"; FAILED=1; }
grep -q "^OMP_NUM_THREADS=1,x$" guard_environment.txt ||
  { echo "FAIL: the guard got $(grep OMP_NUM_THREADS guard_environment.txt), not the user's 1,x"; FAILED=1; }
! grep -q "^VESK_USER_" guard_environment.txt || { echo "FAIL: the guard got vesk's records of the user's values"; FAILED=1; }
grep -q "Threads .*OPENBLAS_NUM_THREADS=8 from the environment" out.txt ||
  { echo "FAIL: the run did not start again with fewer BLAS threads here: $(grep '^Threads' out.txt)"; FAILED=1; }
said=$(grep -c "^Warning: the guard of $FILE ended on its own (vesk_guard, process [0-9]*, killed by signal 9" out.txt)
[ "$said" = 1 ] || { echo "FAIL: the guard's end is said $said times, not once"; grep -i guard out.txt; FAILED=1; }
"$python" - "$FILE" <<'PY' || FAILED=1
import sys, h5py
with h5py.File(sys.argv[1], "r") as f:
    note = f.attrs.get("VESK write guard")
    note = note.decode() if isinstance(note, bytes) else note
    if note is None or "ended on its own" not in note or "killed by signal 9" not in note:
        print("FAIL: the file's attribute \"VESK write guard\" is %r" % (note,))
        sys.exit(1)
    if int(f["Number_of_Time_Steps"][0]) != 3001:
        print("FAIL: the file holds %d steps, not 3001" % int(f["Number_of_Time_Steps"][0]))
        sys.exit(1)
PY
# A file whose guard ran to its end carries no such attribute.
shaken_block whole 2 5 UMFPack >whole.zuv
OMP_NUM_THREADS=1 "$VESK" -n -f whole.zuv >whole.txt 2>&1 || { echo "FAIL: the short run failed"; FAILED=1; }
"$python" -c 'import sys, h5py; sys.exit("VESK write guard" in h5py.File("whole_shake.h5.zuvoutput", "r").attrs)' ||
  { echo "FAIL: a guarded file says it was not guarded"; FAILED=1; }

# A vesk away from its build, with no vesk_guard beside it, names the guard
# it takes.
mkdir -p elsewhere
ln "$VESK" elsewhere/vesk 2>/dev/null || cp "$VESK" elsewhere/vesk
OMP_NUM_THREADS=1 elsewhere/vesk -n -f whole.zuv >elsewhere.txt 2>&1 || { echo "FAIL: the run of the copy failed"; FAILED=1; }
grep -q "^Note: the HDF5 files of this run are guarded by $(dirname "$VESK")/vesk_guard, of the build this program was made in: there is no vesk_guard beside the program that runs ($WORK/elsewhere/vesk_guard)" elsewhere.txt ||
  { echo "FAIL: the copy does not name the guard it takes: $(grep -i guard elsewhere.txt)"; FAILED=1; }
exit "$FAILED"
