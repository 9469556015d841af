#!/usr/bin/env bash
# script_from_fifo.sh VESK WORKDIR
# A script given to -f, or included, may be a FIFO that another program
# writes: its open waits for no writer, and while nothing writes the run
# waits as it waits for input, where a stop request ends it at once with the
# signal's number. A process substitution (-f <(...)) and a FIFO whose writer
# writes the script and ends run as the script does.
set -u
VESK="$1"
WORK="$2"
rm -rf "$WORK"
mkdir -p "$WORK"
cd "$WORK" || exit 2

FAILED=0
fail() {
  echo "FAIL: $*"
  FAILED=1
}

printf 'print "from the pipe";\nbye;\n' >script.zuv
printf 'print "before";\ninclude "inc_pipe";\nprint "after";\nbye;\n' >includes.zuv

# Ends the run $1 with SIGTERM once it waits (it has printed $2), and checks
# that it ends within seconds with the signal's number as its status.
stop_waiting_run() {
  local pid=$1 mark=$2 what=$3 i
  for i in $(seq 1 100); do
    grep -q "$mark" out.txt 2>/dev/null && break
    sleep 0.05
  done
  sleep 0.3
  if ! kill -0 "$pid" 2>/dev/null; then
    fail "$what: the run ended before anything wrote to the FIFO:"
    cat out.txt
    return
  fi
  kill -TERM "$pid"
  for i in $(seq 1 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  if kill -0 "$pid" 2>/dev/null; then
    fail "$what: a stop request did not end the run waiting on the FIFO"
    kill -KILL "$pid"
  fi
  wait "$pid"
  local status=$?
  [ "$status" = 15 ] || [ "$status" = 143 ] || fail "$what: status $status after SIGTERM, expected 15"
}

for what in script include; do
  rm -f pipe inc_pipe out.txt
  if [ "$what" = script ]; then
    mkfifo pipe
    "$VESK" -n -f pipe >out.txt 2>&1 </dev/null &
    stop_waiting_run $! 'Including: "pipe"' "-f of a FIFO without a writer"
  else
    mkfifo inc_pipe
    "$VESK" -n -f includes.zuv >out.txt 2>&1 </dev/null &
    stop_waiting_run $! 'Including: "inc_pipe"' "include of a FIFO without a writer"
  fi
done

# A FIFO whose writer writes the script and ends.
rm -f pipe
mkfifo pipe
cat script.zuv >pipe &
writer=$!
timeout 60 "$VESK" -n -f pipe >out.txt 2>&1 </dev/null
status=$?
kill "$writer" 2>/dev/null
wait "$writer" 2>/dev/null
[ "$status" = 0 ] || fail "-f of a FIFO that a writer writes: status $status"
grep -q '^from the pipe$' out.txt || fail "-f of a FIFO that a writer writes: the script did not run"

# Process substitution.
timeout 60 "$VESK" -n -f <(cat script.zuv) >out.txt 2>&1 </dev/null
status=$?
[ "$status" = 0 ] || fail "-f <(cat script.zuv): status $status"
grep -q '^from the pipe$' out.txt || fail "-f <(cat script.zuv): the script did not run"

# A statement that fails in an input that cannot be read again (an included
# FIFO, standard input) is quoted as one of a file is, the FIFO named in
# quotes, whatever its line ends; the closing line quotes it too.
for ends in lf crlf cr; do
  case $ends in
    lf) nl=$'\n' ;;
    crlf) nl=$'\r\n' ;;
    cr) nl=$'\r' ;;
  esac
  failing="a = 1;${nl}b = 1*m +${nl}  1*s; // a comment${nl}print a;${nl}"
  rm -f inc_pipe
  mkfifo inc_pipe
  printf '%s' "$failing" >inc_pipe &
  writer=$!
  printf 'include "inc_pipe";\nbye;\n' >include_failing.zuv
  timeout 60 "$VESK" -n -f include_failing.zuv >out.txt 2>&1 </dev/null
  kill "$writer" 2>/dev/null
  wait "$writer" 2>/dev/null
  grep -qxF 'The statement that failed, at line 2 of "inc_pipe": b = 1*m + 1*s;' out.txt ||
    { fail "a failing statement of an included FIFO ($ends) is not quoted:"; grep -a failed out.txt; }
  grep -qF '1 statement failed; the first at line 2 of "inc_pipe"' out.txt ||
    fail "the closing line does not name the FIFO ($ends)"
  printf '%sbye;%s' "$failing" "$nl" | timeout 60 "$VESK" -n >out.txt 2>&1
  grep -qxF 'The statement that failed, at line 2 of standard input: b = 1*m + 1*s;' out.txt ||
    { fail "a failing statement of standard input ($ends) is not quoted:"; grep -a failed out.txt; }
  # Standard input redirected from a regular file is not read again either.
  printf '%sbye;%s' "$failing" "$nl" >stdin_failing.zuv
  timeout 60 "$VESK" -n <stdin_failing.zuv >out.txt 2>&1
  grep -qxF 'The statement that failed, at line 2 of standard input: b = 1*m + 1*s;' out.txt ||
    { fail "a failing statement of standard input from a file ($ends) is not quoted:"; grep -a failed out.txt; }
