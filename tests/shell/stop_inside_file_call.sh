#!/usr/bin/env bash
# stop_inside_file_call.sh VESK HELD_CALL_LIBRARY WORKDIR
# A request to end the run that comes while the run's thread is held in a
# call outside the calls the program marks as long, where no safe point
# comes: a read or write of a file that does not return (HELD_CALL_LIBRARY,
# preloaded, holds the C library's pread or pwrite on the file the case
# names, as a disk that stopped answering does), and a call of the HDF5
# library that walks a damaged chunk index place by place. The run ends 2 s
# after the request (at once at a second request from another process),
# with the signal's status, on one thread and on four; the end's line says
# where the run was held and which files are completed or left marked open:
# held inside the HDF5 library (or inside its own write of a result file),
# the stage's result file is left as a run killed without warning leaves
# it, marked open for writing, and after h5clear -s every dataset of it
# reads whole with the steps it counts; a file a statement writes into (a
# DRM layer file, written as a copy beside it) stays byte for byte as it
# was, and no copy is left beside it.
set -u
VESK="$1"
HELD="$2"
WORK="$3"
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
FIXTURES="$HERE/../scripts/fixtures"
source "$HERE/shaken_block.sh"
in_work_folder "$WORK"
find_python

# A long transient stage of a 4 x 4 x 4 block: its result file takes a write
# every few steps.
shaken_block held 4 100000 UMFPack >shake.zuv

cp "$FIXTURES"/drm_wave_column.zuv "$FIXTURES"/wave_acc.txt "$FIXTURES"/wave_dis.txt "$FIXTURES"/wave_soil.txt .
cat >wave.zuv <<'EOF'
include "drm_wave_column.zuv";
generate domain reduction method motion file from wave field No 1 in direction ux soil_surface at z = 2*m hdf5_file = "drm_wave_layer.h5";
bye;
EOF

# The layer file in the library's latest format, its datasets chunked along
# an unlimited extent (extensible-array chunk indexes); with "damaged", the
# index header of "DRM Nodes" (a dataset the generator reads) says its
# largest index set is 2^56 times larger (its checksum made right again):
# the library's count of its chunks then visits every place it declares.
layer_file() {
  "$python" - "$FIXTURES/drm_wave_layer.h5" drm_wave_layer.h5 "${1:-}" <<'PY'
import ctypes, sys
import h5py
source, target, damaged = sys.argv[1], sys.argv[2], sys.argv[3] == "damaged"
with h5py.File(source, "r") as s, h5py.File(target, "w", libver="latest") as t:
    for name in s:
        v = s[name][()]
        if v.size > 1:
            t.create_dataset(name, data=v, chunks=(1,) + v.shape[1:], maxshape=(None,) + v.shape[1:])
        else:
            t.create_dataset(name, data=v)
if damaged:
    hdf5 = ctypes.CDLL("libhdf5_serial.so.103")
    hdf5.H5_checksum_metadata.restype = ctypes.c_uint32
    hdf5.H5_checksum_metadata.argtypes = [ctypes.c_char_p, ctypes.c_size_t, ctypes.c_uint32]
    with h5py.File(target, "r") as f:
        header = h5py.h5o.get_info(f["DRM Nodes"].id).addr
    data = bytearray(open(target, "rb").read())
    at = data.find(b"EAHD")
    # The index header the dataset's layout message points to.
    while at >= 0 and data.find(at.to_bytes(8, "little"), header, header + 400) < 0:
        at = data.find(b"EAHD", at + 4)
    if at < 0:
        sys.exit("no extensible-array index for DRM Nodes")
    data[at + 51] = 0x98  # the highest byte of "max index set" (bytes 44 to 51)
    data[at + 68:at + 72] = hdf5.H5_checksum_metadata(bytes(data[at:at + 68]), 68, 0).to_bytes(4, "little")
    open(target, "wb").write(bytes(data))
PY
}

# The run's processor time so far, in clock ticks.
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat" 2>/dev/null || echo 0; }

# check_left_open FILE LABEL: FILE is marked open for writing (the mark a
# killed run leaves: the superblock's flags), and once h5clear -s takes the
# mark off (on a copy) every dataset reads whole, with the steps it counts.
check_left_open() {
  "$python" - "$1" "${3:-marked}" <<'PY' || fail "$2: $1 is not left as a killed run leaves it"
import shutil, subprocess, sys
import h5py
data = open(sys.argv[1], "rb").read(12)
if data[:8] != b"\x89HDF\r\n\x1a\n" or data[8] < 2:
    sys.exit("not a file of the latest superblock")
if data[11] == 0 and sys.argv[2] == "marked":
    sys.exit("the file is not marked open for writing")
shutil.copy(sys.argv[1], "cleared.h5")
subprocess.run(["h5clear", "-s", "cleared.h5"], check=True)
problems = []
with h5py.File("cleared.h5", "r") as f:
    def read(name, obj):
        if isinstance(obj, h5py.Dataset):
            try:
                obj[()]
            except Exception as e:
                problems.append("%s does not read whole: %s" % (name, e))
    f.visititems(read)
    steps = int(f["Number_of_Time_Steps"][0])
    if steps < 1:
        problems.append("no state counted")
    if f["time"].shape[0] < steps or f["Model/Nodes/Generalized_Displacements"].shape[1] < steps:
        problems.append("the histories hold fewer than the %d states counted" % steps)
for p in problems:
    print(p)
sys.exit(1 if problems else 0)
PY
}

