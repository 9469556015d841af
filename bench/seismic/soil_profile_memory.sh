#!/bin/bash
# Peak memory and time of examples/site_response.zuv over soil profiles of
# many layers: the example's profile with "1 " appended N times (N/4 layers
# of Vs 1 m/s, rho 1 kg/m^3, 1 % damping, 1 m thick, whose transfer passes
# the doubles: refused before any motion is computed), and the example's
# profile with L undamped layers of 200 m/s, 2000 kg/m^3 and 1 m inserted
# above its half-space (a transfer that forms: computed). Each line gives
# the run's status, its peak resident memory (/usr/bin/time), its time, and
# for the computed profiles the memory of their transfer, layers x
# frequencies x 16 bytes (the frequencies n/2 + 1 of the n samples the
# record takes with its rest), beside it; with --old the same of another
# build. Each run has 4 GiB of address space.
#
# usage: bench/seismic/soil_profile_memory.sh VESK CHECKOUT [--old OTHER_VESK] [--dir DIR]
set -u
VESK=${1:?usage: $0 VESK CHECKOUT [--old OTHER_VESK] [--dir DIR]}
CHECKOUT=${2:?usage: $0 VESK CHECKOUT [--old OTHER_VESK] [--dir DIR]}
shift 2
OLD=""
DIR=""
while [ $# -gt 0 ]; do
    case "$1" in
        --old) OLD=$2; shift 2 ;;
        --dir) DIR=$2; shift 2 ;;
        *) echo "unknown argument $1" >&2; exit 2 ;;
    esac
done
VESK=$(realpath "$(command -v "$VESK")")
[ -z "$OLD" ] || OLD=$(realpath "$(command -v "$OLD")")
CHECKOUT=$(realpath "$CHECKOUT")
[ -n "$DIR" ] || DIR=$(mktemp -d)
mkdir -p "$DIR" && cd "$DIR" || exit 1
rm -rf examples && cp -r "$CHECKOUT/examples" examples
profile=examples/site_response/soil_profile.txt
cp "$profile" given.txt
# The record's samples with its rest: 2 s before and after at its step.
samples=$(awk '!/^ *\/\// && NF >= 2 { n++ } END { print n }' examples/site_response/outcrop_acc.txt)
step=$(awk '!/^ *\/\// && NF >= 2 { t[n++] = $1 } END { print t[1] - t[0] }' examples/site_response/outcrop_acc.txt)
n=$(awk -v s="$samples" -v dt="$step" 'BEGIN { print s + 2 * int(2 / dt + 1e-9) }')
bins=$((n / 2 + 1))

run() {  # program, label, layers (0: refused)
    # Under 4 GiB of address space: a build that forms the transfer of
    # 75,000 layers whole fails there rather than take the machine's memory.
    (ulimit -v 4194304; env time -f "%M %e" env OMP_NUM_THREADS=1 "$1" -n -f examples/site_response.zuv) > out.txt 2> err.txt
    local status=$? peak seconds
    read -r peak seconds < <(tail -1 err.txt)
    printf "%-44s status %d, peak %7.1f MiB, %6.2f s" "$2" "$status" "$(echo "$peak / 1024" | bc -l)" "$seconds"
    if [ "$3" -gt 0 ]; then
        printf ", transfer %7.1f MiB" "$(echo "$3 * $bins * 16 / 1048576" | bc -l)"
    fi
    echo
}

for N in 3000 30000 300000; do
    cp given.txt "$profile"
    python3 -c "open('$profile', 'ab').write(b'1 ' * $N)"
    run "$VESK" "\"1 \" x $N" 0
    [ -z "$OLD" ] || run "$OLD" "  (other build)" 0
done
for L in 1000 4000; do
    awk -v L="$L" '/^1500/ { for (i = 0; i < L; ++i) print "200 2000 0 1" } { print }' given.txt > "$profile"
    run "$VESK" "$L layers of 1 m inserted" "$((L + 6))"
    [ -z "$OLD" ] || run "$OLD" "  (other build)" "$((L + 6))"
done
cp given.txt "$profile"
