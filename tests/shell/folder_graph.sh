#!/usr/bin/env bash
# folder_graph.sh SOURCE_DIR WORK_DIR
# The folders of src/ include each other without a cycle beyond the ones the
# allow-list of scripts/folder_graph.py still holds; and the check does find a
# cycle, also one closed through a header the build generates or through an
# include named beside the including file.
set -u
SOURCE="$1"
GRAPH="$SOURCE/scripts/folder_graph.py"
rm -rf "$2" && mkdir -p "$2" && cd "$2" || exit 2
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

python3 "$GRAPH" "$SOURCE/src" --check || fail "the sources have a folder cycle the allow-list does not hold"

# A small tree: a -> b through a name below the root, b -> a through the
# header a's grammar generates, c -> b/d through a name beside the file.
mkdir -p tree/a tree/b/d tree/c
printf '#include "b/y.h"\n' >tree/a/x.h
printf '%%{\n%%}\n' >tree/a/gram.yy
printf '#include "gram.hh"\n#include <vector>\n#include "not_ours.h"\n' >tree/b/y.h
printf '#include "../b/d/z.h"\n' >tree/c/w.cpp
printf '\n' >tree/b/d/z.h

python3 "$GRAPH" tree >graph.txt || fail "the graph of the small tree was not printed"
for edge in "a -> b(1) [CYCLE]" "b -> a(1) [CYCLE]" "c -> b/d(1)" "cycle: a <-> b" "b/y.h:1: gram.hh"; do
  grep -qF "$edge" graph.txt || fail "the graph lacks \"$edge\""
done
grep -q "not_ours\|vector" graph.txt && fail "a header that is not in the tree became an edge"

python3 "$GRAPH" tree --check >check.txt
status=$?
[ "$status" -eq 1 ] || fail "--check on a tree with a new cycle ended with status $status, not 1"
grep -qF "new include cycle between folders: a, b" check.txt || fail "--check did not name the new cycle"
grep -qF "a/x.h:1: b/y.h" check.txt || fail "--check did not show the include lines of the new cycle"
# A copy of the check whose allow-list holds a cycle the small tree lacks.
python3 -c 'import sys; src = open(sys.argv[1]).read(); open(sys.argv[2], "w").write(src.replace("ALLOWED_CYCLES = [", "ALLOWED_CYCLES = [{\"x\", \"y\"},", 1))' \
  "$GRAPH" allowing.py
python3 allowing.py tree --check >gone.txt
status=$?
[ "$status" -eq 1 ] || fail "--check with a cycle gone from the tree ended with status $status, not 1"
grep -qF "the cycle x, y is gone: remove it from ALLOWED_CYCLES" gone.txt ||
  fail "--check did not ask to take cycles that are gone off the allow-list"

[ "$failures" -eq 0 ] && echo "folder graph: all checks passed"
[ "$failures" -eq 0 ]
