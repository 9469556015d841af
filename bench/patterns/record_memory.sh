#!/bin/bash
# Peak memory of the statements that read a large record file as values at
# equal steps: a load of type path_series, a uniform acceleration, an imposed
# motion naming one file three times and one naming three files. Each run
# reads the record and takes three steps; it prints the peak resident memory
# (/usr/bin/time) and the least address space (ulimit -v, found by halving)
# in which the run ends with status 0, both over the record's values in
# bytes (8 a value), and, with --old, the same of another build and the
# ratio of the two.
#
# usage: bench/patterns/record_memory.sh VESK [--old OTHER_VESK] [--values N] [--dir DIR]
#        (N values, default 10,000,000: a file of about 12 bytes a value in DIR,
#        removed at the end)
set -u
VESK=${1:?usage: $0 VESK [--old OTHER_VESK] [--values N] [--dir DIR]}
shift
OLD=""
N=10000000
DIR=""
while [ $# -gt 0 ]; do
    case "$1" in
        --old) OLD=$2; shift 2 ;;
        --values) N=$2; shift 2 ;;
        --dir) DIR=$2; shift 2 ;;
        *) echo "unknown argument $1" >&2; exit 2 ;;
    esac
done
# The programs by their full names: the runs are made in DIR.
VESK=$(realpath "$(command -v "$VESK")")
[ -z "$OLD" ] || OLD=$(realpath "$(command -v "$OLD")")
[ -n "$DIR" ] || DIR=$(mktemp -d)
mkdir -p "$DIR" && cd "$DIR" || exit 1

awk -v n="$N" 'BEGIN { for (i = 0; i < n; ++i) printf "%.9f\n", 0.5 * sin(0.001 * i) }' > big.txt
cp big.txt big2.txt
cp big.txt big3.txt

HEAD='model name "m";
add material No 1 type uniaxial_elastic elastic_modulus = 1e6*Pa viscoelastic_modulus = 0*Pa*s;
add node No 1 at (0*m, 0*m, 0*m) with 3 dofs;
add node No 2 at (1*m, 0*m, 0*m) with 3 dofs;
add element No 1 type truss with nodes (1, 2) use material No 1 cross_section = 1e-3*m^2 mass_density = 1*kg/m^3;
fix node No 2 dofs uy uz;
new loading stage "s";'
TAIL='define algorithm With_no_convergence_check; define solver UMFPack;
define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;
simulate 3 steps using transient algorithm time_step = 0.01*s;
bye;'
IM='add imposed motion No 1 to node No 1 dof ux time_step = 0.01*s displacement_scale_unit = 1*m displacement_file = "big.txt" velocity_scale_unit = 1*m/s velocity_file = "V" acceleration_scale_unit = 1*m/s^2 acceleration_file = "A";'
printf '%s\nfix node No 1 dofs all;\nadd load No 1 to node No 2 type path_series Fx = 1*N time_step = 0.01*s series_file = "big.txt";\n%s\n' "$HEAD" "$TAIL" > path_series.zuv
printf '%s\nfix node No 1 dofs uy uz;\nadd uniform acceleration No 1 to all nodes dof ux time_step = 0.01*s scale_factor = 1*m/s^2 initial_velocity = 0*m/s acceleration_file = "big.txt";\n%s\n' "$HEAD" "$TAIL" > uniform_acceleration.zuv
printf '%s\nfix node No 1 dofs uy uz; fix node No 2 dofs ux;\n%s\n%s\n' "$HEAD" "${IM//\"V\"/\"big.txt\"}" "$TAIL" | sed 's/"A"/"big.txt"/' > motion_one_file.zuv
printf '%s\nfix node No 1 dofs uy uz; fix node No 2 dofs ux;\n%s\n%s\n' "$HEAD" "${IM//\"V\"/\"big2.txt\"}" "$TAIL" | sed 's/"A"/"big3.txt"/' > motion_three_files.zuv

BYTES=$((8 * N))
peak() {  # VESK SCRIPT: peak resident memory in KiB, or FAILED
    local kb
    OMP_NUM_THREADS=1 /usr/bin/time -o time.txt -f "%x %M" "$1" -n -f "$2" >/dev/null 2>&1
    kb=$(tail -n1 time.txt)
    rm -f vesk_*.log  # each run writes its log; a minute holds only so many
    [ "${kb%% *}" = 0 ] && echo "${kb##* }" || echo FAILED
}
least_space() {  # VESK SCRIPT: the least ulimit -v (KiB, to 2 %) under which it ends with status 0
    local low=0 high=$((64 * 1024 * 1024)) mid
    while [ $((high - low)) -gt $((high / 50)) ]; do
        mid=$(((low + high) / 2))
        if (ulimit -v "$mid"; OMP_NUM_THREADS=1 "$1" -n -f "$2" >/dev/null 2>&1); then high=$mid; else low=$mid; fi
        rm -f vesk_*.log
    done
    echo "$high"
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

echo "record of $N values ($((BYTES / 1048576)) MiB of doubles), file $(($(stat -c %s big.txt) / 1048576)) MiB"
for s in path_series uniform_acceleration motion_one_file motion_three_files; do
    new=$(peak "$VESK" $s.zuv)
    space=$(least_space "$VESK" $s.zuv)
    line="$s: peak $((new / 1024)) MiB ($(ratio $((new * 1024)) $BYTES) x the values), least address space $((space / 1024)) MiB"
    if [ -n "$OLD" ]; then
        old=$(peak "$OLD" $s.zuv)
        oldSpace=$(least_space "$OLD" $s.zuv)
        line="$line; other build: peak $((old / 1024)) MiB, least address space $((oldSpace / 1024)) MiB; ratio $(ratio "$new" "$old") and $(ratio "$space" "$oldSpace")"
    fi
    echo "$line"
done
rm -f big.txt big2.txt big3.txt time.txt
