#!/usr/bin/env bash
# result_file_names.sh VESK WORKDIR
# A model or stage name makes the names of the run's files (the stage's
# result file, the check file, the restart file, the timing report): each
# way such a name cannot reach a file is refused before the stage's
# analysis with the part of the path at fault and why, and a file that
# cannot be made names the file and why; two spellings of one file are one
# file to the guard that keeps an earlier stage's results; a result file
# whose folder goes while the run writes it is not reported written.
# Cases about permissions run as another user (nobody) where the tests run
# as root, and are skipped, saying why, where no other user can run vesk.
set -u
VESK=$(realpath "$1")
WORK="$2"
rm -rf "$WORK"
mkdir -p "$WORK"
cd "$WORK" || exit 2
export OMP_NUM_THREADS=1
FAILED=0
fail() { echo "FAIL: $*"; FAILED=1; }

BAR='add material No 1 type uniaxial_elastic elastic_modulus = 1000*Pa viscoelastic_modulus = 0*Pa*s;
add node No 1 at (0*m, 0*m, 0*m) with 3 dofs;
add node No 2 at (1*m, 0*m, 0*m) with 3 dofs;
add element No 1 type truss with nodes (1, 2) use material No 1 cross_section = 1*m^2 mass_density = 0*kg/m^3;
fix node No 1 dofs all; fix node No 2 dofs uy uz;'
RUN='add load No 1 to node No 2 type linear Fx = 1*N;
define algorithm Linear_Elastic;
define solver UMFPack;
define load factor increment 1;
simulate 1 steps using static algorithm;'

# script MODEL STAGE [BODY]: a script naming the model and the stage, then
# BODY (a static run and a save by default).
script() {
  printf 'model name "%s";\n%s\nnew loading stage "%s";\n%s\nbye;\n' "$1" "$BAR" "$2" "${3:-$RUN
save model;}"
}

# refused DIR MODEL STAGE WHY [USER...]: the stage is refused before its
# analysis, naming its result file and WHY; status 1.
refused() {
  local dir=$1 model=$2 stage=$3 why=$4
  shift 4
  script "$model" "$stage" > "$dir/run.zuv"
  chmod 644 "$dir/run.zuv"
  (cd "$dir" && "$@" "$VESK" -n -f run.zuv < /dev/null > out.txt 2>&1)
  local status=$?
  [ "$status" = 1 ] || fail "$model|$stage: status $status, not 1"
  grep -qF "of this stage cannot be written: $why" "$dir/out.txt" ||
    { fail "$model|$stage: not refused with: $why"; grep -a "Error" "$dir/out.txt" | cut -c1-400; }
  ! grep -q "Analysis End\|Failed to write\|could not be made" "$dir/out.txt" ||
    { fail "$model|$stage: the run started or a file was tried"; grep -a "Analysis End\|Error" "$dir/out.txt" | cut -c1-300; }
}

mkdir w
cd w
W=$PWD
: > afile
printf '#!/bin/sh\n' > xfile
chmod 755 xfile
ln -s afile tofile
ln -s /nonexistent_vesk_target dangling
long=$(printf 'n%.0s' $(seq 1 240))    # its result file: 240 + 2 + 13 = 255 bytes, its .part 260
restart_long=$(printf 'r%.0s' $(seq 1 225))
# The part at fault, whatever the kind of the path.
refused "$W" "afile/x" s "the path's $W/afile is a file, not a folder (Not a directory)."
refused "$W" "xfile/x" s "the path's $W/xfile is a file, not a folder (Not a directory)."
refused "$W" "tofile/x" s "the path's $W/tofile is a link to afile, a file, not a folder (Not a directory)."
refused "$W" "dangling/x" s "the path's $W/dangling is a link to /nonexistent_vesk_target, which does not exist (No such file or directory)."
refused "$W" "m" "afile/x" "the folder $W/m_afile does not exist (No such file or directory)."
refused "$W" "sub/../x" s "the folder $W/sub does not exist (No such file or directory)."
refused "$W" "$long" s "the file name $(printf 'n%.0s' $(seq 1 40))... is 255 bytes long, 260 with the .part of the name it is written under until it is whole, over the 255 bytes a file name may have in the folder $W (File name too long)"
if [ "$(id -u)" = 0 ] && [ -d /proc/self ]; then
  refused "$W" "/proc/x" s "the folder /proc does not take new files (No such file or directory)."
else
  refused "$W" "/proc/x" s "the user $(id -un) may not write in the folder /proc (Permission denied)."
fi

# A restart file whose name (with its .part) is too long names why.
script "$restart_long" s > run.zuv
"$VESK" -n -f run.zuv < /dev/null > out.txt 2>&1
status=$?
[ "$status" = 1 ] || fail "a restart file name too long: status $status, not 1"
grep -q "Error: the restart file r*_s_at_load_factor_1._RESTART.vesk could not be made: the file name r*\.\.\. is 258 bytes long, 263 with the .part .* over the 255 bytes" out.txt ||
  { fail "a restart file name too long is not said to be so"; grep -a "Error" out.txt | cut -c1-300; }
grep -q "Failed to write" out.txt && fail "a restart file name too long is told by the byte counts of the writes"

