#!/usr/bin/env python3
"""objects_at_dataset_places.py VESK FIXTURES WORK [KIND ...]

Every statement that reads an HDF5 file or writes into one (the random-field
readers, the triple and double products, the DRM motion and force loads, the
inclined generator, the inverse motion, the wave-field generator, combine
elastic load cases over its first and its later case file), given a file
that holds, at the place of a dataset it reads, an object of another kind:
a named datatype (as one bit of an object header of the oldest format makes
the library take a dataset for) or a group. Each dataset each statement
reads is tried with both: refused with status 1 as damage, naming the file
and the object, and the files given left byte for byte as they were (no
combined file). A combination used to take a case file's named datatype
for a dataset the file lacks, warn of it, and leave a combined file holding
the named datatype at the dataset's place.

A dataset truly absent keeps its answer: one the first case file lacks is
left out of the combined file with a warning (status 0); a DRM file without
its times is refused as lacking them.
Needs h5py (Debian: python3-h5py).
"""
import concurrent.futures
import os
import re
import shutil
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import hdf5_input_forms as forms  # noqa: E402  (the kinds' scripts and base folders; re-executes under Debian's h5py)
import h5py  # noqa: E402
import numpy  # noqa: E402

kinds = forms.kinds
WORK, ONLY = forms.WORK, forms.ONLY
WAVE = ('include "drm_wave_column.zuv";\ngenerate domain reduction method motion file from wave field No 1 in '
        'direction ux soil_surface at z = 2*m hdf5_file = "drm_wave_layer.h5";\nbye;\n')
LAYER = ["DRM Nodes", "Elements", "Is Boundary Node"]
ALL = None  # every dataset of the file


def base_wave(folder):
    kinds.prepare_fixtures(folder, ["drm_wave_column.zuv", "drm_wave_layer.h5", "wave_acc.txt", "wave_dis.txt",
                                    "wave_soil.txt"])


# kind: (the file changed, the script, the base folder, the datasets it
# reads)
READERS = {
    "random_field": ("rf.h5", forms.RF, kinds.base_random_field, ALL),
    "random_field_basis": ("rf.h5", forms.RF_BASIS, kinds.base_random_field,
                           ["PC", "Random Field", "PC Order", "PC Dimension", "Index to Global Dimension",
                            "PC Variance"]),
    "triple_product": ("sparse.h5", forms.KINDS["triple_product"][1], kinds.base_products,
                       ["Triple Product"] + ["Triple Product PC%d Index" % k for k in (1, 2, 3)] +
                       ["PC%d Variance" % k for k in (1, 2, 3)]),
    "double_product": ("double.h5", forms.KINDS["double_product"][1], kinds.base_products,
                       ["Double Product", "Double Product PC1 Index", "Double Product PC2 Index", "PC1 Variance"]),
    "drm": ("drm.h5", kinds.DRM_READ, kinds.base_drm, LAYER + ["Time", "Accelerations", "Displacements"]),
    "drm_forces": (forms.INVERSE_LAYER, forms.REPLAY, forms.base_forces, LAYER + ["Time", "DRM Forces"]),
    "inclined": ("layer.h5", kinds.INCLINED, kinds.base_inclined, LAYER + ["Coordinates"]),
    "inverse": (forms.INVERSE_LAYER, forms.SEARCH, forms.base_inverse, ["DRM Nodes"]),
    "wave_field": ("drm_wave_layer.h5", WAVE, base_wave, LAYER),
    "combine_first": ("cube_down.h5.zuvoutput", kinds.COMBINE, kinds.base_cases, ALL),
    "combine_later": ("cube_side.h5.zuvoutput", kinds.COMBINE, kinds.base_cases, ALL),
}
# The words due of each (the header's damage as the checks of headers or the
# kind of object the library takes it for tell it).
KINDS_OF_OBJECT = {"datatype": "held as a named datatype", "group": "held as a group", "header_bit": "damaged"}
# The damage itself: one bit of the object header of a dataset of the
# oldest format (no checksum), its dataspace message's type 0x0001 made
# 0x0041, a type the format does not define, after which the library takes
# the object for a named datatype.
HEADER_BIT = [("combine_first", "Model/Elements/Gauss_Point_Coordinates"),
              ("combine_first", "Model/Nodes/Generalized_Displacements"),
              ("combine_later", "Model/Nodes/Generalized_Displacements"),
              ("random_field", "Captured Variance"), ("drm", "Accelerations")]
# A dataset removed: (kind, dataset, status, the words due).
ABSENT = [
    ("combine_first", "Model/Elements/Gauss_Point_Coordinates", 0,
     "WARNING: combine elastic load cases: cube_side.h5.zuvoutput holds Model/Elements/Gauss_Point_Coordinates, "
     "which the first file cube_down.h5.zuvoutput lacks"),
    ("drm", "Time", 1, 'has no "Time" dataset'),
]


def datasets_of(path):
    names = []
    with h5py.File(path, "r") as f:
        f.visititems(lambda n, o: names.append(n) if isinstance(o, h5py.Dataset) else None)
    return names


