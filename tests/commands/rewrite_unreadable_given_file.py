#!/usr/bin/env python3
"""rewrite_unreadable_given_file.py VESK CHECKOUT WORK

The statements that write into a user's file (the inclined generator, the
wave-field generators of DRM motions and of DRM forces, the inverse motion,
combine elastic load cases), given a file one of whose datasets is stored in
gzip chunks, one chunk of it made one that no program expands:
- "checksum": a byte of a chunk under Fletcher-32 changed (h5py: "data error
  detected by Fletcher32 checksum");
- "raw_deflate": the chunk's stream without zlib's header and check, a raw
  deflate stream (h5py: "inflate() failed");
- "adler": the chunk's zlib stream with its check of the values changed
  (h5py: "inflate() failed").
Each dataset of the file is tried: those the statement reads (the layer
file's coordinates and lists, a case file's summed dataset), the lists it
leaves for a DRM load to read, and a dataset of the user's ("User/notes").
Each is refused with status 1, naming the file and the dataset, every file
given left byte for byte as it was (no combined file); a dataset the
statement does not read is told as unreadable in the file given itself, and
a statement that writes into the file given tells it before its work (no
motion computed, no search of the inverse begun, no copy of the file left).
A file put in place must read whole. A writer given a file without a list
it reads (Elements, Coordinates) beside a damaged dataset of the user's
refuses the file for the missing list: the layer's own checks come before
its read of every other dataset.

The same statements given their file in the paged form with persistent
free-space tracking (its free-space managers' headers and lists of sections
in the file, checksummed), a byte of one of those blocks changed in turn
(every place the file holds "FSHD" or "FSSE"): damage that the reads pass
over and that only the writes meet, as they take room from the free space.
Each is refused, naming the damaged file given as damaged (not the output,
no advice to give another output_filename), without the library's own
report of its errors, every file given left byte for byte as it was; or,
where the writes never met the block, ends with status 0 and writes what
the clean file takes, in a file that reads whole.

Beside them, the forms the library reads in the file given as in the file
put in place, in the user's dataset, which the writers of a layer file do
not read: a chunk whose stream expands to three times the chunk's bytes
(the library keeps the chunk's bytes of it; this program's bound refuses
it), and the dataset compressed by LZF (a filter this program does not
have): status 0, and h5py reads the user's dataset of the file put in place
as the values written. The files whole: status 0, and they read whole.
Needs h5py (Debian: python3-h5py).
"""
import concurrent.futures
import os
import shutil
import sys
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import system_python  # noqa: E402,F401  (runs the script again under the system's Python where h5py is missing)
import h5py  # noqa: E402
import numpy  # noqa: E402

VESK, CHECKOUT, WORK = sys.argv[1:4]
FIXTURES = os.path.join(CHECKOUT, "tests", "scripts", "fixtures")
# The kinds' scripts and base folders.
sys.argv = [sys.argv[0], VESK, FIXTURES, WORK]
sys.path.insert(0, os.path.join(CHECKOUT, "tests", "domain"))
import damaged_hdf5_inputs as kinds  # noqa: E402

NOTES = "User/notes"
NOTES_VALUES = numpy.arange(60.0).reshape(12, 5)
WAVE = ('include "drm_wave_column.zuv";\ngenerate domain reduction method %s file from wave field No 1 in direction '
        'ux soil_surface at z = 2*m hdf5_file = "layer.h5";\nbye;\n')
INVERSE = open(os.path.join(CHECKOUT, "tests", "scripts", "inverse_motion_takes_the_stage_settings.zuv")).read()
INVERSE = INVERSE[:INVERSE.index("// The replay")] + "bye;\n"
INVERSE_LAYER = "inverse_settings_drm_layer.h5"
LISTS = ["DRM Nodes", "Elements", "Is Boundary Node"]


def base_wave(folder):
    kinds.prepare_fixtures(folder, ["drm_wave_column.zuv", "drm_wave_layer.h5", "wave_acc.txt", "wave_dis.txt",
                                    "wave_soil.txt"])
    os.rename(os.path.join(folder, "drm_wave_layer.h5"), os.path.join(folder, "layer.h5"))


def base_inverse(folder):
    kinds.prepare_fixtures(folder, [INVERSE_LAYER, "inverse_settings_surface_target.txt",
                                    "inverse_settings_target_motions.txt", "inverse_settings_target_nodes.txt"])


