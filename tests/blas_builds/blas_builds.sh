#!/bin/bash
# blas_builds.sh PROGRAM WORK [VESK MODEL]
# Runs PROGRAM (factor_on_blas) on each BLAS and LAPACK that Debian ships as
# libblas.so.3 and liblapack.so.3, chosen by the library path: OpenBLAS on
# threads of its own (libopenblas0-pthread), on OpenMP's (libopenblas0-openmp)
# and serial (libopenblas0-serial), and the reference libraries (libblas3,
# liblapack3). A library not installed is taken from its package into WORK
# (apt-get download and dpkg-deb -x: nothing is installed). Each runs at one
# thread and at the default count (the OpenMP build also under the OpenMP
# settings that make the runtime's teams smaller, on GNU's OpenMP runtime and
# on LLVM's, libomp, loaded in its place under the name the program links,
# where it is installed), and must end within a minute with its solutions at
# round-off of the known one. Under LLVM's caps on the threads of the process
# (one of them under an address-space limit too) and under thread counts the
# run takes in part or not at all, VESK runs MODEL too, whose top must sink
# as far as by hand; both must name the cap, or the count once, with no word
# of the OpenMP runtime's own on the count. A library or runtime that cannot be had is
# named with the reason; where any could not, the test ends skipped (77)
# once the others ran, and fails first where one of those failed.
program=$1
work=$2
vesk=${3:-}
model=${4:-}
mkdir -p "$work"
work=$(cd "$work" && pwd)
multiarch=/usr/lib/x86_64-linux-gnu
limit=60
# LLVM's OpenMP runtime, in place of GNU's (libgomp.so.1) through a link of
# that name in a folder first on the library path.
libomp=$multiarch/libomp.so.5
llvm=$work/llvm-openmp
if [ -f "$libomp" ]; then
    mkdir -p "$llvm"
    ln -sfn "$libomp" "$llvm/libgomp.so.1"
fi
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

# Whether line $1 (a Threads line, or the program's own) names
# OMP_NUM_THREADS once, as $want_named says, and at $2 threads where
# $want_count is set.
count_said() {
    [ "$(printf '%s' "$1" | grep -o -F -- "$want_named" | wc -l)" = 1 ] || return 1
    [ "$(printf '%s' "$1" | grep -o -F -- OMP_NUM_THREADS | wc -l)" = 1 ] || return 1
    [ -z "$want_count" ] || [ "$2" = "$want_count" ]
}

