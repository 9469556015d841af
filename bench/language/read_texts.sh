#!/usr/bin/env bash
# Reading texts in double quotes: scripts of 20,000 texts of 1,000 bytes on
# one line, of 2,000 texts of ten lines of 99 bytes, and of a script of
# plain statements are run under callgrind (instructions counted, not
# seconds: the same on a busy machine), and one text of 50 MB is run for
# its peak memory. Prints each script's instructions over those of a script
# that only says bye, and the 50 MB text's peak memory over its size; given
# a second vesk (another build), the same for it beside.
# Usage: read_texts.sh VESK [OTHER_VESK]
set -euo pipefail
builds=()
for b in "$@"; do builds+=("$(realpath "$b")"); done
[ ${#builds[@]} -ge 1 ] || { echo "usage: read_texts.sh VESK [OTHER_VESK]"; exit 2; }
command -v valgrind >/dev/null || { echo "valgrind is needed (Debian's valgrind)"; exit 2; }
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"
python3 - <<'PY'
with open("one_line.zuv", "w") as f:
    for i in range(20000):
        f.write('print "' + "y" * 1000 + '";\n')
    f.write("bye;\n")
with open("over_lines.zuv", "w") as f:
    for i in range(2000):
        f.write('print "' + "\n".join(["y" * 99] * 10) + '";\n')
    f.write("bye;\n")
with open("plain.zuv", "w") as f:
    for i in range(200000):
        f.write("a = %d;\n" % (i % 97))
    f.write("bye;\n")
with open("huge.zuv", "w") as f:
    f.write('print "' + ("z" * 99 + "\n") * 500000 + '";\nbye;\n')
PY
printf 'bye;\n' >bye.zuv
instructions() {
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$1" -n -f "$2" </dev/null >/dev/null 2>cg.txt
  grep -o 'Collected : [0-9]*' cg.txt | grep -o '[0-9]*$'
}
for b in "${builds[@]}"; do
  echo "$b"
  base=$(instructions "$b" bye.zuv)
  for s in one_line over_lines plain; do
    n=$(instructions "$b" $s.zuv)
    awk -v s=$s -v n="$n" -v base="$base" -v bytes="$(stat -c %s $s.zuv)" 'BEGIN {
      printf "  %-10s %6.1f MB: %.3g instructions beyond bye, %.1f a byte\n", s, bytes / 1e6, n - base, (n - base) / bytes }'
  done
  /usr/bin/time -f "%M" -o time.txt "$b" -n -f huge.zuv </dev/null >/dev/null 2>&1
  awk -v kb="$(cat time.txt)" -v bytes="$(stat -c %s huge.zuv)" 'BEGIN {
    printf "  a text of %.0f MB: peak memory %.0f MB, %.2f times the text\n", bytes / 1e6, kb / 1024, kb * 1024 / bytes }'
done
