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
# where it is installed), and must end, never hang (see watch_run), with its
# solutions at round-off of the known one. Under LLVM's caps on the threads
# of the process (one of them under an address-space limit too) and under
# thread counts the run takes in part or not at all, VESK runs MODEL too,
# whose top must sink as far as by hand; both must name the cap and run on
# the threads it leaves room for, or say the count once, with no word of the
# OpenMP runtime's own on the count; and both must say the OpenMP runtime's
# wait between the BLAS's calls on its OpenMP build (the program's choice,
# or the user's kept), and nothing of it on another; under values of the
# wait's variables that each runtime takes or refuses, vesk runs MODEL too,
# and the wait the runtime took is the user's or, where the runtime refuses
# it, the program's passive one (see wait_table). A library or runtime that cannot be had is
# named with the reason; where any could not, the test ends skipped (77)
# once the others ran, and fails first where one of those failed.
program=$1
work=$2
vesk=${3:-}
model=${4:-}
mkdir -p "$work"
work=$(cd "$work" && pwd)
multiarch=/usr/lib/x86_64-linux-gnu
# A run is ended where it hangs, as the test programs' watchdog takes a hang
# (tests/TestWatchdog.cpp), never by the time it takes, which grows without
# bound on a busy machine (the whole test took 22 s alone, a run over 60 s
# beside eight other tests at load 65 on 16 cores): a run that went on for
# 50 s in which it and every process it started used less than a tenth of a
# core over the last 20 s, none of their threads running, waiting for the
# processor or for the disk, waits for ever asleep. A wait that spins (the
# jobs of a BLAS call on a team made smaller wait for each other yielding the
# processor, for ever) is the one the watchdog leaves to ctest: it is bounded
# here by the processor time the run takes, which waiting for the processor
# on a busy machine does not add to. A run here takes less than a second of
# it on 16 threads; a call that spins for ever on two threads reaches the
# bound within half a minute alone.
cpu_bound=60
started_for=50
idle_window=20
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

# The processes of the tree under $1, one a line (read by the shell alone:
# nothing is started for it).
tree_of() {
    local task child children
    echo "$1"
    for task in /proc/"$1"/task/*; do
        # The list has no line end: read takes it, and answers false.
        children=()
        read -r -a children 2> /dev/null < "$task/children"
        for child in "${children[@]}"; do tree_of "$child"; done
    done
}

clock_ticks=$(getconf CLK_TCK)

# Sets $ended to the processor time, in hundredths of a second, of the
# children of this shell that have ended (read by the shell itself: a
# subshell would count its own).
children_time() {
    local own user system
    times > "$work/times.txt"
    { read -r own; read -r user system; } < "$work/times.txt"
    ended=0
    for own in "$user" "$system"; do
        # As 0m1.234s.
        local minutes=${own%%m*} seconds=${own#*m}
        seconds=${seconds%s}
        local whole=${seconds%.*} fraction=${seconds#*.}000
        ended=$((ended + (10#$minutes * 60 + 10#$whole) * 100 + 10#${fraction:0:2}))
    done
}

# Waits for process $1 (a child of this shell, started since children_time
# last ran) and sets $status to its exit status and $used to the processor
# time it took (s); where the tree under it hangs (see above) it is killed,
# its status set to 124 and $hang to what was seen.
watch_run() {
    local pid=$1 start=${EPOCHREALTIME/./} now last=0 p line rest task tree ticks active k
    local -a at=() spent=() fields
    local before=$ended
    hang=
    # The state is the field after the command's name, which ends with the
    # line's last ')'. An ended process's line holds its whole time.
    while read -r line 2> /dev/null < /proc/"$pid"/stat; do
        rest=${line##*) }
        [ "${rest%% *}" = Z ] && break
        sleep 0.1
        now=${EPOCHREALTIME/./}
        (( now - last < 1000000 )) && continue
        # A gap in the samples (this shell stopped, or starved on a busy
        # machine) starts the window again.
        (( last > 0 && now - last > 5000000 )) && { at=(); spent=(); start=$now; }
        last=$now
        ticks=0 active=0
        tree=$(tree_of "$pid")
        for p in $tree; do
            read -r line 2> /dev/null < /proc/"$p"/stat || continue
            # Fields 14 to 17: user and system time, its own and its children's.
            read -r -a fields <<< "${line##*) }"
            ticks=$((ticks + fields[11] + fields[12] + fields[13] + fields[14]))
            for task in /proc/"$p"/task/*; do
                read -r line 2> /dev/null < "$task/stat" && rest=${line##*) } && [[ ${rest%% *} == [RD] ]] && active=1
            done
        done
        at+=("$now"); spent+=("$ticks")
        if (( ticks >= cpu_bound * clock_ticks )); then
            hang="took more than $cpu_bound s of processor time: a wait that spins"
        else
            k=0
            while (( now - at[k] > idle_window * 1000000 )); do k=$((k + 1)); done
            (( k > 0 )) && k=$((k - 1))
            if (( now - start >= started_for * 1000000 && now - at[k] >= idle_window * 1000000 &&
                  (ticks - spent[k]) * 10 < idle_window * clock_ticks && active == 0 )); then
                hang="used less than a tenth of a core over $idle_window s, every thread asleep: a wait that never ends"
            fi
        fi
        if [ -n "$hang" ]; then
            # shellcheck disable=SC2046
            kill -KILL $(tree_of "$pid") 2> /dev/null
            wait "$pid"
            status=124
            return
        fi
    done
    wait "$pid"
    status=$?
    children_time
    printf -v used '%d.%02d' $(( (ended - before) / 100 )) $(( (ended - before) % 100 ))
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
    # The words of the count, without the OpenMP runtime's wait said after
    # them ("(OMP_NUM_THREADS; OMP_WAIT_POLICY=... )").
    local line=${1/; OMP_WAIT_POLICY=*/)}
    [ "$(printf '%s' "$line" | grep -o -F -- "$want_named" | wc -l)" = 1 ] || return 1
    [ "$(printf '%s' "$line" | grep -o -F -- OMP_NUM_THREADS | wc -l)" = 1 ] || return 1
    [ -z "$want_count" ] || [ "$2" = "$want_count" ]
}

