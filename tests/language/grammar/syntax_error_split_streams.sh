#!/usr/bin/env bash
# syntax_error_split_streams.sh VESK SCRIPTS WORKDIR
# A syntax error's report goes to standard error but for its last line end,
# which goes to standard output, and the program's hint follows it on
# standard error. With the two streams on files of their own (2>err), the
# caret line on standard error holds only blanks and carets and the hint
# stands on the line after it; with both on one file (2>&1), the hint
# follows the caret line on the next line, with no line between; the run
# log is the same either way. For the scripts of SCRIPTS (the script tests'
# folder) whose reports end in a hint.
set -u
VESK="$1"
SCRIPTS="$2"
WORK="$3"
rm -rf "$WORK"
mkdir -p "$WORK"
cd "$WORK" || exit 2
FAILED=0
fail() {
  echo "FAIL: $*"
  FAILED=1
}

# caret_then_hint FILE LABEL: the caret line of FILE (the first line of
# blanks and carets after a listed line) holds nothing else, and the line
# after it is the hint (not empty, no caret).
caret_then_hint() {
  awk -v label="$2" '
    /^line +[0-9]+: / { listed = 1; next }
    listed && !seen && /\^/ {
      seen = 1
      if ($0 !~ /^[ \t]+\^+$/) { print "FAIL: " label ": the caret line holds more than blanks and carets: [" $0 "]"; bad = 1 }
      if ((getline hint) <= 0 || hint == "" || hint ~ /\^/) { print "FAIL: " label ": no hint on the line after the caret line: [" hint "]"; bad = 1 }
      else print label ": caret line, then the hint: " hint
    }
    END { if (!seen) { print "FAIL: " label ": no caret line"; bad = 1 } exit bad }' "$1" || FAILED=1
}

masked_log() { sed -e 's/[0-9][0-9.e+-]*/N/g' -e 's/\(Runtime\|Current Time\|Host\).*//' vesk_*.log; }

for name in hint_syntax_error_first_word syntax_error_caret_under_the_token syntax_error_in_included_file; do
  rm -rf run && mkdir run && cd run || exit 2
  cp "$SCRIPTS/$name.zuv" "$SCRIPTS/fixtures/syntax_error_included.zuv" .
  "$VESK" -n -f "$name.zuv" >out.txt 2>err.txt </dev/null
  [ "$?" = 255 ] || fail "$name, split: status not 255"
  caret_then_hint err.txt "$name, standard error on a file of its own"
  masked_log >split_log.txt
  rm -f vesk_*.log
  "$VESK" -n -f "$name.zuv" >both.txt 2>&1 </dev/null
  [ "$?" = 255 ] || fail "$name, 2>&1: status not 255"
  caret_then_hint both.txt "$name, both streams on one file"
  caret_then_hint vesk_*.log "$name, its run log"
  masked_log >both_log.txt
  cmp -s split_log.txt both_log.txt || { fail "$name: the run log differs with the streams split";
                                         diff split_log.txt both_log.txt | head -6; }
  cd ..
done
exit "$FAILED"