def header_bit(path, name):
    """The files of the folder rewritten by h5py in the oldest format, then
    the dataspace message of `name`'s object header (version 1: its messages
    begin 16 bytes in, each of type (2), size (2), flags (1) and 3 reserved
    bytes) given the type 0x0041."""
    folder = os.path.dirname(path)
    for f in os.listdir(folder):
        if f.endswith((".h5", ".zuvoutput")):
            forms.rewrite(os.path.join(folder, f))
    with h5py.File(path, "r") as f:
        address = h5py.h5o.get_info(f[name].id).addr
    data = bytearray(open(path, "rb").read())
    assert data[address] == 1, "%s of %s has no object header of version 1" % (name, path)
    at = address + 16
    for _ in range(struct.unpack_from("<H", data, address + 2)[0]):
        kind, size = struct.unpack_from("<HH", data, at)
        if kind == 1:
            struct.pack_into("<H", data, at, 0x41)
            open(path, "wb").write(bytes(data))
            with h5py.File(path, "r") as f:
                assert isinstance(f[name], h5py.Datatype), "%s of %s is not taken for a named datatype" % (name, path)
            return
        at += 8 + size
    raise AssertionError("no dataspace message in the first block of %s's header" % name)


def replace(path, name, how):
    """The dataset at `name` removed, and a named datatype (of its own type)
    or an empty group put at its place (None: nothing); or its header's bit
    changed (header_bit)."""
    if how == "header_bit":
        return header_bit(path, name)
    with h5py.File(path, "a") as f:
        dtype = f[name].dtype
        del f[name]
        if how == "datatype":
            f[name] = numpy.dtype(dtype)
        elif how == "group":
            f.create_group(name)


def prepare(kind, name, how):
    target = READERS[kind][0]
    folder = os.path.join(WORK, kind, "%s_%s" % (re.sub(r"[^A-Za-z0-9]+", "_", name), how or "absent"))
    shutil.rmtree(folder, ignore_errors=True)
    shutil.copytree(os.path.join(WORK, kind, "base"), folder)
    replace(os.path.join(folder, target), name, how)
    return folder, {f: open(os.path.join(folder, f), "rb").read() for f in os.listdir(folder)
                    if f.endswith((".h5", ".zuvoutput"))}


def judge(kind, name, how, folder, given, status, out):
    target = READERS[kind][0]
    case = "%s, %s (%s)" % (kind, name, how)
    if status is None:
        return case + ": no end within %d s" % forms.BOUND
    lines = [l for l in out.splitlines() if "Error" in l or "ERROR" in l]
    named = [l for l in lines if target in l and name.split("/")[-1] in l and KINDS_OF_OBJECT[how] in l and
             "damaged" in l]
    if status != 1 or not named:
        return "%s: status %s, where a refusal as damage naming %s and %s (%s) is due\n%s" % (
            case, status, target, name, KINDS_OF_OBJECT[how], "\n".join(lines[-3:]) or out[-1500:])
    for f, data in given.items():
        if not os.path.exists(os.path.join(folder, f)) or open(os.path.join(folder, f), "rb").read() != data:
            return "%s: refused, but %s is not as it was" % (case, f)
    if kind.startswith("combine") and os.path.exists(os.path.join(folder, "combined.h5.zuvoutput")):
        return case + ": refused, but a combined file is left"
    return None


def judge_absent(kind, name, due_status, words, status, out):
    if status != due_status or words not in out:
        return "%s, %s absent: status %s, where status %s and \"%s\" are due\n%s" % (
            kind, name, status, due_status, words, out[-1500:])
    return None


def main():
    wanted = ONLY or list(READERS)
    shutil.rmtree(WORK, ignore_errors=True)
    cases, absent = [], []
    for kind in wanted:
        target, _, make, reads = READERS[kind]
        base = os.path.join(WORK, kind, "base")
        make(base)
        for name in reads or datasets_of(os.path.join(base, target)):
            cases += [(kind, name, how) for how in ("datatype", "group")]
        cases += [(k, name, "header_bit") for k, name in HEADER_BIT if k == kind]
        absent += [a for a in ABSENT if a[0] == kind]
    # The files are made here, the runs alone on threads (h5py is not used
    # from two threads at once).
    prepared = {case: prepare(*case) for case in cases + [(k, n, None) for k, n, _, _ in absent]}
    with concurrent.futures.ThreadPoolExecutor(max_workers=min(8, os.cpu_count() or 1)) as pool:
        runs = {case: pool.submit(forms.run, folder, READERS[case[0]][1]) for case, (folder, _) in prepared.items()}
        failures = [judge(*case, *prepared[case], *runs[case].result()) for case in cases]
        failures += [judge_absent(k, n, s, w, *runs[(k, n, None)].result()) for k, n, s, w in absent]
    failures = [f for f in failures if f]
    for failure in failures:
        print("FAIL: " + failure)
    print("%d of %d cases answered otherwise than due" % (len(failures), len(cases) + len(absent)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
