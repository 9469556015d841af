#!/usr/bin/env python3
"""combine_damaged_datasets.py VESK WORK

"combine elastic load cases" over two case files of one cube, with every
dataset of the case files damaged in turn, in the first file and in the
later one: deleted, one byte of its object header changed, retyped (ints
as floats, floats as ints, texts as ints) and reshaped (one entry more along
its first extent).

- A dataset that either file holds unreadable, retyped or reshaped is
  refused, naming the damaged file and the dataset, and nothing is written;
  but a summed dataset stored as integers (numbers, which the library
  converts to the floats the sums take) is summed as it holds them: status
  0, the combined values numpy's 1.2 first + 1.6 later of the two files.
- A dataset deleted from the first file but held by the later one is left
  out and warned of, naming both files and the dataset (status 0); one of
  the mesh (which every file must share) is refused instead, as is a summed
  dataset that the later file lacks.
- A dataset deleted from the later file only is the first file's in the
  combined file: warned of, naming both, status 0.
- A dataset deleted from both files is passed over, status 0, no word of it.
A run that ends with status 0 leaves a combined file that reads whole, every
dataset of it.

Valid forms of the case files are combined as the files vesk writes: every
float dataset of both files, or of one, stored as doubles (with and without
the digest attribute): the combined values are numpy's 1.2 first + 1.6
later of the files as vesk wrote them. A summed dataset of values that are no
numbers (records of two fields) is refused naming the file, the dataset and
what it holds, not as damage.
A dataset the first file holds beyond the model's, compressed in chunks of
several shapes (one value deep along a long extent, of several along each of
three extents, of one extent), is read through chunk by chunk: with its first
or its last chunk's bytes inverted it is refused naming the file and the
dataset; whole, the files combine, telling only that the later file lacks
it. Needs h5py (Debian: python3-h5py).
"""
import concurrent.futures
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import system_python  # noqa: E402,F401  (runs the script again under the system's Python where h5py is missing)
import h5py  # noqa: E402
import numpy  # noqa: E402

VESK, WORK = sys.argv[1:3]
FIRST, LATER = "cube_down.h5.zuvoutput", "cube_side.h5.zuvoutput"
OUT = "combined.h5.zuvoutput"
CUBE = """model name "cube";
add node No 1 at (0*m, 0*m, 0*m) with 3 dofs;
add node No 2 at (1*m, 0*m, 0*m) with 3 dofs;
add node No 3 at (0*m, 1*m, 0*m) with 3 dofs;
add node No 4 at (1*m, 1*m, 0*m) with 3 dofs;
add node No 5 at (0*m, 0*m, 1*m) with 3 dofs;
add node No 6 at (1*m, 0*m, 1*m) with 3 dofs;
add node No 7 at (0*m, 1*m, 1*m) with 3 dofs;
add node No 8 at (1*m, 1*m, 1*m) with 3 dofs;
add material No 1 type linear_elastic_isotropic_3d mass_density = 2000*kg/m^3 elastic_modulus = 20*MPa poisson_ratio = 0.0;
add element No 1 type 8NodeBrick with nodes (8, 7, 5, 6, 4, 3, 1, 2) use material No 1;
fix node No 1 dofs ux uy uz;
fix node No 2 dofs uy uz;
fix node No 3 dofs ux uz;
fix node No 4 dofs uz;
new elastic loading case "down";
add load No 5 to node No 8 type linear Fz = -1000*N;
define algorithm With_no_convergence_check;
define solver UMFPack;
define load factor increment 1;
simulate 1 steps using static algorithm;
new elastic loading case "side";
add load No 6 to node No 8 type linear Fx = 500*N;
define algorithm With_no_convergence_check;
define solver UMFPack;
define load factor increment 1;
simulate 1 steps using static algorithm;
bye;
"""
COMBINE = ('combine elastic load cases hdf5_filenames_list = "%s, %s" load_factors_list = "1.2, 1.6" '
           'output_filename = "%s";\nbye;\n' % (FIRST, LATER, OUT))
