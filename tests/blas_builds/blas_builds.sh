#!/bin/bash
# blas_builds.sh PROGRAM WORK
# Runs PROGRAM (factor_on_blas) on each BLAS and LAPACK that Debian ships as
# libblas.so.3 and liblapack.so.3, chosen by the library path: OpenBLAS on
# threads of its own (libopenblas0-pthread), on OpenMP's (libopenblas0-openmp)
# and serial (libopenblas0-serial), and the reference libraries (libblas3,
# liblapack3). A library not installed is taken from its package into WORK
# (apt-get download and dpkg-deb -x: nothing is installed). Each runs at one
# thread and at the default count (the OpenMP build also under the OpenMP
# settings that make the runtime's teams smaller), and must end within a
# minute with its solutions at round-off of the known one. A library that cannot be had is
# named with the reason; where any could not, the test ends skipped (77)
# once the others ran, and fails first where one of those failed.
program=$1
work=$2
mkdir -p "$work"
work=$(cd "$work" && pwd)
multiarch=/usr/lib/x86_64-linux-gnu
limit=60
failed=0
missing=()

# The folder of a package's libraries, unpacked into WORK (once), or empty
# with the reason in $why.
unpacked() {
    local package=$1 folder=$work/root-$1
    if [ ! -d "$folder" ]; then
        local debs=$work/debs
        mkdir -p "$debs"
        rm -f "$debs/${package}"_*.deb
        if ! command -v apt-get > /dev/null; then
            why="apt-get is not on this machine"; return 1
        fi
        local said
        said=$(cd "$debs" && timeout 120 apt-get download "$package" 2>&1)
        local deb
        deb=$(ls "$debs/${package}"_*.deb 2> /dev/null | head -1)
        if [ -z "$deb" ]; then
            why="apt-get download $package fetched nothing: $(printf '%s' "$said" | grep -E '^(E|Err):' | head -2 | tr '\n' ' ')"
            [ "$why" = "apt-get download $package fetched nothing: " ] && why="apt-get download $package fetched nothing (no network, or no such package)"
            return 1
        fi
        if ! dpkg-deb -x "$deb" "$folder.part" 2> /dev/null; then
            rm -rf "$folder.part"; why="dpkg-deb could not unpack $deb"; return 1
        fi
        mv "$folder.part" "$folder"
    fi
    printf '%s' "$folder"
}

# name, then the library path that holds its libblas.so.3 and liblapack.so.3
# (empty with the reason in $why where it cannot be had).
library_path() {
    why=
    case $1 in
    openblas-pthread|openblas-openmp|openblas-serial)
        local build=${1#openblas-}
        if [ -f "$multiarch/openblas-$build/libblas.so.3" ]; then
            printf '%s' "$multiarch/openblas-$build"; return 0
        fi
        local root
        root=$(unpacked "libopenblas0-$build") || return 1
        printf '%s' "$root$multiarch/openblas-$build" ;;
    reference)
        if [ -f "$multiarch/blas/libblas.so.3" ] && [ -f "$multiarch/lapack/liblapack.so.3" ]; then
            printf '%s' "$multiarch/blas:$multiarch/lapack"; return 0
        fi
        local blas lapack
        blas=$(unpacked libblas3) || return 1
        lapack=$(unpacked liblapack3) || return 1
        printf '%s' "$blas$multiarch/blas:$lapack$multiarch/lapack" ;;
    esac
}

for name in openblas-pthread openblas-openmp openblas-serial reference; do
    path=$(library_path "$name")
    if [ -z "$path" ]; then
        # The reason is set in the subshell: ask again for it here.
        library_path "$name" > /dev/null
        echo "$name: cannot be had: $why"
        missing+=("$name")
        continue
    fi
    first=${path%%:*}
    runs=(1 default)
    # The OpenMP build's calls wait for every thread they split a call for:
    # the OpenMP settings under which the runtime gives a team fewer.
    [ "$name" = openblas-openmp ] &&
        runs+=(default:OMP_DYNAMIC=true default:OMP_THREAD_LIMIT=3 default:OMP_MAX_ACTIVE_LEVELS=0)
    for run in "${runs[@]}"; do
        threads=${run%%:*}
        setting=
        [ "$run" != "$threads" ] && setting=${run#*:}
        log=$work/$name-$threads${setting:+-$setting}.log
        if [ "$threads" = default ]; then
            # shellcheck disable=SC2086
            env -u OMP_NUM_THREADS $setting LD_LIBRARY_PATH="$path" timeout -k 5 $limit "$program" > "$log" 2>&1
        else
            env OMP_NUM_THREADS=1 LD_LIBRARY_PATH="$path" timeout -k 5 $limit "$program" > "$log" 2>&1
        fi
        status=$?
        label="$threads threads${setting:+ with $setting}"
        sed "s/^/  /" "$log"
        what=
        if [ $status -eq 124 ] || [ $status -eq 137 ]; then
            what="did not end within $limit s (stopped)"
        elif [ $status -ne 0 ]; then
            what="ended with status $status"
        elif ! grep -q "^dgemm_ from $first/" "$log"; then
            what="did not load the BLAS of $first"
        elif ! grep -q "^dpotrf_ from ${path##*:}/" "$log"; then
            what="did not load the LAPACK of ${path##*:}"
        elif [ "$threads" = default ] && ! grep -q "equations on 1 threads" "$log" &&
            [ "$(grep -c ': ok$' "$log")" -lt 2 ]; then
            what="did not solve both ways"
        fi
        if [ -n "$what" ]; then
            echo "FAILED: $name at $label $what"
            failed=1
        else
            echo "$name at $label: ok"
        fi
    done
done
[ $failed -ne 0 ] && exit 1
if [ ${#missing[@]} -gt 0 ]; then
    echo "skipped: ${missing[*]} could not be had (see above); the others passed"
    exit 77
fi
echo "every build passed at one thread and at the default count"
