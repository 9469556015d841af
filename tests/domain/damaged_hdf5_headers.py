#!/usr/bin/env python3
"""damaged_hdf5_headers.py VESK FIXTURES WORK [KIND ...]

The headers of every kind of HDF5 file vesk reads, one byte changed at a
time: the messages of every object's header (dataspace, datatype, fill
value, layout, filter pipeline, attributes, links, the group's symbol
table), the tree of a group's links and its heap of names, the global
heap's collections and the heap IDs of values of variable length. Each file
in the oldest format (as vesk and most programs write it) and in the latest
one (whose header checksums are made right again after the change, as a
header written damaged would carry them). The bytes are drawn with a fixed
seed from each message and structure.

A changed file is refused with status 1 by a message that names it, or read
as the library reads it: with status 0 the run's results are those of the
same run on the file as h5py reads it and writes it again (its datasets and
attributes that read), and a file h5py cannot read is not read with status
0 where the run needs what it cannot read. Never a signal, never an end
past the bound.

Then the damage that ended the process inside the library or was read wrong
with status 0, each refused naming the file: a chunk extent of 0 in a
layout message (the oldest and the latest format), a variable-length text's
heap ID changed (its collection's address, its index, its length), an
attribute message's type size past the message, a link's name offset moved
onto another link's name or into the middle of one; and a file that holds a
dataset more than the layout reads as before. And the damage the library
would refuse in its own words, or another check in other words, each
refused in the words of the check that finds it, naming the object: a
header's checksum changed (its first block's, a continuation's), its
version made 0 or 1 (its checksum right again); a dataspace of rank 33 (a
dataset's, an attribute's); an attribute of 3 values whose extent is made
1; two links of one name at two places of a group's heap of names; a value
of variable length whose object runs 8 bytes past its heap collection (an
attribute's, a dataset's). Needs h5py.
"""
import concurrent.futures
import os
import random
import re
import shutil
import struct
import subprocess
import sys
import threading
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import damaged_hdf5_inputs as kinds  # noqa: E402  (the kinds' scripts and bases; re-executes under Debian's h5py)
import h5py  # noqa: E402
import numpy  # noqa: E402

VESK, FIXTURES, WORK = sys.argv[1:4]
ONLY = sys.argv[4:]
BOUND = 60
PER_MESSAGE = 4  # bytes drawn from each message and structure

RF = ('add random field No 2 with Hermite polynomial chaos karhunen Loeve expansion hdf5_file = "rf.h5";\n'
      'generate Hermite polynomial chaos karhunen Loeve expansion file from random field No 2 hdf5_file = "out.h5";\n'
      'bye;\n')
DRM_FORCE_READ = kinds.DRM_READ.replace(
    'add domain reduction method loading No 1 hdf5_file = "drm.h5";',
    'add load No 1 type domain reduction method force hdf5_file = "drm.h5" scale_factor = 1;')
RESULTS = ["Model/Nodes/Generalized_Displacements", "Model/Nodes/Generalized_Accelerations",
           "Model/Elements/Gauss_Outputs", "Model/Nodes/Support_Reactions"]
MOTIONS = ["Accelerations", "Displacements", "Time"]


def base_drm_forces(folder):
    kinds.prepare_fixtures(folder, ["drm_wave_column.zuv", "drm_wave_layer.h5", "wave_acc.txt", "wave_dis.txt",
                                    "wave_soil.txt"])
    status, out = kinds.run(folder, 'include "drm_wave_column.zuv";\ngenerate domain reduction method force file '
                            'from wave field No 1 in direction ux soil_surface at z = 2*m hdf5_file = '
                            '"drm_wave_layer.h5";\nbye;\n')
    assert status == 0, out
    os.rename(os.path.join(folder, "drm_wave_layer.h5"), os.path.join(folder, "drm.h5"))


def latest(make, name):
    """The kind's file written again by h5py in the latest format, each
    dataset of more than a few values in chunks of gzip after the shuffle,
    the attributes kept."""
    def base(folder):
        make(folder)
        path = os.path.join(folder, name)
        with h5py.File(path, "r") as s, h5py.File(path + ".new", "w", libver="latest") as t:
            copy_attributes(s, t)

            def each(n, o):
                if isinstance(o, h5py.Group):
                    copy_attributes(o, t.require_group(n))
                    return
                values = o[()]
                numeric = o.dtype.kind in "iuf" and o.shape and o.size > 4
                made = t.create_dataset(n, data=values, **(dict(chunks=True, compression="gzip", shuffle=True)
                                                           if numeric else {}))
                copy_attributes(o, made)
            s.visititems(each)
        os.replace(path + ".new", path)
    return base


def variable_text(make):
    """The first case file's "Analysis_Options" as another program stores
    it: a text of variable length, in the file's global heap."""
    def base(folder):
        make(folder)
        with h5py.File(os.path.join(folder, "cube_down.h5.zuvoutput"), "r+") as f:
            old = f["Analysis_Options"]
            attributes, values = dict(old.attrs), old[()]
            del f["Analysis_Options"]
            made = f.create_dataset("Analysis_Options", data=values, dtype=h5py.string_dtype())
            for k, v in attributes.items():
                made.attrs[k] = v
            f.attrs["Note"] = "written again by another program"
    return base


def copy_attributes(source, target):
    for k in source.attrs:
        try:
            target.attrs[k] = source.attrs[k]
        except Exception:  # one the library cannot read is left out
            pass


# kind: the file changed, the script, the run's results compared (file and
# datasets; None: every numeric dataset; "" for a statement that writes
# nothing: its status alone), how the base folder is made.
KINDS = {
    "random_field": ("rf.h5", RF, ("out.h5", None), kinds.base_random_field),
    "random_field_latest": ("rf.h5", RF, ("out.h5", None), latest(kinds.base_random_field, "rf.h5")),
    "triple_product": ("sparse.h5", kinds.KINDS["triple_product"][1], ("", None), kinds.base_products),
    "double_product": ("double.h5", kinds.KINDS["double_product"][1], ("", None), kinds.base_products),
    "drm_motions": ("drm.h5", kinds.DRM_READ, ("drm_column_shaking.h5.zuvoutput", RESULTS), kinds.base_drm),
    "drm_compressed": ("drm.h5", kinds.DRM_READ, ("drm_column_shaking.h5.zuvoutput", RESULTS),
                       kinds.base_drm_compressed),
    "drm_latest": ("drm.h5", kinds.DRM_READ, ("drm_column_shaking.h5.zuvoutput", RESULTS),
                   latest(kinds.base_drm, "drm.h5")),
    "drm_forces": ("drm.h5", DRM_FORCE_READ, ("drm_column_shaking.h5.zuvoutput", RESULTS), base_drm_forces),
    "inclined_layer": ("layer.h5", kinds.INCLINED, ("layer.h5", MOTIONS), kinds.base_inclined),
    "combine_first": ("cube_down.h5.zuvoutput", kinds.COMBINE, ("combined.h5.zuvoutput", RESULTS),
                      kinds.base_cases),
    "combine_later": ("cube_side.h5.zuvoutput", kinds.COMBINE, ("combined.h5.zuvoutput", RESULTS),
                      kinds.base_cases),
    "combine_text": ("cube_down.h5.zuvoutput", kinds.COMBINE, ("combined.h5.zuvoutput", RESULTS),
                     variable_text(kinds.base_cases)),
    "combine_latest": ("cube_down.h5.zuvoutput", kinds.COMBINE, ("combined.h5.zuvoutput", RESULTS),
                       latest(kinds.base_cases, "cube_down.h5.zuvoutput")),
}