done

# A syntax error at a text in quotes over a line end, and a failing statement
# with such a text, in an included FIFO and on standard input: listed,
# placed and quoted as in a file of LF line ends (one LF for the line end,
# the carets under the text's part on its last line, the statement quoted to
# its ";"), whatever the line ends, and no CR of the script printed.
for ends in lf crlf cr; do
  case $ends in
    lf) nl=$'\n' ;;
    crlf) nl=$'\r\n' ;;
    cr) nl=$'\r' ;;
  esac
  quoted="model name \"m\";${nl}\"starts\" \"${nl}print \"after\";${nl}"
  failing="a = 1;${nl}print \"x${nl}yy\" + nothing; print a;${nl}bye;${nl}"
  for kind in fifo stdin; do
    for script in quoted failing; do
      what="a text over lines ($script, $ends) in an included FIFO"
      name=inc_pipe
      if [ $kind = fifo ]; then
        rm -f inc_pipe
        mkfifo inc_pipe
        printf '%s' "${!script}" >inc_pipe &
        writer=$!
        printf 'include "inc_pipe";\nbye;\n' >include_quoted.zuv
        timeout 60 "$VESK" -n -f include_quoted.zuv >out.txt 2>&1 </dev/null
        status=$?
        kill "$writer" 2>/dev/null
        wait "$writer" 2>/dev/null
      else
        what="a text over lines ($script, $ends) on standard input"
        name="standard input"
        printf '%s' "${!script}" | timeout 60 "$VESK" -n >out.txt 2>&1
        status=$?
      fi
      grep -q $'\r' out.txt && fail "$what: a carriage return of the script is printed"
      if [ $script = failing ]; then
        [ $kind = fifo ] && name='"inc_pipe"'
        grep -qxF "The statement that failed, at line 2 of $name: print \"x yy\" + nothing;" out.txt ||
          { fail "$what: the failed statement is not quoted to its ;"; grep -a 'statement that failed' out.txt | cat -A; }
        continue
      fi
      [ "$status" = 255 ] || fail "$what: status $status, expected 255"
      grep -qF "Error at ---> $name:1.16-3.7: syntax error" out.txt || { fail "$what: not placed at 3.7"; grep -a "Error at" out.txt; }
      grep -A2 '^line    2: "starts" "$' out.txt | tail -2 | tr '\n' '|' | grep -qxF 'line    3: print "after";|           ^^^^^^^|' ||
        { fail "$what: lines 2 and 3 are not listed with the carets under the text's part on line 3"; grep -a -A2 '^line' out.txt | cat -A; }
      grep -A1 -x '`"' out.txt | tail -1 | grep -q '^print "` does not fit here' ||
        { fail "$what: the text is not quoted with one LF"; grep -a 'does not fit' out.txt | cat -A; }
    done
  done
done

