#!/usr/bin/env python3
"""chunk_index_listing.py VESK FIXTURES WORK LISTING

The chunks a dataset stores, as vesk's reading of its chunk index from the
file's bytes lists them (LISTING: tests' chunk_listing), against h5py's own
listing, for every chunk index the library writes: the version-1 B-tree
(earliest format), a single chunk, chunks in place, the fixed array (paged,
with pages never written, and not), the extensible array (one unlimited
extent, first or last, past its first super blocks into paged data blocks
with pages never written) and the version-2 B-tree (two unlimited extents,
a node of nodes), filtered and not. The listing holds the chunks h5py counts,
at the addresses, sizes and filter masks h5py gives, and each chunk at the
place whose direct read by h5py gives the bytes the listing points at. (h5py
names the places of an extensible array's chunks along its first extent
where the unlimited one is another: there the direct read tells the place.)

Then the index of a dataset added to an elastic case file damaged (a byte
that its checksum covers, an entry's chunk address past the end of the file,
an entry's size changed, two records of a B-tree swapped, the checksums made
anew where the damage must get past them): the combination is refused,
naming the file and the dataset, and ends by no signal.
FIXTURES is the fixtures' folder the other tests of HDF5 inputs take (their
case files' script and run come from damaged_hdf5_inputs.py). Needs h5py
(Debian: python3-h5py).
"""
import ctypes
import os
import re
import shutil
import struct
import subprocess
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import damaged_hdf5_inputs as kinds  # noqa: E402  (the case files' script, the combination, their run; re-executes under Debian's h5py)
import h5py  # noqa: E402
import numpy  # noqa: E402

VESK, FIXTURES, WORK, LISTING = sys.argv[1:5]

# ---- the listing against h5py's --------------------------------------------------------


def written(d, places):
    """Values written at each of `places` (index tuples) of the dataset."""
    for p in places:
        d[p] = 1 + sum(p)


def every(d):
    d[...] = numpy.arange(d.size, dtype="f8").reshape(d.shape) % 251


def cases():
    """Each case: (name, libver, index named by the listing, dataset maker)."""
    def made(shape, chunks, maxshape=None, dtype="f8", fill=every, **filters):
        def make(f):
            d = f.create_dataset("d", shape=shape, maxshape=maxshape, chunks=chunks, dtype=dtype, **filters)
            fill(d)
        return make

    def early(f):
        # Chunks in place: the library allocates every chunk as it makes
        # the dataset, each at its number over the grid of the largest
        # extents (12 columns there, 7 in the extent).
        dcpl = h5py.h5p.create(h5py.h5p.DATASET_CREATE)
        dcpl.set_chunk((2, 3))
        dcpl.set_alloc_time(h5py.h5d.ALLOC_TIME_EARLY)
        h5py.h5d.create(f.id, b"d", h5py.h5t.NATIVE_DOUBLE, h5py.h5s.create_simple((5, 7), (8, 12)), dcpl)
        every(f["d"])

    def sparse(*places):
        return lambda d: written(d, places)

    gzip = dict(compression="gzip", shuffle=True)
    return [
        ("btree1_fixed", "earliest", "btree1", made((40, 30), (4, 3), fill=sparse((0, 0), (13, 29), (39, 1)))),
        ("btree1_unlimited_filtered", "earliest", "btree1",
         made((300, 20), (2, 3), maxshape=(None, 20), fletcher32=True, **gzip)),
        ("single", "latest", "single", made((6, 5), (6, 5))),
        ("single_filtered", "latest", "single", made((6, 5), (6, 5), compression="gzip")),
        ("implicit", "latest", "implicit", early),
        ("fixed_array", "latest", "fixed_array", made((40, 30), (4, 3), fill=sparse((0, 0), (8, 29), (39, 14)))),
        ("fixed_array_larger_extents_filtered", "latest", "fixed_array",
         made((10, 10), (3, 4), maxshape=(20, 30), **gzip)),
        # Pages of 1024 entries: the second and the fourth never written.
        ("fixed_array_paged", "latest", "fixed_array",
         made((5000,), (1,), dtype="i4", fill=sparse((0,), (5,), (2100,), (2101,), (4999,)))),
        ("fixed_array_paged_filtered", "latest", "fixed_array",
         made((70, 50), (1, 2), fletcher32=True, fill=sparse((0, 0), (69, 49), (30, 7)))),
        ("extensible_array_first", "latest", "extensible_array", made((200, 6), (2, 4), maxshape=(None, 6))),
        ("extensible_array_last", "latest", "extensible_array",
         made((10, 500), (3, 2), maxshape=(10, None), **gzip)),
        # Past the super blocks whose data blocks the index block names, to
        # data blocks of two pages, of which some were never written.
        ("extensible_array_paged", "latest", "extensible_array",
         made((300000,), (1,), maxshape=(None,), dtype="i2",
              fill=lambda d: (d.__setitem__(slice(0, 3000), 7), written(d, [(66000,), (140001,), (299999,)])))),
        ("extensible_array_paged_filtered", "latest", "extensible_array",
         made((7, 200000), (7, 1), maxshape=(7, None), dtype="i2", fletcher32=True,
              fill=lambda d: (d.__setitem__((slice(None), slice(0, 500)), 3),
                              written(d, [(0, 9000), (0, 132100), (6, 199999)])))),
        ("btree2", "latest", "btree2", made((120, 90), (1, 1), maxshape=(None, None), dtype="i1")),
        ("btree2_filtered", "latest", "btree2",
         made((50, 40), (2, 3), maxshape=(None, None), fill=sparse((0, 0), (49, 39), (20, 20), (21, 0)), **gzip)),
        ("btree2_filtered_deep", "latest", "btree2",
         made((130, 100), (1, 1), maxshape=(None, None), dtype="i1", fletcher32=True)),
    ]


