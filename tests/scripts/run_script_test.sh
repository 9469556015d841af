#!/usr/bin/env bash
# Runs one script test: run_script_test.sh VESK SCRIPT WORKDIR FIXTURES
# The script's own comment lines say what to run and what to expect (see
# README.md). The run happens in WORKDIR, emptied first, with the script and
# the fixtures copied into it.
set -u
VESK="$1"
SCRIPT="$2"
WORK="$3"
FIXTURES="$4"
NAME="$(basename "$SCRIPT")"

rm -rf "$WORK"
mkdir -p "$WORK"
cp "$SCRIPT" "$WORK/"
if [ -d "$FIXTURES" ]; then
  cp -r "$FIXTURES"/. "$WORK/"
fi
cd "$WORK" || exit 2

directive() { # all values of one directive, one per line
  sed -n "s|^// $1: \{0,1\}||p" "$NAME"
}

ARGS="$(directive args | head -n 1)"
[ -n "$ARGS" ] || ARGS="-n -f @SCRIPT@"
ARGS="${ARGS//@SCRIPT@/$NAME}"
STDIN="$(directive stdin | head -n 1)"
[ -n "$STDIN" ] || STDIN=/dev/null
WANT_STATUS="$(directive status | head -n 1)"
[ -n "$WANT_STATUS" ] || WANT_STATUS=0

SIZE_LIMIT="$(directive file-size-limit | head -n 1)"
[ -n "$SIZE_LIMIT" ] || SIZE_LIMIT=unlimited
MEMORY_LIMIT="$(directive memory-limit | head -n 1)"
[ -n "$MEMORY_LIMIT" ] || MEMORY_LIMIT=unlimited
DATA_LIMIT="$(directive data-limit | head -n 1)"
# A vesk built with the address sanitizer maps the shadow of the whole address
# space as it starts, which no address-space or data limit leaves room for:
# a script that sets one is skipped there (status 77, which CTest counts as
# skipped), saying why.
if [ -n "${VESK_ADDRESS_SANITIZER:-}" ] && { [ "$MEMORY_LIMIT" != unlimited ] || [ -n "$DATA_LIMIT" ]; }; then
  echo "SKIPPED ($NAME): a vesk built with the address sanitizer cannot start under an address-space or data limit"
  exit 77
fi
# Variables set for the run, NAME=VALUE each.
ENVIRONMENT=()
while IFS= read -r setting; do
  [ -n "$setting" ] && ENVIRONMENT+=("$setting")
done < <(directive env)

SIGNALS="$(directive signal)"
if [ -z "$SIGNALS" ]; then
  # Five minutes: a bound for a run that hangs, far above the longest script
  # (a few seconds) on a machine busy with other work.
  # shellcheck disable=SC2086
  ( ulimit -f "$SIZE_LIMIT" && ulimit -v "$MEMORY_LIMIT" && { [ -z "$DATA_LIMIT" ] || ulimit -d "$DATA_LIMIT"; } &&
    exec env "${ENVIRONMENT[@]}" timeout 300 "$VESK" $ARGS <"$STDIN" >output.txt 2>&1 )
  STATUS=$?
else
  # Signals are sent one by one, a moment apart, while vesk waits for input
  # that does not come.
  # The feeder holds the pipe open (vesk sees no end of input) until it is
  # ended below, or for ten minutes at most.
  mkfifo input.fifo
  sleep 600 >input.fifo 2>/dev/null &
  FEEDER=$!
  # shellcheck disable=SC2086
  "$VESK" $ARGS <input.fifo >output.txt 2>&1 &
  PID=$!
  # vesk installs its handlers right after it creates its run log: on a busy
  # machine the first signal waits for the log (at most five minutes) instead
  # of arriving before the handlers and ending the run by default.
  deadline=$((SECONDS + 300))
  while [ "$SECONDS" -lt "$deadline" ]; do
    compgen -G "vesk_*.log" >/dev/null && break
    sleep 0.1
  done
  # Each signal comes once vesk waits (for input, or for a debugger), how
  # long the script before the wait takes on a busy machine (at most five
  # minutes), and a second after the one before.
  waiting() {
    local call fd
    read -r call fd _ <"/proc/$PID/syscall" 2>/dev/null || return 1
    # read of standard input, ppoll (its wait for input), nanosleep and
    # clock_nanosleep (the debugger's wait); not a read of another file nor
    # the poll of its ordering workers.
    case "$call $fd" in "0 0x0" | "271 "* | "35 "* | "230 "*) return 0 ;; esac
    return 1
  }
  for s in $SIGNALS; do
    sleep 1
    deadline=$((SECONDS + 300))
    while [ "$SECONDS" -lt "$deadline" ] && kill -0 "$PID" 2>/dev/null && ! waiting; do
      sleep 0.05
    done
    kill -s "$s" "$PID" 2>/dev/null
  done
  wait "$PID"
  STATUS=$?
  kill "$FEEDER" 2>/dev/null