# The datasets every case file of one model must share (the mesh and its
# supports), and the summed ones.
MESH = {"Number_of_Nodes", "Number_of_Elements", "Model/Nodes/Number_of_DOFs", "Model/Nodes/Coordinates",
        "Model/Elements/Class_Tags", "Model/Elements/Number_of_Nodes", "Model/Elements/Connectivity",
        "Model/Nodes/Constrained_Nodes", "Model/Nodes/Constrained_DOFs"}
SUMMED = {"Model/Elements/Gauss_Outputs", "Model/Elements/Element_Outputs", "Model/Elements/Fibers/Fiber_Outputs",
          "Model/Nodes/Generalized_Displacements", "Model/Nodes/Generalized_Accelerations",
          "Model/Nodes/Support_Reactions"}


def run(folder, script):
    with open(os.path.join(folder, "run.zuv"), "w") as f:
        f.write(script)
    done = subprocess.run([VESK, "-n", "-f", "run.zuv"], cwd=folder, stdin=subprocess.DEVNULL,
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=60,
                          env=dict(os.environ, OMP_NUM_THREADS="1"))
    return done.returncode, done.stdout.decode("utf-8", "replace")


def datasets_of(path):
    names = []
    with h5py.File(path, "r") as f:
        f.visititems(lambda name, obj: names.append(name) if isinstance(obj, h5py.Dataset) else None)
    return names


def damage(path, name, how):
    if how == "header byte":
        with h5py.File(path, "r") as f:
            address = h5py.h5o.get_info(f[name].id).addr
        data = bytearray(open(path, "rb").read())
        data[address + 40] ^= 0x5A  # inside its first messages, under the header's checksum
        open(path, "wb").write(bytes(data))
        return
    with h5py.File(path, "r+") as f:
        values = f[name][()]
        dtype = f[name].dtype
        del f[name]
        if how == "deleted":
            return
        if how == "retyped":
            if dtype.kind == "f":
                f.create_dataset(name, data=values.astype("<i4"))
            elif dtype.kind in "iu":
                f.create_dataset(name, data=values.astype("<f4"))
            else:
                f.create_dataset(name, data=numpy.zeros(values.shape, "<i4"))
        elif how == "reshaped":
            f.create_dataset(name, data=numpy.concatenate([values, values[:1]]), dtype=dtype)


def reads_whole(path):
    def read(name, obj):
        if isinstance(obj, h5py.Dataset):
            obj[()]
    try:
        with h5py.File(path, "r") as f:
            f.visititems(read)
        return ""
    except Exception as error:  # what h5py says of a file that does not read
        return str(error)


def expected(name, how, where):
    """(status, the files the output must name) of a damage."""
    if how == "retyped" and name in SUMMED:
        return 0, []
    if how != "deleted":
        return 1, [FIRST if where == "first" else LATER]
    if where == "both":
        return 0, []
    if name in MESH or (where == "later" and name in SUMMED):
        return 1, [FIRST, LATER]
    return 0, [FIRST, LATER]


def try_case(number, name, how, where):
    folder = os.path.join(WORK, "%03d" % number)
    shutil.rmtree(folder, ignore_errors=True)
    shutil.copytree(os.path.join(WORK, "base"), folder)
    for case in {"first": [FIRST], "later": [LATER], "both": [FIRST, LATER]}[where]:
        damage(os.path.join(folder, case), name, how)
    status, out = run(folder, COMBINE)
    want, named = expected(name, how, where)
    said = "%s %s in the %s file%s" % (name, how, where, "s" if where == "both" else "")
    problems = []
    if status != want:
        problems.append("status %s, expected %s" % (status, want))
    lines = [l for l in out.splitlines() if l.startswith("Error:") or l.startswith("WARNING:")]
    telling = [l for l in lines if name in l and all(f in l for f in named)]
    if named and not telling:
        problems.append("no line names %s and %s" % (name, " and ".join(named)))
    if not named and any(name in l for l in lines):
        problems.append("a line tells of %s, which no file holds" % name)
    combined = os.path.join(folder, OUT)
    if status == 0:
        why = reads_whole(combined) if os.path.exists(combined) else "no combined file"
        if why:
            problems.append("the combined file does not read whole: " + why)
        elif how == "retyped":
            with h5py.File(os.path.join(folder, FIRST), "r") as a, h5py.File(os.path.join(folder, LATER), "r") as b, \
                    h5py.File(combined, "r") as c:
                want = 1.2 * a[name][()].astype(float) + 1.6 * b[name][()].astype(float)
                got = c[name][()].astype(float)
                if got.shape != want.shape or abs(got - want).max() > 1e-6 * max(abs(want).max(), 1e-30):
                    problems.append("the combined %s is not 1.2 first + 1.6 later (numpy): largest difference %g"
                                    % (name, abs(got - want).max() if got.shape == want.shape else float("nan")))
    elif os.path.exists(combined):
        problems.append("a combined file was left")
    if problems:
        return "%s: %s\n%s" % (said, "; ".join(problems), "\n".join(lines[-4:]))
    shutil.rmtree(folder, ignore_errors=True)
    return None