# Whether line $1 says at most once the count the run's was taken from
# ("16 from the cores ...; 3 fit ...; 2 within ..."), however many settings
# take it lower.
from_once() {
    [ "$(printf '%s' "$1" | sed 's/=[0-9]* from / /g' | grep -o -E '[0-9]+ from ' | wc -l)" -le 1 ]
}

# Whether count $1 is the $within threads a cap leaves room for (at most as
# many under an address-space limit).
count_within() {
    [ -n "$1" ] || return 1
    if [ -n "$vlimit" ]; then [ "$1" -ge 1 ] && [ "$1" -le "$within" ]; else [ "$1" = "$within" ]; fi
}

# Whether line $1 says the OpenMP runtime's wait as $wait_said has it, and
# names one wait (nothing of it for "none").
wait_as_said() {
    case $wait_said in
    "") return 0 ;;
    none) [[ $1 != *OMP_WAIT_POLICY* ]] ;;
    *) [[ $1 == *"$wait_said"* ]] &&
        [ "$(printf '%s' "$1" | sed -E "s/ \((GOMP_SPINCOUNT is GNU|KMP_BLOCKTIME is LLVM)'s\)//" |
            grep -o -E 'OMP_WAIT_POLICY|GOMP_SPINCOUNT|KMP_BLOCKTIME' | wc -l)" = 1 ] ;;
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
        runs+=(default:gnu:OMP_WAIT_POLICY=passive default:gnu:GOMP_SPINCOUNT=1000 default:gnu:KMP_BLOCKTIME=50
            default:gnu:OMP_DYNAMIC=true default:gnu:OMP_THREAD_LIMIT=3 default:gnu:OMP_MAX_ACTIVE_LEVELS=0
            default:gnu:KMP_DEVICE_THREAD_LIMIT=1 default:gnu:OMP_NUM_THREADS=abc default:gnu:OMP_NUM_THREADS=4,abc
            default:gnu:OMP_NUM_THREADS=+3 default:gnu:OMP_NUM_THREADS=4,2)
        llvm_runs=(default:llvm: default:llvm:OMP_NUM_THREADS= default:llvm:OMP_NUM_THREADS=abc
            default:llvm:OMP_NUM_THREADS=-2 default:llvm:OMP_NUM_THREADS=100000 default:llvm:OMP_NUM_THREADS=4,abc
            default:llvm:OMP_NUM_THREADS=4, default:llvm:OMP_NUM_THREADS=+3 default:llvm:OMP_NUM_THREADS=4,2
            default:llvm:KMP_DEVICE_THREAD_LIMIT=1 default:llvm:KMP_BLOCKTIME=50 default:llvm:GOMP_SPINCOUNT=1000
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
        # A program built with the address sanitizer maps the shadow of the
        # whole address space as it starts: under an address-space limit it
        # cannot start. Those runs are left out there.
        if [ -n "$vlimit" ] && [ -n "${VESK_ADDRESS_SANITIZER:-}" ]; then
            echo "$name at $threads threads on the $runtime OpenMP runtime with $setting under ulimit -v $vlimit:" \
                "left out (a program built with the address sanitizer cannot start under ulimit -v)"
            continue
        fi
        runtime_path=$path
        [ "$runtime" = llvm ] && runtime_path=$llvm:$path
        # Several variables are joined by "&", the first the one the run names.
        variables=${setting//&/ }
        leading=${setting%%&*}
        log=$work/$name-$threads-$runtime${setting:+-$setting}${vlimit:+-v$vlimit}.log
        children_time
        if [ "$threads" = default ]; then
            # shellcheck disable=SC2086
            ( [ -z "$vlimit" ] || ulimit -v "$vlimit"
              exec env -u OMP_NUM_THREADS $variables LD_LIBRARY_PATH="$runtime_path" "$program" ) > "$log" 2>&1 &
        else
            env OMP_NUM_THREADS=1 LD_LIBRARY_PATH="$runtime_path" "$program" > "$log" 2>&1 &
        fi
        watch_run $!
        times="$used s of processor time"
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
        # The count the cap leaves room for otherwise: each of the program's
        # threads counts, and on the OpenMP build the workers of the BLAS's
        # team beside them, t + (t - 1) <= cap; one thread under a cap of 2
        # or less; the cores where they are fewer. (Under an address-space
        # limit, at most as many.)
        within=
        if [ -n "$cap" ] && [ -z "$alone" ]; then
            within=${cap#*=}
            if [ "$within" -le 2 ]; then
                within=1
            elif [ "$name" = openblas-openmp ]; then
                within=$(( (within + 1) / 2 ))
            fi
            cores=$(env -u OMP_NUM_THREADS -u OMP_THREAD_LIMIT nproc)
            [ "$cores" -lt "$within" ] && within=$cores
        fi
        # The OpenMP runtime's wait between the BLAS's calls on its OpenMP
        # build: chosen by the program where the user set none that the
        # runtime reads, the user's kept (OMP_WAIT_POLICY, GNU's
        # GOMP_SPINCOUNT on GNU's runtime, LLVM's KMP_BLOCKTIME on LLVM's); a
        # variable of the other runtime's is none (GNU's runtime, which does
        # not read KMP_BLOCKTIME, kept its threads spinning between the calls:
        # on a busy machine a run past the processor-time bound of a hang);
        # nothing of it on another build.
        wait_said=
        if [ "$threads" = default ] && { [ -z "$setting" ] || [[ $setting == OMP_WAIT_POLICY=* ]] ||
            [[ $setting == GOMP_SPINCOUNT=* ]] || [[ $setting == KMP_BLOCKTIME=* ]]; }; then
            case $name:$runtime:$setting in
            openblas-openmp:*:) wait_said="OMP_WAIT_POLICY=passive set by the program" ;;
            openblas-openmp:gnu:KMP_BLOCKTIME=*)
                wait_said="OMP_WAIT_POLICY=passive set by the program, as none was set that GNU's OpenMP runtime reads (KMP_BLOCKTIME is LLVM's)" ;;
            openblas-openmp:llvm:GOMP_SPINCOUNT=*)
                wait_said="OMP_WAIT_POLICY=passive set by the program, as none was set that LLVM's OpenMP runtime reads (GOMP_SPINCOUNT is GNU's)" ;;
            openblas-openmp:*) wait_said="$setting from the environment, kept" ;;
            *) wait_said=none ;;
            esac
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
        if [ -n "$hang" ]; then
            what="hung: it $hang (stopped)"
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
        elif [ -n "$within" ] && ! count_within "$(printf '%s' "$said" | sed -n 's/.* equations on \([0-9]*\) threads.*/\1/p')"; then
            what="did not run on the $within threads $cap leaves room for: $said"
        elif ! wait_as_said "$said"; then
            what="did not say the OpenMP runtime's wait as it is (${wait_said}): $said"
        elif [ -z "$cap" ] && [[ $leading == KMP_* ]] && [[ $leading != KMP_BLOCKTIME=* ]] && [[ $said == *KMP_* ]]; then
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
        if [ -z "$what" ] && [ -n "$vesk" ] && { [ -n "$cap" ] || [ -n "$count_set" ] || [ -n "$wait_said" ]; }; then
            rm -rf "$work/model" && mkdir -p "$work/model" && cp "$model" "$work/model/"
            children_time
            # shellcheck disable=SC2086
            (cd "$work/model" && { [ -z "$vlimit" ] || ulimit -v "$vlimit"; } &&
                exec env -u OMP_NUM_THREADS $variables LD_LIBRARY_PATH="$runtime_path" \
                "$vesk" -n -f "$(basename "$model")" > out.log 2>&1) &
            watch_run $!
            times+=", vesk $used s"
            line=$(grep -a -m1 "^Threads" "$work/model/out.log")
            moved=$(grep -a -A2 "Node: 225" "$work/model/out.log" | awk '/^Displacements/ {print $3, $4, $5}')
            echo "  vesk: status $status | $line | node 225 moved $moved"
            if [ -n "$hang" ]; then
                what="hung on the model: it $hang (stopped)"
            elif [ $status -ne 0 ]; then
                what="ran the model with status $status"
            elif [ -n "$cap" ] && [[ $line != *"$cap, LLVM's OpenMP runtime's cap"* ]]; then
                what="ran the model without naming $cap"
            elif [ -n "$within" ] && ! count_within "$(printf '%s' "$line" | sed -n 's/^Threads *: \([0-9]*\) .*/\1/p')"; then
                what="ran the model on other than the $within threads $cap leaves room for: $line"
            elif ! wait_as_said "$line"; then
                what="ran the model without saying the OpenMP runtime's wait as it is (${wait_said}): $line"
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
            # A hang is one fault: the runs after it are not made, so that
            # the test fails at once.
            if [ -n "$hang" ]; then
                echo "the runs after it were not made"
                exit 1
            fi
        else
            echo "$name at $label: ok ($times)"
        fi
    done
