#!/usr/bin/env python3
"""hdf5_input_forms.py VESK FIXTURES WORK [CASE ...]

Each kind of HDF5 file vesk reads (a random-field file, a DRM file of
motions, an inclined wave field's layer file, the result files of elastic
load cases combined), rewritten as another program (h5py) writes it, in the
forms such a program may give it:
- forms a file may have (chunks of any size, resizable, compressed by gzip
  with or without shuffle and checksum, the latest format, a dataset of texts
  of variable length beside the ones read): read with status 0, giving the
  numbers of the plain file; a case file stored by a lossy filter
  (scale-offset) combines into the sums of the values it reads, stored
  exactly;
- forms vesk refuses (values stored in another file: a virtual dataset or
  external storage; a filter vesk does not have) and damage (a chunk extent
  changed by one byte on a chunk stored without a filter; a compressed chunk
  that expands far beyond a chunk's bytes; a row count made 2^32 larger; a
  byte of a group's name heap changed): refused with status 1 within the
  bound, naming the file and the dataset; so are a dataset of which one
  chunk was never written, and the oldest format's chunk index changed (an
  entry's offset in the bytes of a value, which the library's search then
  passes by; two entries listing the same bytes) or a group's tree of links
  whose walk fails (in the files that are walked whole: a layer file that
  takes the motions, a case file); a combination refused leaves no
  combined file and every input as it was;
- on every statement that reads an HDF5 file or writes into one (the
  random-field and polynomial-chaos readers, the triple and double
  products, the DRM motion and force loads, the inclined generator, the
  inverse motion, combine): a user block of 512 or 1024 bytes before a file
  whose last values end it, and before one of compressed chunks; every
  number stored as a 64-bit float; shuffle and gzip; the n-bit filter and
  lossless scale-offset; chunks stored with deflate skipped; the latest
  format's index of a dataset whose last extent alone may grow (as this
  program writes its results); a second name
  of a dataset (a hard link): read as the plain file. The case files
  combined with a second name of a summed dataset (in the first, the later
  or both files, of the dataset or of its group, the first file's stored by
  a lossy filter): the sums numpy takes of the files, every name of the
  dataset in the combined file holding them; the first file's two summed
  datasets as one object: refused, naming both. Two datasets made to
  share bytes (a contiguous block at another's values, chunk or object
  header; a chunk at another dataset's chunk), a filter's parameter changed
  (the shuffle's element size, larger or smaller, deflate's level,
  scale-offset's value bytes, n-bit's precision), a chunk that skipped
  deflate but not the shuffle in half a chunk's bytes (in either format's
  index, and among many chunks), a gzip chunk that expands to half a chunk,
  the oldest index's last entry at the extent, a dataset of which only the
  first chunk was written: refused, naming the file and the dataset.
- the storage's checks at their bounds, each refused in its own words: two
  blocks of values that share one byte, integers kept in 24 of their 32
  bits, a scale-offset, n-bit or szip filter set for other values, a chunk
  a few bytes longer than its values, a chunk more than the extent has
  places for, a row past the largest extents, an index's key repeated, a
  chunk that begins at another's last byte, compact or contiguous values
  of more bytes than the extent's, a block a byte past the end of the file.
- datasets of the user's that the statement does not read, in every type
  and form other programs give them (texts of variable length in chunks,
  unfiltered and compressed, a log h5py grew line by line, compounds that
  hold such texts, sequences, references, enumerations, booleans, complex
  numbers, fixed texts, floats of 16, 32, 64 and 80 bits and big-endian
  ones), in the formats earliest, v108, v110 and latest, paged file space,
  a soft link at a dataset's path, the case file's reserved texts given a
  value, the random-field file's datasets its basis reader leaves unread as
  16-bit floats or long doubles: read as the plain file (every statement,
  the wave-field generator's layer file among them). A link to another
  file's object at every dataset the statement reads, of one or two hops:
  read as the plain file by the statements that only read the file; refused
  by those that write into it; a link to a damaged file, or to one not
  found, refused naming the link.
Needs h5py (Debian: python3-h5py).
"""
import concurrent.futures
import os
import re
import shutil
import struct
import subprocess
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import damaged_hdf5_inputs as kinds  # noqa: E402  (the kinds' scripts and base folders; re-executes under Debian's h5py)
import damaged_hdf5_headers as headers  # noqa: E402  (changes of a header's bytes)
import hdf5_header_forms as header_forms  # noqa: E402  (a dataset kept in its header)
import h5py  # noqa: E402
import numpy  # noqa: E402

VESK, FIXTURES, WORK = sys.argv[1:4]
ONLY = sys.argv[4:]
BOUND = 60  # seconds: a refusal comes at once, a valid file reads in a few seconds

RF = ('add random field No 2 with Hermite polynomial chaos karhunen Loeve expansion hdf5_file = "rf.h5";\n'
      'generate Hermite polynomial chaos karhunen Loeve expansion file from random field No 2 hdf5_file = "out.h5";\n'
      'bye;\n')
RESULTS = ["Model/Nodes/Generalized_Displacements", "Model/Nodes/Generalized_Accelerations",
           "Model/Elements/Gauss_Outputs", "Model/Nodes/Support_Reactions"]
# The polynomial-chaos reader of a random-field file (its basis alone),
# seen through the double product it then writes.
RF_BASIS = ('add random field No 2 with Hermite polynomial chaos hdf5_file = "rf.h5";\n'
            'generate double product of Hermite polynomial chaos from random field (2, 2) hdf5_file = "basis.h5";\n'
            'bye;\n')
# The inverse motion (its search, which writes "DRM Forces" into the layer
# file), and the DRM force load that replays the forces it found.
INVERSE_SCRIPT = os.path.join(os.path.dirname(FIXTURES), "inverse_motion_takes_the_stage_settings.zuv")
INVERSE_LAYER = "inverse_settings_drm_layer.h5"


def inverse_scripts():
    script = open(INVERSE_SCRIPT).read()
    model = script[:script.index('new loading stage "inversion"')]
    search = script[:script.index("// The replay")] + "bye;\n"
    replay = model + script[script.index('new loading stage "replay"'):script.rindex("output support reactions")] + \
        "bye;\n"
    return search, replay


SEARCH, REPLAY = inverse_scripts()


def base_inverse(folder):
    kinds.prepare_fixtures(folder, [INVERSE_LAYER, "inverse_settings_surface_target.txt",
                                    "inverse_settings_target_motions.txt", "inverse_settings_target_nodes.txt"])


def base_forces(folder):
    """The layer file with the forces the inverse motion found in it."""
    base_inverse(folder)
    status, out = kinds.run(folder, SEARCH)
    assert status == 0, out


# The wave-field generator, which writes the DRM motions of a wave field
# into the layer file the user made.
WAVE = ('include "drm_wave_column.zuv";\ngenerate domain reduction method motion file from '
        'wave field No 1 in direction ux soil_surface at z = 2*m hdf5_file = "drm_wave_layer.h5";\nbye;\n')


def base_wave_layer(folder):
    kinds.prepare_fixtures(folder, ["drm_wave_column.zuv", "drm_wave_layer.h5", "wave_acc.txt", "wave_dis.txt",
                                    "wave_soil.txt"])


# kind: the file read, the script, the file whose numbers are compared (and
# which of its datasets: None for all; no file: the status alone, the values
# checked by the digests the file keeps), the base folder, the dataset given
# each form. Every statement that reads an HDF5 file, or writes into one.
KINDS = {
    "random_field": ("rf.h5", RF, "out.h5", None, kinds.base_random_field, "PC"),
    "random_field_basis": ("rf.h5", RF_BASIS, "basis.h5", None, kinds.base_random_field, "PC"),
    "triple_product": ("sparse.h5", 'add triple product No 5 from hdf5_file = "sparse.h5";\nbye;\n', None, None,
                       kinds.base_products, "Triple Product"),
    "double_product": ("double.h5", 'add double product No 6 from hdf5_file = "double.h5";\nbye;\n', None, None,
                       kinds.base_products, "Double Product"),
    "drm": ("drm.h5", kinds.DRM_READ, "drm_column_shaking.h5.zuvoutput", RESULTS, kinds.base_drm, "Accelerations"),
    "drm_forces": (INVERSE_LAYER, REPLAY, "inverse_column_replay.h5.zuvoutput", RESULTS, base_forces, "DRM Forces"),
    "inclined": ("layer.h5", kinds.INCLINED, "layer.h5", None, kinds.base_inclined, "Coordinates"),
    "inverse": (INVERSE_LAYER, SEARCH, INVERSE_LAYER, None, base_inverse, "DRM Nodes"),
    "wave_layer": ("drm_wave_layer.h5", WAVE, "drm_wave_layer.h5", None, base_wave_layer, "DRM Nodes"),
    "combine": ("cube_down.h5.zuvoutput", kinds.COMBINE, "combined.h5.zuvoutput", RESULTS, kinds.base_cases,
                "Model/Nodes/Generalized_Displacements"),
}
# The kinds the forms of the first rounds were tried on (a form of FORMS
# whose kinds are None is tried on these; the forms of the storage's
# blocks, filters and user blocks on every kind).
FIRST_KINDS = ["random_field", "drm", "inclined", "combine"]
# Whether a rewrite keeps the digests of the datasets it writes in their own
# type (the kinds whose runs give no file of numbers: the digest then tells
# the values read from the values written).
DIGESTS = False


def contents(path):
    """Every dataset of a file read as h5py reads it: (name, values, dtype)."""
    items = []
    with h5py.File(path, "r") as f:
        def visit(name, obj):
            if isinstance(obj, h5py.Dataset):
                items.append((name, obj[()], obj.dtype))
        f.visititems(visit)
    return items


