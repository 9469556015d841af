#!/bin/bash
# openmp_binding_keeps_cores.sh VESK WORK
# GNU OpenMP's runtime binds the thread that loads it to one core when
# OMP_PROC_BIND or OMP_PLACES is set: vesk, started under each such setting,
# keeps every core this test may use, counts them on its "Threads" line and
# runs on all of them (the cores its thread may run on, read while it waits for
# its first statement). Skipped on one core, where no binding can narrow it.
vesk=$(realpath "$1")
work=$2
# A vesk that ended early makes the write of its last statement fail, not the test.
trap '' PIPE
rm -rf "$work"
mkdir -p "$work"
cd "$work" || exit 1
mine=$(awk '/^Cpus_allowed_list/ {print $2}' /proc/self/status)
cores=$(env -u OMP_NUM_THREADS -u OMP_THREAD_LIMIT nproc)
if [ "$cores" -lt 2 ]; then
    echo "skipped: this test may use one core only ($mine), which no binding narrows"
    exit 77
fi
failed=0
for setting in "" OMP_PROC_BIND=true OMP_PROC_BIND=spread OMP_PROC_BIND=close OMP_PLACES=cores OMP_PLACES=threads \
    "OMP_PROC_BIND=true OMP_PLACES=cores"; do
    rm -f in out.log
    mkfifo in
    # shellcheck disable=SC2086
    env -u OMP_NUM_THREADS -u OMP_THREAD_LIMIT $setting timeout -k 5 60 "$vesk" < in > out.log 2>&1 &
    pid=$!
    exec 3> in
    running=
    for _ in $(seq 1 300); do
        if grep -q "^Threads" out.log 2> /dev/null; then
            child=$(pgrep -P "$pid" | head -1)
            running=$(awk '/^Cpus_allowed_list/ {print $2}' "/proc/${child:-$pid}/status" 2> /dev/null)
            break
        fi
        sleep 0.1
    done
    echo "bye;" >&3
    exec 3>&-
    wait "$pid"
    status=$?
    line=$(grep -m1 "^Threads" out.log)
    echo "${setting:-(none)}: status $status | $line | cores while running: ${running:-unread} (this test's: $mine)"
    count=$(printf '%s' "$line" | sed -n 's/^Threads *: *\([0-9]*\).*/\1/p')
    if [ "$status" -ne 0 ] || [ "$count" != "$cores" ] || [ "$running" != "$mine" ]; then
        echo "FAILED: under ${setting:-no setting} vesk should count and keep the $cores cores $mine"
        failed=1
    fi
done
exit $failed