def run(folder, script):
    return kinds.run(folder, script, timeout=BOUND)


# ---- the file's structures, from its bytes ---------------------------------

MASK = 0xFFFFFFFF


def lookup3(data):
    """The library's checksum of its metadata (Jenkins' lookup3, seed 0)."""
    def rot(x, k):
        return ((x << k) | (x >> (32 - k))) & MASK
    n = len(data)
    a = b = c = (0xDEADBEEF + n) & MASK
    i = 0
    while n > 12:
        a = (a + int.from_bytes(data[i:i + 4], "little")) & MASK
        b = (b + int.from_bytes(data[i + 4:i + 8], "little")) & MASK
        c = (c + int.from_bytes(data[i + 8:i + 12], "little")) & MASK
        a = (a - c) & MASK; a ^= rot(c, 4); c = (c + b) & MASK
        b = (b - a) & MASK; b ^= rot(a, 6); a = (a + c) & MASK
        c = (c - b) & MASK; c ^= rot(b, 8); b = (b + a) & MASK
        a = (a - c) & MASK; a ^= rot(c, 16); c = (c + b) & MASK
        b = (b - a) & MASK; b ^= rot(a, 19); a = (a + c) & MASK
        c = (c - b) & MASK; c ^= rot(b, 4); b = (b + a) & MASK
        n -= 12
        i += 12
    if n == 0:
        return c
    tail = bytes(data[i:i + n]) + bytes(12 - n)
    a = (a + int.from_bytes(tail[0:4], "little")) & MASK
    b = (b + int.from_bytes(tail[4:8], "little")) & MASK
    c = (c + int.from_bytes(tail[8:12], "little")) & MASK
    c ^= b; c = (c - rot(b, 14)) & MASK
    a ^= c; a = (a - rot(c, 11)) & MASK
    b ^= a; b = (b - rot(a, 25)) & MASK
    c ^= b; c = (c - rot(b, 16)) & MASK
    a ^= c; a = (a - rot(c, 4)) & MASK
    b ^= a; b = (b - rot(a, 14)) & MASK
    c ^= b; c = (c - rot(b, 24)) & MASK
    return c


def u(data, at, width):
    return int.from_bytes(data[at:at + width], "little")


def header(data, address):
    """The object header at `address`: its messages [(type, body, size)] and
    the checksummed blocks of the latest format [(start, end)]."""
    messages, checked = [], []
    if data[address:address + 4] == b"OHDR":
        flags = data[address + 5]
        at = address + 6 + (16 if flags & 0x20 else 0) + (4 if flags & 0x10 else 0)
        width = 1 << (flags & 3)
        first = at + width
        pending = [(address, first, first + u(data, at, width))]
        head, v2 = 6 if flags & 0x04 else 4, True
    else:
        pending = [(address, address + 16, address + 16 + u(data, address + 8, 4))]
        head, v2 = 8, False
    k = 0
    while k < min(len(pending), 64):
        block, at, end = pending[k]
        k += 1
        if v2:
            checked.append((block, end + 4))
        while at + head <= end:
            kind = data[at] if v2 else u(data, at, 2)
            size = u(data, at + 1, 2) if v2 else u(data, at + 2, 2)
            body = at + head
            messages.append((kind, body, size))
            if kind == 0x10:
                where, length = u(data, body, 8), u(data, body + 8, 8)
                pending.append((where, where + 4, where + length - 4) if v2 else (where, where, where + length))
            at = body + size
    return messages, checked


def structures(path):
    """The byte ranges of the file's structures whose bytes are changed, each
    with the checksummed blocks a change inside it must make right again:
    [(name, start, end, checked)]."""
    data = open(path, "rb").read()
    addresses = {}
    with h5py.File(path, "r") as f:
        addresses["/"] = h5py.h5o.get_info(f.id).addr

        def visit(name, obj):
            addresses.setdefault(name, h5py.h5o.get_info(obj.id).addr)
        f.visititems(visit)
    found = []
    kept = {0x01: "dataspace", 0x02: "link info", 0x03: "datatype", 0x05: "fill value", 0x06: "link",
            0x08: "layout", 0x0A: "group info", 0x0B: "filter pipeline", 0x0C: "attribute", 0x11: "symbol table",
            0x15: "attribute info", 0x10: "continuation"}
    for name, address in sorted(addresses.items()):
        messages, checked = header(data, address)
        for kind, body, size in messages:
            if kind in kept and size > 0:
                found.append(("%s %s" % (name, kept[kind]), body, body + size, checked))
            if kind == 0x11:
                tree, heap = u(data, body, 8), u(data, body + 8, 8)
                found.append(("%s heap of names" % name, heap, heap + 32, []))
                nodes = [tree]
                while nodes and len(found) < 100000:
                    node = nodes.pop()
                    if data[node:node + 4] == b"TREE":
                        entries = u(data, node + 6, 2)
                        found.append(("%s tree node" % name, node, node + 24 + entries * 16 + 8, []))
                        nodes += [u(data, node + 24 + 8 + 16 * k, 8) for k in range(entries)]
                    elif data[node:node + 4] == b"SNOD":
                        found.append(("%s symbol node" % name, node, node + 8 + 40 * u(data, node + 6, 2), []))
    at = data.find(b"GCOL")
    while at >= 0:
        found.append(("heap collection", at, at + 16 + 16 * 4, []))
        at = data.find(b"GCOL", at + 4)
    return found


def changes(kind):
    """(offset, xor, checked blocks) of each change of the kind's file, in a
    fixed order."""
    name = KINDS[kind][0]
    path = os.path.join(WORK, kind, "base", name)
    draw = random.Random("%s %d" % (kind, os.path.getsize(path)))
    made = []
    for what, start, end, checked in structures(path):
        offsets = list(range(start, end))
        for at in sorted(draw.sample(offsets, min(PER_MESSAGE, len(offsets)))):
            made.append((what, at, draw.choice([0xFF, 0x01, 0x80, 0x10, 0x04, draw.randrange(1, 256)]), checked))
    return made


def mend(data, at, checked):
    """The checksum of the block of `checked` that holds byte `at` made right
    again (a block of the latest format ends in its checksum)."""
    for start, end in checked:
        if start <= at < end:
            data[end - 4:end] = lookup3(bytes(data[start:end - 4])).to_bytes(4, "little")


def apply(data, at, xor, checked):
    data[at] ^= xor
    mend(data, at, checked)


# ---- the file as the library reads it ----------------------------------------

ENDED = "the library's read of it ended the process"


def as_read(source, target, names, skipped=(), reading=None):
    """The datasets and attributes of `source` that h5py reads, each looked up
    by its name in the undamaged file (`names`, groups before what they
    hold), written plainly into `target`: "" or what h5py could not read
    (it is left out), the objects `skipped` too (a read of which ended the
    process). `reading(name)` is told of each object before it is read."""
    lost = []
    # A dataset of more values than a file of this size may hold (one
    # whose extent the change made larger) is not read into memory.
    most = max(64 << 20, 64 * os.path.getsize(source))
    with h5py.File(source, "r") as s, h5py.File(target, "w") as t:
        copy_attributes(s, t)
        for name in names:
            if name in skipped:
                lost.append("%s (%s)" % (name, ENDED))
                continue
            if reading is not None:
                reading(name)
            try:
                obj = s[name]
                if isinstance(obj, h5py.Group):
                    copy_attributes(obj, t.require_group(name))
                    continue
                if obj.size * obj.dtype.itemsize > most:
                    lost.append("%s (%s values)" % (name, obj.shape))
                    continue
                made = t.create_dataset(name, data=obj[()])
                copy_attributes(obj, made)
            except Exception as error:
                lost.append("%s (%s)" % (name, error))
    return "; ".join(lost)