def listing(path):
    """The listing of dataset "d": its index, and (place, address, size,
    mask) of each chunk; or None and why it did not read (the listing's
    own words: a walk that does not take the index says "unread: WHY" after
    the line naming it)."""
    try:
        done = subprocess.run([LISTING, path, "d"], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=60)
    except subprocess.TimeoutExpired:
        return None, ["no end within 60 s"]
    lines = done.stdout.decode(errors="replace").splitlines()
    if done.returncode != 0 or not lines or not lines[0].startswith("index "):
        return None, lines + ["status %d" % done.returncode]
    chunks = []
    for line in lines[1:]:
        fields = line.split()
        if len(fields) != 4 or not re.fullmatch(r"[0-9]+(,[0-9]+)* [0-9]+ [0-9]+ [0-9]+", " ".join(fields)):
            return None, [lines[0], line]
        place, address, size, mask = fields
        chunks.append((tuple(int(v) for v in place.split(",")), int(address), int(size), int(mask)))
    return lines[0][6:], chunks


def check_listing(name, libver, kind, make):
    path = os.path.join(WORK, name + ".h5")
    with h5py.File(path, "w", libver=libver) as f:
        make(f)
    index, chunks = listing(path)
    if index is None:
        return "%s: not listed (%s)" % (name, " / ".join(chunks))
    if index != kind:
        return "%s: listed as an index of kind %s, where the library wrote a %s" % (name, index, kind)
    data = open(path, "rb").read()
    with h5py.File(path, "r") as f:
        d = f["d"]
        count = d.id.get_num_chunks()
        theirs = [d.id.get_chunk_info(i) for i in range(count)]
        if len(chunks) != count:
            return "%s: %d chunks listed, where h5py counts %d" % (name, len(chunks), count)
        stored = sorted((c.byte_offset, c.size, c.filter_mask) for c in theirs)
        if sorted(c[1:] for c in chunks) != stored:
            return "%s: the chunks listed are not at the addresses, of the sizes and masks h5py gives" % name
        if len(set(c[0] for c in chunks)) != count:
            return "%s: a place listed twice" % name
        for place, address, size, mask in chunks:
            got_mask, raw = d.id.read_direct_chunk(place)
            if got_mask != mask or raw != data[address:address + size]:
                return "%s: the chunk listed at %s is not the one h5py reads there" % (name, place)
        unlimited = [k for k, m in enumerate(d.maxshape) if m is None]
        if not (index == "extensible_array" and unlimited != [0]):
            theirs_at = {tuple(c.chunk_offset): (c.byte_offset, c.size, c.filter_mask) for c in theirs}
            if {c[0]: c[1:] for c in chunks} != theirs_at:
                return "%s: the places listed are not those h5py gives" % name
    return None


