#!/usr/bin/env python3
"""hdf5_header_forms.py VESK FIXTURES WORK [KIND:FORM ...]

Each kind of HDF5 file vesk reads, in the forms of its headers that h5repack
and h5py write: its results those of the file as vesk writes it. The checks
of the headers (made from the file's bytes before the library decodes them)
take every one of them: h5repack's layouts (compact, contiguous, chunked)
and filters (deflate, the shuffle, Fletcher-32) in the oldest format and the
latest (whose indexes of chunks are a single chunk, an implicit block, a
fixed array, an extensible array, a B-tree of version 2), a user block;
h5py's attributes (many, kept dense in the latest format; texts of variable
length; a compound with a text), many links (a group's tree of links of two
levels in the oldest format, dense links in the latest), a committed type,
a fill value, big-endian copies, a dataset of texts in compressed chunks.
Needs h5py and h5repack.
"""
import concurrent.futures
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import damaged_hdf5_headers as headers  # noqa: E402  (the kinds, their runs and results)
import h5py  # noqa: E402
import numpy  # noqa: E402

ONLY = sys.argv[4:]


def repack(*options):
    def change(path):
        done = subprocess.run(["h5repack"] + list(options) + [path, path + ".new"], stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT)
        assert done.returncode == 0, done.stdout.decode()
        os.replace(path + ".new", path)
    return change


def user_block(path):
    """A user block of 512 bytes before the file's content (the datasets in
    compressed chunks: the check of a contiguous block that ends at the
    file's end is another's)."""
    block = path + ".block"
    with open(block, "wb") as f:
        f.write(b"MATLAB 7.3 MAT-file, written by another program".ljust(512, b" "))
    repack("-u", block, "-b", "512", "-f", "GZIP=1")(path)
    os.remove(block)


def rewritten(libver="earliest", every=None, extra=None):
    """The file written again by h5py: each dataset made by `every(file,
    name, values, source)` (plainly where None), its attributes kept; then
    `extra(file)`."""
    def change(path):
        with h5py.File(path, "r") as s, h5py.File(path + ".new", "w", libver=libver) as t:
            headers.copy_attributes(s, t)

            def each(name, obj):
                if isinstance(obj, h5py.Group):
                    headers.copy_attributes(obj, t.require_group(name))
                    return
                made = (every or plain)(t, name, obj[()], obj)
                headers.copy_attributes(obj, made)
            s.visititems(each)
            if extra is not None:
                extra(t)
        os.replace(path + ".new", path)
    return change


def plain(f, name, values, source):
    return f.create_dataset(name, data=values)


def chunked(**options):
    def make(f, name, values, source):
        if values.ndim == 0 or values.size < 2 or values.dtype.kind not in "iuf":
            return f.create_dataset(name, data=values)
        return f.create_dataset(name, data=values, **options)
    return make


def whole_chunk(f, name, values, source):
    """One chunk of the dataset's whole extent (the latest format's index of
    a single chunk)."""
    if values.ndim == 0 or values.size < 2:
        return f.create_dataset(name, data=values)
    return f.create_dataset(name, data=values, chunks=values.shape, compression="gzip")


