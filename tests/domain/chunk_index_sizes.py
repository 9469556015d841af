#!/usr/bin/env python3
"""chunk_index_sizes.py VESK FIXTURES WORK [CASE ...]

The header fields that size the walk of a chunk index, damaged (checksums
made right again where the structure has one), in a DRM file read by a DRM
load: in "Accelerations", which the load reads, and in "Notes", a dataset
beside it that no statement names. Each index the library writes:
- the extensible array (the latest format, one unlimited extent; "Notes"
  grown past the array's first 131,060 entries into data blocks of pages,
  some never written): its largest index set made 2^56 times larger, made
  2^32 (past every block it stores), halved (blocks stored past it), one
  larger (inside the block it ends in); its bits of a page one more and one
  fewer;
- the fixed array (no unlimited extent, largest extents beyond the extents,
  paged): its count of entries 2^40 larger, one larger, and that of the
  grid of the extents in place of the largest ones;
- the version-2 B-tree (two unlimited extents, a root of depth 1): its
  depth one more, 0 and 65,535; its root's count of records 16,552, one
  more and one fewer; its count of all records one more and 2^40 larger; a
  child's count of records in the root one more;
- the version-1 B-tree (the oldest format): its root's entries used one
  more, 65,535 and 0; a leaf's 65 (past the 64 of its nodes) and one fewer.
Each is refused (status 1, the message naming the file and the dataset;
where the walk of the index cannot take it, in the walk's own words "has a
chunk index that does not read (...)": a reading that falls back to the
library's calls says other words, or none), or read (status 0, the
results of the undamaged file's run, where the damage leaves what the
library reads as it was: a largest index set inside its block, an array's
page size where no block is paged, a leaf that lists one chunk fewer in a
dataset no statement reads). The file is left as it was, byte for byte.
The forms themselves undamaged are read first, each as the plain file: an
index the walk does not take is refused, so a walk that misreads a form
(its pages, the places of a fixed array over the largest extents) fails
here. The DRM motion generator of a wave field, which writes into a layer file
(through a copy it reads again before it writes): a layer file of a valid
"Notes" that stores entries 0 and 2^31 alone (the library's count of its
chunks goes through the places between) takes the motions; one whose "DRM
Nodes" or "Notes" has its largest index set made 2^56 times larger is
refused in the walk's words, the file left as it was.
Each run is bounded (60 s) only as the guard against a hang.
Needs h5py (Debian: python3-h5py).
"""
import concurrent.futures
import ctypes
import os
import re
import shutil
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import damaged_hdf5_inputs as kinds  # noqa: E402  (the DRM file, its load, the run; re-executes under Debian's h5py)
import h5py  # noqa: E402
import numpy  # noqa: E402

VESK, FIXTURES, WORK = sys.argv[1:4]
ONLY = sys.argv[4:]

HDF5 = ctypes.CDLL("libhdf5_serial.so.103")
HDF5.H5_checksum_metadata.restype = ctypes.c_uint32
HDF5.H5_checksum_metadata.argtypes = [ctypes.c_char_p, ctypes.c_size_t, ctypes.c_uint32]

# ---- the forms ---------------------------------------------------------------------------

# (libver, how "Accelerations" is stored, how "Notes" is made)
FORMS = {
    "extensible_array": ("latest", dict(chunks=(1, 1), maxshape=(None, 256)),
                         dict(shape=(140000,), dtype="i1", chunks=(1,), maxshape=(None,))),
    "fixed_array": ("latest", dict(chunks=(1, 1), maxshape=(32, 256)),
                    dict(shape=(3000,), dtype="i1", chunks=(1,), maxshape=(4000,))),
    "btree2": ("latest", dict(chunks=(2, 8), maxshape=(None, None)),
               dict(shape=(24, 256), dtype="f8", chunks=(2, 8), maxshape=(None, None))),
    "btree1": ("earliest", dict(chunks=(2, 16), maxshape=(None, None)),
               dict(shape=(24, 256), dtype="f8", chunks=(2, 16), maxshape=(None, None))),
}


def make_form(folder, form):
    libver, accelerations, notes = FORMS[form]
    path = os.path.join(folder, "drm.h5")
    with h5py.File(path, "r") as s, h5py.File(path + ".new", "w", libver=libver) as t:
        for name in s:
            if name == "Accelerations":
                t.create_dataset(name, data=s[name][()], **accelerations)
            else:
                t.create_dataset(name, data=s[name][()])
        made = t.create_dataset("Notes", **notes)
        if made.size > 100000:
            # Written in part: the first entries, and two past the array's
            # first 131,060, in a data block of pages.
            made[0:2000] = 5
            made[135000] = 6
            made[139999] = 7
        else:
            made[...] = (numpy.arange(made.size) % 100).reshape(made.shape)
    os.replace(path + ".new", path)