def names_of(path):
    names = []
    with h5py.File(path, "r") as f:
        f.visit(names.append)
    return names


def as_read_all(pairs):
    """as_read() of each (source, target), in processes of their own: the
    library may end the process on a damaged file, or take its memory
    (bounded). The object whose read ended it is told as not read, and the
    file is read again without it (h5py's read of a dataset of texts of
    variable length that holds no values, the library's buffer left as it
    was, frees what the buffer held); the whole file, where its opening
    ended it. {source: what was not read}."""
    told = {}
    rest = list(pairs)
    skipped = {}  # source: the objects whose read ended the process
    while rest:
        listing = os.path.join(WORK, "as_read_%d.txt" % threading.get_ident())
        with open(listing, "w") as f:
            f.write("".join("\t".join([source, target, base] + skipped.get(source, [])) + "\n"
                            for source, target, base in rest))
        def bounded():
            import resource
            resource.setrlimit(resource.RLIMIT_AS, (4 << 30, 4 << 30))
        try:
            done = subprocess.run([sys.executable, os.path.abspath(__file__), "--as-read", listing, "-"],
                                  stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=BOUND,
                                  preexec_fn=bounded)
            lines = done.stdout.decode("utf-8", "replace").splitlines()
        except subprocess.TimeoutExpired as stop:
            lines = (stop.stdout or b"").decode("utf-8", "replace").splitlines()
        started = reading = None
        for line in lines:
            mark, _, rest_of_line = line.partition(" ")
            if mark == "start":
                started, reading = int(rest_of_line), None
            elif mark == "reading":
                reading = rest_of_line.partition(" ")[2]
            elif mark == "done":
                number, _, lost = rest_of_line.partition(" ")
                told[rest[int(number)][0]] = lost
                started = None
        if started is None:
            break
        source = rest[started][0]
        if reading is not None:
            skipped.setdefault(source, []).append(reading)
            rest = rest[started:]
        else:
            told[source] = "the file (%s)" % ENDED
            rest = rest[started + 1:]
    return told


def as_read_listed(listing):
    pairs = [line.rstrip("\n").split("\t") for line in open(listing)]
    names = {}
    for number, (source, target, base, *skipped) in enumerate(pairs):
        print("start %d" % number, flush=True)
        try:
            if base not in names:
                names[base] = names_of(base)
            lost = as_read(source, target, names[base], skipped,
                           lambda name: print("reading %d %s" % (number, name), flush=True))
        except Exception as error:  # h5py does not open it
            lost = "the file (%s)" % error
        print("done %d %s" % (number, lost.replace("\n", " ")), flush=True)


def results(kind, folder):
    observed, which = KINDS[kind][2]
    if not observed:
        return {}
    path = os.path.join(folder, observed)
    if not os.path.exists(path):
        return None
    with h5py.File(path, "r") as f:
        names = which
        if names is None:
            names = []
            f.visititems(lambda n, o: names.append(n) if isinstance(o, h5py.Dataset) and o.dtype.kind in "iuf" else None)
        found = {}
        for n in names:
            try:
                if n in f:
                    found[n] = f[n][()]
            except Exception as error:  # not read by h5py: told as such
                found[n] = str(error)
        return found


def same(a, b):
    if a is None or b is None:
        return a is b
    if set(a) != set(b):
        return False
    for n in a:
        if isinstance(a[n], str) or isinstance(b[n], str):
            if not (isinstance(a[n], str) and isinstance(b[n], str)):
                return False
        elif a[n].shape != b[n].shape or not numpy.allclose(a[n], b[n], rtol=1e-12, atol=0, equal_nan=True):
            return False
    return True


def folder_of(kind, tag):
    folder = os.path.join(WORK, kind, tag)
    shutil.rmtree(folder, ignore_errors=True)
    shutil.copytree(os.path.join(WORK, kind, "base"), folder)
    return folder


def verdict(kind, said, status, out, refusal_due=False):
    """What is wrong with a run's ending, apart from its results."""
    name = KINDS[kind][0]
    if status is None:
        return "%s: no end within %d s" % (said, BOUND)
    if status < 0 or status > 1 or "Caught SIG" in out or "AddressSanitizer" in out or "runtime error:" in out:
        return "%s: ended with status %s (a signal or a sanitizer's report)\n%s" % (said, status, out[-1500:])
    if status == 1 and name not in out:
        return "%s: refused without naming %s\n%s" % (said, name, out[-1500:])
    if refusal_due and status != 1:
        return "%s: status %s where a refusal naming %s is due\n%s" % (said, status, name, out[-1500:])
    return None


# ---- the damage that ended the process or was read wrong ----------------------

def object_header(path, name):
    """The file's bytes, and the address, the messages and the checksummed
    blocks of the object header of `name` ("/": the root group)."""
    data = bytearray(open(path, "rb").read())
    with h5py.File(path, "r") as f:
        address = h5py.h5o.get_info((f if name == "/" else f[name]).id).addr
    messages, checked = header(data, address)
    return data, address, messages, checked


def layout_message(path, dataset):
    data, _, messages, checked = object_header(path, dataset)
    kind, body, size = next(m for m in messages if m[0] == 0x08)
    return data, body, checked


def chunk_extent_zero(dataset):
    """The first chunk extent of `dataset` made 0 in its layout message (a
    version 3 message in the oldest format, version 4 in the latest)."""
    def change(path):
        data, body, checked = layout_message(path, dataset)
        assert data[body + 1] == 2, "%s is not chunked" % dataset
        if data[body] == 3:
            at, width = body + 3 + 8, 4  # version, class, rank, the index's address
        else:
            assert data[body] == 4, "a layout message of version %d" % data[body]
            at, width = body + 5, data[body + 4]  # version, class, flags, rank, extents' width
        data[at:at + width] = bytes(width)
        mend(data, at, checked)
        open(path, "wb").write(bytes(data))
    return change


def single_chunk_unfiltered(dataset):
    """The filter mask of `dataset`'s one chunk (the latest format's index
    of a single chunk, which keeps its stored size and mask in the layout
    message) made to skip every filter: its compressed bytes would be
    copied as a whole chunk's values."""
    def change(path):
        data, body, checked = layout_message(path, dataset)
        assert data[body:body + 3] == bytes([4, 2, 2]), "%s is not one compressed chunk" % dataset
        rank, width = data[body + 3], data[body + 4]
        at = body + 5 + rank * width
        assert data[at] == 1, "%s is not indexed as a single chunk" % dataset
        data[at + 1 + 8:at + 1 + 12] = (0xFFFF).to_bytes(4, "little")  # after its stored size
        mend(data, at, checked)
        open(path, "wb").write(bytes(data))
    return change


def heap_id(how):
    """The heap ID of the first case file's "Analysis_Options" (a text of
    variable length, contiguous) changed."""
    def change(path):
        with h5py.File(path, "r") as f:
            at = f["Analysis_Options"].id.get_offset()
        data = bytearray(open(path, "rb").read())
        length, address, index = struct.unpack_from("<IQI", data, at)
        if how == "address":
            address += 8
        elif how == "far":
            address = len(data) + 4096
        elif how == "index":
            index = 7
        elif how == "length":
            length = 1 << 30
        elif how == "longer":
            length += 1
        struct.pack_into("<IQI", data, at, length, address, index)
        open(path, "wb").write(bytes(data))
    return change


