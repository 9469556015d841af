#!/usr/bin/env bash
# folder_graph.sh SOURCE_DIR WORK_DIR
# The folders of src/ include each other without a cycle beyond the ones the
# allow-list of scripts/folder_graph.py still holds, and only where their
# libraries link each other; and the check does find a cycle, also one closed
# through a header the build generates or through an include named beside the
# including file, and an include between libraries that do not link.
set -u
SOURCE="$1"
GRAPH="$SOURCE/scripts/folder_graph.py"
rm -rf "$2" && mkdir -p "$2" && cd "$2" || exit 2
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

python3 "$GRAPH" "$SOURCE/src" --check || fail "the sources have a folder cycle the allow-list does not hold, or an include their libraries do not declare"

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

# A tree with libraries: low; mid on low; top on mid (so on low through mid);
# side on low; top/sub a library of its own inside top's folder (excluded
# from it) on low; top/own a folder of top's library; gram a library made by
# add_library in its own CMakeLists.txt, linked to mid there.
mkdir -p libs/low libs/mid libs/top/sub libs/top/own libs/side libs/gram
cat >libs/CMakeLists.txt <<'CMAKE'
set(S ${CMAKE_CURRENT_SOURCE_DIR})
# vesk_library(side ${S}/side DEPS vesk_top) is a comment, not a declaration
vesk_library(low  ${S}/low)
vesk_library(mid  ${S}/mid  REGISTERS DEPS vesk_low vesk::hdf5)
vesk_library(top  ${S}/top  EXCLUDE sub
             DEPS vesk_mid)
vesk_library(top_sub ${S}/top/sub DEPS vesk_low)
vesk_library(side ${S}/side DEPS vesk_low)
add_subdirectory(gram)
CMAKE
printf 'add_library(vesk_gram STATIC ${G}/g.cpp)
target_link_libraries(vesk_gram PUBLIC vesk_mid)
' >libs/gram/CMakeLists.txt
printf '
' >libs/low/l.h
printf '#include "low/l.h"
' >libs/mid/m.h
printf '#include "low/l.h"
#include "top/own/o.h"
' >libs/top/t.cpp
printf '#include "mid/m.h"
' >libs/top/own/o.h
printf '#include "low/l.h"
' >libs/top/sub/s.cpp
printf '#include "low/l.h"
#include "mid/m.h"
' >libs/gram/g.cpp
python3 "$GRAPH" libs --check >declared.txt || fail "includes along the libraries' links were taken for undeclared ones: $(cat declared.txt)"
grep -qF "every edge declared by the 6 libraries" declared.txt || fail "the check did not read the six libraries: $(cat declared.txt)"
# side includes mid, which it does not link; top/sub includes top, which it does
# not link either, though its folder lies inside top's.
printf '#include "mid/m.h"
' >libs/side/x.cpp
printf '#include "top/own/o.h"
' >libs/top/sub/y.h
python3 "$GRAPH" libs --check >undeclared.txt
status=$?
[ "$status" -eq 1 ] || fail "--check on an include between libraries that do not link ended with status $status, not 1"
for said in "side includes mid, but vesk_side does not link vesk_mid" "side/x.cpp:1: mid/m.h" \
            "top/sub includes top/own, but vesk_top_sub does not link vesk_top" "top/sub/y.h:1: top/own/o.h"; do
  grep -qF "$said" undeclared.txt || fail "--check did not say \"$said\": $(cat undeclared.txt)"
done
[ "$(grep -c 'does not link' undeclared.txt)" -eq 2 ] || fail "--check named other edges than the two undeclared ones: $(cat undeclared.txt)"

[ "$failures" -eq 0 ] && echo "folder graph: all checks passed"
[ "$failures" -eq 0 ]