# ---- where the index lies ----------------------------------------------------------------


def u(data, at, n):
    return int.from_bytes(data[at:at + n], "little")


def put(data, at, n, value):
    data[at:at + n] = value.to_bytes(n, "little")


def checksum(data, at, size):
    """The checksum of the structure of `size` bytes at `at` (its last 4
    bytes) made anew."""
    data[at + size - 4:at + size] = struct.pack("<I", HDF5.H5_checksum_metadata(bytes(data[at:at + size - 4]),
                                                                                  size - 4, 0))


def messages(data, header):
    """(type, body) of each message of the object header at `header`, of
    either version, continuation blocks followed (addresses of 8 bytes)."""
    found = []
    if data[header:header + 4] == b"OHDR":
        flags = data[header + 5]
        at = header + 6 + (16 if flags & 0x20 else 0) + (4 if flags & 0x10 else 0)
        width = 1 << (flags & 3)
        blocks = [(at + width, at + width + u(data, at, width))]
        while blocks:
            at, end = blocks.pop(0)
            while at + 4 <= end - 4:
                kind, size = data[at], u(data, at + 1, 2)
                body = at + 4 + (2 if flags & 0x04 else 0)
                found.append((kind, body))
                if kind == 0x10:
                    block = u(data, body, 8)
                    blocks.append((block + 4, block + u(data, body + 8, 8)))
                at = body + size
        return found
    assert data[header] == 1, "no object header at %d" % header
    blocks = [(header + 16, header + 16 + u(data, header + 8, 4))]
    while blocks:
        at, end = blocks.pop(0)
        while at + 8 <= end:
            kind, size = u(data, at, 2), u(data, at + 2, 2)
            found.append((kind, at + 8))
            if kind == 0x10:
                blocks.append((u(data, at + 8, 8), u(data, at + 8, 8) + u(data, at + 16, 8)))
            at += 8 + size
    return found


def index_address(data, header):
    """The address of the chunk index that the layout message of the object
    header at `header` names."""
    for kind, body in messages(data, header):
        if kind != 8:
            continue
        if data[body] == 3:
            return u(data, body + 3, 8)
        rank1, width = data[body + 3], data[body + 4]
        info = body + 5 + rank1 * width
        return u(data, info + 1 + {1: 0, 2: 0, 3: 1, 4: 5, 5: 6}[data[info]], 8)
    raise AssertionError("no layout message in the header at %d" % header)


# ---- the damage --------------------------------------------------------------------------
# Each takes the file's bytes and the address of the dataset's index.

EA_SET = 44  # the extensible array header's largest index set (8 bytes; the header is 72)


def ea_set(change):
    def damage(data, at):
        put(data, at + EA_SET, 8, change(u(data, at + EA_SET, 8)))
        checksum(data, at, 72)
    return damage


def ea_set_high_byte(data, at):
    """The last byte of the largest index set made 0x98 (2^56 times larger
    and more)."""
    data[at + EA_SET + 7] = 0x98
    checksum(data, at, 72)


def ea_page_bits(step):
    def damage(data, at):
        data[at + 11] += step
        checksum(data, at, 72)
    return damage


def fa_count(change):
    def damage(data, at):
        put(data, at + 8, 8, change(u(data, at + 8, 8)))
        checksum(data, at, 28)
    return damage


def fa_count_of_extents(dataset):
    """The count of entries that the grid of the extents has, in place of
    that of the largest extents."""
    extents = {"Accelerations": 24 * 256, "Notes": 3000}

    def damage(data, at):
        put(data, at + 8, 8, extents[dataset])
        checksum(data, at, 28)
    return damage


def bt2_header(offset, width, change):
    """A field of the version-2 B-tree's header (38 bytes)."""
    def damage(data, at):
        put(data, at + offset, width, change(u(data, at + offset, width)))
        checksum(data, at, 38)
    return damage