done
# The OpenMP runtime's wait between the BLAS's calls on its OpenMP build
# under values of its variables that the runtime in use takes and that it
# refuses, as each reads them: a refused value is none of the user's (the
# runtime warns of it and leaves its threads spinning), and vesk sets
# OMP_WAIT_POLICY=passive as where none is set, the Threads line naming the
# value refused; a value taken is kept. vesk runs MODEL at 2 threads (a wait
# that spins holds one core beside the run) with OMP_DISPLAY_ENV=verbose,
# under which the runtime prints the wait it took once: GNU's its spin count
# (0 when passive), LLVM's its block time (0 when passive). Where vesk set
# the wait, the runtime says nothing of the user's value (vesk did). A row
# is the runtime, the variables set (joined by "&"), the words of the
# Threads line and the wait the runtime took.
wait_table=(
    "gnu|OMP_WAIT_POLICY=|OMP_WAIT_POLICY=passive set by the program, as GNU's OpenMP runtime refuses OMP_WAIT_POLICY=\"\":|GOMP_SPINCOUNT = '0'"
    "gnu|OMP_WAIT_POLICY=bogus|OMP_WAIT_POLICY=passive set by the program, as GNU's OpenMP runtime refuses OMP_WAIT_POLICY=bogus:|GOMP_SPINCOUNT = '0'"
    "gnu|OMP_WAIT_POLICY=PASS|OMP_WAIT_POLICY=passive set by the program, as GNU's OpenMP runtime refuses OMP_WAIT_POLICY=PASS:|GOMP_SPINCOUNT = '0'"
    "gnu|GOMP_SPINCOUNT=lots|OMP_WAIT_POLICY=passive set by the program, as GNU's OpenMP runtime refuses GOMP_SPINCOUNT=lots, left out of its environment:|GOMP_SPINCOUNT = '0'"
    "gnu|OMP_WAIT_POLICY= PASSIVE |; OMP_WAIT_POLICY=\" PASSIVE \" from the environment, kept|GOMP_SPINCOUNT = '0'"
    "gnu|GOMP_SPINCOUNT=10k|; GOMP_SPINCOUNT=10k from the environment, kept|GOMP_SPINCOUNT = '10000'"
    "gnu|GOMP_SPINCOUNT=infinite|; GOMP_SPINCOUNT=infinite from the environment, kept|GOMP_SPINCOUNT = '18446744073709551615'"
    "gnu|OMP_WAIT_POLICY=bogus&GOMP_SPINCOUNT=10k|; GOMP_SPINCOUNT=10k from the environment, kept; OMP_WAIT_POLICY=bogus, which GNU's OpenMP runtime refuses|GOMP_SPINCOUNT = '10000'"
    "llvm|OMP_WAIT_POLICY=|OMP_WAIT_POLICY=passive set by the program, as LLVM's OpenMP runtime refuses OMP_WAIT_POLICY=\"\":|KMP_BLOCKTIME='0'"
    "llvm|OMP_WAIT_POLICY=bogus|OMP_WAIT_POLICY=passive set by the program, as LLVM's OpenMP runtime refuses OMP_WAIT_POLICY=bogus:|KMP_BLOCKTIME='0'"
    "llvm|OMP_WAIT_POLICY= PASSIVE |OMP_WAIT_POLICY=passive set by the program, as LLVM's OpenMP runtime refuses OMP_WAIT_POLICY=\" PASSIVE \":|KMP_BLOCKTIME='0'"
    "llvm|KMP_BLOCKTIME=bogus|OMP_WAIT_POLICY=passive set by the program, as LLVM's OpenMP runtime refuses KMP_BLOCKTIME=bogus, left out of its environment:|KMP_BLOCKTIME='0'"
    "llvm|OMP_WAIT_POLICY=PASS|; OMP_WAIT_POLICY=PASS from the environment, kept|KMP_BLOCKTIME='0'"
    "llvm|KMP_BLOCKTIME=1s|; KMP_BLOCKTIME=1s from the environment, kept|KMP_BLOCKTIME='1000'"
)
openmp_path=$(library_path openblas-openmp)
if [ -z "$vesk" ]; then
    echo "the OpenMP runtime's wait under each value: cannot be had: no vesk given"
    missing+=("the OpenMP runtime's wait under each value")