def early_chunks(f, name, values, source):
    """Chunks allocated as the dataset is made, unfiltered (the latest
    format's implicit index: each chunk at its place in one block)."""
    if values.ndim == 0 or values.size < 2 or values.dtype.kind not in "iuf":
        return f.create_dataset(name, data=values)
    creation = h5py.h5p.create(h5py.h5p.DATASET_CREATE)
    creation.set_chunk(tuple(max(1, (n + 1) // 2) for n in values.shape))
    creation.set_alloc_time(h5py.h5d.ALLOC_TIME_EARLY)
    made = h5py.h5d.create(f.id, name.encode(), h5py.h5t.py_create(values.dtype),
                           h5py.h5s.create_simple(values.shape), dcpl=creation)
    made.write(h5py.h5s.ALL, h5py.h5s.ALL, numpy.ascontiguousarray(values))
    return f[name]


def compact(f, name, values, source):
    """Kept in the object's header (a compact layout), where it fits."""
    if values.nbytes > 60000 or values.dtype.kind not in "iuf" or values.size == 0:
        return f.create_dataset(name, data=values)
    creation = h5py.h5p.create(h5py.h5p.DATASET_CREATE)
    creation.set_layout(h5py.h5d.COMPACT)
    space = h5py.h5s.create_simple(values.shape) if values.ndim > 0 else h5py.h5s.create(h5py.h5s.SCALAR)
    made = h5py.h5d.create(f.id, name.encode(), h5py.h5t.py_create(values.dtype), space, dcpl=creation)
    made.write(h5py.h5s.ALL, h5py.h5s.ALL, numpy.ascontiguousarray(values))
    return f[name]


def big_endian(f, name, values, source):
    if values.dtype.kind not in "iuf":
        return f.create_dataset(name, data=values)
    return f.create_dataset(name, data=values.astype(values.dtype.newbyteorder(">")))


def filled(f, name, values, source):
    if values.dtype.kind not in "iuf" or values.ndim == 0:
        return f.create_dataset(name, data=values)
    return f.create_dataset(name, data=values, chunks=True, fillvalue=values.dtype.type(7))


def committed(f, name, values, source):
    if values.dtype.kind not in "iuf":
        return f.create_dataset(name, data=values)
    kept = "type %s" % values.dtype.str.replace("<", "le ").replace(">", "be ")
    if kept not in f:
        f[kept] = values.dtype
    return f.create_dataset(name, data=values, dtype=f[kept])


def many_attributes(f, name, values, source):
    made = f.create_dataset(name, data=values)
    for k in range(12):
        made.attrs["note %02d" % k] = numpy.arange(k + 1.0)
    made.attrs["text"] = "a text of variable length, in the global heap"
    made.attrs["texts"] = ["one", "two words", ""]
    point = numpy.dtype([("x", "f8"), ("label", h5py.string_dtype())])
    made.attrs.create("labelled", numpy.array([(1.5, "first"), (2.5, "second")], dtype=point), dtype=point)
    return made


def many_links(f):
    group = f.create_group("Notes by another program")
    for k in range(150):
        group["n%03d" % k] = numpy.arange(3.0) + k
    f.create_dataset("Notes in compressed chunks", data=numpy.array(["a text", "of variable length"] * 40,
                                                                     dtype=object),
                     dtype=h5py.string_dtype(), chunks=(16,), compression="gzip", shuffle=True)


def root_links(f):
    for k in range(400):
        f["x%03d" % k] = numpy.float64(k)


FORMS = {
    "repack_gzip": repack("-f", "GZIP=5"),
    "repack_shuffle_gzip": repack("-f", "SHUF", "-f", "GZIP=1"),
    "repack_fletcher": repack("-f", "FLET"),
    "repack_contiguous": repack("-l", "CONTI"),
    "compact": rewritten(every=compact),
    "compact_latest": rewritten("latest", every=compact),
    "repack_latest": repack("-L", "-f", "SHUF", "-f", "GZIP=6"),
    "repack_latest_chunked": repack("-L", "-l", "CHUNK=2x3"),
    "user_block": user_block,
    "latest_one_unlimited": rewritten("latest", lambda f, n, v, s: f.create_dataset(
        n, data=v, **({} if v.ndim == 0 or v.dtype.kind not in "iuf" else
                      dict(chunks=True, maxshape=(None,) + v.shape[1:], compression="gzip")))),
    "latest_two_unlimited": rewritten("latest", lambda f, n, v, s: f.create_dataset(
        n, data=v, **({} if v.ndim == 0 or v.dtype.kind not in "iuf" else
                      dict(chunks=True, maxshape=(None,) * v.ndim, fletcher32=True)))),
    "latest_fixed": rewritten("latest", chunked(chunks=True, compression="gzip", shuffle=True)),
    "latest_single_chunk": rewritten("latest", whole_chunk),
    "latest_implicit": rewritten("latest", early_chunks),
    "big_endian": rewritten(every=big_endian),
    "fill_value": rewritten(every=filled),
    "committed_type": rewritten(every=committed),
    "many_attributes": rewritten(every=many_attributes),
    "many_attributes_latest": rewritten("latest", every=many_attributes),
    "many_links": rewritten(extra=many_links),
    "many_links_latest": rewritten("latest", extra=many_links),
    "root_links": rewritten(extra=root_links),
}
# The kinds whose file is read as another program may write it (the
# products and the layer are vesk's own files in every form here too).
KINDS = ["random_field", "triple_product", "drm_motions", "drm_forces", "inclined_layer", "combine_first",
         "combine_later"]


def main():
    wanted = [tuple(w.split(":")) for w in ONLY] or [(k, f) for k in KINDS for f in FORMS]
    shutil.rmtree(headers.WORK, ignore_errors=True)
    clean = {}
    for kind in sorted({k for k, _ in wanted}):
        headers.KINDS[kind][3](os.path.join(headers.WORK, kind, "base"))
        folder = headers.folder_of(kind, "whole")
        status, out = headers.run(folder, headers.KINDS[kind][1])
        assert status == 0, "%s: the file as vesk writes it does not read\n%s" % (kind, out)
        clean[kind] = headers.results(kind, folder)
    failures = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=min(8, os.cpu_count() or 1)) as pool:
        jobs = []
        for kind, form in wanted:
            folder = headers.folder_of(kind, form)
            FORMS[form](os.path.join(folder, headers.KINDS[kind][0]))
            jobs.append((kind, form, folder, pool.submit(headers.run, folder, headers.KINDS[kind][1])))
        for kind, form, folder, job in jobs:
            status, out = job.result()
            if status != 0 or "rror" in out:
                failures.append("%s, %s: status %s where the file is valid\n%s" % (kind, form, status, out[-1500:]))
            elif not headers.same(headers.results(kind, folder), clean[kind]):
                failures.append("%s, %s: results other than those of the file as vesk writes it" % (kind, form))
            else:
                shutil.rmtree(folder, ignore_errors=True)
    for failure in failures:
        print("FAIL: " + failure)
    print("%d of %d forms answered otherwise than due" % (len(failures), len(wanted)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