def bt2_child_records(data, at):
    """The root's (an internal node of depth 1) count of its first child's
    records one more, the root's checksum made anew."""
    record, depth, root, count = u(data, at + 10, 2), u(data, at + 12, 2), u(data, at + 16, 8), u(data, at + 24, 2)
    assert depth == 1, "the B-tree's root is not of depth 1"
    pointers = root + 6 + count * record
    put(data, pointers + 8, 1, u(data, pointers + 8, 1) + 1)
    # (The root's records, its pointers of an address and a count of one
    # byte each, and its checksum.)
    checksum(data, root, 6 + count * record + (count + 1) * 9 + 4)


def bt1_entries(which, change):
    """The entries used of the root (a node of level 1) or of its first leaf."""
    def damage(data, at):
        assert data[at:at + 4] == b"TREE" and data[at + 5] == 1, "the B-tree's root is not of level 1"
        node = leaf_of(data, at) if which == "leaf" else at
        put(data, node + 6, 2, change(u(data, node + 6, 2)))
    return damage


def leaf_of(data, root):
    """The first child of a node of a B-tree of chunks of a dataset of rank
    2: past the node's 24 bytes of signature, type, level, entries used and
    siblings, its first key (a chunk's size and mask, and 3 offsets of 8
    bytes)."""
    return u(data, root + 24 + 32, 8)