# Whether line $1 says at most once the count the run's was taken from
# ("16 from the cores ...; 3 fit ...; 2 within ..."), however many settings
# take it lower.
from_once() {
    [ "$(printf '%s' "$1" | sed 's/=[0-9]* from / /g' | grep -o -E '[0-9]+ from ' | wc -l)" -le 1 ]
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
    # the OpenMP settings under which the runtime gives a team fewer. LLVM's
    # runtime caps the threads of the whole process (KMP_DEVICE_THREAD_LIMIT,
    # KMP_ALL_THREADS), the program's own among them on either build on
    # threads; GNU's knows nothing of it: nothing is said there, nor of
    # LLVM's cap on the teams construct (KMP_TEAMS_THREAD_LIMIT), which no
    # code here opens. An empty OMP_NUM_THREADS, which LLVM's runtime cannot
    # read, is as none. A count the run does not take, or a list whose later
    # entries are not counts, never reaches either runtime (LLVM's ends the
    # process on it at times, GNU's names it in words of its own), and a
    # sign before a count is dropped (LLVM's warns of it).
    llvm_runs=()
    if [ "$name" = openblas-openmp ]; then
        runs+=(default:gnu:OMP_DYNAMIC=true default:gnu:OMP_THREAD_LIMIT=3 default:gnu:OMP_MAX_ACTIVE_LEVELS=0
            default:gnu:KMP_DEVICE_THREAD_LIMIT=1 default:gnu:OMP_NUM_THREADS=abc default:gnu:OMP_NUM_THREADS=4,abc
            default:gnu:OMP_NUM_THREADS=+3 default:gnu:OMP_NUM_THREADS=4,2)
        llvm_runs=(default:llvm: default:llvm:OMP_NUM_THREADS= default:llvm:OMP_NUM_THREADS=abc
            default:llvm:OMP_NUM_THREADS=-2 default:llvm:OMP_NUM_THREADS=100000 default:llvm:OMP_NUM_THREADS=4,abc
            default:llvm:OMP_NUM_THREADS=4, default:llvm:OMP_NUM_THREADS=+3 default:llvm:OMP_NUM_THREADS=4,2
            default:llvm:KMP_DEVICE_THREAD_LIMIT=1
            default:llvm:KMP_DEVICE_THREAD_LIMIT=2 default:llvm:KMP_ALL_THREADS=2 default:llvm:KMP_DEVICE_THREAD_LIMIT=3
            default:llvm:KMP_DEVICE_THREAD_LIMIT=5 default:llvm:KMP_DEVICE_THREAD_LIMIT=3:4194304
            "default:llvm:KMP_DEVICE_THREAD_LIMIT=9&OMP_MAX_ACTIVE_LEVELS=0"
            "default:llvm:KMP_DEVICE_THREAD_LIMIT=9&OMP_THREAD_LIMIT=1"
            default:llvm:KMP_TEAMS_THREAD_LIMIT=2 default:llvm:OMP_DYNAMIC=true
            default:llvm:OMP_THREAD_LIMIT=3 default:llvm:OMP_MAX_ACTIVE_LEVELS=0)
    elif [ "$name" = openblas-pthread ]; then
        llvm_runs=(default:llvm:KMP_DEVICE_THREAD_LIMIT=1 default:llvm:KMP_DEVICE_THREAD_LIMIT=3
            default:llvm:KMP_DEVICE_THREAD_LIMIT=3:4194304)
    fi
    if [ ${#llvm_runs[@]} -gt 0 ]; then
        if [ -f "$libomp" ]; then
            runs+=("${llvm_runs[@]}")
        else
            echo "$name on LLVM's OpenMP runtime: cannot be had: $libomp is not installed"
            missing+=("$name on LLVM's OpenMP runtime")
        fi
    fi
    for run in "${runs[@]}"; do
        threads=${run%%:*}
        runtime=gnu
        setting=
        if [ "$run" != "$threads" ]; then
            rest=${run#*:}
            runtime=${rest%%:*}
            setting=${rest#*:}
        fi
        # An address-space limit in KiB (ulimit -v) after the setting.
        vlimit=
        if [[ $setting == *:* ]]; then
            vlimit=${setting#*:}
            setting=${setting%%:*}
        fi
        runtime_path=$path
        [ "$runtime" = llvm ] && runtime_path=$llvm:$path
        # Several variables are joined by "&", the first the one the run names.
        variables=${setting//&/ }
        leading=${setting%%&*}
        log=$work/$name-$threads-$runtime${setting:+-$setting}${vlimit:+-v$vlimit}.log
        # A run under a cap that the program does not keep to waits for ever
        # (a team made smaller): bounded more tightly, so that two such end
        # the test within a minute.
        bound=$limit
        [ "$runtime" = llvm ] && [ -n "$setting" ] && bound=25
        if [ "$threads" = default ]; then
            # shellcheck disable=SC2086
            ( [ -z "$vlimit" ] || ulimit -v "$vlimit"
              env -u OMP_NUM_THREADS $variables LD_LIBRARY_PATH="$runtime_path" timeout -k 5 $bound "$program" ) > "$log" 2>&1
        else
            env OMP_NUM_THREADS=1 LD_LIBRARY_PATH="$runtime_path" timeout -k 5 $limit "$program" > "$log" 2>&1
        fi
        status=$?
        label="$threads threads on the $runtime OpenMP runtime${setting:+ with $variables}${vlimit:+ under ulimit -v $vlimit}"
        # LLVM's cap on the threads of the process, where this run sets it.
        cap=
        [ "$runtime" = llvm ] && [[ $leading == KMP_DEVICE_THREAD_LIMIT=* || $leading == KMP_ALL_THREADS=* ]] && cap=$leading
        # Where the BLAS's calls open no team (kept on their own thread, or
        # teams of one), the cap counts the program's threads alone: the run
        # takes as many as the cap, or the cores where they are fewer.
        alone=
        if [ -n "$cap" ] && [[ $setting == *"&OMP_MAX_ACTIVE_LEVELS=0"* || $setting == *"&OMP_THREAD_LIMIT=1"* ]]; then
            alone=${cap#*=}
            # The cores this process may use (nproc reads the OpenMP counts).
            cores=$(env -u OMP_NUM_THREADS -u OMP_THREAD_LIMIT nproc)
            [ "$cores" -lt "$alone" ] && alone=$cores
        fi
        # A count set for the run, that it takes (the count and the words
        # that say so) or does not (the cores, and the value named once).
        count_set=
        want_count=
        want_named=
        case $setting in
        OMP_NUM_THREADS=?*)
            count_set=$setting
            case ${setting#*=} in
            +3) want_count=3 want_named="(OMP_NUM_THREADS)" ;;
            4,2) want_count=4 want_named="(OMP_NUM_THREADS)" ;;
            4,abc|4,) want_count=4 want_named="$setting by its first entry; " ;;
            *) want_named="$setting not taken, as it is " ;;
            esac ;;
        esac
        sed "s/^/  /" "$log"
        what=
        said=$(grep -m1 " equations on " "$log")
        if [ $status -eq 124 ] || [ $status -eq 137 ]; then
            what="did not end within $bound s (stopped)"
        elif [ $status -ne 0 ]; then
            what="ended with status $status"
        elif ! grep -q "^dgemm_ from $first/" "$log"; then
            what="did not load the BLAS of $first"
        elif ! grep -q "^dpotrf_ from ${path##*:}/" "$log"; then
            what="did not load the LAPACK of ${path##*:}"
        elif [ "$runtime" = llvm ] && ! grep -q "^OpenMP runtime: LLVM's" "$log"; then
            what="did not load LLVM's OpenMP runtime"
        elif [ "$threads" = default ] && ! grep -q "equations on 1 threads" "$log" &&
            [ "$(grep -c ': ok$' "$log")" -lt 2 ]; then
            what="did not solve both ways"
        elif [ -n "$cap" ] && [[ $said != *"$cap, LLVM's OpenMP runtime's cap"* ]]; then
            what="did not name $cap"
        elif [ -n "$alone" ] && [[ $said != *" equations on $alone threads"* ]]; then
            what="did not run on the $alone threads the cap leaves room for: $said"
        elif [ -z "$cap" ] && [[ $leading == KMP_* ]] && [[ $said == *KMP_* ]]; then
            what="named $leading, which caps no thread of this run"
        elif [ -n "$count_set" ] && grep -a -q -E "^(OMP: |libgomp: )" "$log"; then
            what="let the OpenMP runtime complain of $count_set: $(grep -a -m1 -E "^(OMP: |libgomp: )" "$log")"
        elif [ -n "$count_set" ] &&
            ! count_said "$said" "$(printf '%s' "$said" | sed -n 's/.* equations on \([0-9]*\) threads.*/\1/p')"; then
            what="did not say $count_set as it is taken: $said"
        elif ! from_once "$said"; then
            what="said more than once the count it was taken from: $said"
        fi
        # The model, under LLVM's caps, by vesk: its Threads line names the
        # cap, and the column's top sinks 0.016 m, its far corner moves out
        # 0.0024 m (MODEL's head), to round-off.
        if [ -z "$what" ] && [ -n "$vesk" ] && { [ -n "$cap" ] || [ -n "$count_set" ]; }; then
            rm -rf "$work/model" && mkdir -p "$work/model" && cp "$model" "$work/model/"
            # shellcheck disable=SC2086
            (cd "$work/model" && { [ -z "$vlimit" ] || ulimit -v "$vlimit"; } &&
                env -u OMP_NUM_THREADS $variables LD_LIBRARY_PATH="$runtime_path" \
                timeout -k 5 $bound "$vesk" -n -f "$(basename "$model")" > out.log 2>&1)
            status=$?
            line=$(grep -a -m1 "^Threads" "$work/model/out.log")
            moved=$(grep -a -A2 "Node: 225" "$work/model/out.log" | awk '/^Displacements/ {print $3, $4, $5}')
            echo "  vesk: status $status | $line | node 225 moved $moved"
            if [ $status -ne 0 ]; then
                what="ran the model with status $status"
            elif [ -n "$cap" ] && [[ $line != *"$cap, LLVM's OpenMP runtime's cap"* ]]; then
                what="ran the model without naming $cap"
            elif [ -n "$alone" ] && ! [[ $line =~ ^Threads\ *:\ $alone\  ]]; then
                what="ran the model on other than the $alone threads the cap leaves room for"
            elif [ -n "$count_set" ] && grep -a -q -E "^(OMP: |libgomp: )" "$work/model/out.log"; then
                what="ran the model with the OpenMP runtime complaining of $count_set"
            elif [ -n "$count_set" ] &&
                ! count_said "$line" "$(printf '%s' "$line" | sed -n 's/^Threads *: \([0-9]*\) .*/\1/p')"; then
                what="ran the model without saying $count_set once as it is taken"
            elif ! from_once "$line"; then
                what="ran the model saying more than once the count it was taken from"
            elif ! printf '%s\n' "$moved" | awk '{ d = 1e-9; exit !($1 - 0.0024 < d && 0.0024 - $1 < d &&
                    $2 - 0.0024 < d && 0.0024 - $2 < d && $3 + 0.016 < d && -0.016 - $3 < d) }'; then
                what="moved the column's corner by ${moved:-nothing} where 0.0024 0.0024 -0.016 m is right"
            fi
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
    echo "skipped: $(printf '%s; ' "${missing[@]}")could not be had (see above); the others passed"
    exit 77
fi
echo "every build passed at one thread and at the default count"
