#!/usr/bin/env bash
# script_line_ends.sh VESK WORKDIR
# A script, and a file it includes, read as written whatever the editor saved
# it with: lines ended by LF, CR LF or a lone CR, with or without a UTF-8
# byte-order mark, run the same statements with the same line numbers in
# their messages (a failed statement, a syntax error listed with its lines,
# the count of lines included; a line end inside a text prints as one LF,
# and a syntax error or a failed statement quotes such a text with one LF
# and places it on the line it ends on; a backslash before a line end in a
# text is no part of a text, as in the LF script).
# An empty or comment-only script of lone CRs
# keeps status 0. A folder, a device (/dev/zero) and a file its user may not
# read are refused at once naming them, as script and as include (status 1);
# an include whose reading fails part way (/proc/self/mem, as a disk's read
# error) names the file before the scanner's own line (status 2). The text
# readers of the program's other files are walked in
# tests/commands/text_readers_test.cpp.
set -u
VESK="$1"
WORK="$2"
rm -rf "$WORK"
mkdir -p "$WORK"
cd "$WORK" || exit 2
export OMP_NUM_THREADS=1

FAILED=0
fail() {
  echo "FAIL: $*"
  FAILED=1
}

# The text of $1 saved with line end $2 (lf, crlf, cr), a byte-order mark
# before it where $3 is "bom".
save() {
  local mark=""
  [ "${3:-}" = bom ] && mark=$'\xEF\xBB\xBF'
  case "$2" in
    lf) printf '%s%s' "$mark" "$1" ;;
    crlf) printf '%s%s' "$mark" "$1" | sed 's/$/\r/' ;;
    cr) printf '%s%s' "$mark" "$1" | tr '\n' '\r' ;;
  esac
}

# A run bounded in time and memory: a reader that never stops fails here.
# A vesk built with the address sanitizer cannot start under an address-space
# limit (it maps the shadow of the whole space): its memory is bounded by the
# sanitizer's own limit of the memory it holds there.
bound_memory() {
  if [ -n "${VESK_ADDRESS_SANITIZER:-}" ]; then
    export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}hard_rss_limit_mb=4096"
  else
    ulimit -v 4194304
  fi
}
run() {
  ( bound_memory; timeout 60 "$VESK" -n "$@" </dev/null >out.txt 2>&1 )
  status=$?
}

# Ten lines: a comment on line 3 that must end there, a failed statement on
# line 7 and a statement over lines 8 and 9.
BODY='a = 1;
print a;
// a comment
print a;
b = 2*m;
print b;
print nothing_here;
c = 3
  *m;