fi

FAILED=0
fail() {
  echo "FAIL ($NAME): $*"
  FAILED=1
}

[ "$STATUS" = "$WANT_STATUS" ] || fail "exit status $STATUS, expected $WANT_STATUS"

# expect: each text on a line at or after the line of the previous match.
LINE=1
while IFS= read -r text; do
  found=$(awk -v from="$LINE" -v t="$text" 'NR >= from && index($0, t) { print NR; exit }' output.txt)
  if [ -z "$found" ]; then
    fail "missing (in order): $text"
  else
    LINE=$found
  fi
done < <(directive expect)

while IFS= read -r text; do
  if grep -qF -- "$text" output.txt; then fail "unexpected: $text"; fi
done < <(directive reject)

while IFS= read -r text; do
  lines=$(grep -cF -- "$text" output.txt)
  [ "$lines" = 1 ] || fail "on $lines lines, expected on one: $text"
done < <(directive expect-once)

# Whatever the script, no line names the program's internals, which its user
# cannot act on: a class and its member, the old element tags, the
# language's own error class. The lines that quote the script are left out.
# The language's own words for a user's mistake (" ERROR!! User Input
# ERROR!", which some refusals print before their cause) name nothing of it;
# the wave fields' lines of a soil profile they refuse (an empty column,
# columns of lengths that do not fit, a first thickness of zero, a negative
# thickness) and of a profile or record file they cannot open are printed
# whole, with the class and method they are written with, before the line
# that names the file.
internal=$(grep -avE '^(The statement that failed|Including:)' output.txt |
  grep -avxE ' ERROR!! in (WaveField|InclinePlaneWaveField)::set_soil_profile: at least one soil properties is empty' |
  grep -avxE 'ERROR!!! - (WaveField|InclinePlaneWaveField)::(set_soil_profile|set_soil_profile_Vs_and_Vp|set_motions)\(\) - could not open (soil profile file|(acceleration|displacement) file:) .*' |
  grep -avxE ' ERROR!!! in (WaveField|InclinePlaneWaveField)::set_soil_profile\. (Soil properties Lengths mismatch!|The (first )?thickness cannot be zero! )' |
  grep -aE 'FATAL ERROR|\(tag: |[A-Za-z_][A-Za-z0-9_]*::~?[A-Za-z_]|ZuvRunTimeError|Domain-Specific-Language|User Input DSL' |
  head -3)
[ -z "$internal" ] || fail "a line names the program's internals: $internal"

while IFS= read -r text; do
  if ! cat vesk_*.log 2>/dev/null | grep -qF -- "$text"; then fail "not in the run log: $text"; fi
done < <(directive in-log)

while IFS= read -r text; do
  if cat vesk_*.log 2>/dev/null | grep -qF -- "$text"; then fail "in the run log: $text"; fi
done < <(directive not-in-log)

while IFS= read -r f; do
  [ -e "$f" ] || fail "file missing after the run: $f"
done < <(directive file)

while IFS= read -r f; do
  [ ! -e "$f" ] || fail "file present after the run: $f"
done < <(directive nofile)

# h5clear: the mark of a file open for writing is taken off, as a user does
# with the file of a killed run.
while IFS= read -r f; do
  h5clear -s "$f" >/dev/null 2>&1 || fail "h5clear -s fails on $f"
done < <(directive h5clear)

# h5dump: the file (and a dataset of it) must open in h5dump; what it shows
# is kept in h5dump.txt for file-contains.
while IFS= read -r spec; do
  f="${spec%% *}"
  dataset="${spec#* }"
  [ "$dataset" != "$spec" ] || dataset=""
  if [ -n "$dataset" ]; then
    h5dump -d "$dataset" "$f" >>h5dump.txt 2>&1 || fail "h5dump cannot show $dataset of $f"
  else
    h5dump "$f" >>h5dump.txt 2>&1 || fail "h5dump cannot open $f"
  fi
done < <(directive h5dump)

while IFS= read -r spec; do
  f="${spec%% *}"
  text="${spec#* }"
  grep -qF -- "$text" "$f" 2>/dev/null || fail "$f lacks: $text"
done < <(directive file-contains)

if [ "$FAILED" != 0 ]; then
  echo "---- output of: vesk $ARGS < $STDIN (status $STATUS) ----"
  cat output.txt
  exit 1
fi
exit 0
