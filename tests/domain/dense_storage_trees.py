#!/usr/bin/env python3
"""dense_storage_trees.py VESK FIXTURES WORK

A group of many links or an object of many attributes in the latest format
keeps them densely: in a fractal heap, indexed by version-2 B-trees of
their names' hashes and, where the creation order is tracked, of that
order. The library lists them through a tree's nodes, each read by the
count of records its header or the node above gives it: a root leaf said
to hold 16,552 records where it holds 19 had it read past the node's bytes
(a crash, or a refusal by what lay past them). The later case file of a
combination, rewritten in the latest format with its root group's links
and attributes in creation order (trees of both kinds) and a dozen
attributes more on the root (kept densely), has one field of one tree's
header changed, the header's checksum made right again: the root's count
of records (16,552, one more, one fewer), the tree's depth (one more) or
count of all records (one more), in the tree of the links' names, of their
creation order, of the attributes' names and of their creation order.
Each is refused with status 1 (no signal), naming the file, in the words of
the walk of the file's headers ("... that does not read (...)"), and the
file rewritten undamaged is combined. Needs h5py (Debian: python3-h5py).
"""
import ctypes
import os
import re
import shutil
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import damaged_hdf5_inputs as kinds  # noqa: E402  (the case files' script, the combination, the run)
import h5py  # noqa: E402
import numpy  # noqa: E402

VESK, FIXTURES, WORK = sys.argv[1:4]
LATER = "cube_side.h5.zuvoutput"

HDF5 = ctypes.CDLL("libhdf5_serial.so.103")
HDF5.H5_checksum_metadata.restype = ctypes.c_uint32
HDF5.H5_checksum_metadata.argtypes = [ctypes.c_char_p, ctypes.c_size_t, ctypes.c_uint32]


def rewrite(path):
    """The case file in the latest format, every group's links and the
    root's attributes in creation order, and twelve attributes more on the
    root group."""
    with h5py.File(path, "r") as s, h5py.File(path + ".new", "w", libver="latest", track_order=True) as t:
        for k, v in s.attrs.items():
            t.attrs[k] = v
        for i in range(12):
            t.attrs["note %02d" % i] = numpy.arange(i + 1, dtype="f8")

        def copy(name, obj):
            if isinstance(obj, h5py.Group):
                g = t.require_group(name)
                for k, v in obj.attrs.items():
                    g.attrs[k] = v
            else:
                t.create_dataset(name, data=obj[()])
                for k, v in obj.attrs.items():
                    t[name].attrs[k] = v
        s.visititems(copy)
    os.replace(path + ".new", path)


def trees(data):
    """The headers of the version-2 B-trees (BTHD) of the file, by their
    type of records: {type: [address, ...]}."""
    found = {}
    at = data.find(b"BTHD")
    while at >= 0:
        if data[at + 4] == 0:
            found.setdefault(data[at + 5], []).append(at)
        at = data.find(b"BTHD", at + 4)
    return found


def field(offset, width, change):
    def damage(data, at):
        data[at + offset:at + offset + width] = change(int.from_bytes(data[at + offset:at + offset + width],
                                                                      "little")).to_bytes(width, "little")
        data[at + 34:at + 38] = struct.pack("<I", HDF5.H5_checksum_metadata(bytes(data[at:at + 34]), 34, 0))
    return damage


ROOT_RECORDS, DEPTH, TOTAL = 24, 12, 26  # of the header (its addresses and lengths of 8 bytes)
TREES = {5: "tree of names", 6: "tree of creation order", 8: "tree of names", 9: "tree of creation order"}
# (name, type of the tree's records, the damage, the walk's words)
CASES = []
for kind, what in ((5, "links"), (6, "links_order"), (8, "attributes"), (9, "attributes_order")):
    CASES += [
        (what + "_root_records_16552", kind, field(ROOT_RECORDS, 2, lambda v: 16552),
         r"a B-tree whose root of depth 0 holds 16552 records, where a node holds at most"),
        (what + "_root_records_one_more", kind, field(ROOT_RECORDS, 2, lambda v: v + 1),
         r"a B-tree of depth 0 of [0-9]+ records, where it holds at least"),
        (what + "_root_records_one_fewer", kind, field(ROOT_RECORDS, 2, lambda v: v - 1),
         r"BTLF at byte [0-9]+ whose checksum does not match"),
        (what + "_depth_one_more", kind, field(DEPTH, 2, lambda v: v + 1), r"no BTIN at byte"),
        (what + "_total_one_more", kind, field(TOTAL, 8, lambda v: v + 1),
         r"a B-tree of another count of records than its header gives"),
    ]


def main():
    shutil.rmtree(WORK, ignore_errors=True)
    base = os.path.join(WORK, "cases")
    kinds.base_cases(base)
    os.remove(os.path.join(base, "run.zuv"))
    rewrite(os.path.join(base, LATER))
    data = open(os.path.join(base, LATER), "rb").read()
    found = trees(data)
    failures = []
    for kind in TREES:
        if not found.get(kind):
            failures.append("the rewritten case file holds no B-tree of records of type %d" % kind)
    status, out = kinds.run(base, kinds.COMBINE)
    if status != 0:
        failures.append("the case file rewritten undamaged is not combined (status %s)\n%s" % (status, out[-3000:]))
    for name, kind, damage, words in CASES:
        if not found.get(kind):
            continue
        folder = os.path.join(WORK, name)
        shutil.copytree(base, folder)
        for f in os.listdir(folder):
            if f.startswith("combined"):
                os.remove(os.path.join(folder, f))
        changed = bytearray(data)
        # (The first tree of the kind met in the file, of a group or of the
        # root group's attributes: a root leaf.)
        at = found[kind][0]
        assert int.from_bytes(changed[at + DEPTH:at + DEPTH + 2], "little") == 0, "a tree of type %d of depth > 0" % kind
        damage(changed, at)
        open(os.path.join(folder, LATER), "wb").write(bytes(changed))
        status, out = kinds.run(folder, kinds.COMBINE)
        said = [line for line in out.splitlines() if LATER in line and "does not read (" in line]
        if status is None or status < 0 or "Caught SIG" in out:
            failures.append("%s: %s\n%s" % (name, "no end within the bound" if status is None else "ended by a signal",
                                            out[-3000:]))
        elif status != 1:
            failures.append("%s: status %d, where it is refused\n%s" % (name, status, out[-3000:]))
        elif not said or not re.search(words, said[0]):
            failures.append("%s: refused, but not naming %s in the walk's words \"%s\"\n%s" % (
                name, LATER, words, "\n".join(l for l in out.splitlines() if "rror" in l)[:2000]))
    for failure in failures:
        print("FAIL: " + failure)
    print("%d of %d trees answered otherwise than due" % (len(failures), len(CASES) + 1))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