# writer: (its base folder, its script, the file damaged (the one written
# into, or the first case file), the datasets tried, those the statement
# reads, whether it writes into the file given)
WRITERS = {
    "inclined": (kinds.base_inclined, kinds.INCLINED, "layer.h5", ["Coordinates"] + LISTS + [NOTES],
                 ["Coordinates", "DRM Nodes"], True),
    "wave_motions": (base_wave, WAVE % "motion", "layer.h5", LISTS + [NOTES], LISTS, True),
    "wave_forces": (base_wave, WAVE % "force", "layer.h5", LISTS + [NOTES], LISTS, True),
    "inverse": (base_inverse, INVERSE, INVERSE_LAYER, LISTS + [NOTES], ["DRM Nodes"], True),
    "combine": (kinds.base_cases, kinds.COMBINE, "cube_down.h5.zuvoutput",
                ["Model/Nodes/Generalized_Displacements", NOTES], ["Model/Nodes/Generalized_Displacements", NOTES],
                False),
}
REFUSED = ["checksum", "raw_deflate", "adler"]
PASSED = ["past_bound", "lzf"]


def store(path, name, how):
    """The dataset `name` of the file (the user's made anew) stored in gzip
    chunks of about a third of each extent, its first chunk made as `how`
    says (None: whole)."""
    with h5py.File(path, "a") as f:
        values = f[name][()] if name in f else NOTES_VALUES
        if name in f:
            del f[name]
        chunks = tuple(max(1, (n + 2) // 3) for n in values.shape)
        d = f.create_dataset(name, data=values, chunks=chunks, compression="lzf" if how == "lzf" else "gzip",
                             fletcher32=how == "checksum")
        first = numpy.ascontiguousarray(values[tuple(slice(0, c) for c in chunks)]).astype(d.dtype).tobytes()
        stream = zlib.compress(first, 6)
        if how == "raw_deflate":
            d.id.write_direct_chunk((0,) * values.ndim, stream[2:-4], filter_mask=0)
        elif how == "adler":
            d.id.write_direct_chunk((0,) * values.ndim, stream[:-1] + bytes([stream[-1] ^ 0x5A]), filter_mask=0)
        elif how == "past_bound":
            d.id.write_direct_chunk((0,) * values.ndim, zlib.compress(first * 3, 6), filter_mask=0)
        chunk = d.id.get_chunk_info(0)
    if how == "checksum":
        data = bytearray(open(path, "rb").read())
        data[chunk.byte_offset + chunk.size // 2] ^= 0x5A
        open(path, "wb").write(bytes(data))


def paged(path):
    """The file written anew by h5py in the paged form with persistent
    free-space tracking, the latest format, numeric datasets of more than one
    value in gzip chunks; every attribute kept."""
    groups, sets = [], []
    with h5py.File(path, "r") as f:
        groups.append(("/", dict(f.attrs)))
        f.visititems(lambda n, o: groups.append((n, dict(o.attrs))) if isinstance(o, h5py.Group) else
                     sets.append((n, o[()], o.dtype, dict(o.attrs))))
    with h5py.File(path + ".new", "w", fs_strategy="page", fs_persist=True, fs_page_size=4096, libver="latest") as f:
        for name, attrs in groups:
            group = f.require_group(name) if name != "/" else f
            group.attrs.update(attrs)
        for name, values, dtype, attrs in sets:
            numeric = isinstance(values, numpy.ndarray) and values.size > 1 and dtype.kind in "iuf"
            d = f.create_dataset(name, data=values, dtype=dtype,
                                 **({"chunks": True, "compression": "gzip"} if numeric else {}))
            d.attrs.update(attrs)
    os.replace(path + ".new", path)


def written(writer, folder):
    """The numbers a writer wrote: the combined sums, or the datasets it
    wrote into the layer file."""
    _, script, target, _, _, writes = WRITERS[writer]
    path = os.path.join(folder, target if writes else "combined.h5.zuvoutput")
    names = (["DRM Forces", "Time"] if writer == "inverse" else
             ["Model/Nodes/Generalized_Displacements", "Model/Nodes/Generalized_Accelerations"] if not writes else
             ["Accelerations", "Displacements", "Time"] + (["DRM Forces"] if "force file" in script else []))
    with h5py.File(path, "r") as f:
        return {n: f[n][()] for n in names}


def free_space_cases():
    """(writer, byte, clean numbers) of each byte changed: 8 and 20 bytes
    past each place the paged file holds a free-space block's signature."""
    cases = []
    for writer, (_, script, target, _, _, _) in WRITERS.items():
        base = os.path.join(WORK, writer, "paged")
        shutil.copytree(os.path.join(WORK, writer, "base"), base)
        paged(os.path.join(base, target))
        clean = os.path.join(WORK, writer, "paged_clean")
        shutil.copytree(base, clean)
        status, out = kinds.run(clean, script)
        assert status == 0, "%s: the paged file does not take the writes\n%s" % (writer, out[-1500:])
        data = open(os.path.join(base, target), "rb").read()
        for signature in (b"FSHD", b"FSSE"):
            at = data.find(signature)
            while at >= 0:
                cases += [(writer, at + k, written(writer, clean)) for k in (8, 20) if at + k < len(data)]
                at = data.find(signature, at + 1)
    return cases


def prepare_free_space(writer, byte):
    target = WRITERS[writer][2]
    folder = os.path.join(WORK, writer, "free_space_%d" % byte)
    shutil.copytree(os.path.join(WORK, writer, "paged"), folder)
    data = bytearray(open(os.path.join(folder, target), "rb").read())
    data[byte] ^= 0x5A
    open(os.path.join(folder, target), "wb").write(bytes(data))
    return folder, {f: open(os.path.join(folder, f), "rb").read() for f in os.listdir(folder)
                    if f.endswith((".h5", ".zuvoutput"))}


def judge_free_space(writer, byte, clean, folder, given, status, out):
    _, _, target, _, _, writes = WRITERS[writer]
    case = "%s, free-space byte %d" % (writer, byte)
    errors = [l for l in out.splitlines() if "Error:" in l or "ERROR" in l]
    if status == 0:
        put = os.path.join(folder, target if writes else "combined.h5.zuvoutput")
        if errors or reads_whole(put):
            return "%s: status 0, but %s\n%s" % (case, reads_whole(put) or "with errors", "\n".join(errors))
        found = written(writer, folder)
        if any(not numpy.allclose(found[n], clean[n], rtol=1e-12, atol=0) for n in clean):
            return "%s: status 0, but what it wrote is not what the clean file takes" % case
        return None
    if status != 1 or not any(target in l and "damaged" in l for l in errors) or "HDF5-DIAG" in out or \
            "major:" in out or "give output_filename" in out:
        return "%s: status %s, where a refusal naming %s as damaged (no report of the library's, no advice on the " \
               "output) is due\n%s" % (case, status, target, out[-2000:])
    return left_as_given(case, folder, given)


def left_as_given(case, folder, given):
    """None where a refusal left every file given byte for byte as it was,
    and no file of its own (a copy, a combined file), else what it left."""
    for f, data in given.items():
        if not os.path.exists(os.path.join(folder, f)) or open(os.path.join(folder, f), "rb").read() != data:
            return "%s: refused, but %s is not as it was" % (case, f)
    left = [f for f in os.listdir(folder) if f.endswith((".partial", ".part")) or f == "combined.h5.zuvoutput"]
    if left:
        return "%s: refused, but %s left" % (case, ", ".join(left))
    return None


def reads_whole(path):
    """"" where h5py reads every dataset of the file, else why not."""
    try:
        # (A visit stops at the first callback that returns a value: the
        # names are gathered first, then each dataset read.)
        names = []
        with h5py.File(path, "r") as f:
            f.visititems(lambda n, o: names.append(n) if isinstance(o, h5py.Dataset) else None)
            for name in names:
                f[name][()]
        return ""
    except Exception as error:  # what h5py says of a file that does not read
        return "%s" % error


def prepare(writer, name, how):
    make, _, target, _, _, _ = WRITERS[writer]
    folder = os.path.join(WORK, writer, "%s_%s" % (name.replace(" ", "_").replace("/", "_"), how or "whole"))
    shutil.copytree(os.path.join(WORK, writer, "base"), folder)
    path = os.path.join(folder, target)
    if name != NOTES:
        store(path, NOTES, None)
    store(path, name, how)
    return folder, {f: open(os.path.join(folder, f), "rb").read() for f in os.listdir(folder)
                    if f.endswith((".h5", ".zuvoutput"))}


def judge(writer, name, how, folder, given, status, out):
    _, _, target, _, read, writes = WRITERS[writer]
    case = "%s, %s (%s)" % (writer, name, how or "whole")
    errors = [l for l in out.splitlines() if "Error:" in l or "ERROR" in l]
    path = os.path.join(folder, target)
    if how is None or how in PASSED:
        if status != 0 or errors:
            return "%s: status %s, where the file is due to take the writes\n%s" % (case, status, "\n".join(errors))
        put = path if writes else os.path.join(folder, "combined.h5.zuvoutput")
        if writes and open(path, "rb").read() == given[target]:
            return "%s: status 0, but %s is as it was" % (case, target)
        if how is None and reads_whole(put):
            return "%s: the file put in place does not read whole (%s)" % (case, reads_whole(put))
        with h5py.File(put, "r") as f:
            try:
                notes = f[NOTES][()]
            except Exception as error:  # noqa
                return "%s: h5py does not read %s of the file put in place (%s)" % (case, NOTES, error)
        if not numpy.array_equal(notes, NOTES_VALUES):
            return "%s: %s of the file put in place is not as written" % (case, NOTES)
        return None
    named = [l for l in errors if target in l and (name in l or name.split("/")[-1] in l)]
    if status != 1 or not named:
        return "%s: status %s, where a refusal naming %s and %s is due\n%s" % (
            case, status, target, name, "\n".join(errors[-3:]) or out[-1500:])
    if writes:
        # Told before the work, the file given named first: no motion
        # computed, no search begun.
        if "Compute motion for DRM node #" in out or "Optimization Iteration" in out:
            return "%s: refused only after the work\n%s" % (case, out[-1500:])
        if name not in read and not any("file %s holds a dataset that does not read: %s " % (target, name) in l or
                                        "file \"%s\" holds a dataset that does not read: %s " % (target, name) in l
                                        for l in named):
            return "%s: not told as unreadable in the file given itself, before the work\n%s" % (
                case, "\n".join(named))
    elif name not in read and not any("as in %s itself before the write" % target in l for l in named):
        return "%s: not told as unreadable in the file given itself\n%s" % (case, "\n".join(named))
    return left_as_given(case, folder, given)


# A writer's refusals of the layer itself (a list it reads missing) come
# before its read of every other dataset of the file: given a file without
# that list and with a damaged dataset of the user's, it refuses the file
# for the list, and says nothing of the user's dataset, which it never read.
MISSING = {"inclined": "Coordinates", "wave_motions": "Elements", "wave_forces": "Elements"}


def prepare_missing(writer):
    target = WRITERS[writer][2]
    folder = os.path.join(WORK, writer, "missing_" + MISSING[writer])
    shutil.copytree(os.path.join(WORK, writer, "base"), folder)
    path = os.path.join(folder, target)
    store(path, NOTES, "checksum")
    with h5py.File(path, "a") as f:
        del f[MISSING[writer]]
    return folder, {f: open(os.path.join(folder, f), "rb").read() for f in os.listdir(folder)
                    if f.endswith((".h5", ".zuvoutput"))}


def judge_missing(writer, folder, given, status, out):
    target, missing = WRITERS[writer][2], MISSING[writer]
    case = "%s, %s missing beside a damaged %s" % (writer, missing, NOTES)
    errors = [l for l in out.splitlines() if "Error:" in l or "ERROR" in l]
    if status != 1 or not any(target in l and missing in l for l in errors):
        return "%s: status %s, where a refusal naming %s and %s is due\n%s" % (
            case, status, target, missing, "\n".join(errors[-3:]) or out[-1500:])
    if any(NOTES in l for l in errors):
        return "%s: refused for %s, the layer's own fault not told first\n%s" % (case, NOTES, "\n".join(errors))
    return left_as_given(case, folder, given)


def main():
    shutil.rmtree(WORK, ignore_errors=True)
    cases = []
    for writer, (make, _, _, names, _, writes) in WRITERS.items():
        make(os.path.join(WORK, writer, "base"))
        cases.append((writer, NOTES, None))
        cases += [(writer, name, how) for name in names for how in REFUSED]
        if writes:
            cases += [(writer, NOTES, how) for how in PASSED]
    free = free_space_cases()
    # The files are made here, the runs alone on threads (h5py is not used
    # from two threads at once).
    prepared = {case: prepare(*case) for case in cases}
    prepared_free = [prepare_free_space(writer, byte) for writer, byte, _ in free]
    prepared_missing = {writer: prepare_missing(writer) for writer in MISSING}
    with concurrent.futures.ThreadPoolExecutor(max_workers=min(6, os.cpu_count() or 1)) as pool:
        runs = {case: pool.submit(kinds.run, prepared[case][0], WRITERS[case[0]][1]) for case in cases}
        runs_free = [pool.submit(kinds.run, folder, WRITERS[writer][1])
                     for (writer, _, _), (folder, _) in zip(free, prepared_free)]
        problems = [judge(*case, *prepared[case], *runs[case].result()) for case in cases]
        runs_missing = {writer: pool.submit(kinds.run, prepared_missing[writer][0], WRITERS[writer][1])
                        for writer in MISSING}
        problems += [judge_free_space(*case, *made, *run.result()) for case, made, run in
                     zip(free, prepared_free, runs_free)]
        problems += [judge_missing(writer, *prepared_missing[writer], *runs_missing[writer].result())
                     for writer in MISSING]
    problems = [p for p in problems if p]
    for problem in problems:
        print("FAIL: " + problem)
    print("%d of %d cases not as due" % (len(problems), len(cases) + len(free) + len(MISSING)))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