def rewrite(path, form=None, target=None, libver="earliest", every=None, userblock=0, values_last=False,
            digests=None, file_options=None, sizes=None):
    """The file written anew by h5py (no attribute kept but the digest, where
    `digests` (or DIGESTS) asks and the values keep their type): each
    dataset as it is, `target` written by `form(file, name, values)`, every
    numeric dataset of more than one value by `every(file, name, values)`
    where given; with a user block of `userblock` bytes and the other
    options of the file `file_options` (its file space), or with addresses
    and lengths of the bytes `sizes` gives. `values_last`: every
    dataset made first and its values written after, in turn, so that the
    last one's values end the file."""
    items = contents(path)
    keep = DIGESTS if digests is None else digests
    kept = {}
    if keep:
        with h5py.File(path, "r") as f:
            kept = {n: (f[n].attrs["VESK digest"], f[n].dtype) for n, v, d in items if "VESK digest" in f[n].attrs}
    later = []
    if sizes is not None:
        # (The bytes of the file's addresses and lengths, which h5py's File
        # does not take.)
        creation = h5py.h5p.create(h5py.h5p.FILE_CREATE)
        creation.set_sizes(*sizes)
        opened = h5py.File(h5py.h5f.create((path + ".new").encode(), h5py.h5f.ACC_TRUNC, fcpl=creation))
    else:
        opened = h5py.File(path + ".new", "w", libver=libver, userblock_size=userblock, **(file_options or {}))
    with opened as f:
        for name, values, dtype in items:
            if isinstance(values, numpy.ndarray) and values.dtype.kind == "O":
                values = numpy.array([v if isinstance(v, bytes) else str(v).encode() for v in values.ravel()])
            elif isinstance(values, bytes):
                values = numpy.bytes_(values)
            if name == target and form is not None:
                form(f, name, values)
            elif every is not None and isinstance(values, numpy.ndarray) and values.size > 1 and \
                    values.dtype.kind in "iuf":
                every(f, name, values)
            elif values_last and isinstance(values, numpy.ndarray) and values.size > 0:
                f.create_dataset(name, shape=values.shape, dtype=values.dtype)
                later.append((name, values))
            else:
                f.create_dataset(name, data=values)
            if name in kept and name in f and f[name].dtype == kept[name][1]:
                f[name].attrs["VESK digest"] = kept[name][0]
        for name, values in later:
            f[name][...] = values
    os.replace(path + ".new", path)


def layout_address(path, name):
    with h5py.File(path, "r") as f:
        return h5py.h5o.get_info(f[name].id).addr


def change_chunk_extent(path, name, old, new):
    """One chunk extent of the dataset's layout message changed (the oldest
    format's message holds the extents and the value's bytes as 4-byte
    numbers)."""
    with h5py.File(path, "r") as f:
        width = f[name].dtype.itemsize
    data = bytearray(open(path, "rb").read())
    at = data.find(struct.pack("<%dI" % (len(old) + 1), *old, width), layout_address(path, name))
    assert at >= 0, "the layout message of %s is not found" % name
    data[at:at + 4 * len(new)] = struct.pack("<%dI" % len(new), *new)
    open(path, "wb").write(bytes(data))


# ---- the forms --------------------------------------------------------------

# Kinds whose statement only reads the file (it follows a link to another
# file's object as the library does), and those that write into it or take
# what they write from it (which refuse such a link on their way).
# (The groups of datasets of the user's that forms add.)
USER_GROUPS = ("User", "Moved")
READERS = ["random_field", "random_field_basis", "triple_product", "double_product", "drm", "drm_forces"]
WRITERS = ["inclined", "inverse", "wave_layer", "combine"]


def extra_datasets(libver):
    """Datasets of the user's beside the ones the statement reads, in the
    types and forms other programs give them: texts of variable length
    (h5py's own type for every text: a note, a log grown line by line in
    h5py's chunks of 1024) unfiltered in chunks and compressed, a compound
    holding such a text, sequences of variable length, object and region
    references, an enumeration, texts of fixed length, and floating-point
    numbers of 16, 32, 64 bits, long doubles and big-endian doubles; each
    file rewritten in `libver`'s format. Each is read as the library reads
    it: the statement does not read them."""
    def apply(path, name):
        rewrite(path, libver=libver)
        text = h5py.string_dtype()
        texts = numpy.array(["case by hand", "checked", "", "seen"] * 8, dtype=object)
        with h5py.File(path, "r+") as f:
            g = f.create_group("User")
            g.create_dataset("notes_chunks_1", data=texts, dtype=text, chunks=(1,), maxshape=(None,))
            g.create_dataset("notes_chunks_16_gzip", data=texts, dtype=text, chunks=(16,), compression="gzip")
            log = g.create_dataset("log", shape=(0,), maxshape=(None,), dtype=text)
            for line in ("mesh from the mesher", "layer picked", "checked"):
                log.resize((log.shape[0] + 1,))
                log[-1] = line
            pair = numpy.dtype([("n", "<i4"), ("what", text)])
            pairs = numpy.array([(k, "entry %d" % k) for k in range(5)], dtype=pair)
            g.create_dataset("compound_chunks_1", data=pairs, chunks=(1,))
            g.create_dataset("compound_chunks_2_gzip", data=pairs, chunks=(2,), compression="gzip", shuffle=True)
            sequence = h5py.vlen_dtype(numpy.dtype("i4"))
            d = g.create_dataset("sequences", shape=(3,), dtype=sequence, chunks=(1,))
            for k in range(3):
                d[k] = numpy.arange(k + 1, dtype="i4")
            d = g.create_dataset("objects", shape=(2,), dtype=h5py.ref_dtype, chunks=(1,))
            d[0] = g["sequences"].ref
            d = g.create_dataset("regions", shape=(2,), dtype=h5py.regionref_dtype, chunks=(1,))
            d[0] = g["sequences"].regionref[0:2]
            colour = h5py.enum_dtype({"red": 0, "green": 1}, basetype="i1")
            g.create_dataset("enum", data=numpy.array([0, 1, 1], dtype="i1"), dtype=colour, chunks=(2,))
            g.create_dataset("fixed_texts", data=numpy.array([b"abc", b"de"], dtype="S4"), chunks=(1,))
            g.create_dataset("bools", data=numpy.array([True, False, True]), chunks=(2,))
            g.create_dataset("complex", data=numpy.array([1 + 2j, 3 - 4j, 0.5j]), chunks=(1,))
            for kind in ("f2", "f4", "f8", "g", ">f8"):
                g.create_dataset("floats_" + kind.replace(">", "be_"), data=numpy.linspace(0.1, 2.0, 7).astype(kind),
                                 chunks=(3,))
    return apply


def external_links_read(path, name):
    """Each numeric dataset moved into a file beside it and reached by an
    external link at its own path."""
    rewrite(path)
    other = os.path.join(os.path.dirname(path), "values.h5")
    with h5py.File(path, "a") as f, h5py.File(other, "w") as o:
        names = []
        f.visititems(lambda n, ob: names.append(n) if isinstance(ob, h5py.Dataset) and ob.dtype.kind in "iuf"
                     else None)
        for n in names:
            o.create_dataset(n, data=f[n][()])
            for key, value in f[n].attrs.items():
                o[n].attrs[key] = value
            del f[n]
            f[n] = h5py.ExternalLink("values.h5", "/" + n)


def linked_through(damage=None, hops=1, missing=False):
    """The dataset reached through `hops` external links to files beside
    it (the last holding its values): damaged in the last file by
    `damage(file, dataset)`, or the last file missing."""
    def apply(path, name):
        def form(f, name, values):
            folder = os.path.dirname(f.filename)
            for hop in range(hops, 0, -1):
                with h5py.File(os.path.join(folder, "hop%d.h5" % hop), "w", libver="earliest") as h:
                    if hop == hops:
                        h.create_dataset("d", data=values, chunks=values.shape, maxshape=(None,) * values.ndim)
                    else:
                        h["d"] = h5py.ExternalLink("hop%d.h5" % (hop + 1), "/d")
            f[name] = h5py.ExternalLink("hop1.h5", "/d")
        rewrite(path, form, name)
        last = os.path.join(os.path.dirname(path), "hop%d.h5" % hops)
        if missing:
            os.remove(last)
        elif damage is not None:
            damage(last, "d")
    return apply


def grown_chunk_extent(path, name):
    shape = h5py.File(path, "r")[name].shape
    change_chunk_extent(path, name, shape, shape[:-1] + (shape[-1] + 1,))


def analysis_options_given(path, name):
    """The case file as the program wrote it, its reserved texts
    Analysis_Options (of variable length, in chunks of one) given a value by
    h5py."""
    shutil.copy(path + ".vesk", path)
    with h5py.File(path, "r+") as f:
        f["Analysis_Options"][0] = "x"


# The datasets of a random-field file that its reader for the basis alone
# does not read.
BASIS_UNREAD = ("Random Variables", "PC Coefficients", "Marginal Mean", "Marginal Variance", "Correlation",
                "Marginal Distributions", "KL Eigenvalues", "Captured Variance")


def unread_as(dtype):
    """The float datasets the basis reader does not read stored as `dtype`."""
    def apply(path, name):
        rewrite(path, every=lambda f, n, v: f.create_dataset(
            n, data=v.astype(dtype) if n in BASIS_UNREAD and v.dtype.kind == "f" else v), digests=False)
    return apply


def mesh_parts_as(dtype, shift):
    """The model's parts that combine compares in every case file (the
    element's nodes, the nodes' coordinates) stored as `dtype` in both case
    files, the later file's given another mesh (`shift` added)."""
    def apply(path, name):
        later = os.path.join(os.path.dirname(path), "cube_side.h5.zuvoutput")
        for file, by in ((path, 0), (later, shift)):
            with h5py.File(file, "a") as f:
                for part in ("Model/Elements/Connectivity", "Model/Nodes/Coordinates"):
                    v = f[part][()]
                    del f[part]
                    f.create_dataset(part, data=(v + numpy.array(by).astype(v.dtype)).astype(dtype))
    return apply


def mesh_part_unreadable(path, name):
    """The later case file's coordinates in one gzip chunk whose stream is
    not deflate's (the library cannot expand it)."""
    later = os.path.join(os.path.dirname(path), "cube_side.h5.zuvoutput")
    with h5py.File(later, "a") as f:
        v = f["Model/Nodes/Coordinates"][()]
        del f["Model/Nodes/Coordinates"]
        d = f.create_dataset("Model/Nodes/Coordinates", data=v, chunks=v.shape, compression="gzip")
        d.id.write_direct_chunk((0,) * v.ndim, bytes(range(40)), 0)