# Waits until out.txt holds the text $1 (the run has read and run what came
# before), for 30 s at most: a writer that waits so writes its next piece
# into a read of its own.
wait_for_output() {
  local i
  for i in $(seq 1 3000); do
    grep -qF -- "$1" out.txt 2>/dev/null && return 0
    sleep 0.01
  done
  return 1
}

# An include in a script read from standard input (a pipe, a regular file),
# given to -f (a file, a FIFO): the input resumes after the included file,
# nested ones too, inside a block and on the input's last line without its
# line end, and the run reads it to its end.
printf 'print "in inc";\n' >inc.zuv
printf 'print "outer";\ninclude "inc.zuv";\nprint "outer again";\n' >outer.zuv
for script in plain nested block last; do
  case $script in
    plain) text='print 1;\ninclude "inc.zuv";\nprint 2;\nbye;\n' want='1 []|in inc|2 []|How polite' ;;
    nested) text='print 1;\ninclude "outer.zuv";\nprint 2;\nbye;\n' want='1 []|outer|in inc|outer again|2 []|How polite' ;;
    block) text='if (1 == 1) {\ninclude "inc.zuv";\nprint 2;\n}\nprint 3;\nbye;\n' want='in inc|2 []|3 []|How polite' ;;
    last) text='print 1;\ninclude "inc.zuv"; print 3;' want='1 []|in inc|3 []|You forgot to say "bye"' ;;
  esac
  printf "$text" >main.zuv
  for kind in pipe file -f fifo; do
    what="an include ($script) in a script read as $kind"
    case $kind in
      pipe) printf "$text" | timeout 60 "$VESK" -n >out.txt 2>&1 ;;
      file) timeout 60 "$VESK" -n <main.zuv >out.txt 2>&1 ;;
      -f) timeout 60 "$VESK" -n -f main.zuv </dev/null >out.txt 2>&1 ;;
      fifo)
        rm -f pipe
        mkfifo pipe
        cat main.zuv >pipe &
        writer=$!
        timeout 60 "$VESK" -n -f pipe </dev/null >out.txt 2>&1
        vesk_status=$?
        kill "$writer" 2>/dev/null
        wait "$writer" 2>/dev/null
        (exit $vesk_status)
        ;;
    esac
    status=$?
    [ "$status" = 0 ] || fail "$what: status $status"
    # Each text on a line after the one before.
    at=0
    IFS='|' read -r -a texts <<<"$want"
    for t in "${texts[@]}"; do
      line=$(awk -v from="$at" -v t="$t" 'NR > from && index($0, t) { print NR; exit }' out.txt)
      [ -n "$line" ] || { fail "$what: \"$t\" is missing, or not in its order"; tail -8 out.txt; break; }
      at=$line
    done
  done
done

# At the terminal (no -n) with standard input from a file or a pipe longer
# than one read: after a syntax error or a failed statement in a file that
# standard input included, standard input goes on where it stopped, what it
# had read ahead first; none of its statements is lost or run out of order.
printf 'v = = 1;\nprint "rest of the file";\n' >syntax_error.zuv
printf 'print nothing_here;\nprint "rest of the file";\n' >fails.zuv
for included in syntax_error fails; do
  { printf 'include "%s.zuv";\n' $included; seq 1 4000 | sed 's/.*/print &;/'; printf 'bye;\n'; } >long_stdin.zuv
  for kind in file pipe; do
    what="standard input of 4000 statements after an include of $included.zuv, from a $kind, at the terminal"
    if [ $kind = file ]; then
      timeout 60 "$VESK" <long_stdin.zuv >out.txt 2>&1
    else
      cat long_stdin.zuv | timeout 60 "$VESK" >out.txt 2>&1
    fi
    grep -a -o '^\(VESK> \)*[0-9]* \[\]$' out.txt | grep -o '[0-9]*' >printed.txt
    seq 1 4000 | cmp -s - printed.txt ||
      fail "$what: its statements did not all run in order ($(wc -l <printed.txt) printed, the first $(head -1 printed.txt))"
  done
done