def chunked_text(how):
    """A dataset of texts of variable length added to the case file, in
    chunks of 16 (compressed by gzip after the shuffle, or not), the index of
    its fifth text's heap ID made 7 in its chunk."""
    def change(path):
        texts = numpy.array(["text %d" % k for k in range(40)], dtype=object)
        options = dict(compression="gzip", shuffle=True) if how == "compressed" else {}
        with h5py.File(path, "r+") as f:
            made = f.create_dataset("Notes", data=texts, dtype=h5py.string_dtype(), chunks=(16,), **options)
            mask, stored = made.id.read_direct_chunk((0,))
            raw = bytearray(zlib.decompress(stored) if how == "compressed" else stored)
            shuffled = how == "compressed" and mask & 1 == 0  # (the library may skip the shuffle: it is optional)
            count = len(raw) // 16
            if shuffled:  # undone: byte b of value i at b * count + i
                raw = bytearray(raw[b * count + i] for i in range(count) for b in range(16))
            struct.pack_into("<I", raw, 4 * 16 + 12, 7)
            if shuffled:
                raw = bytearray(raw[i * 16 + b] for b in range(16) for i in range(count))
            if how == "compressed":
                raw = zlib.compress(bytes(raw))
            made.id.write_direct_chunk((0,), bytes(raw), mask)
    return change


def attribute_type_size(dataset):
    """The high byte of the type's size in the first attribute message of
    `dataset` (its digest) made 0xff: the type runs past the message."""
    def change(path):
        data, _, messages, _ = object_header(path, dataset)
        kind, body, size = next(m for m in messages if m[0] == 0x0C)
        data[body + 5] ^= 0xFF
        open(path, "wb").write(bytes(data))
    return change


def root_entries(path):
    """The file's bytes, where the data of the root group's heap of names
    begins, where each link's entry lies in the group's symbol nodes (by
    the link's name), the address of the first node of its tree of links
    and those of its symbol nodes, in order. (A node of the tree: "TREE",
    its type, level, entries, left and right siblings, then its keys (the
    offsets of names) and children in turn; a symbol node: "SNOD", its
    version, a byte, its count, then entries of a name's offset, the
    object header's address, a kind of entry, 4 bytes and 16 of scratch.)"""
    data, _, messages, _ = object_header(path, "/")
    body = next(b for k, b, s in messages if k == 0x11)
    tree, heap = u(data, body, 8), u(data, body + 8, 8)
    names = u(data, heap + 24, 8)
    entries, nodes, pending = {}, [], [tree]
    while pending:
        node = pending.pop()
        if data[node:node + 4] == b"TREE":
            pending += reversed([u(data, node + 24 + 8 + 16 * k, 8) for k in range(u(data, node + 6, 2))])
            continue
        nodes.append(node)
        for e in range(u(data, node + 6, 2)):
            offset = u(data, node + 8 + 40 * e, 8)
            text = bytes(data[names + offset:data.index(b"\0", names + offset)]).decode()
            entries[text] = node + 8 + 40 * e
    return data, names, entries, tree, nodes


def root_bytes(locate, value, width):
    """The `width` bytes of the root group's tree of links at the place
    `locate(data, entries, tree, nodes)` gives (as root_entries() gives
    them) set to `value` (a function gives it from the same)."""
    def change(path):
        data, _, entries, tree, nodes = root_entries(path)
        at = locate(data, entries, tree, nodes)
        new = value(data, entries, tree, nodes) if callable(value) else value
        data[at:at + width] = new.to_bytes(width, "little")
        open(path, "wb").write(bytes(data))
    return change


def name_offset(link):
    """A value for root_bytes(): the offset of `link`'s name in the heap."""
    return lambda data, entries, tree, nodes: u(data, entries[link], 8)


def root_entry_name(link, onto):
    """The root group's symbol-node entry of `link` made to name the heap's
    bytes at the name of `onto` plus the offset given (0: the same name)."""
    target, shift = onto
    def change(path):
        data, _, entries, _, _ = root_entries(path)
        at = entries[link]
        new = u(data, entries[target], 8) + shift
        data[at:at + 8] = new.to_bytes(8, "little")
        open(path, "wb").write(bytes(data))
    return change


def root_name_twice(link, onto):
    """The bytes of `link`'s name in the root group's heap of names made
    those of `onto`, the link before it (in the room of `link`'s name: two
    links of one name at two places of the heap, in the order of names)."""
    def change(path):
        data, names, entries, _, _ = root_entries(path)
        at = names + u(data, entries[link], 8)
        room = (len(link) + 8) // 8 * 8  # (each name ended and padded to 8 bytes)
        assert len(onto) < room, "%s is longer than the room of %s" % (onto, link)
        data[at:at + room] = onto.encode().ljust(room, b"\0")
        open(path, "wb").write(bytes(data))
    return change


def header_checksum(name, block=0):
    """A byte of the checksum that ends block `block` of the object header of
    `name` (0: the header's first, "OHDR"; 1: its first continuation,
    "OCHK") changed: the block's bytes are not those written."""
    def change(path):
        data, _, _, checked = object_header(path, name)
        assert len(checked) > block, "the header of %s has %d checksummed blocks" % (name, len(checked))
        data[checked[block][1] - 1] ^= 0x5A
        open(path, "wb").write(bytes(data))
    return change


def added(path, make):
    """The file given what `make(file)` adds, by h5py (in the format the
    file is in: the latest where its superblock is of version 2 or more)."""
    latest = open(path, "rb").read(9)[8] >= 2
    with h5py.File(path, "r+", libver="latest" if latest else "earliest") as f:
        make(f)


def header_bytes(name, locate, value, width=1, make=None):
    """The `width` bytes of the object header of `name` at the place that
    `locate(data, address, messages)` gives set to `value` (little-endian;
    bytes are set as they are; a function gives it from the same), the
    checksum of its block right again; the file first given what
    `make(file)` adds (by h5py), where given."""
    def change(path):
        if make is not None:
            added(path, make)
        data, address, messages, checked = object_header(path, name)
        at = locate(data, address, messages)
        new = value(data, address, messages) if callable(value) else value
        data[at:at + (len(new) if isinstance(new, bytes) else width)] = \
            new if isinstance(new, bytes) else new.to_bytes(width, "little")
        mend(data, at, checked)
        open(path, "wb").write(bytes(data))
    return change


# ---- places in an object header, for header_bytes --------------------------

def version_byte(data, address, messages):
    """The version of a header of the latest format ("OHDR", version 2)."""
    assert data[address:address + 5] == b"OHDR\x02", "no header of version 2 at byte %d" % address
    return address + 4


def message(kind, offset=0, nth=0):
    """`offset` bytes into the body of the `nth` message of type `kind`."""
    def locate(data, address, messages):
        bodies = [b for k, b, s in messages if k == kind]
        assert len(bodies) > nth, "no message of type 0x%02x %d" % (kind, nth)
        return bodies[nth] + offset
    return locate