print c;
'
# What it prints, in order, by hand.
expect_body() {
  local file="$1" what="$2"
  local want=("a = 1 []" "a = 1 []" "b = 2 [m]"
              "The statement that failed, at line 7 of \"$file\": print nothing_here;" "c = 3 [m]")
  local at=0 line
  while IFS= read -r line; do
    [ "$at" -lt ${#want[@]} ] && [ "$line" = "${want[$at]}" ] && at=$((at + 1))
  done <out.txt
  [ "$at" = ${#want[@]} ] || { fail "$what: the statements did not run as written (${want[$at]} missing)"; tail -12 out.txt; }
  grep -q "1 statement failed; the first at line 7 of \"$file\"" out.txt || fail "$what: the failure is not counted at line 7"
  [ "$status" = 1 ] || fail "$what: status $status, expected 1 (one statement failed)"
}

for ends in lf crlf cr; do
  for mark in none bom; do
    what="$ends line ends, mark $mark"
    # The script itself.
    save "$BODY"'bye;
' $ends $mark >script.zuv
    run -f script.zuv
    expect_body script.zuv "$what, script"

    # The same ten lines included from a script of LF line ends: the count
    # is the line the file ended at, 1 + its ten line ends.
    save "$BODY" $ends $mark >inc.zuv
    printf 'include "inc.zuv";\nprint a;\nbye;\n' >main.zuv
    run -f main.zuv
    expect_body inc.zuv "$what, include"
    grep -q 'Done including: "inc.zuv" (11 lines included).' out.txt || { fail "$what: the included lines are not counted as 10"; grep "Done including" out.txt; }
    grep -q 'Continuing with "main.zuv" at line 2.' out.txt || fail "$what: the including file does not go on at line 2"

    # A text in quotes over two lines: its line end, whatever the editor
    # saved, prints as one LF.
    save 'print "one
two";
bye;
' $ends $mark >text.zuv
    run -f text.zuv
    grep -A1 -xF one out.txt | tail -1 | grep -qxF two || { fail "$what: a line end inside a text does not print as one LF"; tail -4 out.txt | od -c | head; }
    grep -q $'\r' out.txt && fail "$what: a carriage return of the script is printed"

    # A syntax error at a text in quotes over a line end (its closing quote
    # missing): the message quotes it with one LF for its line end, the
    # caret stands under its part on the line it ends on, and no CR of the
    # script is printed.
    save 'model name "m";
"starts" "
print "after";
' $ends $mark >quoted.zuv
    run -f quoted.zuv
    [ "$status" = 255 ] || fail "$what: a syntax error at a text over lines gave status $status, expected 255"
    grep -q 'Error at ---> quoted.zuv:1.16-3.7: syntax error$' out.txt || { fail "$what: the text over lines is not placed at 3.7"; grep -a "Error at" out.txt; }
    grep -A1 -q '^line    3: print "after";$' out.txt && grep -A1 '^line    3: print "after";$' out.txt | tail -1 | grep -qx '           ^^^^^^^' ||
      { fail "$what: the carets do not stand under the text's part on line 3"; grep -a -A1 '^line    3' out.txt | cat -A; }
    grep -A1 -qx '`"' out.txt && grep -A1 -x '`"' out.txt | tail -1 | grep -q '^print "` does not fit here' ||
      { fail "$what: the text over lines is not quoted with one LF"; grep -a 'does not fit' out.txt | cat -A; }
    grep -q $'\r' out.txt && fail "$what: a carriage return of the script is printed in a syntax error"

    # A statement with a text over lines that fails is quoted to its ";",
    # not on into the next statement of its last line.
    save 'a = 1;
print "x
yy" + nothing; print a;
bye;
' $ends $mark >quoted_fails.zuv
    run -f quoted_fails.zuv
    grep -qxF 'The statement that failed, at line 2 of "quoted_fails.zuv": print "x yy" + nothing;' out.txt ||
      { fail "$what: the failed statement with a text over lines is not quoted to its ;"; grep -a 'statement that failed' out.txt | cat -A; }
    grep -qF '1 statement failed; the first at line 2 of "quoted_fails.zuv"' out.txt || fail "$what: the closing line does not name line 2"

    # A backslash right before a line end inside a text in quotes: a line
    # end is no character a backslash takes, whatever the editor saved, so
    # the text is none, as in the LF script: the quote and the backslash are
    # named, and the run ends at the syntax error they leave.
    save 'print "ab\
cd";
print "next";
bye;
' $ends $mark >backslash.zuv
    run -f backslash.zuv
    [ "$status" = 255 ] || fail "$what: a backslash before a line end in a text gave status $status, expected 255"
    grep -qxF 'Failed to parse the character at line 1 : \' out.txt ||
      { fail "$what: the backslash before the line end is not named"; grep -a -e Failed -e Error out.txt | cat -A; }
    grep -qF 'Error at ---> backslash.zuv:1.1-2.2: syntax error' out.txt ||
      { fail "$what: the syntax error is not placed at 2.2"; grep -a "Error at" out.txt; }
    grep -qxF 'next' out.txt && fail "$what: the script ran on past the text that is none"

    # A syntax error on line 4, listed with the lines of its statement.
    save 'a = 1;
// c

b = = 2;
print b;
' $ends $mark >syntax.zuv
    run -f syntax.zuv
    [ "$status" = 255 ] || fail "$what: a syntax error gave status $status, expected 255"
    grep -q 'Error at ---> syntax.zuv:1.7-4.5: syntax error' out.txt || { fail "$what: the syntax error is not placed at line 4"; grep "Error at" out.txt; }
    grep -q '^line    4: b = = 2;$' out.txt || { fail "$what: line 4 is not listed as written"; cat out.txt | tail -6; }
    grep -q '^line    2: // c$' out.txt || fail "$what: line 2 is not listed as written"
  done
done

# An empty script and one of comments alone, of lone CRs, end with status 0.
: >empty.zuv
printf '// only a comment\r// and another\r' >comments.zuv
for s in empty.zuv comments.zuv; do
  run -f $s
  [ "$status" = 0 ] || fail "$s: status $status, expected 0"
  grep -q 'You forgot to say "bye"' out.txt || fail "$s: the end of the input is not told"
done

# What is no text file, as the script and as an include.
mkdir folder.zuv
ln -s /dev/zero device.zuv
printf 'print 1;\nbye;\n' >locked.zuv
chmod 000 locked.zuv
# Where the tests run as root, who reads any file, another user runs vesk on
# the file it may not read, in a folder that user may write its run log in.
as_other=()
if [ "$(id -u)" = 0 ]; then
  if command -v setpriv >/dev/null && setpriv --reuid=65534 --regid=65534 --clear-groups true 2>/dev/null; then
    as_other=(setpriv --reuid=65534 --regid=65534 --clear-groups)
    chmod 777 .
  else
    as_other=(skip)
  fi
fi
for name in folder.zuv device.zuv locked.zuv; do
  printf 'include "%s";\nprint 2;\nbye;\n' "$name" >include_$name
  for how in script include; do
    what="$name as $how"
    target=$name
    [ $how = include ] && target=include_$name
    if [ $name = locked.zuv ] && [ ${#as_other[@]} -gt 0 ]; then
      if [ "${as_other[0]}" = skip ]; then
        echo "skipped: $what: the tests run as root, who reads a file of mode 000, and no other user could run vesk"
        continue
      fi
      ( bound_memory; timeout 60 "${as_other[@]}" env OMP_NUM_THREADS=1 "$VESK" -n -f $target </dev/null >out.txt 2>&1 )
      status=$?
    else
      run -f $target
    fi
    [ "$status" = 1 ] || { fail "$what: status $status, expected 1"; tail -4 out.txt; }
    grep -q "$name" out.txt || fail "$what: the file is not named"
    case $name in
      folder.zuv) grep -q "$name: Is a directory" out.txt || fail "$what: not called a folder" ;;
      device.zuv) grep -q "\"$name\" is not a text file: it holds a NUL byte at line 1, column 1" out.txt || fail "$what: not refused at its first byte" ;;
      locked.zuv) grep -q "may not read \"$name\" (Permission denied)" out.txt || fail "$what: not said to be unreadable" ;;
    esac
    grep -q '^2$' out.txt && fail "$what: the statement after it ran"
  done
done
chmod 755 . 2>/dev/null
chmod 644 locked.zuv

# An include whose reading fails part way.
printf 'print 1;\ninclude "/proc/self/mem";\nprint 2;\nbye;\n' >read_error.zuv
run -f read_error.zuv
[ "$status" = 2 ] || fail "a read error: status $status, expected 2"
grep -q 'Error: "/proc/self/mem" could not be read (Input/output error)' out.txt || { fail "a read error does not name the file"; tail -4 out.txt; }
grep -q '^input in flex scanner failed$' out.txt || fail "a read error lost the scanner's own line"

[ $FAILED = 0 ] && echo "scripts and included files read as written over every line end and mark; what is no text file refused naming it"
exit $FAILED