# ---- damaged indexes in a file vesk reads ------------------------------------------------------

HDF5 = ctypes.CDLL("libhdf5_serial.so.103")
HDF5.H5_checksum_metadata.restype = ctypes.c_uint32
HDF5.H5_checksum_metadata.argtypes = [ctypes.c_char_p, ctypes.c_size_t, ctypes.c_uint32]


def checksum(data, at, size):
    """The checksum of the structure of `size` bytes at `at` (its last 4
    bytes) made anew."""
    data[at + size - 4:at + size] = struct.pack("<I", HDF5.H5_checksum_metadata(bytes(data[at:at + size - 4]),
                                                                                  size - 4, 0))


def u(data, at, n):
    return int.from_bytes(data[at:at + n], "little")


def index_address(data, header):
    """The address of the chunk index that the layout message of the object
    header (of the latest format) at `header` names."""
    assert data[header:header + 4] == b"OHDR", "no header of the latest format at %d" % header
    flags = data[header + 5]
    at = header + 6 + (16 if flags & 0x20 else 0) + (4 if flags & 0x10 else 0)
    width = 1 << (flags & 3)
    end = at + width + u(data, at, width)
    at += width
    while at + 4 <= end:
        kind, size = data[at], u(data, at + 1, 2)
        body = at + 4 + (2 if flags & 0x04 else 0)
        if kind == 8:
            rank1, width = data[body + 3], data[body + 4]
            info = body + 5 + rank1 * width
            index = data[info]
            return u(data, info + 1 + {1: 0, 2: 0, 3: 1, 4: 5, 5: 6}[index], 8)
        at = body + size
    raise AssertionError("no layout message in the header at %d" % header)


def fixed_array(data, index):
    """(block address, entry bytes, entries, prefix bytes of the block)."""
    entry, bits, entries, block = data[index + 6], data[index + 7], u(data, index + 8, 8), u(data, index + 16, 8)
    pages = (entries + (1 << bits) - 1) >> bits if entries > (1 << bits) else 0
    return block, entry, entries, 14 + (pages + 7) // 8 + 4 if pages else 14


def fa_checksum_byte(data, index):
    """A byte of the first page of a paged array's entries."""
    block, entry, entries, prefix = fixed_array(data, index)
    data[block + prefix + entry] ^= 0x10


def fa_past_the_end(data, index):
    """The first entry's chunk address made one past the file's end, the
    block's checksum made anew."""
    block, entry, entries, prefix = fixed_array(data, index)
    data[block + 14:block + 22] = struct.pack("<Q", len(data) + 1)
    checksum(data, block, 14 + entries * entry + 4)


def fa_entry_size(data, index):
    """The first entry's chunk size (a chunk of a checksum) made 1 byte
    larger, the block's checksum made anew."""
    block, entry, entries, prefix = fixed_array(data, index)
    size_bytes = entry - 12
    data[block + 22:block + 22 + size_bytes] = (u(data, block + 22, size_bytes) + 1).to_bytes(size_bytes, "little")
    checksum(data, block, 14 + entries * entry + 4)


def ea_super_block_byte(data, index):
    """A byte of a super block of the array (one whose header is the
    array's): its checksum fails."""
    at = data.find(b"EASB")
    while at >= 0 and u(data, at + 6, 8) != index:
        at = data.find(b"EASB", at + 1)
    assert at >= 0, "no super block of the extensible array"
    data[at + 18] ^= 0x04


def ea_past_the_end(data, index):
    """The first chunk's address in the array's index block made past the
    file's end, the index block's checksum made anew."""
    entry, bits, elements, least, pointers = data[index + 6], data[index + 7], data[index + 8], data[index + 9], \
        data[index + 10]
    block = u(data, index + 12 + 6 * 8, 8)
    supers = 1 + bits - (least.bit_length() - 1)
    direct = 2 * (pointers.bit_length() - 1)
    size = 14 + elements * entry + (2 * (pointers - 1) + supers - direct) * 8 + 4
    data[block + 14:block + 22] = struct.pack("<Q", len(data) + 4096)
    checksum(data, block, size)