def widened(path, keep_digest):
    """Every float dataset of the file stored as doubles (h5py writes the file
    anew), the rest as it was."""
    items = []
    with h5py.File(path, "r") as f:
        root = dict(f.attrs)
        f.visititems(lambda n, o: items.append((n, isinstance(o, h5py.Dataset), o[()] if isinstance(o, h5py.Dataset)
                                                else None, getattr(o, "dtype", None), dict(o.attrs))))
    with h5py.File(path + ".new", "w") as g:
        for k, v in root.items():
            g.attrs[k] = v
        for n, is_set, values, dtype, attrs in items:
            if not is_set:
                o = g.require_group(n)
            elif isinstance(values, numpy.ndarray) and values.dtype == numpy.float32:
                o = g.create_dataset(n, data=values.astype(numpy.float64))
            else:
                o = g.create_dataset(n, data=values, dtype=dtype)
            for k, a in attrs.items():
                if keep_digest or k != "VESK digest":
                    o.attrs[k] = a
    os.replace(path + ".new", path)


def as_records(path, name):
    """The dataset stored as records of two floats (no numbers to sum)."""
    with h5py.File(path, "r+") as f:
        values = f[name][()]
        del f[name]
        records = numpy.zeros(values.shape, dtype=[("value", "<f4"), ("other", "<f4")])
        records["value"] = values
        f.create_dataset(name, data=records)


def number_forms(base):
    problems = []
    with h5py.File(os.path.join(base, FIRST), "r") as a, h5py.File(os.path.join(base, LATER), "r") as b:
        want = {k: 1.2 * a[k][()].astype(float) + 1.6 * b[k][()].astype(float) for k in SUMMED if k in a}
    forms = {"doubles": lambda d: [widened(os.path.join(d, f), True) for f in (FIRST, LATER)],
             "doubles without digests": lambda d: [widened(os.path.join(d, f), False) for f in (FIRST, LATER)],
             "first file in doubles": lambda d: widened(os.path.join(d, FIRST), True),
             "later file in doubles": lambda d: widened(os.path.join(d, LATER), False),
             "records": lambda d: as_records(os.path.join(d, LATER), "Model/Nodes/Generalized_Displacements")}
    for name, change in forms.items():
        folder = os.path.join(WORK, "form " + name)
        shutil.rmtree(folder, ignore_errors=True)
        shutil.copytree(base, folder)
        change(folder)
        status, out = run(folder, COMBINE)
        lines = [l for l in out.splitlines() if l.startswith("Error:") or l.startswith("WARNING:")]
        if name == "records":
            told = [l for l in lines if "Model/Nodes/Generalized_Displacements of %s holds" % LATER in l and
                    "records of several fields" in l and "damaged" not in l]
            if status != 1 or not told or os.path.exists(os.path.join(folder, OUT)):
                problems.append("%s: status %s, where a refusal naming %s, the dataset and its records is due\n%s"
                                % (name, status, LATER, "\n".join(lines[-3:])))
            continue
        if status != 0 or lines:
            problems.append("%s: status %s\n%s" % (name, status, "\n".join(lines[-3:])))
            continue
        with h5py.File(os.path.join(folder, OUT), "r") as c:
            for k, v in want.items():
                got = c[k][()].astype(float)
                if got.shape != v.shape or abs(got - v).max() > 1e-6 * max(abs(v).max(), 1e-30):
                    problems.append("%s: %s is not numpy's 1.2 first + 1.6 later" % (name, k))
        shutil.rmtree(folder, ignore_errors=True)
    return problems