REFUSED_BY_WALK = r"has a chunk index that does not read \(%s"
# (The header's count of a fixed array's entries is held against its
# largest extents by the walk of the object headers.)
FA_COUNT = r"has a damaged layout message \(an index of [0-9]+ chunks for the [0-9]+ places its largest extents give"
# (name, form, dataset, damage, expected: "read", or a pattern of the refusal)
CASES = []
for dataset in ("Accelerations", "Notes"):
    paged = dataset == "Notes"
    CASES += [
        ("ea_set_2^56", "extensible_array", dataset, ea_set_high_byte, REFUSED_BY_WALK % "an extensible array whose last entry set is entry"),
        ("ea_set_2^32", "extensible_array", dataset, ea_set(lambda v: 1 << 32),
         REFUSED_BY_WALK % r"an extensible array whose last entry set \(entry 4294967295\) lies in no block"),
        ("ea_set_halved", "extensible_array", dataset, ea_set(lambda v: v // 2),
         REFUSED_BY_WALK % "an extensible array that stores a block of entries from entry"),
        ("ea_set_one_more", "extensible_array", dataset, ea_set(lambda v: v + 1), "read"),
        ("ea_page_bits_one_more", "extensible_array", dataset, ea_page_bits(1),
         REFUSED_BY_WALK % "EA" if paged else "read"),
        # (Pages of 512 entries: the blocks of 1,024 entries would be paged,
        # and none is stored; the two stored blocks of pages are read by
        # other bits of their super block, none of them set: "Notes" reads
        # without those two chunks, as the library reads it.)
        ("ea_page_bits_one_fewer", "extensible_array", dataset, ea_page_bits(-1), "read"),
        ("fa_count_2^40", "fixed_array", dataset, fa_count(lambda v: v + (1 << 40)), FA_COUNT),
        ("fa_count_one_more", "fixed_array", dataset, fa_count(lambda v: v + 1), FA_COUNT),
        ("fa_count_of_extents", "fixed_array", dataset, fa_count_of_extents(dataset), FA_COUNT),
        ("bt2_depth_one_more", "btree2", dataset, bt2_header(12, 2, lambda v: v + 1), REFUSED_BY_WALK % "BTIN"),
        ("bt2_depth_0", "btree2", dataset, bt2_header(12, 2, lambda v: 0),
         REFUSED_BY_WALK % "a B-tree of depth 0 of 384 records, where it holds at most"),
        ("bt2_depth_65535", "btree2", dataset, bt2_header(12, 2, lambda v: 65535),
         REFUSED_BY_WALK % "a B-tree of unknown parameters"),
        ("bt2_root_records_16552", "btree2", dataset, bt2_header(24, 2, lambda v: 16552),
         REFUSED_BY_WALK % "a B-tree whose root of depth 1 holds 16552 records"),
        ("bt2_root_records_one_more", "btree2", dataset, bt2_header(24, 2, lambda v: v + 1), REFUSED_BY_WALK % "BTIN"),
        ("bt2_root_records_one_fewer", "btree2", dataset, bt2_header(24, 2, lambda v: v - 1), REFUSED_BY_WALK % "BTIN"),
        ("bt2_total_one_more", "btree2", dataset, bt2_header(26, 8, lambda v: v + 1),
         REFUSED_BY_WALK % "a B-tree of another count of records"),
        ("bt2_total_2^40", "btree2", dataset, bt2_header(26, 8, lambda v: v + (1 << 40)),
         REFUSED_BY_WALK % "a B-tree of depth 1 of"),
        ("bt2_child_records_one_more", "btree2", dataset, bt2_child_records,
         REFUSED_BY_WALK % "a B-tree node at byte [0-9]+ of depth 0 said to hold"),
        ("bt1_root_entries_one_more", "btree1", dataset, bt1_entries("root", lambda v: v + 1), REFUSED_BY_WALK % ""),
        ("bt1_root_entries_65535", "btree1", dataset, bt1_entries("root", lambda v: 65535),
         REFUSED_BY_WALK % "a B-tree node at byte [0-9]+ of 65535 entries, where its nodes hold at most 64"),
        ("bt1_leaf_entries_65", "btree1", dataset, bt1_entries("leaf", lambda v: 65),
         REFUSED_BY_WALK % "a B-tree node at byte [0-9]+ of 65 entries, where its nodes hold at most 64"),
        ("bt1_root_entries_0", "btree1", dataset, bt1_entries("root", lambda v: 0),
         REFUSED_BY_WALK % "a B-tree node at byte [0-9]+ of no children"),
        # One chunk fewer: a dataset read is not written whole (refused by
        # its reader), one that no statement reads is read as the library
        # reads it (its fill value there).
        ("bt1_leaf_entries_one_fewer", "btree1", dataset, bt1_entries("leaf", lambda v: v - 1),
         "read" if paged else ""),
    ]


# ---- a statement that writes into the file -----------------------------------------------
# The DRM motion generator of a wave field writes its motions into a copy of
# the layer file, which it opens through its guarded driver and reads again
# before it writes; the copy takes the file's place once it reads whole.

GENERATE = ('include "drm_wave_column.zuv";\ngenerate domain reduction method motion file from wave field No 1 in '
            'direction ux soil_surface at z = 2*m hdf5_file = "drm_wave_layer.h5";\nbye;\n')
FAR = 1 << 31


def layer(folder, notes):
    """The fixtures' layer file in the latest format ("DRM Nodes" and "Is
    Boundary Node" in extensible arrays of chunks of one value), with
    "Notes" of entries 0 and 2^31 alone written where `notes` is "far"
    (the library's count of its chunks goes through the 2^31 places
    between), else of 40."""
    kinds.prepare_fixtures(folder, ["drm_wave_column.zuv", "wave_acc.txt", "wave_dis.txt", "wave_soil.txt"])
    with h5py.File(os.path.join(FIXTURES, "drm_wave_layer.h5"), "r") as s, \
            h5py.File(os.path.join(folder, "drm_wave_layer.h5"), "w", libver="latest") as t:
        for name in s:
            v = s[name][()]
            if v.size > 1:
                t.create_dataset(name, data=v, chunks=(1,), maxshape=(None,))
            else:
                t.create_dataset(name, data=v)
        if notes == "far":
            made = t.create_dataset("Notes", shape=(FAR + 1,), maxshape=(None,), chunks=(1,), dtype="i1")
            made[0], made[FAR] = 1, 2
        else:
            t.create_dataset("Notes", data=numpy.arange(40.0), chunks=(4,), maxshape=(None,))


def check_generator(name, notes, dataset):
    folder = os.path.join(WORK, "generator", name)
    layer(folder, notes)
    path = os.path.join(folder, "drm_wave_layer.h5")
    if dataset is not None:
        with h5py.File(path, "r") as f:
            header = h5py.h5o.get_info(f[dataset].id).addr
        data = bytearray(open(path, "rb").read())
        ea_set_high_byte(data, index_address(data, header))
        open(path, "wb").write(bytes(data))
    before = open(path, "rb").read()
    status, out = kinds.run(folder, GENERATE)
    if status is None or status < 0:
        return "generator, %s: %s\n%s" % (name, "no end within the bound" if status is None else
                                          "ended by signal %d" % -status, out[-2000:])
    if dataset is None:
        if status != 0:
            return "generator, %s: not written (status %d)\n%s" % (name, status, out[-3000:])
        with h5py.File(path, "r") as f:
            if "Accelerations" not in f or f["Notes"][0] != 1 or f["Notes"][FAR] != 2:
                return "generator, %s: the file written does not hold the motions and its notes" % name
        return None
    lines = [line for line in out.splitlines() if "drm_wave_layer.h5" in line and dataset in line]
    if status != 1 or not re.search(REFUSED_BY_WALK % "an extensible array whose last entry set is entry",
                                    " ".join(lines)):
        return "generator, %s: not refused in the walk's words naming the file and %s (status %d)\n%s" % (
            name, dataset, status, out[-3000:])
    if open(path, "rb").read() != before:
        return "generator, %s: the file is not left as it was" % name
    return None


GENERATOR = [("sparse_far", "far", None), ("set_2^56_read", "near", "DRM Nodes"),
             ("set_2^56_not_read", "near", "Notes")]

# ---- the runs ----------------------------------------------------------------------------


def results(folder):
    """The nodes' displacements and accelerations of the run's result file."""
    with h5py.File(os.path.join(folder, "drm_column_shaking.h5.zuvoutput"), "r") as f:
        return [f["Model/Nodes/" + n][()] for n in ("Generalized_Displacements", "Generalized_Accelerations")]


def clean_run(base, form):
    folder = os.path.join(WORK, "clean", form)
    shutil.copytree(base, folder)
    make_form(folder, form)
    status, out = kinds.run(folder, kinds.DRM_READ)
    if status != 0:
        return None, "%s undamaged: not read (status %s)\n%s" % (form, status, out[-3000:])
    return folder, None


def check(case, clean, plain):
    name, form, dataset, damage, expected = case
    label = "%s in %s" % (name, dataset)
    folder = os.path.join(WORK, "damaged", name + "_" + dataset.replace(" ", "_"))
    shutil.copytree(clean, folder)
    os.remove(os.path.join(folder, "drm_column_shaking.h5.zuvoutput"))
    path = os.path.join(folder, "drm.h5")
    with h5py.File(path, "r") as f:
        header = h5py.h5o.get_info(f[dataset].id).addr
    data = bytearray(open(path, "rb").read())
    damage(data, index_address(data, header))
    open(path, "wb").write(bytes(data))
    status, out = kinds.run(folder, kinds.DRM_READ)
    if status is None:
        return "%s: no end within the bound\n%s" % (label, out[-2000:])
    if status < 0:
        return "%s: ended by signal %d\n%s" % (label, -status, out[-3000:])
    if open(path, "rb").read() != bytes(data):
        return "%s: the file is not left as it was" % label
    if expected == "read":
        if status != 0:
            return "%s: not read (status %d), where the library reads what it read before\n%s" % (
                label, status, out[-3000:])
        for ours, theirs in zip(results(folder), plain):
            if ours.shape != theirs.shape or not numpy.allclose(ours, theirs, rtol=1e-12, atol=1e-12 * abs(theirs).max()):
                return "%s: read into other results than the undamaged file's" % label
        return None
    if status != 1:
        return "%s: status %d, where it is refused\n%s" % (label, status, out[-3000:])
    lines = [line for line in out.splitlines() if "drm.h5" in line and dataset in line]
    if not lines:
        return "%s: refused without naming drm.h5 and the dataset\n%s" % (label, out[-3000:])
    if not re.search(expected, " ".join(lines)):
        return "%s: refused, but not for \"%s\"\n%s" % (label, expected, "\n".join(lines)[:2000])
    return None


def main():
    shutil.rmtree(WORK, ignore_errors=True)
    os.makedirs(os.path.join(WORK, "damaged"))
    base = os.path.join(WORK, "base")
    kinds.base_drm(base)
    failures = []
    clean, plain = {}, {}
    status, out = kinds.run(base, kinds.DRM_READ)
    assert status == 0, "the plain DRM file is not read\n" + out
    reference = results(base)
    for form in FORMS:
        folder, failure = clean_run(base, form)
        if failure:
            failures.append(failure)
            continue
        for ours, theirs in zip(results(folder), reference):
            if not numpy.allclose(ours, theirs, rtol=1e-12, atol=1e-12 * abs(theirs).max()):
                failures.append("%s undamaged: read into other results than the plain file's" % form)
        clean[form], plain[form] = folder, results(folder)
    chosen = [c for c in CASES if c[1] in clean and (not ONLY or c[0] in ONLY)]
    generator = [g for g in GENERATOR if not ONLY or g[0] in ONLY]
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        failures += [f for f in pool.map(lambda c: check(c, clean[c[1]], plain[c[1]]), chosen) if f]
        failures += [f for f in pool.map(lambda g: check_generator(*g), generator) if f]
    for failure in failures:
        print("FAIL: " + failure)
    print("%d of %d forms and damaged indexes answered otherwise than due" %
          (len(failures), len(FORMS) + len(chosen) + len(generator)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