# run_case KIND THREADS [again]: KIND "write" (the stage's result file's
# pwrite held), "layer-write" and "layer-read" (the generator's pwrite or
# pread of its copy of the layer file held), "damaged" (the damaged index,
# nothing preloaded).
run_case() {
  local kind="$1" threads="$2" second="${3:-}" label script call file preload=() pid start line
  label="$kind at $threads thread(s)${second:+, a second request}"
  rm -rf held_* vesk_*.log inside trigger out.txt cleared.h5 drm_wave_layer.h5*
  case "$kind" in
    write) script=shake.zuv call=pwrite file=held_shake.h5.zuvoutput ;;
    layer-write) script=wave.zuv call=pwrite file=drm_wave_layer.h5.partial ;;
    layer-read) script=wave.zuv call=pread file=drm_wave_layer.h5.partial ;;
    damaged) script=wave.zuv ;;
  esac
  if [ "$kind" = damaged ]; then layer_file damaged; else layer_file; fi
  cp drm_wave_layer.h5 layer_before.h5
  [ "$kind" = damaged ] || preload=(LD_PRELOAD="$HELD" HELD_CALL_NAME="$call" HELD_CALL_FILE="$file"
    HELD_CALL_TRIGGER="$PWD/trigger" HELD_CALL_INSIDE="$PWD/inside")
  # The layer's copy is held from its first write or read on; the result
  # file once the stage's steps are under way.
  [ "$kind" = write ] || : >trigger
  env "${preload[@]}" OMP_NUM_THREADS="$threads" "$VESK" -n -f "$script" >out.txt 2>&1 &
  pid=$!
  local deadline=$((SECONDS + 120))
  if [ "$kind" = write ]; then
    while ! grep -q "Transient Analysis: \[ *20/" out.txt && [ "$SECONDS" -lt "$deadline" ] && kill -0 "$pid" 2>/dev/null; do
      sleep 0.02
    done
    : >trigger
  fi
  if [ "$kind" = damaged ]; then
    # Inside the walk: a second of processor time spent.
    while [ "$(cpu_ticks "$pid")" -lt 100 ] && [ "$SECONDS" -lt "$deadline" ] && kill -0 "$pid" 2>/dev/null; do
      sleep 0.05
    done
    if ! kill -0 "$pid" 2>/dev/null; then
      # The file refused before any request could come: nothing held.
      wait "$pid"
      echo "$label: the run ended on its own (status $?) before a request"
      cmp -s drm_wave_layer.h5 layer_before.h5 || fail "$label: the layer file changed"
      [ -z "$(ls drm_wave_layer.h5.* 2>/dev/null)" ] || fail "$label: $(ls drm_wave_layer.h5.*) left beside it"
      return
    fi
  else
    while [ ! -e inside ] && [ "$SECONDS" -lt "$deadline" ] && kill -0 "$pid" 2>/dev/null; do sleep 0.02; done
  fi
  if ! kill -0 "$pid" 2>/dev/null || [ "$SECONDS" -ge "$deadline" ]; then
    fail "$label: the run was never held"
    kill -KILL "$pid" 2>/dev/null
    wait "$pid"
    tail -5 out.txt
    return
  fi
  start=$(now)
  kill -TERM "$pid"
  [ -n "$second" ] && { sleep 1.2; /bin/kill -TERM "$pid"; }
  await_stop "$pid" "$start" "$label" 15
  [ "${STILL_RUNNING:-0}" = 1 ] && exit 1
  grep -q "^Caught SIGTERM! Program ending.$" out.txt || fail "$label: no report"
  grep -q "Stack Trace" out.txt && fail "$label: ended as a crash"
  local when="2 s after the request"
  [ -n "$second" ] && when="at the second request"
  line=$(grep "^The run ends inside " out.txt)
  case "$line" in
    *", which has not returned, $when"*) ;;
    *) fail "$label: the end is not told as held in a call that has not returned $when: ${line:-(none)}" ;;
  esac
  [ "$kind" = damaged ] && case "$line" in
    "The run ends inside a call of the HDF5 library, "*) ;;
    *) fail "$label: the end does not name the HDF5 library's call" ;;
  esac
  grep -q "^The run ends inside " vesk_*.log || fail "$label: the run log does not tell the end"
  [ -z "$second" ] && check_told_bound out.txt "$label"
  if [ "$kind" = write ]; then
    # (Or, where the request came while the file's guard was completing a
    # flush of it, left to that guard: the file then opens as the flush
    # leaves it, marked open or not, and reads whole either way.)
    mark=marked
    case "$line" in
      *"so the result files are not completed: the file held_shake.h5.zuvoutput is left as a run killed without warning leaves it, marked open for writing"*) ;;
      *"so the result files are not completed: the file held_shake.h5.zuvoutput is left to the guard that completes the flush under way"*) mark=either ;;
      *) fail "$label: the end does not say the stage's file is left marked open" ;;
    esac
    grep -q "Results written to" out.txt && fail "$label: a file is said completed"
    check_left_open held_shake.h5.zuvoutput "$label" "$mark"
  else
    case "$line" in *": no result file is open.") ;; *) fail "$label: the end does not say no result file is open" ;; esac
    cmp -s drm_wave_layer.h5 layer_before.h5 || fail "$label: the layer file is not as it was"
    [ -z "$(ls drm_wave_layer.h5.* 2>/dev/null)" ] || fail "$label: $(ls drm_wave_layer.h5.*) left beside the layer file"
  fi
  [ -e Vesk_VERSION_INFO.txt ] && fail "$label: the temporary version file is left"
  [ "$FAILED" = 0 ] || tail -5 out.txt
}

for threads in 1 4; do
  run_case write "$threads"
  run_case layer-write "$threads"
  run_case damaged "$threads"
done
run_case write 1 again
run_case layer-read 1
run_case damaged 1 again
exit "$FAILED"