# The shapes of an extra dataset's chunks: (the dataset's extents, its chunks).
CHUNK_FORMS = {"one step a chunk": ((24, 5000), (24, 1)), "three extents": ((7, 9, 11), (3, 2, 4)),
               "one extent": ((5000,), (7,)), "rows of chunks": ((50, 3000), (8, 256))}


def chunk_forms(base):
    problems = []
    for form, (shape, chunks) in CHUNK_FORMS.items():
        for which in ("whole", "first", "last"):
            folder = os.path.join(WORK, "chunks %s %s" % (form, which))
            shutil.rmtree(folder, ignore_errors=True)
            shutil.copytree(base, folder)
            path = os.path.join(folder, FIRST)
            with h5py.File(path, "a") as f:
                d = f.create_dataset("Extra", data=numpy.arange(numpy.prod(shape), dtype=float).reshape(shape),
                                     chunks=chunks, compression="gzip")
                at = tuple(0 if which == "first" else (n - 1) // c * c for n, c in zip(shape, chunks))
                info = d.id.get_chunk_info_by_coord(at)
            if which != "whole":
                data = bytearray(open(path, "rb").read())
                for k in range(info.size):
                    data[info.byte_offset + k] ^= 0xFF
                open(path, "wb").write(bytes(data))
            status, out = run(folder, COMBINE)
            lines = [l for l in out.splitlines() if l.startswith("Error:") or l.startswith("WARNING:")]
            if which == "whole":
                # (The later file lacks it: told, and the first file's taken.)
                if status != 0 or [l for l in lines if "%s lacks Extra" % LATER not in l]:
                    problems.append("chunks %s, whole: status %s\n%s" % (form, status, "\n".join(lines[-3:])))
            elif status != 1 or not any("Extra of %s" % FIRST in l and "damaged" in l for l in lines) or \
                    os.path.exists(os.path.join(folder, OUT)):
                problems.append("chunks %s, %s chunk %s inverted: status %s, where a refusal naming Extra of %s "
                                "is due\n%s" % (form, which, at, status, FIRST, "\n".join(lines[-3:])))
            shutil.rmtree(folder, ignore_errors=True)
    return problems


def main():
    shutil.rmtree(WORK, ignore_errors=True)
    base = os.path.join(WORK, "base")
    os.makedirs(base)
    status, out = run(base, CUBE)
    assert status == 0, out
    # The files as they are combine quietly.
    shutil.copytree(base, os.path.join(WORK, "whole"))
    status, out = run(os.path.join(WORK, "whole"), COMBINE)
    assert status == 0 and "WARNING" not in out and "Error" not in out, out
    os.remove(os.path.join(base, "run.zuv"))
    names = datasets_of(os.path.join(base, FIRST))
    assert "Model/Nodes/Generalized_Displacements" in names and "Model/Elements/Connectivity" in names, names
    cases = [(n, how, where) for n in names for how in ("deleted", "header byte", "retyped", "reshaped")
             for where in ("first", "later")] + [(n, "deleted", "both") for n in names]
    with concurrent.futures.ThreadPoolExecutor(max_workers=min(8, os.cpu_count() or 1)) as pool:
        failures = [f for f in pool.map(lambda c: try_case(c[0], *c[1]), enumerate(cases)) if f]
    failures += number_forms(base)
    failures += chunk_forms(base)
    for failure in failures:
        print("FAIL: " + failure)
    print("%d datasets, %d damaged case files combined, %d not as expected" % (len(names), len(cases), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
