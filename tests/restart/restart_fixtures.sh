#!/usr/bin/env bash
# Restart files written by an earlier build, checked against this one by what
# they hold (restart_compare: the same items in the same order, every count,
# tag, flag, integer and text equal, every floating-point value equal to
# round-off, each checksum its own file's CRC-32):
#   - each fixtures/make_NAME.zuv, run by this build in a folder holding the
#     files of fixtures/data, saves the records of fixtures/NAME.vesk.gz;
#   - fixtures/resave.zuv, run on NAME.vesk.gz, reads it back and saves it
#     again: the records of fixtures/NAME_resaved.vesk.gz, or, for a file too
#     large to keep twice (over 1 MB compressed), exactly the length and
#     SHA-256 that fixtures/NAME_resaved.sha256 holds (such a model's reader
#     copies every value it writes again, so its bytes are the same on every
#     machine);
#   - the re-saved file, read back and saved once more by this build, is the
#     same bytes (same build, same machine: the values the reader copies come
#     back bit for bit, and those it recomputes come out the same again).
# Usage: restart_fixtures.sh VESK FIXTURES WORK COMPARE [--write]
# COMPARE is the restart_compare tool of the same build. With --write the
# files this build saves replace the fixtures (run it with the build that is
# to write them; see fixtures/INDEX).
set -u
vesk=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
fixtures=$(cd "$2" && pwd)
work=$3
compare=$(cd "$(dirname "$4")" && pwd)/$(basename "$4")
write=${5:-}
mkdir -p "$work"
work=$(cd "$work" && pwd)
failed=0

# A failure of the fixture being checked, kept in its folder's failures file
# (the fixtures are checked in parallel).
fail() {
    echo "FAIL: $*" >> "$folder/failures"
}