# A folder the user may not enter is named, not the folder before it nor the
# one after it (as nobody where the tests run as root).
mkdir -p nox/inner
as_other=()
if [ "$(id -u)" = 0 ]; then
  chmod 777 "$W" nox/inner
  chmod 776 nox
  if setpriv --reuid=65534 --regid=65534 --clear-groups test -x "$VESK" 2>/dev/null; then
    as_other=(setpriv --reuid=65534 --regid=65534 --clear-groups env HOME=/tmp)
  else
    as_other=(skip)
  fi
  user=nobody
else
  chmod 600 nox
  user=$(id -un)
fi
if [ "${as_other[0]:-}" = skip ]; then
  echo "skipped: a folder its user may not enter: the tests run as root, who enters any folder, and no other user can run $VESK"
else
  user=$("${as_other[@]}" id -un)
  refused "$W" "nox/../x" s "the user $user may not enter the folder $W/nox (Permission denied)." "${as_other[@]}"
  refused "$W" "nox/missing/x" s "the user $user may not enter the folder $W/nox (Permission denied)." "${as_other[@]}"
fi
chmod 755 nox

# Three spellings of one file: the second and third stage are refused,
# naming the file written before; the first stage's results stay.
mkdir sub
{
  printf 'model name "sub/a";\n%s\nnew loading stage "s";\n%s\n' "$BAR" "$RUN"
  printf 'model name "./sub/a";\nnew loading stage "s";\n%s\n' "${RUN/load No 1/load No 2}"
  printf 'model name "sub//a";\nnew loading stage "s";\n%s\nbye;\n' "${RUN/load No 1/load No 3}"
} > spellings.zuv
"$VESK" -n -f spellings.zuv < /dev/null > out.txt 2>&1
status=$?
[ "$status" = 1 ] || fail "three spellings of one file: status $status, not 1"
[ "$(grep -c "^Error" out.txt)" = 2 ] || { fail "three spellings of one file: other errors"; grep -a "^Error" out.txt | cut -c1-300; }
for name in ./sub/a_s sub//a_s; do
  grep -qF "Error: (new loading stage) the result file \"$name.h5.zuvoutput\" of an earlier stage of this model (written as \"sub/a_s.h5.zuvoutput\", another name of the same file) would be overwritten" out.txt ||
    { fail "$name: not refused as the earlier stage's file"; grep -a "Error" out.txt | cut -c1-300; }
done

# The timing report whose name goes through a missing folder: warned of
# once a stage, at its start, naming the missing folder, whatever the runs.
{
  printf 'model name "mm";\n%s\nnew loading stage "s";\n%s\n' "$BAR" "$RUN"
  printf 'simulate 1 steps using static algorithm;\nsimulate 1 steps using static algorithm;\n'
  printf 'new loading stage "t";\ndefine algorithm Linear_Elastic;\ndefine solver UMFPack;\ndefine load factor increment 1;\nsimulate 1 steps using static algorithm;\nbye;\n'
} > timing.zuv
"$VESK" -n -p nodir/report.txt -f timing.zuv < /dev/null > out.txt 2>&1
status=$?
[ "$status" = 0 ] || fail "a timing report that cannot be made: status $status, not 0"
for stage in s t; do
  count=$(grep -c "^WARNING: the timing report mm_${stage}_nodir/report.txt cannot be made: the folder $W/mm_${stage}_nodir does not exist (No such file or directory): the timings of this stage's runs are not written.$" out.txt)
  [ "$count" = 1 ] || { fail "the timing report of stage $stage: warned $count times, not once"; grep -a "timing report" out.txt; }
done
grep -q "could not be made (No such file" out.txt && fail "the timing report is warned of again at a run's end"

# A result file whose folder is removed, or moved, while the run writes it
# (the run waits at an include of a FIFO the while): not reported written;
# status 1.
for what in removed moved; do
  rm -rf gone gone2 gate
  mkdir gone
  mkfifo gate
  printf 'model name "gone/m";\n%s\nnew loading stage "s";\n%s\ninclude "gate";\n' "$BAR" "$RUN" > lost.zuv
  timeout 60 "$VESK" -n -f lost.zuv < /dev/null > out.txt 2>&1 &
  pid=$!
  for _ in $(seq 1 300); do [ -f gone/m_s.h5.zuvoutput ] && break; sleep 0.1; done
  [ -f gone/m_s.h5.zuvoutput ] || fail "$what: the result file was never made"
  if [ "$what" = removed ]; then rm -rf gone; else mv gone gone2; fi
  # Bounded: a run that ended before its include never opens the FIFO.
  timeout 30 sh -c "printf '\n' > gate" || fail "$what: the run never read on"
  wait "$pid"
  status=$?
  [ "$status" = 1 ] || fail "a result file $what while written: status $status, not 1"
  grep -q "Results written to gone/m_s.h5.zuvoutput" out.txt && fail "a result file $what while written is reported written"
  if [ "$what" = removed ]; then
    grep -q "^Error: the result file gone/m_s.h5.zuvoutput is lost: it was removed while the run wrote it (or the folder that held it was)" out.txt ||
      { fail "a removed result file is not said to be lost"; grep -a "Error" out.txt; }
  else
    grep -q "^Error: the result file gone/m_s.h5.zuvoutput is lost: it is no longer under that name (it, or a folder of its path, was moved away while the run wrote it)" out.txt ||
      { fail "a moved result file is not said to be lost"; grep -a "Error" out.txt; }
    [ -s gone2/m_s.h5.zuvoutput ] || fail "the moved result file is not where it was moved"
  fi
done
rm -f gate
exit "$FAILED"