elif [ -z "$openmp_path" ]; then
    echo "the OpenMP runtime's wait under each value: cannot be had: openblas-openmp cannot be had"
    missing+=("the OpenMP runtime's wait under each value")
else
    for row in "${wait_table[@]}"; do
        IFS='|' read -r runtime setting words wait <<< "$row"
        if [ "$runtime" = llvm ] && [ ! -f "$libomp" ]; then
            echo "the wait under $setting on LLVM's OpenMP runtime: cannot be had: $libomp is not installed"
            missing+=("the wait under $setting on LLVM's OpenMP runtime")
            continue
        fi
        runtime_path=$openmp_path
        [ "$runtime" = llvm ] && runtime_path=$llvm:$openmp_path
        IFS='&' read -r -a variables <<< "$setting"
        label="the wait on the $runtime OpenMP runtime with $(printf '"%s" ' "${variables[@]}")"
        label=${label% }
        rm -rf "$work/wait" && mkdir -p "$work/wait" && cp "$model" "$work/wait/"
        children_time
        (cd "$work/wait" && exec env -u OMP_NUM_THREADS -u OMP_WAIT_POLICY -u GOMP_SPINCOUNT -u KMP_BLOCKTIME \
            OMP_NUM_THREADS=2 OMP_DISPLAY_ENV=verbose "${variables[@]}" LD_LIBRARY_PATH="$runtime_path" \
            "$vesk" -n -f "$(basename "$model")" > out.log 2>&1) &
        watch_run $!
        log=$work/wait/out.log
        line=$(grep -a -m1 "^Threads" "$log")
        echo "  vesk: status $status | $line | $(grep -a -E "GOMP_SPINCOUNT = |KMP_BLOCKTIME='|^(OMP: |libgomp: )" "$log" | tr -s ' \n' ' ')"
        what=
        if [ -n "$hang" ]; then
            what="hung: it $hang (stopped)"
        elif [ $status -ne 0 ]; then
            what="ended with status $status"
        elif [[ $line != *"$words"* ]]; then
            what="did not say the wait as it is ($words): $line"
        elif [[ $words != *"set by the program"* && $line == *"set by the program"* ]]; then
            what="set a wait of its own beside the user's: $line"
        elif [ "$(grep -a -c -F -- "$wait" "$log")" != 1 ]; then
            what="did not leave the runtime with $wait once: $(grep -a -E "GOMP_SPINCOUNT = |KMP_BLOCKTIME='" "$log" | tr -s ' \n' ' ')"
        elif [[ $words == *"set by the program"* ]] && grep -a -q -E "^(OMP: Warning|libgomp: )" "$log"; then
            what="left the runtime a value it refuses: $(grep -a -m1 -E "^(OMP: Warning|libgomp: )" "$log")"
        fi
        if [ -n "$what" ]; then
            echo "FAILED: $label: $what"
            failed=1
            [ -n "$hang" ] && { echo "the runs after it were not made"; exit 1; }
        else
            echo "$label: ok ($used s of processor time)"
        fi
    done
fi

[ $failed -ne 0 ] && exit 1
if [ ${#missing[@]} -gt 0 ]; then
    echo "skipped: $(printf '%s; ' "${missing[@]}")could not be had (see above); the others passed"
    exit 77
fi
echo "every build passed at one thread and at the default count"
