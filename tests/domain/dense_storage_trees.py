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
file rewritten undamaged is combined.

The fractal heap behind the trees is read by the library from its header's
doubling table: a table of width 0 or a starting block of 0 bytes ended the
run by a signal inside the library's listing of the links. Each of the
header's fields that size that table (its width, starting and largest
direct block sizes, the heap's bits of offsets, the rows of its root), its
root block's address, its identifiers' length and its largest managed
object is given a value the format has no room for, in the heap of every
group's links and every object's attributes in turn, the checksum made
right. One attribute of the root is a huge object (40,000 doubles), found
through the heap's version-2 B-tree of huge objects (records of type 1):
its record size 0 (a division by zero in the library), another record
size, another type of records, and a node size of 0 or 2^32-1 (which the
library took seconds to refuse). Each is refused at once with status 1,
naming the file, in the walk's words. The combination of the rewritten
undamaged file gives the values of the combination of the case files as
they were written. Needs h5py (Debian: python3-h5py).
"""
import concurrent.futures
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
        t.attrs["note huge"] = numpy.arange(40000, dtype="f8")  # past the heap's largest managed object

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


def heaps(data):
    """The addresses of the fractal heap headers (FRHP) of the file."""
    found = []
    at = data.find(b"FRHP")
    while at >= 0:
        if data[at + 4] == 0:
            found.append(at)
        at = data.find(b"FRHP", at + 4)
    return found


def field(offset, width, change, checked=34):
    """A damage of the structure at `at`: the field of `width` bytes at
    `offset` made change(value, at), the checksum of the `checked` bytes
    before it made right."""
    def damage(data, at):
        data[at + offset:at + offset + width] = change(int.from_bytes(data[at + offset:at + offset + width],
                                                                      "little"), at).to_bytes(width, "little")
        data[at + checked:at + checked + 4] = struct.pack(
            "<I", HDF5.H5_checksum_metadata(bytes(data[at:at + checked]), checked, 0))
    return damage


ROOT_RECORDS, DEPTH, TOTAL = 24, 12, 26  # of the header (its addresses and lengths of 8 bytes)
TREES = {5: "tree of names", 6: "tree of creation order", 8: "tree of names", 9: "tree of creation order"}
# (name, type of the tree's records, the damage, the walk's words)
CASES = []
for kind, what in ((5, "links"), (6, "links_order"), (8, "attributes"), (9, "attributes_order")):
    CASES += [
        (what + "_root_records_16552", kind, field(ROOT_RECORDS, 2, lambda v, at: 16552),
         r"does not read \(a B-tree whose root of depth 0 holds 16552 records, where a node holds at most"),
        (what + "_root_records_one_more", kind, field(ROOT_RECORDS, 2, lambda v, at: v + 1),
         r"does not read \(a B-tree of depth 0 of [0-9]+ records, where it holds at least"),
        (what + "_root_records_one_fewer", kind, field(ROOT_RECORDS, 2, lambda v, at: v - 1),
         r"does not read \(BTLF at byte [0-9]+ whose checksum does not match"),
        (what + "_depth_one_more", kind, field(DEPTH, 2, lambda v, at: v + 1), r"does not read \(no BTIN at byte"),
        (what + "_total_one_more", kind, field(TOTAL, 8, lambda v, at: v + 1),
         r"does not read \(a B-tree of another count of records than its header gives"),
    ]
# The tree of huge objects (type 1): its type of records, their size, the
# size of its nodes (at 5, 10 and 6 of its header).
CASES += [
    ("huge_record_size_0", 1, field(10, 2, lambda v, at: 0),
     r"tree of huge objects keeps records of 0 bytes, where those of type 1 take 24"),
    ("huge_record_size_25", 1, field(10, 2, lambda v, at: 25),
     r"tree of huge objects keeps records of 25 bytes, where those of type 1 take 24"),
    ("huge_record_type_3", 1, field(5, 1, lambda v, at: 3),
     r"tree of huge objects keeps records of 24 bytes, where those of type 3 take 16"),
    ("huge_record_type_2", 1, field(5, 1, lambda v, at: 2),
     r"tree of huge objects keeps records of type 2, where its objects go through no filters"),
    ("huge_node_size_0", 1, field(6, 4, lambda v, at: 0), r"tree of huge objects does not read \(a B-tree of unknown"),
    ("huge_node_size_most", 1, field(6, 4, lambda v, at: 2**32 - 1),
     r"tree of huge objects does not read \(a B-tree of unknown"),
]
# A fractal heap header (no filters: 142 bytes, its checksum last): the
# field at its offset, its width, the value given and the walk's words.
# (The heaps here: a doubling table 4 blocks wide from blocks of 512 or
# 1,024 bytes to 65,536, offsets of 32 or 40 bits.)
HEAP_BYTES = 142
HEAP_FIELDS = [
    ("width_0", 110, 2, lambda v, at: 0, r"a heap whose doubling table is 0 blocks wide"),
    ("width_3", 110, 2, lambda v, at: 3, r"a heap whose doubling table is 3 blocks wide"),
    ("start_block_0", 112, 8, lambda v, at: 0, r"a heap whose starting block size is 0 bytes"),
    ("start_block_1000", 112, 8, lambda v, at: 1000, r"a heap whose starting block size is 1000 bytes"),
    ("start_block_2_62", 112, 8, lambda v, at: 2**62, r"a heap whose starting block size is 4611686018427387904 "),
    ("largest_direct_0", 120, 8, lambda v, at: 0, r"a heap whose largest direct block size is 0 bytes"),
    ("largest_direct_256", 120, 8, lambda v, at: 256,
     r"a heap whose largest direct block size is 256 bytes, for a starting block size of (512|1024)\b"),
    ("heap_bits_0", 128, 2, lambda v, at: 0, r"a heap of offsets of 0 bits"),
    ("heap_bits_65", 128, 2, lambda v, at: 65, r"a heap of offsets of 65 bits"),
    ("root_rows_65535", 140, 2, lambda v, at: 65535, r"a heap whose root block holds 65535 rows, where it holds at most"),
    ("start_rows_65535", 130, 2, lambda v, at: 65535, r"a heap whose root block holds 65535 rows, where it holds at most"),
    ("root_at_the_header", 132, 8, lambda v, at: at, r"a heap whose root block \((in)?direct\) is not at the address"),
    ("root_past_the_end", 132, 8, lambda v, at: 2**40, r"a heap whose root block \((in)?direct\) is not at the address"),
    ("id_length_0", 5, 2, lambda v, at: 0, r"a heap of identifiers of 0 bytes"),
    ("largest_managed_0", 10, 4, lambda v, at: 0, r"a heap whose largest managed object is 0 bytes"),
]


def values(path):
    """Every dataset of a file by its path: {path: array}."""
    found = {}
    with h5py.File(path, "r") as f:
        f.visititems(lambda name, obj: found.__setitem__(name, obj[()]) if isinstance(obj, h5py.Dataset) else None)
    return found


def same_values(first, second):
    """Why the datasets of two files differ ("" where they hold the same
    values, within what the sums of the combination round)."""
    a, b = values(first), values(second)
    if sorted(a) != sorted(b):
        return "datasets %s against %s" % (sorted(a), sorted(b))
    for name in a:
        x, y = numpy.asarray(a[name]), numpy.asarray(b[name])
        if x.shape != y.shape or x.dtype.kind != y.dtype.kind:
            return "%s: %s %s against %s %s" % (name, x.shape, x.dtype, y.shape, y.dtype)
        if x.dtype.kind == "f" and not numpy.allclose(x, y, rtol=1e-12, atol=1e-300, equal_nan=True):
            return "%s: values differ" % name
        if x.dtype.kind != "f" and not numpy.array_equal(x, y):
            return "%s: values differ" % name
    return ""


def try_case(base, data, name, at, damage, words):
    """The case file with `damage` at `at`, combined: "" where refused as
    due, else why not."""
    folder = os.path.join(WORK, name)
    shutil.copytree(base, folder)
    for f in os.listdir(folder):
        if f.startswith("combined"):
            os.remove(os.path.join(folder, f))
    changed = bytearray(data)
    damage(changed, at)
    open(os.path.join(folder, LATER), "wb").write(bytes(changed))
    status, out = kinds.run(folder, kinds.COMBINE)
    said = [line for line in out.splitlines() if LATER in line]
    if status is None or status < 0 or "Caught SIG" in out:
        return "%s: %s\n%s" % (name, "no end within the bound" if status is None else "ended by a signal", out[-3000:])
    if status != 1:
        return "%s: status %d, where it is refused\n%s" % (name, status, out[-3000:])
    if not said or not re.search(words, said[0]):
        return "%s: refused, but not naming %s in the walk's words \"%s\"\n%s" % (
            name, LATER, words, "\n".join(l for l in out.splitlines() if "rror" in l)[:2000])
    return ""


def main():
    shutil.rmtree(WORK, ignore_errors=True)
    base = os.path.join(WORK, "cases")
    kinds.base_cases(base)
    # The combination of the case files as written, before the rewrite.
    status, out = kinds.run(base, kinds.COMBINE)
    assert status == 0, out
    os.replace(os.path.join(base, "combined.h5.zuvoutput"), os.path.join(WORK, "combined_as_written.h5"))
    os.remove(os.path.join(base, "run.zuv"))
    rewrite(os.path.join(base, LATER))
    data = open(os.path.join(base, LATER), "rb").read()
    found = trees(data)
    heap_headers = heaps(data)
    failures = []
    for kind in list(TREES) + [1]:
        if not found.get(kind):
            failures.append("the rewritten case file holds no B-tree of records of type %d" % kind)
    # (A heap of links and heaps of attributes.)
    if len(heap_headers) < 2:
        failures.append("the rewritten case file holds %d fractal heaps" % len(heap_headers))
    for at in heap_headers:
        if data[at + 7:at + 9] != b"\0\0":
            failures.append("the heap at %d keeps its objects through filters" % at)
    status, out = kinds.run(base, kinds.COMBINE)
    if status != 0:
        failures.append("the case file rewritten undamaged is not combined (status %s)\n%s" % (status, out[-3000:]))
    else:
        differ = same_values(os.path.join(WORK, "combined_as_written.h5"), os.path.join(base, "combined.h5.zuvoutput"))
        if differ:
            failures.append("the rewritten case file combines otherwise than as written: " + differ)
    runs = []
    for name, kind, damage, words in CASES:
        if found.get(kind):
            # (The first tree of the kind met in the file, of a group or of
            # the root group's attributes: a root leaf.)
            at = found[kind][0]
            assert int.from_bytes(data[at + DEPTH:at + DEPTH + 2], "little") == 0, "a tree of type %d of depth > 0" % kind
            runs.append((name, at, damage, words))
    for h, at in enumerate(heap_headers):
        for name, offset, width, change, words in HEAP_FIELDS:
            runs.append(("heap%d_%s" % (h, name), at, field(offset, width, change, HEAP_BYTES), words))
    with concurrent.futures.ThreadPoolExecutor(4) as pool:
        failures += [f for f in pool.map(lambda r: try_case(base, data, *r), runs) if f]
    for failure in failures:
        print("FAIL: " + failure)
    print("%d of %d cases answered otherwise than due" % (len(failures), len(runs) + 1))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