def soft_linked_to(kind):
    """A soft link at the dataset's path to a link to the same values in
    another file (`kind` "other_file"), or to a group ("group")."""
    def apply(path, name):
        rewrite(path)
        folder = os.path.dirname(path)
        with h5py.File(path, "a") as f:
            if kind == "other_file":
                with h5py.File(os.path.join(folder, "values.h5"), "w") as o:
                    o["d"] = f[name][()]
                    for key, value in f[name].attrs.items():
                        o["d"].attrs[key] = value
                f["Elsewhere"] = h5py.ExternalLink("values.h5", "/d")
            else:
                f.create_group("Elsewhere")
            del f[name]
            f[name] = h5py.SoftLink("/Elsewhere")
    return apply


def soft_linked(path, name):
    """The dataset moved to another group, a soft link left at its path."""
    rewrite(path)
    with h5py.File(path, "a") as f:
        f.move(name, "/Moved/" + name.replace("/", "_"))
        f[name] = h5py.SoftLink("/Moved/" + name.replace("/", "_"))



def chunked(**options):
    def form(f, name, values):
        f.create_dataset(name, data=values, **options)
    return form


def unfiltered_chunk_extent(path, name):
    """A resizable dataset in chunks of two columns (or half its rows), stored
    without a filter, whose chunk extent then grows by one: the library reads
    the bytes after each chunk as its values."""
    with h5py.File(path, "r") as f:
        shape = f[name].shape
    chunk = shape[:-1] + (2,) if len(shape) > 1 and shape[-1] > 3 else (max(1, shape[0] // 2),) + shape[1:]
    rewrite(path, chunked(chunks=chunk, maxshape=(None,) * len(shape)), name)
    change_chunk_extent(path, name, chunk, chunk[:-1] + (chunk[-1] + 1,))


def virtual(source):
    """A virtual dataset over `source`: "self" (itself), "missing" (a file
    then removed), "damaged" (a file whose chunk extent is then changed)."""
    def form(f, name, values):
        layout = h5py.VirtualLayout(shape=values.shape, dtype=values.dtype)
        if source == "self":
            layout[...] = h5py.VirtualSource(".", name, shape=values.shape)
        else:
            with h5py.File(os.path.join(os.path.dirname(f.filename), "source.h5"), "w", libver="earliest") as s:
                s.create_dataset("d", data=values, chunks=values.shape, maxshape=(None,) * values.ndim)
            layout[...] = h5py.VirtualSource("source.h5", "d", shape=values.shape)
        f.create_virtual_dataset(name, layout, fillvalue=0)
    return form


def virtual_form(source):
    def apply(path, name):
        rewrite(path, virtual(source), name, libver="latest")
        folder = os.path.dirname(path)
        if source == "missing":
            os.remove(os.path.join(folder, "source.h5"))
        elif source == "damaged":
            shape = h5py.File(os.path.join(folder, "source.h5"), "r")["d"].shape
            change_chunk_extent(os.path.join(folder, "source.h5"), "d", shape, shape[:-1] + (shape[-1] + 1,))
    return apply


def external_form(how):
    """External raw storage: a file of half the bytes, /dev/zero, a FIFO."""
    def apply(path, name):
        folder = os.path.dirname(path)

        def form(f, name, values):
            raw = numpy.ascontiguousarray(values).tobytes()
            target = os.path.join(folder, "raw.bin")
            if how == "short":
                open(target, "wb").write(raw[:len(raw) // 2])
            elif how == "fifo":
                os.mkfifo(target)
            else:
                target = "/dev/zero"
            f.create_dataset(name, shape=values.shape, dtype=values.dtype, external=[(target, 0, len(raw))])
        rewrite(path, form, name)
    return apply


def deflate_bomb(path, name):
    """One chunk of the whole dataset, compressed, whose stream expands to
    64 MiB (the chunk's values take a few kilobytes), in the latest format."""
    expander = zlib.compressobj(9)
    stream = b"".join(expander.compress(bytes(1 << 24)) for _ in range(4)) + expander.flush()

    def form(f, name, values):
        d = f.create_dataset(name, shape=values.shape, dtype=values.dtype, chunks=values.shape, compression="gzip")
        d.id.write_direct_chunk((0,) * values.ndim, stream, 0)
    rewrite(path, form, name, libver="latest")


def notes(path, name):
    """A dataset of texts of variable length added (as h5py writes a str)."""
    with h5py.File(path, "r+") as f:
        f["Notes"] = "checked by J. Smith"


def plain(**options):
    """Every dataset of more than one value written so."""
    libver = options.pop("libver", "earliest")

    def apply(path, name):
        rewrite(path, libver=libver, every=chunked(**options))
    return apply


def lzf(path, name):
    rewrite(path, chunked(chunks=True, compression="lzf"), name)


def external_link(path, name):
    """The dataset an external link to the same values in another file."""
    def form(f, name, values):
        with h5py.File(os.path.join(os.path.dirname(f.filename), "source.h5"), "w") as s:
            s["d"] = values
        f[name] = h5py.ExternalLink("source.h5", "/d")
    rewrite(path, form, name)


def rows_beyond_stored(path, name):
    """A resizable dataset in the oldest format whose row count is made 2^32
    rows larger by one byte: the file stores a few rows of it."""
    rewrite(path, chunked(chunks=True, maxshape=(None, None)), name)
    with h5py.File(path, "r") as f:
        shape = f[name].shape
    data = bytearray(open(path, "rb").read())
    at = data.find(struct.pack("<QQ", *shape), layout_address(path, name))
    assert at >= 0, "the dataspace of %s is not found" % name
    data[at + 4] = 1
    open(path, "wb").write(bytes(data))


def sparse_dataset(path, name):
    """A dataset of 100000 x 100 values in chunks of one value, of which the
    file stores 1000 (the rest read as the fill value), added to the file as
    vesk wrote it."""
    shutil.copy(path + ".vesk", path)
    with h5py.File(path, "r+") as f:
        peaks = f.create_dataset("Postprocessing/Peaks", shape=(100000, 100), dtype="f4", chunks=(1, 1))
        draw = numpy.random.default_rng(0)
        for _ in range(1000):
            peaks[draw.integers(100000), draw.integers(100)] = 1.0


def name_heap_byte(path, name):
    """The random-field file of the fixtures with one byte of the root
    group's heap of names changed: the name of "KL Eigenvalues" cannot be
    read (a file of an earlier layout lacks the dataset)."""
    shutil.copy(os.path.join(FIXTURES, "random_field_shared_globals.h5"), path)
    data = bytearray(open(path, "rb").read())
    data[1201] ^= 0x81
    open(path, "wb").write(bytes(data))


def no_nodes(path, name):
    """A layer file whose "DRM Nodes" and "Coordinates" list no node."""
    rewrite(path, lambda f, n, v: f.create_dataset(n, data=v[:0]), "Coordinates")
    rewrite(path, lambda f, n, v: f.create_dataset(n, data=v[:0]), "DRM Nodes")


def quarter_chunks(values):
    """Chunks of a quarter of the rows (at least one), whole in the other
    dimensions: four chunks or more in one leaf of the chunk index."""
    return (max(1, values.shape[0] // 4),) + values.shape[1:]


def chunk_not_written(path, name):
    """The dataset in chunks of a quarter of its rows, its second chunk never
    written (the library reads it as the fill value, 0)."""
    def form(f, name, values):
        chunk = quarter_chunks(values)
        d = f.create_dataset(name, shape=values.shape, dtype=values.dtype, chunks=chunk, maxshape=values.shape)
        for first in range(0, values.shape[0], chunk[0]):
            if first != chunk[0]:
                d[first:first + chunk[0]] = values[first:first + chunk[0]]
    rewrite(path, form, name)


def chunk_index_leaf(path, name):
    """The file's bytes, where the entries of the leaf of the dataset's chunk
    index (the oldest format's tree: a key of a chunk's size, its filter mask
    and its offsets, the value's bytes last, then the chunk's address) begin,
    and the bytes of a key."""
    with h5py.File(path, "r") as f:
        d = f[name]
        rank = d.ndim
        addresses = {d.id.get_chunk_info(i).byte_offset for i in range(d.id.get_num_chunks())}
    data = bytearray(open(path, "rb").read())
    key = 8 + 8 * (rank + 1)
    at = data.find(b"TREE")
    while at >= 0:
        entries = struct.unpack("<H", data[at + 6:at + 8])[0]
        children = [struct.unpack("<Q", data[at + 24 + e * (key + 8) + key:at + 24 + e * (key + 8) + key + 8])[0]
                    for e in range(entries)]
        if data[at + 4] == 1 and data[at + 5] == 0 and entries > 1 and set(children) <= addresses:
            return data, at + 24, key
        at = data.find(b"TREE", at + 1)
    raise AssertionError("the chunk index of %s is not found" % name)


def indexed_form(change, compression="gzip"):
    """The dataset in compressed chunks of a quarter of its rows (or through
    `compression`: None, none), in the oldest format, its chunk index then
    changed by `change(data, entries, key bytes)`."""
    def apply(path, name):
        rewrite(path, lambda f, n, v: f.create_dataset(n, data=v, chunks=quarter_chunks(v), compression=compression),
                name)
        data, entries, key = chunk_index_leaf(path, name)
        change(data, entries, key)
        open(path, "wb").write(bytes(data))
    return apply


def key_value_offset(data, entries, key):
    """The second entry's offset in the bytes of a value (always 0) made 8:
    the library's search of the index passes the chunk by."""
    second = entries + key + 8
    data[second + key - 8] ^= 8


def same_bytes(data, entries, key):
    """The second entry given the first one's size and address: one chunk
    listed at two places of the dataset."""
    second = entries + key + 8
    data[second:second + 4] = data[entries:entries + 4]
    data[second + key:second + key + 8] = data[entries + key:entries + key + 8]


def key_bound(data, entries, key):
    """The leaf's last key (the bound after its last chunk, which no chunk
    takes) made the first chunk's: the library's search of the index finds
    no chunk past it, and reads the last one as the fill value."""
    count = struct.unpack("<H", data[entries - 18:entries - 16])[0]
    last = entries + count * (key + 8)
    data[last:last + key] = data[entries:entries + key]


def group_sibling(path, name):
    """The right sibling of the first node of a group's tree of links made
    an address inside no file: each name is found, and the library's walk
    of the group fails."""
    data = bytearray(open(path, "rb").read())
    at = data.find(b"TREE")
    while at >= 0 and data[at + 4] != 0:
        at = data.find(b"TREE", at + 1)
    assert at >= 0, "no tree of a group's links in %s" % path
    data[at + 23] ^= 0x35
    open(path, "wb").write(bytes(data))


def scale_offset(path, name):
    """The dataset stored by the scale-offset filter, to 6 decimal digits
    (a lossy filter that h5repack gives a file on request), then shuffled
    and compressed: a valid file, which reads as its rounded values."""
    rewrite(path, chunked(chunks=True, scaleoffset=6, shuffle=True, compression="gzip"), name)


def unread_external_links(path, name):
    """Links to objects of other files that no statement reads: one to a
    dataset of a file beside it, one to a file that is not there."""
    folder = os.path.dirname(path)
    with h5py.File(os.path.join(folder, "other.h5"), "w") as o:
        o["x"] = numpy.arange(3.0)
    with h5py.File(path, "r+") as f:
        f["notes"] = h5py.ExternalLink("other.h5", "/x")
        f["gone"] = h5py.ExternalLink("missing.h5", "/x")


def reduced_precision(path, name):
    """The dataset stored as the library's reduced-precision floats (4 bytes,
    24 significant bits from bit 8: 15 of mantissa, 8 of exponent), packed
    by the n-bit filter: a form the library writes on request, whose values
    keep fewer bits than single precision."""
    def form(f, name, values):
        values = numpy.ascontiguousarray(values.astype(numpy.float32))
        t = h5py.h5t.IEEE_F32LE.copy()
        t.set_fields(23, 15, 8, 0, 15)
        t.set_precision(24)
        t.set_offset(8)
        creation = h5py.h5p.create(h5py.h5p.DATASET_CREATE)
        creation.set_chunk(tuple(min(5, n) for n in values.shape))
        creation.set_filter(5, 0, ())  # n-bit
        d = h5py.h5d.create(f.id, name.encode(), t, h5py.h5s.create_simple(values.shape), dcpl=creation)
        d.write(h5py.h5s.ALL, h5py.h5s.ALL, values)
    rewrite(path, form, name)


# ---- the forms of the storage's blocks, filters and user blocks --------------

def numeric_sets(path):
    """(name, shape, dtype) of each numeric dataset of more than one value."""
    return [(n, v.shape, d) for n, v, d in contents(path)
            if isinstance(v, numpy.ndarray) and v.size > 1 and d.kind in "iuf"]


def float64_copy(path, name):
    """Every numeric dataset stored as 64-bit floats, integers too (as a
    program that keeps every number a double writes them): the library
    converts each to the type read."""
    rewrite(path, every=lambda f, n, v: f.create_dataset(n, data=v.astype("<f8")), digests=False)


def userblock_end(block):
    """The file with a user block of `block` bytes, its datasets contiguous
    and its last dataset's values ending the file (the last bytes of a file
    are often metadata: a check that took the block off twice refused only a
    file of values last)."""
    def apply(path, name):
        rewrite(path, userblock=block, values_last=True)
        with h5py.File(path, "r") as f:
            ends = [f[n].id.get_offset() + f[n].id.get_storage_size() for n, _, _ in contents(path)
                    if f[n].id.get_offset() is not None]
        assert max(ends) == os.path.getsize(path), "%s: its last values end at %d of %d bytes" % (
            path, max(ends), os.path.getsize(path))
    return apply


def userblock_chunks(path, name):
    """A user block of 1024 bytes before a file of the latest format, every
    numeric dataset in compressed chunks (the library's addresses of chunks
    and of contiguous blocks count from different origins)."""
    rewrite(path, libver="latest", userblock=1024,
            every=lambda f, n, v: f.create_dataset(n, data=v, chunks=quarter_chunks(v), compression="gzip"))


def data_address(path, name):
    """Where the dataset's values begin (its block, or its first chunk)."""
    with h5py.File(path, "r") as f:
        d = f[name].id
        return d.get_offset() if f[name].chunks is None else d.get_chunk_info(0).byte_offset


def set_contiguous(path, name, address=None, size=None):
    """The address and the size in the dataset's layout message (the oldest
    format's contiguous layout: its address, then its size) set, where
    given."""
    with h5py.File(path, "r") as f:
        old = f[name].id.get_offset()
        held = f[name].id.get_storage_size()
    data = bytearray(open(path, "rb").read())
    at = data.find(struct.pack("<QQ", old, held), layout_address(path, name))
    assert at >= 0, "the layout message of %s is not found" % name
    struct.pack_into("<QQ", data, at, old if address is None else address, held if size is None else size)
    open(path, "wb").write(bytes(data))


def other_set(path, name, chunked=False):
    """Another numeric dataset of the file: the one whose values begin
    first (of those in chunks, where `chunked`)."""
    with h5py.File(path, "r") as f:
        others = [(data_address(path, n), n) for n, _, _ in numeric_sets(path)
                  if n != name and (f[n].chunks is not None) == chunked]
    assert others, "%s has no other dataset" % path
    return min(others)[1]


def storage_size(path, name):
    with h5py.File(path, "r") as f:
        return f[name].id.get_storage_size()


def overlap(onto):
    """The dataset's values (contiguous) set at the address of another
    dataset's values ("values"), of a chunk of another dataset ("chunk"),
    or of another dataset's object header ("header"): both read the same
    bytes. (Where the dataset's values from there would pass the end of the
    file, the other's values are set at the dataset's instead.) Or, of the
    dataset's values and the block that follows them or that they follow
    (the values written after every object is made, one block after the
    other), the later set to begin at the other's last byte ("last byte"):
    they share that byte alone."""
    def chunked(which):
        return lambda f, n, v: f.create_dataset(n, data=v, chunks=quarter_chunks(v), compression="gzip") \
            if n == which else f.create_dataset(n, data=v)

    def apply(path, name):
        if onto == "last byte":
            rewrite(path, values_last=True)
            with h5py.File(path, "r") as f:
                blocks = {n: (f[n].id.get_offset(), f[n].id.get_storage_size()) for n, _, _ in numeric_sets(path)
                          if f[n].chunks is None}
            start, size = blocks[name]
            after = [n for n, (a, s) in blocks.items() if a == start + size]
            before = [n for n, (a, s) in blocks.items() if a + s == start]
            assert after or before, "no block of values beside those of %s" % name
            first, later = (name, after[0]) if after else (before[0], name)
            set_contiguous(path, later, address=blocks[first][0] + blocks[first][1] - 1)
            return
        original = path + ".original"
        shutil.copy(path, original)
        if onto == "chunk":
            other = [n for n, _, _ in numeric_sets(path) if n != name][0]
            rewrite(path, every=chunked(other))
        else:
            rewrite(path)
            other = other_set(path, name)
        address = layout_address(path, other) if onto == "header" else data_address(path, other)
        if address + storage_size(path, name) <= os.path.getsize(path) or onto == "header":
            set_contiguous(path, name, address=address)
        else:
            if onto == "chunk":
                shutil.copy(original, path)
                rewrite(path, every=chunked(name))
            set_contiguous(path, other, address=data_address(path, name))
        os.remove(original)
    return apply


def chunk_overlap(path, name):
    """Every numeric dataset in chunks of a quarter of its rows (the oldest
    format, no filter), the entry of the dataset's second chunk in its index
    given the address of another dataset's first chunk."""
    rewrite(path, every=lambda f, n, v: f.create_dataset(n, data=v, chunks=quarter_chunks(v)))
    address = data_address(path, other_set(path, name, chunked=True))
    data, entries, key = chunk_index_leaf(path, name)
    second = entries + key + 8
    struct.pack_into("<Q", data, second + key, address)
    open(path, "wb").write(bytes(data))


def hard_link(path, name):
    """A second name of the dataset (a hard link, as valid HDF5 allows): one
    object, not two in the same bytes."""
    rewrite(path)
    with h5py.File(path, "r+") as f:
        f["Another name"] = f[name]


def case_link(which="first", group=False, lossy=False):
    """Hard links in the case files: a second name of the summed dataset
    ("Another name", which sorts before "Model") in the first file, in the
    later one or in both (`which`), or a second name of the group that holds
    it (`group`); the first file's datasets stored by the lossy scale-offset
    filter (`lossy`: the combined file makes its summed datasets anew)."""
    def apply(path, name):
        later = os.path.join(os.path.dirname(path), "cube_side.h5.zuvoutput")
        if lossy:
            scale_offset(path, name)
        for each in {"first": [path], "later": [later], "both": [path, later]}[which]:
            if not lossy or each != path:
                rewrite(each)
            with h5py.File(each, "r+") as f:
                if group:
                    f["A group"] = f[os.path.dirname(name)]
                else:
                    f["Another name"] = f[name]
    return apply


def summed_as_one(path, name):
    """The first file's accelerations made a second name of its
    displacements (one dataset of the same extents under both names): the
    later file's sums of the two differ, and one dataset holds one of them."""
    rewrite(path)
    with h5py.File(path, "r+") as f:
        del f["Model/Nodes/Generalized_Accelerations"]
        f["Model/Nodes/Generalized_Accelerations"] = f[name]


def filter_parameter(filter_name, value, k=0, make=None, **options):
    """The dataset in chunks through the filters of `options` (or as
    `make(file, name, values)` makes it), then the parameter k of
    `filter_name` (its name's bytes lead to it in the pipeline message: the
    name padded to 8 bytes, then the parameters) set to `value(dataset)`."""
    def apply(path, name):
        rewrite(path, make or (lambda f, n, v: f.create_dataset(n, data=v, chunks=quarter_chunks(v), **options)),
                name)
        with h5py.File(path, "r") as f:
            new = value(f[name])
        data = bytearray(open(path, "rb").read())
        key = filter_name.encode() + b"\0"
        at = data.find(key, layout_address(path, name))
        assert at >= 0, "no %s filter in %s" % (filter_name, name)
        first = at + (len(key) + 7) // 8 * 8 + 4 * k
        data[first:first + 4] = struct.pack("<I", new)
        open(path, "wb").write(bytes(data))
    return apply


def chunk_values(d):
    """The values of a chunk of the dataset `d`."""
    return int(numpy.prod(d.chunks))


def first_integers(change):
    """`change(path, name)` made to the file's first dataset of integers (a
    filter of integers alone)."""
    def apply(path, name):
        change(path, [n for n, _, d in numeric_sets(path) if d.kind in "iu"][0])
    return apply


def skipped_short_chunk(latest=False, each=None):
    """Shuffle and gzip chunks (`each`: their extents, else a quarter of the
    rows), the second written with a filter mask that skips deflate but not
    the shuffle, in half a chunk's bytes: the shuffle keeps the size, and
    the library would copy a whole chunk out of the half."""
    def apply(path, name):
        chunks = each or quarter_chunks
        rewrite(path, lambda f, n, v: f.create_dataset(n, data=v, chunks=chunks(v), shuffle=True, compression="gzip"),
                name, libver="latest" if latest else "earliest")
        with h5py.File(path, "r+") as f:
            d = f[name]
            offset = d.id.get_chunk_info(1).chunk_offset
            half = d.dtype.itemsize * int(numpy.prod(d.chunks)) // 2
            d.id.write_direct_chunk(offset, bytes(range(256)) * (half // 256) + bytes(range(half % 256)),
                                    filter_mask=2)
    return apply


def skipped_whole_chunk(path, name):
    """Shuffle and gzip chunks of one value each (many: the library is asked
    for each by its place), every other written with its deflate skipped,
    as the library itself stores a chunk deflate would make larger: valid."""
    def form(f, n, v):
        d = f.create_dataset(n, data=v, chunks=(1,) * v.ndim, shuffle=True, compression="gzip")
        for i, index in enumerate(numpy.ndindex(*v.shape)):
            if i % 2:
                d.id.write_direct_chunk(index, numpy.ascontiguousarray(v[index]).tobytes(), filter_mask=2)
    rewrite(path, form, name, libver="latest")


def nbit_chunks(f, n, v, deflate=True):
    """The dataset in chunks through the n-bit filter at its type's own
    precision (and gzip)."""
    creation = h5py.h5p.create(h5py.h5p.DATASET_CREATE)
    creation.set_chunk(quarter_chunks(v))
    creation.set_filter(h5py.h5z.FILTER_NBIT, 0, ())
    if deflate:
        creation.set_deflate(4)
    raw = numpy.ascontiguousarray(v)
    parent = f.require_group(os.path.dirname(n) or "/")
    d = h5py.h5d.create(parent.id, os.path.basename(n).encode(), h5py.h5t.py_create(raw.dtype),
                        h5py.h5s.create_simple(raw.shape), dcpl=creation)
    d.write(h5py.h5s.ALL, h5py.h5s.ALL, raw)


def nbit_full(path, name):
    """Every numeric dataset through the n-bit filter at its type's full
    precision (nothing to pack: stored as it is), then gzip: valid."""
    rewrite(path, every=nbit_chunks)


def scaleoffset_ints(path, name):
    """Every integer dataset through the scale-offset filter, lossless (its
    bits found by the library): valid."""
    rewrite(path, every=lambda f, n, v: f.create_dataset(n, data=v, chunks=quarter_chunks(v), scaleoffset=0)
            if v.dtype.kind in "iu" else f.create_dataset(n, data=v))


def repacked(*filters):
    """The file as h5repack writes it through `filters` (its -f options)."""
    def apply(path, name):
        rewrite(path)
        options = [word for f in filters for word in ("-f", f)]
        subprocess.run(["h5repack"] + options + [path, path + ".packed"], check=True, capture_output=True)
        os.replace(path + ".packed", path)
    return apply


def scaleoffset_parameter(value, k):
    """The first integer dataset of the file through scale-offset, its
    parameter k (the scale type, the bits of a value, the count of a
    chunk's values, the class, the value's bytes, its sign, its byte order)
    set to `value(dataset)`."""
    return first_integers(filter_parameter("scaleoffset", value, k=k, scaleoffset=0))


def nbit_parameter(value, k):
    """The n-bit filter's parameter k (the count of parameters, whether the
    values are kept whole, the count of a chunk's values, the class, the
    value's bytes, its byte order, its precision, its first bit) set to
    `value(dataset)`."""
    return filter_parameter("nbit", value, k=k, make=lambda f, n, v: nbit_chunks(f, n, v, deflate=False))


def deflate_short(path, name):
    """One gzip chunk whose stream expands to half a chunk's bytes."""
    def form(f, n, v):
        chunk = quarter_chunks(v)
        d = f.create_dataset(n, data=v, chunks=chunk, compression="gzip")
        half = numpy.ascontiguousarray(v[chunk[0]:2 * chunk[0]]).tobytes()[:d.dtype.itemsize *
                                                                             int(numpy.prod(chunk)) // 2]
        d.id.write_direct_chunk((chunk[0],) + (0,) * (v.ndim - 1), zlib.compress(half, 6), 0)
    rewrite(path, form, name)


def key_at_extent(path, name):
    """The oldest index's last entry moved to the dataset's extent (the index
    stays in order): a chunk off the grid."""
    rewrite(path, lambda f, n, v: f.create_dataset(n, data=v, chunks=quarter_chunks(v), compression="gzip"), name)
    with h5py.File(path, "r") as f:
        rows = f[name].shape[0]
    data, entries, key = chunk_index_leaf(path, name)
    count = struct.unpack("<H", data[entries - 18:entries - 16])[0]
    last = entries + (count - 1) * (key + 8)
    struct.pack_into("<Q", data, last + 8, rows)
    open(path, "wb").write(bytes(data))


def one_chunk_written(path, name):
    """A chunked dataset of which only the first chunk was written, as a run
    killed early leaves it."""
    def form(f, n, v):
        chunk = quarter_chunks(v)
        d = f.create_dataset(n, shape=v.shape, dtype=v.dtype, chunks=chunk, maxshape=v.shape)
        d[0:chunk[0]] = v[0:chunk[0]]
    rewrite(path, form, name)


def narrow_integers(path, name):
    """The dataset's integers stored in 4 bytes of which 24 bits are used,
    from the first (a form the library converts, which no program
    writes)."""
    def form(f, n, v):
        kept = h5py.h5t.STD_I32LE.copy()
        kept.set_precision(24)
        parent = f.require_group(os.path.dirname(n) or "/")
        made = h5py.h5d.create(parent.id, os.path.basename(n).encode(), kept, h5py.h5s.create_simple(v.shape))
        made.write(h5py.h5s.ALL, h5py.h5s.ALL, numpy.ascontiguousarray(v.astype("<i4")))
    rewrite(path, form, name)


def second_chunk(v, chunk):
    """The bytes of the second chunk of rows of `v` (chunks of `chunk`), the
    places past the extent 0."""
    whole = numpy.zeros(chunk, dtype=v.dtype)
    rows = v[chunk[0]:2 * chunk[0]]
    whole[:rows.shape[0]] = rows
    return whole.tobytes()


def checksum_parameter(path, name):
    """Chunks through Fletcher-32, then gzip (the latest format's pipeline:
    each filter's number, flags, count of parameters, parameters), the
    checksum's count of parameters made 1: it takes deflate's number and
    flags for a parameter, and deflate its count for its number, its level
    for its flags, and no parameter."""
    def form(f, n, v):
        creation = h5py.h5p.create(h5py.h5p.DATASET_CREATE)
        creation.set_chunk(quarter_chunks(v))
        creation.set_fletcher32()
        creation.set_deflate(6)
        raw = numpy.ascontiguousarray(v)
        parent = f.require_group(os.path.dirname(n) or "/")
        made = h5py.h5d.create(parent.id, os.path.basename(n).encode(), h5py.h5t.py_create(raw.dtype),
                               h5py.h5s.create_simple(raw.shape), dcpl=creation)
        made.write(h5py.h5s.ALL, h5py.h5s.ALL, raw)
    rewrite(path, form, name, libver="latest")
    headers.header_bytes(name, headers.message(0x0B, 6), 1, 2)(path)


def chunk_longer(path, name):
    """Chunks of a quarter of the rows stored without a filter, the second
    written 8 bytes longer than a chunk's values."""
    def form(f, n, v):
        chunk = quarter_chunks(v)
        d = f.create_dataset(n, data=v, chunks=chunk)
        d.id.write_direct_chunk((chunk[0],) + (0,) * (v.ndim - 1), second_chunk(v, chunk) + bytes(8), 0)
    rewrite(path, form, name)


def set_extents(path, name, rows):
    """The first extent of the dataset made `rows` in its dataspace (the
    oldest format's: the extents, then the largest ones)."""
    with h5py.File(path, "r") as f:
        shape, largest = f[name].shape, f[name].maxshape
    whole = [n for n in shape] + [2 ** 64 - 1 if n is None else n for n in largest]
    data = bytearray(open(path, "rb").read())
    at = data.find(struct.pack("<%dQ" % len(whole), *whole), layout_address(path, name))
    assert at >= 0, "the dataspace of %s is not found" % name
    struct.pack_into("<Q", data, at, rows)
    open(path, "wb").write(bytes(data))


def chunk_past_extent(path, name):
    """A resizable dataset in chunks of a quarter of its rows, its rows made
    those of a chunk fewer than its chunks hold: the file stores a chunk
    more than its extent has places for."""
    rewrite(path, lambda f, n, v: f.create_dataset(n, data=v, chunks=quarter_chunks(v), maxshape=(None,) * v.ndim),
            name)
    with h5py.File(path, "r") as f:
        rows, chunk = f[name].shape[0], f[name].chunks[0]
    set_extents(path, name, ((rows + chunk - 1) // chunk - 1) * chunk)


def rows_past_largest(path, name):
    """A dataset in chunks of a quarter of its rows whose largest extents are
    its own, then a row more in its extents."""
    rewrite(path, lambda f, n, v: f.create_dataset(n, data=v, chunks=quarter_chunks(v), maxshape=v.shape), name)
    with h5py.File(path, "r") as f:
        rows = f[name].shape[0]
    set_extents(path, name, rows + 1)


def key_repeated(data, entries, key):
    """The oldest index's second key (a chunk's size, its filter mask, its
    offsets) given the offsets of the first: the index out of the order of
    its keys. (Of chunks of one size, stored without a filter: the
    library's search by a chunk's place finds a chunk of its size.)"""
    second = entries + key + 8
    data[second + 8:second + key] = data[entries + 8:entries + key]


def chunk_shares_byte(data, entries, key):
    """The second entry's chunk made to begin at the first chunk's last
    byte."""
    first = struct.unpack_from("<IIQ", data, entries)[0]
    address = struct.unpack_from("<Q", data, entries + key)[0]
    struct.pack_into("<Q", data, entries + (key + 8) + key, address + first - 1)


def compact_longer(path, name):
    """The dataset kept in its object header (compact), its size made the
    bytes its message holds, a few more than its values'."""
    rewrite(path, lambda f, n, v: header_forms.compact(f, n, v, None), name)
    headers.header_bytes(name, headers.message(0x08, 2), lambda data, address, messages: next(
        s for k, b, s in messages if k == 0x08) - 4, 2)(path)


def contiguous_longer(path, name):
    """The dataset's contiguous block given 8 bytes more than its values."""
    rewrite(path)
    set_contiguous(path, name, size=storage_size(path, name) + 8)


def past_end_by_one(path, name):
    """The dataset's contiguous block set to end a byte past the end of the
    file."""
    rewrite(path)
    set_contiguous(path, name, address=os.path.getsize(path) - storage_size(path, name) + 1)


# form: (how the file is changed, "same" or the words the refusal must hold
# beside the file's name, the kinds it is tried on: None for all)
FORMS = {
    "gzip_latest": (plain(chunks=True, compression="gzip", compression_opts=9, libver="latest"), "same", None),
    "gzip_shuffle_checksum": (plain(chunks=True, compression="gzip", shuffle=True, fletcher32=True), "same", None),
    "resizable_chunks": (lambda p, n: rewrite(p, every=lambda f, m, v: f.create_dataset(
        m, data=v, chunks=True, maxshape=(None,) * v.ndim)), "same", None),
    "resizable_latest": (lambda p, n: rewrite(p, libver="latest", every=lambda f, m, v: f.create_dataset(
        m, data=v, chunks=True, maxshape=(None,) * v.ndim)), "same", None),
    "text_dataset_added": (notes, "same", None),
    # Datasets of the user's that the statement does not read, of every type
    # and form, in every format; each kind read as without them.
    "extra_datasets_earliest": (extra_datasets("earliest"), "same", READERS + ["inclined", "inverse", "wave_layer"]),
    "extra_datasets_v108": (extra_datasets("v108"), "same", READERS + ["inclined", "inverse", "wave_layer"]),
    "extra_datasets_v110": (extra_datasets("v110"), "same", READERS + ["inclined", "inverse", "wave_layer"]),
    "extra_datasets_latest": (extra_datasets("latest"), "same", READERS + ["inclined", "inverse", "wave_layer"]),
    "extra_datasets_earliest_case": (extra_datasets("earliest"), "sums", ["combine"]),
    "extra_datasets_latest_case": (extra_datasets("latest"), "sums", ["combine"]),
    "paged_file_space": (lambda p, n: rewrite(p, libver="latest", every=chunked(chunks=True, compression="gzip"),
                                              file_options=dict(fs_strategy="page", fs_persist=True)),
                         "same", READERS + ["inclined", "inverse", "wave_layer"]),
    "paged_file_space_case": (lambda p, n: rewrite(p, libver="latest", every=chunked(chunks=True, compression="gzip"),
                                                   file_options=dict(fs_strategy="page", fs_persist=True)),
                              "sums", ["combine"]),
    # A statement that only reads the file follows a link to another file's
    # object as the library does, the other file checked as the first.
    "external_links_read": (external_links_read, "same", READERS),
    "external_link_two_hops": (linked_through(hops=2), "same", READERS),
    "external_link_to_damaged": (linked_through(damage=grown_chunk_extent),
                                 r"is a link to /d of hop1\.h5[\s\S]*the file is damaged", READERS),
    "external_link_to_missing": (linked_through(missing=True), "hop1\.h5, a file that is not found", READERS),
    "analysis_options_given": (analysis_options_given, "sums", ["combine"]),
    # Addresses and lengths of other sizes than 8 bytes (the root group's
    # entry keeps its name's offset in the bytes of a length).
    "sizes_8_4": (lambda p, n: rewrite(p, sizes=(8, 4)), "same", READERS + ["inclined", "inverse", "wave_layer"]),
    "sizes_4_8": (lambda p, n: rewrite(p, sizes=(4, 8)), "same", READERS + ["inclined", "inverse", "wave_layer"]),
    "sizes_8_2": (lambda p, n: rewrite(p, sizes=(8, 2)), "same", READERS + ["inclined", "inverse", "wave_layer"]),
    "sizes_4_4": (lambda p, n: rewrite(p, sizes=(4, 4)), "same", READERS + ["inclined", "inverse", "wave_layer"]),
    "sizes_8_4_case": (lambda p, n: rewrite(p, sizes=(8, 4)), "sums", ["combine"]),
    # The parts of the model combine compares are numbers it reads: another
    # mesh is not taken for the same one where they do not read as numbers.
    "mesh_parts_as_16_bits": (mesh_parts_as("f2", 1), "Connectivity of cube_down.h5.zuvoutput keeps its "
                              "floating-point numbers to 16 bits", ["combine"]),
    "mesh_parts_as_long_doubles": (mesh_parts_as("g", 1), "Connectivity of cube_down.h5.zuvoutput holds "
                                   "floating-point numbers of 80 bits", ["combine"]),
    "mesh_part_unreadable": (mesh_part_unreadable, "Model/Nodes/Coordinates of cube_side.h5.zuvoutput [^;]*"
                             "(does not expand|cannot be read)", ["combine"]),
    "unread_floats_16_bits": (unread_as("f2"), "same", ["random_field_basis"]),
    "unread_long_doubles": (unread_as("g"), "same", ["random_field_basis"]),
    "soft_link_to_other_file": (soft_linked_to("other_file"), "same", READERS),
    "soft_link_to_other_file_written": (soft_linked_to("other_file"), "is a soft link to /Elsewhere, a link to an "
                                        "object of another file", ["inclined", "inverse", "wave_layer"]),
    # (combine refuses every link to another file's object in a case file.)
    "soft_link_to_other_file_case": (soft_linked_to("other_file"), "Elsewhere of cube_down.h5.zuvoutput is a link to "
                                     "an object of another file", ["combine"]),
    "soft_link_to_group": (soft_linked_to("group"), "is held as a group, not as a dataset", list(KINDS)),
    "soft_link": (soft_linked, "same", READERS + ["inclined", "inverse", "wave_layer"]),
    "soft_link_case": (soft_linked, "sums", ["combine"]),
    "unfiltered_chunk_extent": (unfiltered_chunk_extent, "in chunks|stores its chunk", None),
    "virtual_self": (virtual_form("self"), "virtual dataset", None),
    "virtual_missing_source": (virtual_form("missing"), "virtual dataset", None),
    "virtual_damaged_source": (virtual_form("damaged"), "virtual dataset", None),
    "external_short": (external_form("short"), "external raw storage", None),
    "external_dev_zero": (external_form("zero"), "external raw storage", None),
    "external_fifo": (external_form("fifo"), "external raw storage", None),
    "deflate_bomb_latest": (deflate_bomb, "expands to more than", None),
    "filter_not_built_in": (lzf, '"lzf"', None),
    "external_link": (external_link, "link to an object of another file", WRITERS),
    "rows_beyond_stored": (rows_beyond_stored, "more than the file holds", ["combine"]),
    "sparse_dataset": (sparse_dataset, "same", ["combine"]),
    "name_heap_byte": (name_heap_byte, "KL Eigenvalues|the links of its groups", ["random_field"]),
    "no_drm_nodes": (no_nodes, "no node|other lengths", ["inclined"]),
    "chunk_not_written": (chunk_not_written, "never written in full", None),
    "chunk_key_value_offset": (indexed_form(key_value_offset), "bytes into a value", None),
    "chunk_in_same_bytes": (indexed_form(same_bytes), "in the same bytes", None),
    "chunk_index_bound": (indexed_form(key_bound), "does not find it", None),
    "group_index_sibling": (group_sibling, "does not read through", ["inclined", "combine"]),
    "scale_offset_case": (scale_offset, "sums", ["combine"]),
    "unread_external_links": (unread_external_links, "same", ["drm", "inclined"]),
    # Refused for the bits the values keep, not as damage.
    "reduced_precision_case": (reduced_precision, r"^(?![\s\S]*damaged)[\s\S]*keeps its floating-point numbers to "
                               r"24 bits \(8 of exponent, 15 of mantissa\) in 4 bytes, fewer bits", ["combine"]),
    # The storage's blocks, filters and user blocks, on every kind.
    "float64_copy": (float64_copy, "same", [k for k in KINDS if k != "combine"]),
    "shuffle_gzip": (plain(chunks=True, shuffle=True, compression="gzip"), "same", list(KINDS)),
    "latest_last_extent_unlimited": (lambda p, n: rewrite(p, libver="latest", every=lambda f, m, v: f.create_dataset(
        m, data=v, chunks=quarter_chunks(v), maxshape=v.shape[:-1] + (None,), compression="gzip")), "same",
        list(KINDS)),
    "userblock_512_values_last": (userblock_end(512), "same", list(KINDS)),
    "userblock_1024_values_last": (userblock_end(1024), "same", list(KINDS)),
    "userblock_latest_chunks": (userblock_chunks, "same", list(KINDS)),
    "hard_link": (hard_link, "same", [k for k in KINDS if k != "combine"]),
    # The summed dataset of another name in the case files: summed at its
    # own path, every name of it in the combined file holding the sums.
    "hard_link_case": (case_link(), "sums", ["combine"]),
    "hard_link_later_case": (case_link("later"), "sums", ["combine"]),
    "hard_link_both_cases": (case_link("both"), "sums", ["combine"]),
    "hard_link_group_case": (case_link(group=True), "sums", ["combine"]),
    "hard_link_scale_offset_case": (case_link(lossy=True), "sums", ["combine"]),
    "summed_datasets_as_one": (summed_as_one, "Model/Nodes/Generalized_Accelerations and "
                               "Model/Nodes/Generalized_Displacements of cube_down.h5.zuvoutput are two names of one "
                               "dataset", ["combine"]),
    "overlap_values": (overlap("values"), "in bytes of the file that hold the values of", list(KINDS)),
    "overlap_header": (overlap("header"), "in bytes of the file that hold the object header of", list(KINDS)),
    "overlap_chunk": (overlap("chunk"), "in bytes of the file that hold the values of", list(KINDS)),
    "chunk_overlap": (chunk_overlap, "in bytes of the file that hold the values of", list(KINDS)),
    "shuffle_element_size": (filter_parameter("shuffle", lambda d: d.dtype.itemsize + 1, shuffle=True,
                                              compression="gzip"), "shuffle filter for values of", list(KINDS)),
    # (A smaller element size regroups the bytes of a value with its
    # neighbours': h5py reads -7.4e-11 where 0.1 was written.)
    "shuffle_element_size_smaller": (
        filter_parameter("shuffle", lambda d: d.dtype.itemsize - 1, shuffle=True, compression="gzip"),
        r"shuffle filter for values of \d+ bytes, where each of its values takes \d+: its values would read as "
        r"other bytes", None),
    "deflate_level": (filter_parameter("deflate", lambda d: 10, compression="gzip"),
                      "deflate filter at level 10", list(KINDS)),
    "nbit_full": (nbit_full, "same", list(KINDS)),
    "nbit_precision": (nbit_parameter(lambda d: 16, 6), "n-bit filter with parameters for other values", list(KINDS)),
    "scaleoffset_ints": (scaleoffset_ints, "same", list(KINDS)),
    # (h5repack gives floats the integers' scale type: the library stores
    # them whole.)
    "h5repack_scaleoffset_integers": (repacked("SOFF=0,IN"), "same", list(KINDS)),
    "h5repack_szip": (repacked("SZIP=8,NN"), "same", list(KINDS)),
    "h5repack_nbit_shuffle_gzip": (repacked("NBIT", "SHUF", "GZIP=5"), "same", list(KINDS)),
    "scaleoffset_size": (scaleoffset_parameter(lambda d: 2 * d.dtype.itemsize, 4),
                         "scale-offset filter with parameters for other values", list(KINDS)),
    "skipped_short_chunk": (skipped_short_chunk(), "through the filters it was stored with \\(shuffle\\) takes",
                            list(KINDS)),
    "skipped_short_chunk_latest": (skipped_short_chunk(latest=True),
                                   "through the filters it was stored with \\(shuffle\\) takes", list(KINDS)),
    "skipped_short_chunk_many": (skipped_short_chunk(latest=True, each=lambda v: (1,) * v.ndim),
                                 "through the filters it was stored with \\(shuffle\\) takes", ["drm"]),
    "skipped_whole_chunks": (skipped_whole_chunk, "same", list(KINDS)),
    # Behaviours a change of one bound let through.
    "deflate_short": (deflate_short, "expands to", list(KINDS)),
    "chunk_key_at_extent": (key_at_extent, "off the grid", list(KINDS)),
    "one_chunk_written": (one_chunk_written, "never written in full|stores 1 of", list(KINDS)),
    # The storage's checks at their bounds, each refused in its own words
    # (another check's, or the library's, stood in for each where its bound
    # moved by one or a condition of it was dropped).
    "overlap_last_byte": (overlap("last byte"), "in bytes of the file that hold the values of", None),
    "narrow_integers": (narrow_integers, r"holds integers of a form no program writes \(4 bytes, 24 bits of them "
                        r"used, from bit 0\)", ["random_field", "inverse"]),
    "scaleoffset_chunk_values": (scaleoffset_parameter(lambda d: chunk_values(d) + 1, 2),
                                 "scale-offset filter with parameters for other values than its chunks of", None),
    "scaleoffset_order": (scaleoffset_parameter(lambda d: 1, 6),
                          "scale-offset filter with parameters for other values than its chunks of", None),
    "scaleoffset_bits": (scaleoffset_parameter(lambda d: 8 * d.dtype.itemsize + 1, 1),
                         "scale-offset filter with parameters for other values than its chunks of", None),
    "nbit_chunk_values": (nbit_parameter(lambda d: chunk_values(d) + 1, 2),
                          "n-bit filter with parameters for other values than its chunks of", None),
    "nbit_offset": (nbit_parameter(lambda d: 1, 7), "n-bit filter with parameters for other values than its chunks of",
                    None),
    "checksum_parameter": (checksum_parameter, "Fletcher-32 checksum filter with 1 parameter, where it takes none",
                           None),
    "szip_block": (filter_parameter("szip", lambda d: chunk_values(d) + 1, k=3, compression="szip",
                                    compression_opts=("nn", 2)),
                   "szip filter with parameters for other values than its chunks of", None),
    "chunk_longer": (chunk_longer, r"stores its chunk at [\d x]+ in \d+ bytes where a chunk of [\d x]+ values takes "
                     r"\d+", None),
    "chunk_past_extent": (chunk_past_extent, r"stores \d+ chunks, where its [\d x]+ values in chunks of [\d x]+ have "
                          r"room for \d+", None),
    "rows_past_largest": (rows_past_largest, r"declares [\d x]+ values, beyond its largest extents [\d x]+", None),
    "chunk_key_repeated": (indexed_form(key_repeated, None), r"lists its chunk at [\d x]+ after that at [\d x]+ in its "
                           r"chunk index", None),
    "chunk_shares_byte": (indexed_form(chunk_shares_byte), r"in the same bytes of the file \(its chunk index lists "
                          r"one chunk at two places\)", None),
    "compact_longer": (compact_longer, r"keeps \d+ bytes in its header where its [\d x]+ values take \d+", None),
    "contiguous_longer": (contiguous_longer, r"stores \d+ bytes where its [\d x]+ values take \d+", None),
    "contiguous_past_end_by_one": (past_end_by_one, "stores its values past the end of the file", None),
}
# Forms whose refusal names another dataset than the kind's (a filter of the
# first dataset of integers), or the file's root group.
OTHER_DATASET = ("soft_link_to_other_file_case", "mesh_parts_as_16_bits", "mesh_parts_as_long_doubles", "mesh_part_unreadable",
                 "filter_not_built_in", "name_heap_byte", "no_drm_nodes", "group_index_sibling", "scaleoffset_size",
                 "scaleoffset_chunk_values", "scaleoffset_order", "scaleoffset_bits")


def run(folder, script):
    return kinds.run(folder, script, timeout=BOUND)


def base_folder(kind):
    """The kind's files as h5py writes them plainly, and the numbers vesk
    reads from them."""
    global DIGESTS
    name, script, observed, which, make, _ = KINDS[kind]
    folder = os.path.join(WORK, kind, "base")
    make(folder)
    shutil.copy(os.path.join(folder, name), os.path.join(folder, name + ".vesk"))  # as vesk wrote it
    DIGESTS = observed is None
    rewrite(os.path.join(folder, name))
    if kind == "combine":
        rewrite(os.path.join(folder, "cube_side.h5.zuvoutput"))
    run_folder = os.path.join(WORK, kind, "plain")
    shutil.copytree(folder, run_folder)
    status, out = run(run_folder, script)
    assert status == 0, "%s: the plain file does not read\n%s" % (kind, out)
    return numbers(os.path.join(run_folder, observed), which) if observed is not None else {}


def numbers(path, which):
    """The numeric datasets of a file (of `which`, where given), by every
    name they have but the one hard_link gives, and but those of the user's
    groups that the forms add (User, Moved): a file a statement writes into
    keeps them as they are."""
    with h5py.File(path, "r") as f:
        names = which
        if names is None:
            names = []

            def visit(group, prefix):
                for key in group:
                    if isinstance(group.get(key, getlink=True), h5py.ExternalLink):
                        continue
                    item = group.get(key)
                    if isinstance(item, h5py.Group) and not (prefix == "" and key in USER_GROUPS):
                        visit(item, prefix + key + "/")
                    elif isinstance(item, h5py.Dataset) and item.dtype.kind in "iuf" and key != "Another name":
                        names.append(prefix + key)
            visit(f, "")
        return {n: f[n][()] for n in names if n in f}


def differences(expected, found):
    if set(expected) != set(found):
        return "datasets %s where the plain file gives %s" % (sorted(found), sorted(expected))
    for name, values in expected.items():
        other = found[name]
        if values.shape != other.shape or not numpy.allclose(values, other, rtol=1e-12, atol=0, equal_nan=True):
            return "%s differs from the plain file's" % name
    return ""


def prepare(kind, form):
    """The kind's folder with the form given to its file; the bytes of the
    inputs a combination must leave as they were."""
    global DIGESTS
    name, _, observed, _, _, target = KINDS[kind]
    folder = os.path.join(WORK, kind, form)
    shutil.rmtree(folder, ignore_errors=True)
    shutil.copytree(os.path.join(WORK, kind, "base"), folder)
    DIGESTS = observed is None
    FORMS[form][0](os.path.join(folder, name), target)
    return {f: open(os.path.join(folder, f), "rb").read() for f in os.listdir(folder)
            if os.path.isfile(os.path.join(folder, f)) and f.endswith((".zuvoutput", "source.h5", "raw.bin"))
            and f != observed}


def links_to(f, target):
    """The paths of the file's other hard links to the object at `target`
    (each group walked once, under the first of its names met)."""
    address = h5py.h5o.get_info(f[target].id).addr
    found, walked = [], set()

    def walk(group, prefix):
        walked.add(h5py.h5o.get_info(group.id).addr)
        for key in group:
            if not isinstance(group.get(key, getlink=True), h5py.HardLink):
                continue
            item = group[key]
            if isinstance(item, h5py.Group):
                if h5py.h5o.get_info(item.id).addr not in walked:
                    walk(item, prefix + key + "/")
            elif h5py.h5o.get_info(item.id).addr == address and prefix + key != target:
                found.append(prefix + key)
    walk(f, "")
    return found


def errors(out):
    """The error lines of a run's output (a line of the inverse motion's
    search tells its "Displacement Error")."""
    return re.findall(r"^.*(?:Error:|ERROR).*$", out, re.MULTILINE)


def judge(kind, form, expected, inputs, status, out):
    name, _, observed, which, _, target = KINDS[kind]
    folder = os.path.join(WORK, kind, form)
    answer = FORMS[form][1]
    said = "%s, %s: " % (kind, form)
    if status is None:
        return said + "no end within %d s" % BOUND
    if answer == "sums":
        # The sums of the case files as they read (factors 1.2 and 1.6), to
        # the round-off of single precision, in a file of no lossy filter
        # (the lossless ones kept: written by vesk, read here by the
        # library's own filters).
        if status != 0 or errors(out):
            return said + "status %s where the files are valid\n%s" % (status, "\n".join(out.splitlines()[-8:]))
        with h5py.File(os.path.join(folder, "cube_down.h5.zuvoutput"), "r") as a, \
                h5py.File(os.path.join(folder, "cube_side.h5.zuvoutput"), "r") as b, \
                h5py.File(os.path.join(folder, observed), "r") as c:
            for dataset in which:
                if dataset not in a:
                    continue
                due = numpy.float32(1.2) * a[dataset][()] + numpy.float32(1.6) * b[dataset][()]
                kept = (c[dataset].shuffle, c[dataset].compression) == (a[dataset].shuffle, a[dataset].compression)
                if c[dataset].scaleoffset is not None or not kept or not numpy.allclose(
                        c[dataset][()], due, rtol=0, atol=1e-6 * max(1e-30, float(numpy.abs(due).max()))):
                    return said + "%s is not the sum of the case files as they read" % dataset
                # Every other name the first file gives the dataset names
                # the sums in the combined file.
                for other in links_to(a, dataset):
                    if other not in c or not numpy.array_equal(c[other][()], c[dataset][()]):
                        return said + "%s, another name of %s in the first file, does not hold its sums" % (
                            other, dataset)
        return None
    if answer == "same":
        if status != 0 or errors(out):
            return said + "status %s where the file is valid\n%s" % (status, "\n".join(out.splitlines()[-8:]))
        why = differences(expected, numbers(os.path.join(folder, observed), which)) if observed else ""
        return said + why if why else None
    if status != 1 or name not in out or not re.search(answer, out):
        return said + "status %s, where a refusal naming %s (%s) is due\n%s" % (
            status, name, answer, "\n".join(out.splitlines()[-8:]))
    if target.split("/")[-1] not in out and form not in OTHER_DATASET:
        return said + "the refusal does not name the dataset %s\n%s" % (target, out)
    if kind == "combine":
        if os.path.exists(os.path.join(folder, observed)):
            return said + "refused, but a combined file is left"
        for f, data in inputs.items():
            if open(os.path.join(folder, f), "rb").read() != data:
                return said + "refused, but %s was changed" % f
    return None


def full_disk():
    """A combination onto a disk of 20 KiB, too small for the combined file:
    refused, saying the disk is full, leaving no part of the file there.
    Where no file system can be mounted here (not root), not tried."""
    folder = os.path.join(WORK, "combine", "full_disk")
    shutil.rmtree(folder, ignore_errors=True)
    shutil.copytree(os.path.join(WORK, "combine", "base"), folder)
    disk = os.path.join(folder, "disk")
    os.mkdir(disk)
    if subprocess.run(["mount", "-t", "tmpfs", "-o", "size=20k", "tmpfs", disk], stdout=subprocess.DEVNULL,
                      stderr=subprocess.DEVNULL).returncode != 0:
        print("(no tmpfs can be mounted here: the full disk is not tried)")
        return None
    try:
        status, out = run(folder, kinds.COMBINE.replace('output_filename = "', 'output_filename = "disk/'))
        left = os.listdir(disk)
    finally:
        subprocess.run(["umount", disk])
    if status != 1 or "No space left on device" not in out or left:
        return "combine onto a full disk: status %s, files left %s\n%s" % (status, left, out[-1500:])
    return None


def end_of_allocation(path):
    """The end of what an HDF5 file uses, as its superblock records it (the
    file has no user block)."""
    head = open(path, "rb").read(64)
    assert head[:8] == b"\x89HDF\r\n\x1a\n", "%s has no superblock at its start" % path
    at = 28 if head[8] >= 2 else 40
    return struct.unpack("<Q", head[at:at + 8])[0]


def untrimmed(path):
    """"" when the file ends where its allocation does, else by how much it
    does not (the room asked of the disk for the writes, left as zeros)."""
    size, end = os.path.getsize(path), end_of_allocation(path)
    return "" if size == end else "%s is %d bytes, %d past the end of what it uses" % (path, size, size - end)


INVERSE = "inverse_motion_takes_the_stage_settings.zuv"


def inverse_folder(name, change=None):
    """A folder of the inverse motion (the stage settings' script up to its
    search), its DRM file changed by `change(path)`."""
    folder = os.path.join(WORK, "inverse", name)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    for f in ("inverse_settings_drm_layer.h5", "inverse_settings_surface_target.txt",
              "inverse_settings_target_motions.txt", "inverse_settings_target_nodes.txt"):
        shutil.copy(os.path.join(FIXTURES, f), folder)
    script = open(os.path.join(os.path.dirname(FIXTURES), INVERSE)).read()
    script = script[:script.index("// The replay")] + "bye;\n"
    if change is not None:
        change(os.path.join(folder, "inverse_settings_drm_layer.h5"))
    return folder, script


# Runs vesk and prints its status and peak resident memory (kB): from a
# small process, since a child's peak counts the memory of the process it
# was forked from.
MEASURE = """import os, subprocess, sys
with open("out.txt", "wb") as out:
    child = subprocess.Popen(sys.argv[1:], stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT)
    _, status, usage = os.wait4(child.pid, 0)
print(os.waitstatus_to_exitcode(status), usage.ru_maxrss)
"""


def peak_memory(folder, script):
    """(status, output, the run's peak resident memory in kB); None for the
    status of a run that does not end within the bound."""
    with open(os.path.join(folder, "run.zuv"), "w") as f:
        f.write(script)
    try:
        done = subprocess.run([sys.executable, "-c", MEASURE, VESK, "-n", "-f", "run.zuv"], cwd=folder,
                              stdout=subprocess.PIPE, timeout=BOUND, env=dict(os.environ, OMP_NUM_THREADS="1"))
    except subprocess.TimeoutExpired:
        return None, "(no end within %d s)" % BOUND, 0
    status, peak = (int(w) for w in done.stdout.split())
    return status, open(os.path.join(folder, "out.txt"), "rb").read().decode("utf-8", "replace"), peak


def groups(count):
    """`count` empty groups, each with an attribute, added to the file."""
    def change(path):
        with h5py.File(path, "a") as f:
            extra = f.create_group("extra")
            for i in range(count):
                extra.create_group("g%06d" % i).attrs["n"] = i
    return change


def unread_bomb(path):
    """A dataset no statement reads, of one compressed chunk whose stream
    expands to 64 MiB: its values are not expanded by a statement that writes
    into the file."""
    expander = zlib.compressobj(9)
    stream = b"".join(expander.compress(bytes(1 << 24)) for _ in range(4)) + expander.flush()
    with h5py.File(path, "a") as f:
        d = f.create_dataset("unread", shape=(64, 64), dtype="f8", chunks=(64, 64), compression="gzip")
        d.id.write_direct_chunk((0, 0), stream, 0)


def link_at(name):
    def change(path):
        with h5py.File(os.path.join(os.path.dirname(path), "other.h5"), "w") as o:
            o["x"] = numpy.arange(3.0)
        with h5py.File(path, "a") as f:
            f[name] = h5py.ExternalLink("other.h5", "/x")
    return change


def written_files():
    """The files a statement writes, of the size they need: the combined
    file, the layer file that took the inclined motions, and the DRM file
    that took the inverse motion's forces. The inverse motion's DRM file with
    links to other files that it does not read (written), and one at a
    dataset it writes (refused); with an unread dataset whose chunk expands
    far beyond its bytes (written: what is written does not need its
    values); with 40000 groups of an attribute each, the memory of the run
    within a few MB of that with 2000 (a walk that kept the objects met
    took 1.4 kB each)."""
    failures = []
    for path in (os.path.join(WORK, "combine", "plain", "combined.h5.zuvoutput"),
                 os.path.join(WORK, "inclined", "plain", "layer.h5")):
        if os.path.exists(path) and untrimmed(path):
            failures.append(untrimmed(path))
    drm = "inverse_settings_drm_layer.h5"
    for name, change, refusal in (("plain", None, None), ("unread_links", lambda p: unread_external_links(p, None), None),
                                  ("unread_bomb", unread_bomb, None),
                                  ("link_at_written", link_at("Time"), "link to an object of another file")):
        folder, script = inverse_folder(name, change)
        status, out = run(folder, script)
        said = "inverse motion, %s: " % name
        if refusal is None and (status != 0 or "Error:" in out or "ERROR" in out):
            failures.append(said + "status %s where the file is valid\n%s" % (status, out[-1500:]))
        elif refusal is None and untrimmed(os.path.join(folder, drm)):
            failures.append(said + untrimmed(os.path.join(folder, drm)))
        elif refusal is not None and (status != 1 or refusal not in out or drm not in out):
            failures.append(said + "status %s, where a refusal (%s) is due\n%s" % (status, refusal, out[-1500:]))
    if os.environ.get("VESK_ADDRESS_SANITIZER"):
        print("(the address sanitizer keeps freed memory: the memory of the walk is not tried)")
        return failures
    peaks = {}
    for count in (2000, 40000):
        folder, script = inverse_folder("groups_%d" % count, groups(count))
        status, out, peaks[count] = peak_memory(folder, script)
        if status != 0:
            failures.append("inverse motion, %d groups: status %s\n%s" % (count, status, out[-1500:]))
        shutil.rmtree(folder, ignore_errors=True)
    if peaks[40000] - peaks[2000] > 12000:
        failures.append("inverse motion: %d kB of memory with 40000 groups in its DRM file, %d kB with 2000" %
                        (peaks[40000], peaks[2000]))
    return failures


def main():
    wanted = ONLY or ["%s:%s" % (k, f) for k in KINDS for f in FORMS if k in (FORMS[f][2] or FIRST_KINDS)]
    shutil.rmtree(WORK, ignore_errors=True)
    expected = {}
    for kind in sorted({w.split(":")[0] for w in wanted}):
        expected[kind] = base_folder(kind)
    # The files are made and judged here, the runs alone on threads (h5py
    # is not used from two threads at once).
    cases = [tuple(w.split(":")) for w in wanted]
    inputs = {case: prepare(*case) for case in cases}
    with concurrent.futures.ThreadPoolExecutor(max_workers=min(8, os.cpu_count() or 1)) as pool:
        runs = {case: pool.submit(run, os.path.join(WORK, *case), KINDS[case[0]][1]) for case in cases}
        results = {case: job.result() for case, job in runs.items()}
    failures = [f for f in (judge(k, form, expected[k], inputs[(k, form)], *results[(k, form)]) for k, form in cases)
                if f]
    if not ONLY:
        failure = full_disk()
        if failure:
            failures.append(failure)
        failures += written_files()
    for failure in failures:
        print("FAIL: " + failure)
    print("%d of %d forms answered otherwise than due" % (len(failures), len(wanted)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
