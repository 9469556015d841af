#!/usr/bin/env bash
# unwritable_folder.sh VESK SOURCE_DIR WORKDIR
# A run in a folder it cannot write in (a read-only file system; a folder
# its user may not write in) is told so before its analysis starts, naming
# the folder and why, for each kind of analysis; the run log that cannot be
# made there is named at the start. Run as root, the read-only folder is a
# tmpfs mounted read-only and the second folder is run in by a user made for
# it; as another user, a folder without write permission stands for both.
set -u
VESK="$1"
SOURCE="$2"
WORK="$3"
rm -rf "$WORK"
mkdir -p "$WORK"
cd "$WORK" || exit 2
export OMP_NUM_THREADS=1
FAILED=0

# check FOLDER WHY [USER]: each example run in FOLDER (as USER) is refused
# before its analysis with the folder and WHY named, and ends with status 1.
check() {
  local folder=$1 why=$2 user=${3:-} example command status
  for case in "static_brick:simulate steps using static algorithm" \
              "transient_brick:simulate steps using transient algorithm" \
              "eigen_brick:simulate using eigen algorithm"; do
    example=${case%%:*}
    command=${case#*:}
    if [ -n "$user" ]; then
      (cd "$folder" && runuser -u "$user" -- env OMP_NUM_THREADS=1 "$VESK" -n -f "$example.zuv") >out.txt 2>&1
    else
      (cd "$folder" && "$VESK" -n -f "$example.zuv") >out.txt 2>&1
    fi
    status=$?
    [ "$status" = 1 ] || { echo "FAIL: $example in $folder: status $status, not 1"; FAILED=1; }
    grep -q "^Error: ($command) the result file .* of this stage cannot be written: $why. The file needs a folder that exists and that vesk can write in; nothing is run.$" out.txt ||
      { echo "FAIL: $example in $folder: the refusal does not name the folder and why:"; grep -E "Error|could not" out.txt; FAILED=1; }
    grep -q "^Warning: the run log vesk_.*\.log cannot be made: $why\." out.txt ||
      { echo "FAIL: $example in $folder: the run log is not said to be impossible there"; FAILED=1; }
    ! grep -q -E "Analysis Start|failed to commit|could not open file" out.txt ||
      { echo "FAIL: $example in $folder: the analysis started"; grep -E "Analysis Start|failed to commit|could not open" out.txt; FAILED=1; }
  done
}

if [ "$(id -u)" = 0 ]; then
  mkdir readonly
  if mount -t tmpfs -o size=8m tmpfs readonly 2>/dev/null; then
    cp "$SOURCE"/examples/{static_brick,transient_brick,eigen_brick}.zuv readonly/
    mount -o remount,ro readonly
    check "$WORK/readonly" "the folder $WORK/readonly is on a read-only file system (Read-only file system)"
    umount readonly
  else
    echo "(no tmpfs can be mounted here: the read-only file system is not tried)"
  fi
  user=vesk_unprivileged
  id "$user" >/dev/null 2>&1 || useradd --no-create-home --shell /usr/sbin/nologin "$user" ||
    { echo "FAIL: no user $user could be made"; exit 1; }
  mkdir closed
  cp "$SOURCE"/examples/{static_brick,transient_brick,eigen_brick}.zuv closed/
  chmod 755 closed
  chmod 644 closed/*.zuv
  # The user must reach the program and the scripts (a build in a folder of
  # root's alone is out of its reach).
  if runuser -u "$user" -- test -x "$VESK" && runuser -u "$user" -- test -r "$WORK/closed/static_brick.zuv"; then
    check "$WORK/closed" "the user $user may not write in the folder $WORK/closed (Permission denied)" "$user"
  else
    echo "(the user $user cannot reach $VESK or $WORK here: the folder it may not write in is not tried)"
  fi
else
  mkdir closed
  cp "$SOURCE"/examples/{static_brick,transient_brick,eigen_brick}.zuv closed/
  chmod 555 closed
  check "$WORK/closed" "the user $(id -un) may not write in the folder $WORK/closed (Permission denied)"
  chmod 755 closed
fi
exit "$FAILED"