def attribute(name, part="message", offset=0):
    """`offset` bytes into a part ("message": its body; "type", "space")
    of the message of attribute `name`. (An attribute message: its
    version, flags, the bytes of its name, type and dataspace, an encoding
    in version 3; then each of them, padded to 8 bytes in version 1.)"""
    def locate(data, address, messages):
        for kind, body, size in messages:
            version = data[body]
            lengths = [u(data, body + 2 + 2 * k, 2) for k in range(3)]
            at = body + (9 if version == 3 else 8)
            if kind == 0x0C and bytes(data[at:at + lengths[0]]) == name.encode() + b"\0":
                padded = [(n + 7) // 8 * 8 if version == 1 else n for n in lengths]
                return offset + {"message": body, "type": at + padded[0],
                                 "space": at + padded[0] + padded[1]}[part]
        raise AssertionError("no message of attribute %s" % name)
    return locate


def extent(locate):
    """The first extent of the dataspace at `locate`'s place (after the 8
    bytes that begin a version 1, or the 4 of a version 2)."""
    def at(data, address, messages):
        body = locate(data, address, messages)
        return body + (8 if data[body] == 1 else 4)
    return at


def link(name, part="message"):
    """A part of the link message of `name`: "message" its body, "type" its
    type, "encoding" its name's encoding, "length" its name's length,
    "name" its name. (A link message: its version, flags, then the type,
    creation order and encoding where the flags tell, the name's length in
    1 to 8 bytes, the name.)"""
    def locate(data, address, messages):
        for kind, body, size in messages:
            if kind != 0x06:
                continue
            flags = data[body + 1]
            at = body + 2 + (1 if flags & 0x08 else 0) + (8 if flags & 0x04 else 0) + (1 if flags & 0x10 else 0)
            width = 1 << (flags & 3)
            if bytes(data[at + width:at + width + u(data, at, width)]) == name.encode():
                assert part != "type" or flags & 0x08, "the link %s has no type" % name
                assert part != "encoding" or flags & 0x10, "the link %s has no encoding" % name
                return {"message": body, "type": body + 2, "encoding": at - 1, "length": at, "name": at + width}[part]
        raise AssertionError("no link message of %s" % name)
    return locate


def last_message_size(data, address, messages):
    """The size of the last message of the first block of a header of the
    oldest format (the 2 bytes after its type)."""
    end = address + 16 + u(data, address + 8, 4)
    return [b for k, b, s in messages if b <= end][-1] - 6


def past_block(data, address, messages):
    """A value for the size at last_message_size(): 1 byte past the block."""
    end = address + 16 + u(data, address + 8, 4)
    return end - [b for k, b, s in messages if b <= end][-1] + 1


def continuation(nth=0, offset=0):
    """`offset` bytes into the block that the `nth` continuation message
    names."""
    def locate(data, address, messages):
        return u(data, [b for k, b, s in messages if k == 0x10][nth], 8) + offset
    return locate


def short_reference_count(name, make=None):
    """The reference count message of `name` (the latest format keeps one
    in the header of an object of more than one name) made a byte shorter,
    the null message after it a byte longer (its heading moved a byte
    back), the checksum right again."""
    def change(path):
        if make is not None:
            added(path, make)
        data, _, messages, checked = object_header(path, name)
        at = [k for k, (kind, body, size) in enumerate(messages) if kind == 0x16]
        assert at and at[0] + 1 < len(messages) and messages[at[0] + 1][0] == 0, \
            "no reference count message before a null message in %s" % name
        _, body, size = messages[at[0]]
        _, null, rest = messages[at[0] + 1]
        data[body - 3:body - 1] = (size - 1).to_bytes(2, "little")
        data[null - 5:null - 1] = b"\0" + (rest + 1).to_bytes(2, "little") + b"\0"
        mend(data, body, checked)
        open(path, "wb").write(bytes(data))
    return change


def fixed_array_places(name, change):
    """The count of places in the header of the fixed array that indexes the
    chunks of `name` (the latest format's index of a dataset of fixed
    extents) changed by `change`, its checksum right again. (Its header:
    "FAHD", version, client, entry size, page bits, the count, the address
    of its block, the checksum.)"""
    def apply(path):
        data, _, messages, _ = object_header(path, name)
        body = [b for k, b, s in messages if k == 0x08][0]
        assert data[body:body + 2] == b"\x04\x02" and data[body + 5 + data[body + 3] * data[body + 4]] == 3, \
            "the chunks of %s are not indexed by a fixed array" % name
        at = u(data, body + 5 + data[body + 3] * data[body + 4] + 2, 8)
        assert data[at:at + 4] == b"FAHD"
        data[at + 8:at + 16] = (u(data, at + 8, 8) + change).to_bytes(8, "little")
        data[at + 24:at + 28] = lookup3(bytes(data[at:at + 24])).to_bytes(4, "little")
        open(path, "wb").write(bytes(data))
    return apply


def dataset_made(name, data, **options):
    """What make() adds: a dataset `name` of `data` (h5py's options)."""
    return lambda f: f.create_dataset(name, data=data, **options)


def early_chunks(f):
    """What make() adds: a dataset "Early" of 4 values in chunks of 2 placed
    as it is made (the latest format indexes them implicitly)."""
    creation = h5py.h5p.create(h5py.h5p.DATASET_CREATE)
    creation.set_chunk((2,))
    creation.set_alloc_time(h5py.h5d.ALLOC_TIME_EARLY)
    made = h5py.h5d.create(f.id, b"Early", h5py.h5t.IEEE_F64LE, h5py.h5s.create_simple((4,)), dcpl=creation)
    made.write(h5py.h5s.ALL, h5py.h5s.ALL, numpy.arange(4.0))


def given_attribute(name, attribute, values):
    """What make() adds: an attribute of `values` given to `name`."""
    return lambda f: (f if name == "/" else f[name]).attrs.__setitem__(attribute, values)


def heap_collection(edit, dropped=None):
    """The case file's one collection of the global heap changed by
    `edit(data, collection, objects)` (its address, and where each object
    lies in it by its index), the checksums of the headers right again (a
    heap ID of an attribute lies in its object's header); the root's
    attribute `dropped` deleted first (its value then names the collection
    no more). (A collection: "GCOL", its version, 3 bytes, its size; each
    object: its index, references, 4 bytes, its size, then its bytes padded
    to 8; index 0 its free space, to its end.)"""
    def change(path):
        if dropped is not None:
            with h5py.File(path, "r+") as f:
                del f.attrs[dropped]
        data = bytearray(open(path, "rb").read())
        collection = data.find(b"GCOL")
        assert collection >= 0 and data.find(b"GCOL", collection + 4) < 0, "not one heap collection in %s" % path
        objects, at = {}, collection + 16
        while u(data, at, 2) != 0:
            objects[u(data, at, 2)] = at
            at += 16 + (u(data, at + 8, 8) + 7) // 8 * 8
        changed = edit(data, collection, objects)
        with h5py.File(path, "r") as f:
            headers = [h5py.h5o.get_info(f.id).addr]
            f.visititems(lambda n, o: headers.append(h5py.h5o.get_info(o.id).addr))
        for address in headers:
            mend(data, changed, header(data, address)[1])
        open(path, "wb").write(bytes(data))
    return change


def heap_id_at(data, collection, objects, index):
    """Where the one heap ID of object `index` lies (its length, the
    collection's address, the index)."""
    key = struct.pack("<IQI", u(data, objects[index] + 8, 8), collection, index)
    assert data.count(key) == 1, "not one heap ID of object %d" % index
    return data.find(key)


def object_past(index, size=None):
    """An edit of heap_collection(): object `index` made to run 8 bytes past
    the collection's end, the length in its heap ID with it (a value of that
    many bytes, some of them beyond the collection); or made of `size` bytes,
    its heap ID as it was."""
    def edit(data, collection, objects):
        at = objects[index]
        where = heap_id_at(data, collection, objects, index)
        new = collection + u(data, collection + 8, 8) - (at + 16) + 8 if size is None else size
        data[at + 8:at + 16] = new.to_bytes(8, "little")
        if size is None:
            data[where:where + 4] = new.to_bytes(4, "little")
        return where
    return edit


def heap_id_length(index, change):
    """An edit of heap_collection(): the length in the heap ID of object
    `index` changed by `change` bytes."""
    def edit(data, collection, objects):
        where = heap_id_at(data, collection, objects, index)
        data[where:where + 4] = (u(data, where, 4) + change).to_bytes(4, "little")
        return where
    return edit


def collection_bytes(offset, value, width, index=None):
    """An edit of heap_collection(): the `width` bytes at `offset` of the
    collection (of object `index`, where given) set to `value`."""
    def edit(data, collection, objects):
        at = (collection if index is None else objects[index]) + offset
        data[at:at + width] = value.to_bytes(width, "little")
        return at
    return edit


def extra_dataset(path):
    with h5py.File(path, "r+") as f:
        f["Notes by the user"] = numpy.arange(4.0)


# kind: [(what, change, refused)]: refused True where a refusal naming the
# file is due, False where the run reads the file as before; or the words
# (a regular expression) that the refusal naming the file must hold: the
# object the check names and the check's own words of what is wrong (the
# library's own refusal, or another check's, is not the one due).
THREE = numpy.array([0.5, 1.5, 2.5])  # an attribute's values
HEADER_SUM = "has an object header whose checksum does not match its bytes"
RANK_33 = "(a dataspace of rank 33, beyond the library's 32)"
VERSION = "has an object header of version %d, which the library does not know"
SHRUNK = "(values of 24 bytes, where its 1 values of 8 bytes take 8)"
PAIRS = dataset_made("Pairs", numpy.zeros(2, dtype=[("a", "<f8"), ("b", "<f8")]))  # a compound
ROWS = dataset_made("Rows", numpy.zeros(2, dtype=[("v", "<f8", (2,))]))  # a compound of an array
FILLED = dataset_made("Filled", numpy.arange(4.0), chunks=(2,), fillvalue=7.0)
CHECKED = dataset_made("Checked", numpy.arange(8.0), chunks=(8,), fletcher32=True)  # one chunk
GROWING = dataset_made("Growing", numpy.arange(4.0), chunks=(2,), maxshape=(None,))  # an extensible array
SOFT = lambda f: f.__setitem__("Soft", h5py.SoftLink("/Time"))  # noqa: E731
UTF8 = lambda f: f.__setitem__("Tíme", f["Time"])  # noqa: E731  (a name in UTF-8, of another name of "Time")


def due(name, *words):
    """The words due of a refusal that names the object `name` (a whole name,
    as its reader puts it; of those of a tuple, any: an object of two names
    is named by either), then the words given, in turn."""
    names = "|".join(re.escape(n) for n in (name if isinstance(name, tuple) else (name,)))
    return r"(?<![\w/])(?:" + names + r")(?![\w/])" + "".join(".*" + re.escape(w) for w in words)


KNOWN = {
    "drm_motions": [("chunk extent 0 of Accelerations", chunk_extent_zero("Accelerations"), True),
                    ("chunk extent 0 of Displacements", chunk_extent_zero("Displacements"), True),
                    ("a dataspace of rank 33", header_bytes("Accelerations", message(0x01, 1), 33),
                     due("Accelerations", "has a damaged dataspace message " + RANK_33)),
                    ("an attribute's dataspace of rank 33", header_bytes("Time", attribute("Scale", "space", 1), 33,
                                  make=given_attribute("Time", "Scale", THREE)),
                     due("Time", 'has a damaged attribute message "Scale" ' + RANK_33))],
    "drm_latest": [("chunk extent 0 of Displacements", chunk_extent_zero("Displacements"), True),
                   ("one chunk skipping its filters", single_chunk_unfiltered("Is Boundary Node"), True),
                   ("the checksum of the root's continuation", header_checksum("/", 1), due("root group", HEADER_SUM)),
                   ("a continuation not at its address", header_bytes("/", continuation(0, 3), ord("X")),
                    due("root group", "has an object header whose continuation is not at its address")),
                   ("a continuation back to the one before", header_bytes("/", message(0x10, 0, 1), continuation(), 8),
                    due("root group", "has an object header whose blocks form a loop")),
                   ("a link of an empty name", header_bytes("/", link("Time", "length"), 0),
                    due("root group", "has a damaged link message (a name that runs past the message)")),
                   ("two links of one name", header_bytes("/", link("Displacements", "name"), b"Accelerations"),
                    due("root group", 'lists two links named "Accelerations"')),
                   ("a reference count message of 4 bytes", short_reference_count("Time", make=UTF8),
                    due(("Time", "Tíme"), "has a damaged reference count message")),
                   ("a link name of encoding 2", header_bytes("/", link("Tíme", "encoding"), 2, make=UTF8),
                    due("root group", "has a damaged link message (a name of an encoding the library does not "
                        "know)")),
                   ("a link of type 2", header_bytes("/", link("Soft", "type"), 2, make=SOFT),
                    due("root group", "has a damaged link message (a link of type 2, which the library does not "
                        "know)")),
                   ("a tree of link names without their heap", header_bytes("/", message(0x02, 10), 0, 8),
                    due("root group", "has a damaged link info message (a heap of its entries without a tree of "
                        "their names)")),
                   ("chunk extents of 9 bytes", header_bytes("Accelerations", message(0x08, 4), 9),
                    due("Accelerations", "has a damaged layout message (chunk extents of 9 bytes each)")),
                   ("a fixed array of pages of 2^33", header_bytes("Accelerations", message(0x08, 9), 33),
                    due("Accelerations", "(a chunk index of pages of 2^33 entries)")),
                   ("a fixed array of a place fewer", fixed_array_places("Accelerations", -1),
                    due("Accelerations", "(an index of", "chunks for the", "places its largest extents give)")),
                   ("an extensible array of pages past its bits",
                    header_bytes("Growing", message(0x08, 12), 33, make=GROWING),
                    due("Growing", "has a damaged layout message (a chunk index of parameters the library does not "
                        "take)")),
                   ("one chunk of fewer values", header_bytes("Is Boundary Node", message(0x08, 5), 7),
                    due("Is Boundary Node", "(one chunk of 7 values for its values of more)")),
                   ("one chunk past the end of the file",
                    header_bytes("Is Boundary Node", message(0x08, 20), lambda d, a, m: len(d), 8),
                    due("Is Boundary Node", "(its one chunk past the end of the file)")),
                   ("one checksummed chunk a byte short",
                    header_bytes("Checked", message(0x08, 8), 67, 8, make=CHECKED),
                    due("Checked", "(its one chunk stored in 67 bytes, where a chunk of 8 values takes 68 through "
                        "the filters it went through)")),
                   ("chunks in place past the end of the file",
                    header_bytes("Early", message(0x08, 8), lambda d, a, m: len(d), 8, make=early_chunks),
                    due("Early", "(chunks in place (2 of 16 bytes) that run past the end of the file)"))],
    "drm_forces": [("chunk extent 0 of DRM Forces", chunk_extent_zero("DRM Forces"), True)],
    "random_field": [("chunk extent 0 of PC Coefficients", chunk_extent_zero("PC Coefficients"), True),
                     ("Captured Variance named Correlation", root_entry_name("Captured Variance", ("Correlation", 0)),
                      True),
                     ("KL Eigenvalues named inside Marginal Distributions",
                      root_entry_name("KL Eigenvalues", ("Marginal Distributions", 4)), True),
                     ("PC named as the tail of PC Variance", root_entry_name("PC", ("PC Variance", 2)), True),
                     ("Marginal Variance named Marginal Mean in its own bytes",
                      root_name_twice("Marginal Variance", "Marginal Mean"),
                      due("root group", 'lists two links named "Marginal Mean"')),
                     ("an attribute of 3 values whose extent is made 1",
                      header_bytes("Correlation", extent(attribute("Scale", "space")), 1, 8,
                                   make=given_attribute("Correlation", "Scale", THREE)),
                      due("Correlation", 'has a damaged attribute message "Scale" ' + SHRUNK)),
                     ("an attribute message of version 4", header_bytes("Correlation", attribute("VESK digest"), 4),
                      due("Correlation", "has a damaged attribute message (of version 4, which the library does not "
                          "know)")),
                     ("a type of version 4", header_bytes("Correlation", message(0x03), 0x41),
                      due("Correlation", "has a damaged datatype message (a type of version 4, which the library "
                          "does not know)")),
                     ("an integer of 0 bits", header_bytes("PC", message(0x03, 10), 0, 2),
                      due("PC", "has a damaged datatype message (a type of 0 bits from bit 0 in 4 bytes)")),
                     ("a float of no exponent", header_bytes("Correlation", message(0x03, 13), 0),
                      due("Correlation", "(a floating-point type whose sign, exponent or mantissa lies outside its 8 "
                          "bytes)")),
                     ("a compound member of 5 dimensions", header_bytes("Pairs", message(0x03, 20), 5, make=PAIRS),
                      due("Pairs", "has a damaged datatype message (a compound member of 5 dimensions)")),
                     ("a compound member past the compound",
                      header_bytes("Pairs", message(0x03, 16), 12, 4, make=PAIRS),
                      due("Pairs", "(a compound member of 8 bytes at byte 12 of a compound of 16)")),
                     ("an array of 33 dimensions", header_bytes("Rows", message(0x03, 28), 33, make=ROWS),
                      due("Rows", "(an array type of 33 dimensions)")),
                     ("an array of fewer values than its bytes",
                      header_bytes("Rows", message(0x03, 32), 1, 4, make=ROWS),
                      due("Rows", "(an array type of 16 bytes, where its 1 values of 8 bytes take 8)")),
                     ("a dataspace of 3 extents in the room of 2", header_bytes("Correlation", message(0x01, 1), 3),
                      due("Correlation", "has a damaged dataspace message (a dataspace cut short)")),
                     ("a fill value past its message", header_bytes("Filled", message(0x05, 4), 9, 4, make=FILLED),
                      due("Filled", "has a damaged fill value message (a fill value of 9 bytes that runs past the "
                          "message)")),
                     ("a fill value of 4 bytes", header_bytes("Filled", message(0x05, 4), 4, 4, make=FILLED),
                      due("Filled", "(a fill value of 4 bytes for values of 8)")),
                     ("33 filters", header_bytes("Correlation", message(0x0B, 1), 33),
                      due("Correlation", "has a damaged filter pipeline message (33 filters, beyond the library's "
                          "32)")),
                     ("a filter name of 15 bytes", header_bytes("Correlation", message(0x0B, 10), 15, 2),
                      due("Correlation", "(a filter name of 15 bytes, not a multiple of 8)")),
                     ("a layout of 34 dimensions", header_bytes("Correlation", message(0x08, 2), 34),
                      due("Correlation", "has a damaged layout message (34 dimensions)")),
                     ("a layout of version 2 of class 3", header_bytes("Correlation", message(0x08), 2),
                      due("Correlation", "has a damaged layout message (a layout of class 3, which the library does "
                          "not know)")),
                     ("a layout of version 2 of 34 dimensions", header_bytes("Correlation", message(0x08), b"\2\42\2"),
                      due("Correlation", "has a damaged layout message (34 dimensions)")),
                     ("chunks of rank 1", header_bytes("Correlation", message(0x08, 2), 2),
                      due("Correlation", "(chunks of rank 1 for values of rank 2)")),
                     ("chunks of values of 4 bytes", header_bytes("Correlation", message(0x08, 19), 4, 4),
                      due("Correlation", "(chunks of values of 4 bytes, where its type's values take 8)")),
                     ("chunks of 2^32 bytes", header_bytes("Correlation", message(0x08, 11), 8192 << 32 | 65536, 8),
                      due("Correlation", "(chunks of 65536 x 8192 values, larger than the library reads)")),
                     ("chunks beyond the largest extents", header_bytes("Correlation", message(0x08, 11), 4, 4),
                      due("Correlation", "(chunks of 4 x 3 values, larger than its largest extents)")),
                     ("a dataset of no layout message", header_bytes("Correlation", message(0x08, -8), 0, 2),
                      due("Correlation", "has an object header of a type and a dataspace without a layout message")),
                     ("a message past its block", header_bytes("Correlation", last_message_size, past_block, 2),
                      due("Correlation", "has an object header whose message of type 0 runs past its block")),
                     ("a header of version 0", header_bytes("Correlation", lambda d, a, m: a, 0),
                      due("Correlation", "has no object header at its address")),
                     ("a node of the tree of links of 33 entries", root_bytes(lambda d, e, t, n: t + 6, 33, 2),
                      due("root group", "has a node of its tree of links that lists 33 entries, beyond its 32")),
                     ("a symbol node of 9 links", root_bytes(lambda d, e, t, n: n[0] + 6, 9, 2),
                      due("root group", "has a node of links that lists 9 links, beyond its room for 8")),
                     ("a key at a link's own name",
                      root_bytes(lambda d, e, t, n: t + 24 + 16, name_offset("Marginal Mean"), 8),
                      due("root group", 'lists the link "Marginal Mean" where a search of its tree of links does not '
                          'find it')),
                     ("a key before a link's name",
                      root_bytes(lambda d, e, t, n: t + 24 + 16, name_offset("KL Eigenvalues"), 8),
                      due("root group", 'lists the link "Marginal Distributions" where a search of its tree of links '
                          'does not find it')),
                     ("an entry of kind 3", root_bytes(lambda d, e, t, n: e["Captured Variance"] + 16, 3, 4),
                      due("root group", 'lists the link "Captured Variance" with an entry of a kind the library does '
                          'not know')),
                     ("a left sibling of the tree's one node",
                      root_bytes(lambda d, e, t, n: t + 8, lambda d, e, t, n: n[0], 8),
                      due("root group", "has a tree of links that does not read through")),
                     ("a dataset more", extra_dataset, False)],
    "random_field_latest": [("chunk extent 0 of Correlation", chunk_extent_zero("Correlation"), True),
                            ("the checksum of a header", header_checksum("PC Coefficients"),
                             due("PC Coefficients", HEADER_SUM)),
                            ("a header of version 1", header_bytes("Correlation", version_byte, 1),
                             due("Correlation", VERSION % 1)),
                            ("a header of version 0", header_bytes("KL Eigenvalues", version_byte, 0),
                             due("KL Eigenvalues", VERSION % 0)),
                            ("attribute flags of bit 2",
                             header_bytes("Correlation", attribute("VESK digest", offset=1), 4),
                             due("Correlation", "has a damaged attribute message (attribute flags the library does "
                                 "not know)")),
                            ("an attribute name of a byte more",
                             header_bytes("Correlation", attribute("VESK digest", offset=2), 13, 2),
                             due("Correlation", "has a damaged attribute message (a name that does not end where its "
                                 "length says)")),
                            ("a dataspace of class 3", header_bytes("Correlation", message(0x01, 3), 3),
                             due("Correlation", "(a dataspace of a class the library does not know)")),
                            ("a scalar dataspace of rank 2", header_bytes("Correlation", message(0x01, 3), 0),
                             due("Correlation", "(a scalar or empty dataspace of rank 2)"))],
    "triple_product": [("chunk extent 0 of Triple Product", chunk_extent_zero("Triple Product"), True),
                       ("attribute type past the message", attribute_type_size("Triple Product"), True)],
    "double_product": [("attribute type past the message", attribute_type_size("Double Product"), True)],
    "combine_first": [("chunk extent 0 of Gauss_Outputs", chunk_extent_zero("Model/Elements/Gauss_Outputs"), True),
                      ("heap ID in a chunk", chunked_text("plain"), True),
                      ("heap ID in a compressed chunk", chunked_text("compressed"), True),
                      ("the checksum of a header", header_checksum("Model/Nodes/Generalized_Displacements"),
                       due("Model/Nodes/Generalized_Displacements", HEADER_SUM)),
                      ("a group's header of version 1", header_bytes("Model/Nodes", version_byte, 1),
                       due("Model/Nodes", VERSION % 1)),
                      ("a dataspace of rank 33", header_bytes("time", message(0x01, 1), 33),
                       due("time", "has a damaged dataspace message " + RANK_33)),
                      ("an attribute of 3 values whose extent is made 1",
                       header_bytes("Model/Nodes/Coordinates", extent(attribute("Scale", "space")), 1, 8,
                                    make=given_attribute("Model/Nodes/Coordinates", "Scale", THREE)),
                       due("Model/Nodes/Coordinates", 'has a damaged attribute message "Scale" ' + SHRUNK))],
    "combine_latest": [("chunk extent 0 of Coordinates", chunk_extent_zero("Model/Nodes/Coordinates"), True)],
    "combine_text": [("heap ID %s" % how, heap_id(how), True) for how in ("address", "far", "index", "length", "longer")]
    + [("an attribute's text past its heap collection", heap_collection(object_past(2)),
        due("root group", 'has a damaged attribute message "Note"', "whose object 2 runs past the collection")),
       ("a dataset's text past its heap collection", heap_collection(object_past(1), dropped="Note"),
        due("Analysis_Options", "holds a value of variable length", "whose object 1 runs past the collection")),
       ("a text of a kind the library does not know", header_bytes("Analysis_Options", message(0x03, 1), 2),
        due("Analysis_Options", "(a type of variable length of a kind the library does not know)")),
       ("a heap collection of 8 bytes", heap_collection(collection_bytes(8, 8, 8)),
        due("root group", 'attribute message "Note"', "of 8 bytes")),
       ("an object of more bytes than any collection", heap_collection(object_past(2, 2 ** 64 - 1)),
        due("root group", 'attribute message "Note"', "whose object 2 runs past the collection")),
       ("two objects of one index", heap_collection(collection_bytes(0, 1, 2, index=2)),
        due("root group", 'attribute message "Note"', "that holds two objects 1")),
       ("a text a byte shorter than its object", heap_collection(heap_id_length(2, -1)),
        due("root group", 'attribute message "Note"', "of 31 bytes in object 2", "which holds 32 bytes"))],
    "inclined_layer": [("a dataset more", extra_dataset, False),
                       ("DRM Nodes named Coordinates in its own bytes", root_name_twice("DRM Nodes", "Coordinates"),
                        due("root group", 'lists two links named "Coordinates"'))],
}


def main():
    if sys.argv[1] == "--as-read":
        as_read_listed(sys.argv[2])
        return 0
    wanted = ONLY or list(KINDS)
    shutil.rmtree(WORK, ignore_errors=True)
    clean = {}
    with concurrent.futures.ThreadPoolExecutor(max_workers=min(8, os.cpu_count() or 1)) as pool:
        for kind in wanted:
            base = os.path.join(WORK, kind, "base")
            KINDS[kind][3](base)
            folder = folder_of(kind, "whole")
            status, out = run(folder, KINDS[kind][1])
            assert status == 0, "%s: the undamaged file does not read\n%s" % (kind, out)
            clean[kind] = results(kind, folder)
        failures = []
        # The damage of the table, each in its folder.
        known = []
        for kind in wanted:
            for number, (what, change, refused) in enumerate(KNOWN.get(kind, [])):
                folder = folder_of(kind, "known%02d" % number)
                change(os.path.join(folder, KINDS[kind][0]))
                known.append((kind, what, refused, folder, pool.submit(run, folder, KINDS[kind][1])))
        for kind, what, refused, folder, job in known:
            status, out = job.result()
            said = "%s, %s" % (kind, what)
            problem = verdict(kind, said, status, out, refusal_due=bool(refused))
            if problem is None and isinstance(refused, str) and not re.search(refused, out):
                problem = "%s: a refusal without the words due (%s)\n%s" % (said, refused, out[-1500:])
            if problem is None and not refused and (status != 0 or not same(results(kind, folder), clean[kind])):
                problem = "%s: status %s, or results other than the clean file's, where the file reads as before\n%s" % (
                    said, status, out[-1500:])
            if problem:
                failures.append(problem)
        # One byte changed at a time.
        jobs = []
        for kind in wanted:
            for number, (what, at, xor, checked) in enumerate(changes(kind)):
                folder = folder_of(kind, "%04d" % number)
                path = os.path.join(folder, KINDS[kind][0])
                data = bytearray(open(path, "rb").read())
                apply(data, at, xor, checked)
                open(path, "wb").write(bytes(data))
                open(path + ".damaged", "wb").write(bytes(data))  # as it was before the run (which may write into it)
                said = "%s: byte %d (%s) changed (xor 0x%02x)" % (kind, at, what, xor)
                jobs.append((kind, said, folder, pool.submit(run, folder, KINDS[kind][1])))
        counts = {}
        again = []
        for kind, said, folder, job in jobs:
            status, out = job.result()
            counts.setdefault(kind, [0, 0])[0 if status == 0 else 1] += 1
            problem = verdict(kind, said, status, out)
            if problem:
                failures.append(problem)
            elif status == 0:
                # The same run on the file as the library reads it.
                mirror = folder + "_as_read"
                shutil.rmtree(mirror, ignore_errors=True)
                shutil.copytree(os.path.join(WORK, kind, "base"), mirror)
                again.append((kind, said, folder, mirror, out))
            else:
                shutil.rmtree(folder, ignore_errors=True)
        pairs = [(os.path.join(folder, KINDS[kind][0] + ".damaged"), os.path.join(mirror, KINDS[kind][0]),
                  os.path.join(WORK, kind, "base", KINDS[kind][0])) for kind, _, folder, mirror, _ in again]
        parts = [pool.submit(as_read_all, pairs[k::8]) for k in range(8)]
        lost = {}
        for part in parts:
            lost.update(part.result())
        runs = [(kind, said, folder, mirror, out, lost.get(os.path.join(folder, KINDS[kind][0] + ".damaged"), ""),
                 pool.submit(run, mirror, KINDS[kind][1])) for kind, said, folder, mirror, out in again]
        for kind, said, folder, mirror, out, lost, job in runs:
            status, mirrored = job.result()
            if status != 0 or not same(results(kind, folder), results(kind, mirror)):
                failures.append("%s: status 0, where the file as the library reads it%s gives status %s%s\n%s" % (
                    said, " (without %s)" % lost if lost else "", status,
                    "" if status != 0 else " and other results", out[-800:]))
            else:
                shutil.rmtree(folder, ignore_errors=True)
                shutil.rmtree(mirror, ignore_errors=True)
    for kind in wanted:
        if kind in counts:
            print("%s: %d changes read with status 0, %d refused" % (kind, counts[kind][0], counts[kind][1]))
    for failure in failures:
        print("FAIL: " + failure)
    print("%d of %d changed files answered otherwise than due" % (
        len(failures), len(jobs) + sum(len(KNOWN.get(k, [])) for k in wanted)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