# A syntax error on standard input or in a FIFO lists the line blamed as
# it was written, where a read split it (the writer's pieces, the 16 KiB
# of a read of standard input from a file): whole, from its start to its
# end; a line whose end has not come yet is listed as far as it came,
# saying so, and the run does not wait for the rest.
for kind in stdin fifo; do
  for split in inside end; do
    what="a syntax error in a line split by a read ($split, $kind)"
    first='print 1;\nprint v + '
    rest='+ q;\nbye;\n'
    mark='1 []'
    listed='line    2: print v + + q;'
    if [ $split = end ]; then
      first='print 1;\nprint v + + q'
      rest=';\nbye;\n'
      mark='has not come yet'
      listed='line    2: print v + + q'
    fi
    rm -f out.txt
    if [ $kind = stdin ]; then
      { printf "$first"; wait_for_output "$mark"; printf "$rest"; } 2>/dev/null | timeout 60 "$VESK" -n >out.txt 2>&1
    else
      rm -f pipe
      mkfifo pipe
      { printf "$first"; wait_for_output "$mark"; printf "$rest"; } >pipe 2>/dev/null &
      writer=$!
      timeout 60 "$VESK" -n -f pipe </dev/null >out.txt 2>&1
      wait "$writer" 2>/dev/null
    fi
    grep -qxF "$listed" out.txt || { fail "$what: the line is not listed as written"; grep -a -A3 "Error at" out.txt; }
    grep -A1 -xF "$listed" out.txt | tail -1 | grep -qx '                     ^' || fail "$what: the caret does not stand under the second +"
    if [ $split = end ]; then
      name='standard input'
      [ $kind = fifo ] && name='"pipe"'
      grep -qxF "(line 2 as far as $name has given it: the rest of the line has not come yet)" out.txt ||
        { fail "$what: the listing does not say that the line is cut"; grep -a -A3 "Error at" out.txt; }
    else
      grep -q 'has not come yet' out.txt && fail "$what: a whole line is said to be cut"
    fi
  done
done
# Standard input from a file, the line cut by the read of 16 KiB (its start
# in the first read, or its end in the next); in interactive mode the input
# read on for the listing goes on after it, once.
for offset in 16374 16370; do
  python3 - "$offset" <<'PY'
import sys
off = int(sys.argv[1])
head, tail = "v = 1;\n", "v = 2;\n"
pad = ""
while len(head) + len(pad) + len(tail) + 40 < off:
    pad += "// " + "c" * 15 + "\n"
pad += "//" + "c" * (off - len(head) - len(pad) - len(tail) - 3) + "\n"
text = head + pad + tail + "print v + + q;\nprint 7;\nprint 8;\nbye;\n"
assert text.index("print v + +") == off
open("straddle.zuv", "w").write(text)
PY
  line=$(grep -n 'print v + +' straddle.zuv | cut -d: -f1)
  for mode in -n interactive; do
    what="a syntax error in a line that the 16 KiB read of standard input splits (at $offset, $mode)"
    if [ $mode = -n ]; then
      timeout 60 "$VESK" -n <straddle.zuv >out.txt 2>&1
    else
      timeout 60 "$VESK" <straddle.zuv >out.txt 2>&1
      [ "$(grep -c -e '^VESK> 7 \[\]$' -e '^VESK> 8 \[\]$' out.txt)" = 2 ] || { fail "$what: the input does not go on once after the line"; tail -4 out.txt; }
    fi
    grep -qxF "line  $line: print v + + q;" out.txt || { fail "$what: the line is not listed whole"; grep -a -A2 "Error at" out.txt; }
  done
done

# A statement of standard input failing on a character that starts no token
# is named by the closing line as standard input.
printf 'var_1 = 1 \xc2\xb0;\nprint "after";\nbye;\n' | timeout 60 "$VESK" -n >out.txt 2>&1
grep -qxF '1 statement failed; the first at line 1 of "standard input".' out.txt ||
  { fail "the closing line after a refused character of standard input:"; grep -a 'failed;' out.txt; }

[ "$FAILED" = 0 ] && echo "a script and an included file read from FIFOs: waits end at a stop request"
exit "$FAILED"
