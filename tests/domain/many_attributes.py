#!/usr/bin/env python3
"""many_attributes.py VESK FIXTURES WORK

Objects of many attributes, read by a statement that reads the file (the
triple product's reader, which walks the file and reads every attribute of
every object): the fixtures' triple-product file rewritten with 2,000
attributes of mixed types (texts of variable length, arrays of doubles,
integers) on the root group and on each dataset, in the oldest format
(attributes in the header's messages, which the checks read from the file's
bytes) and in the latest (kept densely, which the library lists). Read with
status 0; with one attribute made unreadable among them, refused with
status 1 naming the file and the object (and the attribute, where the
library does not list them): the last one's type
made of the time class, which the library does not convert to a type of
the machine's ("holds an attribute ... that cannot be read"), and, in the
oldest format, the last text's global-heap ID given an object its heap
lacks. Needs h5py (Debian: python3-h5py).
"""
import os
import re
import shutil
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import damaged_hdf5_inputs as kinds  # noqa: E402  (the products' files, the run; re-executes under Debian's h5py)
import h5py  # noqa: E402
import numpy  # noqa: E402

VESK, FIXTURES, WORK = sys.argv[1:4]
COUNT = 2000
READ = 'add triple product No 5 from hdf5_file = "sparse.h5";\nbye;\n'


def value(i):
    return ("text %d" % i) if i % 3 == 0 else (numpy.arange(i % 7, dtype="f8") if i % 3 == 1 else numpy.int32(i))


def rewrite(path, libver, last):
    """The file with COUNT attributes on the root and on each dataset, the
    last of them on the first dataset named "zz_last" and given `last`."""
    with h5py.File(path, "r") as s, h5py.File(path + ".new", "w", libver=libver) as f:
        for n in s:
            f.create_dataset(n, data=s[n][()])
        first = sorted(f)[0]
        for o in [f] + [f[n] for n in sorted(f)]:
            for i in range(COUNT):
                o.attrs["zz_a%05d" % i] = value(i)
        f[first].attrs["zz_last"] = last
    os.replace(path + ".new", path)
    return first


def message_of(data, name):
    """The attribute message (of the oldest format's version 1) named
    `name`: its body's offset and the offsets of its type and values."""
    at = data.find(name.encode() + b"\0")
    body = at - 8
    assert data[body] == 1, "no attribute message of version 1 at %d" % body
    pad = lambda k: (k + 7) // 8 * 8  # noqa: E731
    names, types, spaces = struct.unpack_from("<HHH", data, body + 2)
    typed = body + 8 + pad(names)
    return body, typed, typed + pad(types) + pad(spaces)


def time_class(data, name):
    """The attribute's type (a 32-bit integer) made of the time class, of
    32 bits, which the library decodes and does not convert."""
    body, typed, values = message_of(data, name)
    assert data[typed] & 0x0F == 0, "the attribute is not an integer"
    data[typed] = (data[typed] & 0xF0) | 2
    data[typed + 8:typed + 10] = struct.pack("<H", 32)


def heap_id_lacking(data, name):
    """The attribute's text (of variable length) given the index 70000 of an
    object its heap collection lacks."""
    body, typed, values = message_of(data, name)
    data[values + 4 + 8:values + 4 + 8 + 4] = struct.pack("<I", 70000)


# (name, libver, the last attribute's value, the damage, the refusal's words)
CASES = [
    ("oldest", "earliest", numpy.int32(5), None, None),
    ("latest", "latest", numpy.int32(5), None, None),
    ("oldest_time_class", "earliest", numpy.int32(5), time_class, r"holds an attribute \"zz_last\" that cannot be read"),
    # (Kept densely, the library decodes every attribute as it lists them.)
    ("latest_time_class", "latest", numpy.int32(5), time_class,
     r"holds (an attribute \"zz_last\"|attributes) that cannot be read"),
    ("oldest_heap_id", "earliest", "the last text", heap_id_lacking,
     r"attribute message \"zz_last\" \(its values hold .*70000"),
]


def check(base, name, libver, last, damage, words):
    folder = os.path.join(WORK, name)
    shutil.copytree(base, folder)
    path = os.path.join(folder, "sparse.h5")
    first = rewrite(path, libver, last)
    if damage is not None:
        data = bytearray(open(path, "rb").read())
        if libver == "latest":
            # (Kept densely: the attribute's message lies in the fractal
            # heap, of the latest version, its type where its sizes say.)
            at = data.find(b"zz_last\0")
            body = at - 9
            assert data[body] == 3, "no attribute message of version 3 at %d" % body
            names, types, spaces = struct.unpack_from("<HHH", data, body + 2)
            typed = body + 9 + names
            data[typed] = (data[typed] & 0xF0) | 2
            data[typed + 8:typed + 10] = struct.pack("<H", 32)
        else:
            damage(data, "zz_last")
        open(path, "wb").write(bytes(data))
    status, out = kinds.run(folder, READ, timeout=120)
    if status is None or status < 0:
        return "%s: %s\n%s" % (name, "no end within the bound" if status is None else "ended by a signal",
                               out[-2000:])
    if words is None:
        return None if status == 0 else "%s: not read (status %d)\n%s" % (name, status, out[-3000:])
    said = [line for line in out.splitlines() if "sparse.h5" in line and first in line]
    if status != 1 or not said or not re.search(words, said[0]):
        return "%s: not refused naming sparse.h5, %s and \"%s\" (status %d)\n%s" % (
            name, first, words, status, "\n".join(l for l in out.splitlines() if "rror" in l)[:2000])
    return None


def main():
    shutil.rmtree(WORK, ignore_errors=True)
    base = os.path.join(WORK, "base")
    kinds.base_products(base)
    failures = [f for f in (check(base, *case) for case in CASES) if f]
    for failure in failures:
        print("FAIL: " + failure)
    print("%d of %d files of many attributes answered otherwise than due" % (len(failures), len(CASES)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