def bt2_records_swapped(data, index):
    """The root leaf's first two records swapped, the leaf's checksum made
    anew: the records are not in the order of their places."""
    record, depth, root, count = u(data, index + 10, 2), u(data, index + 12, 2), u(data, index + 16, 8), \
        u(data, index + 24, 2)
    assert depth == 0 and count >= 2, "the B-tree is not one leaf of records"
    first, second = bytes(data[root + 6:root + 6 + record]), bytes(data[root + 6 + record:root + 6 + 2 * record])
    data[root + 6:root + 6 + 2 * record] = second + first
    checksum(data, root, 10 + count * record)


def bt2_entry_size(data, index):
    """The root leaf's second record's chunk size (a chunk of a checksum)
    made 1 byte smaller, the leaf's checksum made anew."""
    record, root, count = u(data, index + 10, 2), u(data, index + 16, 8), u(data, index + 24, 2)
    size_bytes = record - 8 - 4 - 16
    at = root + 6 + record + 8
    data[at:at + size_bytes] = (u(data, at, size_bytes) - 1).to_bytes(size_bytes, "little")
    checksum(data, root, 10 + count * record)


def bt2_header_byte(data, index):
    data[index + 11] ^= 0x01


def texts_along_last(f):
    """Texts of variable length in chunks of 3 x 4 of an array that grows
    along its last extent, compressed: the library's listing of its chunks
    names each at another place than it stands."""
    texts = numpy.array([["text %d %d" % (i, j) for j in range(40)] for i in range(3)], dtype=object)
    return f.create_dataset("Notes", data=texts, dtype=h5py.string_dtype(), chunks=(3, 4),
                            maxshape=(3, None), compression="gzip")


def heap_id_at_second_place(f):
    """texts_along_last(), the heap ID of the first text of its chunk at 0 x
    4 given the index 70000 of an object its heap lacks."""
    made = texts_along_last(f)
    mask, stored = made.id.read_direct_chunk((0, 4))
    raw = bytearray(zlib.decompress(stored))
    struct.pack_into("<I", raw, 12, 70000)
    made.id.write_direct_chunk((0, 4), zlib.compress(bytes(raw)), mask)
    return made


def texts_in_chunks_of_one(f):
    """16,000 texts of variable length in gzip chunks of one text each (the
    check of their heap IDs reads each chunk once)."""
    texts = numpy.array(["entry %d" % i for i in range(16000)], dtype=object)
    return f.create_dataset("Notes", data=texts, dtype=h5py.string_dtype(), chunks=(1,), compression="gzip")


def scattered(f):
    """5000 chunks of one value scattered over the 2 x 10^7 places of the
    grid of an array that grows along its first extent."""
    made = f.create_dataset("Notes", shape=(20000, 1000), maxshape=(None, 1000), chunks=(1, 1),
                            dtype="f4")
    draw = numpy.random.default_rng(1)
    places = [(int(draw.integers(20000)), int(draw.integers(1000))) for _ in range(5000)]
    for p in places:
        made[p] = draw.random()
    # (A read of the whole grid takes the library memory for each of its
    # places: the places written are compared, and a row.)
    return places + [(slice(None), 7)]