# The one restart file a run left in the current folder.
saved_file() {
    local files=(*_RESTART.vesk)
    if [ ${#files[@]} -ne 1 ] || [ ! -f "${files[0]}" ]; then
        echo ""
        return
    fi
    echo "${files[0]}"
}

# Compares a saved file with a fixture, or writes the fixture.
check_or_write() {
    local saved=$1 fixture=$2 what=$3
    if [ "$write" = "--write" ]; then
        # The fixtures keep the layout of the files written before the head
        # mark, which the layout test reads: the mark is taken off and the
        # checksum that closes the file sealed again over what is left.
        python3 -c '
import sys, zlib
data = open(sys.argv[1], "rb").read()
if data[:8] == b"VESKSAVE":
    body = data[8:-4]
    data = body + zlib.crc32(body).to_bytes(4, "little")
sys.stdout.buffer.write(data)
' "$saved" | gzip -9n -c > "$fixture"
        echo "wrote $(basename "$fixture") ($(stat -c %s "$fixture") bytes)"
        return
    fi
    if [ ! -f "$fixture" ]; then
        fail "$what: no fixture $(basename "$fixture")"
        return
    fi
    gzip -dc "$fixture" > expected.vesk
    if ! "$compare" expected.vesk "$saved" > compare.txt 2>&1; then
        fail "$what: $saved does not hold the records of $(basename "$fixture"):
$(sed 's/^/    /' compare.txt)"
        return
    fi
    echo "$what: $(tail -1 compare.txt)" >> "$folder/summary"
    # Files that match are not kept (the bricks' are 27 MB each).
    rm -f "$saved" expected.vesk compare.txt
}

# Length and SHA-256 of a file, as the .sha256 fixtures hold them.
digest() {
    echo "$(stat -c %s "$1") $(sha256sum < "$1" | cut -d' ' -f1)"
}

# The re-saved file against its fixture: the compressed file, or its digest.
check_resaved() {
    local saved=$1 stem=$2 what=$3
    if [ "$write" = "--write" ]; then
        rm -f "$stem.vesk.gz" "$stem.sha256"
        if [ "$(gzip -9n -c "$saved" | wc -c)" -gt 1000000 ]; then
            digest "$saved" > "$stem.sha256"
            echo "wrote $(basename "$stem").sha256"
            return
        fi
        check_or_write "$saved" "$stem.vesk.gz" "$what"
        return
    fi
    if [ -f "$stem.sha256" ]; then
        if [ "$(digest "$saved")" != "$(cat "$stem.sha256")" ]; then
            fail "$what: $saved (length and SHA-256 $(digest "$saved")) differs from $(basename "$stem").sha256 ($(cat "$stem.sha256"))"
            return
        fi
        rm -f "$saved"
        return
    fi
    check_or_write "$saved" "$stem.vesk.gz" "$what"
}

# Runs one make_NAME.zuv and resave.zuv on its fixture, in WORK/NAME.
check_fixture() {
    local script=$1 name folder saved
    name=$(basename "$script" .zuv)
    name=${name#make_}
    folder=$work/$name
    rm -rf "$folder"
    mkdir -p "$folder/make" "$folder/resave"

    # The files the scripts read (series, motions) are in fixtures/data.
    cp "$fixtures"/data/* "$folder/make/"
    cp "$fixtures"/data/* "$folder/resave/"
    cd "$folder/make" || exit 1
    if ! "$vesk" -n -f "$script" > run.txt 2>&1; then
        fail "$name: make_$name.zuv failed (see $folder/make/run.txt)"
        return
    fi
    saved=$(saved_file)
    if [ -z "$saved" ]; then
        fail "$name: make_$name.zuv did not leave one restart file"
        return
    fi
    check_or_write "$saved" "$fixtures/$name.vesk.gz" "make_$name.zuv"

    cd "$folder/resave" || exit 1
    if [ ! -f "$fixtures/$name.vesk.gz" ]; then
        return
    fi
    gzip -dc "$fixtures/$name.vesk.gz" > model.vesk
    if ! "$vesk" -n -f "$fixtures/resave.zuv" > run.txt 2>&1; then
        fail "$name: resave.zuv failed on $name.vesk.gz (see $folder/resave/run.txt)"
        return
    fi
    rm -f model.vesk
    saved=$(saved_file)
    if [ -z "$saved" ]; then
        fail "$name: resave.zuv did not leave one restart file"
        return
    fi
    # The reader copies what it reads and recomputes the rest from it: the
    # re-saved file, read back by the same build on the same machine and saved
    # once more, is the same bytes.
    if [ "$write" != "--write" ]; then
        mkdir -p "$folder/again"
        cp "$fixtures"/data/* "$folder/again/"
        cp "$saved" "$folder/again/model.vesk"
        (cd "$folder/again" && "$vesk" -n -f "$fixtures/resave.zuv" > run.txt 2>&1) ||
            fail "$name: resave.zuv failed on the file it re-saved (see $folder/again/run.txt)"
        local again
        again=$(cd "$folder/again" && saved_file)
        if [ -z "$again" ]; then
            fail "$name: resave.zuv on the file it re-saved did not leave one restart file"
        elif ! cmp -s "$saved" "$folder/again/$again"; then
            fail "$name: the re-saved file, read back and saved once more by this build, differs from itself ($(cmp "$saved" "$folder/again/$again" 2>&1 | head -1))"
        else
            rm -rf "$folder/again"
        fi
    fi
    check_resaved "$saved" "$fixtures/${name}_resaved" "resave.zuv on $name.vesk.gz"
}

shopt -s nullglob
makes=("$fixtures"/make_*.zuv)
if [ ${#makes[@]} -eq 0 ]; then
    echo "FAIL: no make_*.zuv in $fixtures"
    exit 1
fi
for script in "${makes[@]}"; do
    check_fixture "$script" &
    while [ "$(jobs -rp | wc -l)" -ge 4 ]; do
        wait -n
    done
done
wait
for script in "${makes[@]}"; do
    name=$(basename "$script" .zuv)
    [ -f "$work/${name#make_}/summary" ] && cat "$work/${name#make_}/summary"
done
for script in "${makes[@]}"; do
    name=$(basename "$script" .zuv)
    if [ -f "$work/${name#make_}/failures" ]; then
        cat "$work/${name#make_}/failures"
        failed=1
    fi
done

if [ $failed -ne 0 ]; then
    echo "Restart fixtures: some files differ. A change that alters restart files breaks every file users saved"
    echo "before it; if the change is meant, say so and write the fixtures again (fixtures/INDEX says how)."
    exit 1
fi
echo "Restart fixtures: every saved and re-saved file holds the records of its fixture."