DAMAGE = [
    # (name, how the dataset is made, the damage, what the refusal says (a pattern))
    ("fixed_array_page_checksum", dict(shape=(3000,), chunks=(1,), dtype="i4"), fa_checksum_byte, "chunk index"),
    ("fixed_array_past_the_end", dict(shape=(40, 30), chunks=(4, 3), compression="gzip"), fa_past_the_end,
     "past the end of the file"),
    ("fixed_array_entry_size", dict(shape=(40, 30), chunks=(4, 3), fletcher32=True), fa_entry_size,
     "where a chunk of 4 x 3 values"),
    ("extensible_array_super_block", dict(shape=(3000,), chunks=(1,), maxshape=(None,), dtype="i4"),
     ea_super_block_byte, "chunk index"),
    ("extensible_array_past_the_end", dict(shape=(50, 4), chunks=(1, 4), maxshape=(None, 4), compression="gzip"),
     ea_past_the_end, "past the end of the file"),
    ("btree2_records_swapped", dict(shape=(8, 9), chunks=(4, 3), maxshape=(None, None)), bt2_records_swapped,
     "in its chunk index"),
    ("btree2_entry_size", dict(shape=(8, 9), chunks=(4, 3), maxshape=(None, None), fletcher32=True), bt2_entry_size,
     "where a chunk of 4 x 3 values"),
    ("btree2_header_checksum", dict(shape=(8, 9), chunks=(4, 3), maxshape=(None, None)), bt2_header_byte,
     "chunk index|chunks or attributes"),
    ("heap_id_along_last_extent", heap_id_at_second_place, None, "names object 70000 of the heap collection"),
]
# Datasets whose indexes read: combined, the combined file holding each as
# h5py reads it in the case file.
SOUND = [("texts_along_last_extent", texts_along_last), ("texts_in_chunks_of_one", texts_in_chunks_of_one),
         ("scattered_chunks", scattered)]

CASES = ["cube_down.h5.zuvoutput", "cube_side.h5.zuvoutput"]


def check_damage(base, name, made, damage, words):
    folder = os.path.join(WORK, "damaged", name)
    shutil.copytree(base, folder)
    path = os.path.join(folder, CASES[0])
    if damage is not None:
        with h5py.File(path, "r+") as f:
            d = f.create_dataset("Notes", **made)
            every(d)
            header = h5py.h5o.get_info(d.id).addr
        # The undamaged file combines: what refuses the damaged one is its
        # damage.
        control = os.path.join(WORK, "damaged", name + "_control")
        shutil.copytree(folder, control)
        status, out = kinds.run(control, kinds.COMBINE)
        if status != 0:
            return "%s: the file undamaged is not combined (status %s)\n%s" % (name, status, out)
        data = bytearray(open(path, "rb").read())
        damage(data, index_address(data, header))
        open(path, "wb").write(bytes(data))
    else:
        with h5py.File(path, "r+") as f:
            made(f)
    status, out = kinds.run(folder, kinds.COMBINE)
    if status is None or status < 0:
        return "%s: the run ended by %s\n%s" % (name, "signal %d" % -status if status else "no end", out)
    if status == 0:
        return "%s: the damaged file is combined (status 0)\n%s" % (name, out)
    refusal = [line for line in out.splitlines() if "Notes" in line and CASES[0] in line]
    if not refusal or not re.search(words, out):
        return "%s: refused without naming %s and the dataset, or not for \"%s\"\n%s" % (name, CASES[0], words, out)
    return None


def check_sound(base, name, make):
    folder = os.path.join(WORK, "sound", name)
    shutil.copytree(base, folder)
    path = os.path.join(folder, CASES[0])
    with h5py.File(path, "r+") as f:
        made = make(f)
    places = made if isinstance(made, list) else [Ellipsis]
    status, out = kinds.run(folder, kinds.COMBINE)
    if status != 0:
        return "%s: not combined (status %s)\n%s" % (name, status, out)
    with h5py.File(path, "r") as f, h5py.File(os.path.join(folder, "combined.h5.zuvoutput"), "r") as g:
        for p in places:
            if not numpy.array_equal(f["Notes"][p], g["Notes"][p]):
                return "%s: the combined file holds other values than the case file at %s" % (name, p)
    return None


def main():
    shutil.rmtree(WORK, ignore_errors=True)
    os.makedirs(WORK)
    failures = [f for f in (check_listing(*case) for case in cases()) if f]
    base = os.path.join(WORK, "cases")
    os.makedirs(base)
    status, out = kinds.run(base, kinds.CUBE)
    assert status == 0, "the case files are not made\n" + out
    os.remove(os.path.join(base, "run.zuv"))
    failures += [f for f in (check_damage(base, *case) for case in DAMAGE) if f]
    failures += [f for f in (check_sound(base, *case) for case in SOUND) if f]
    for failure in failures:
        print("FAIL: " + failure)
    print("%d of %d listings and damaged indexes answered otherwise than due"
          % (len(failures), len(cases()) + len(DAMAGE) + len(SOUND)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
