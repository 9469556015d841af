#!/usr/bin/env python3
"""damaged_hdf5_inputs.py VESK FIXTURES WORK [KIND ...]

Every kind of HDF5 file vesk reads, with one byte of its metadata changed:
the run never ends by a signal. It ends with status 1 and a message that
names the file, or with status 0 where the change meant nothing to what the
statement reads (a byte of free space, of a name's padding, of a time stamp);
a combination that ends with status 0 leaves a combined file that reads
whole, and an inclined wave field's layer file that took the motions reads
whole too. For each kind, every byte of the object header of one dataset is
changed in turn (all its bits: the layout, dataspace, type and filter
messages, where a chunk's extent lies), and then bytes drawn (with a fixed
seed) from the rest of the file's metadata: every byte of the file outside
the datasets' stored values.

The kinds: a random-field file read for its basis and whole, the sparse
triple-product and the double-product files, a DRM file with the motions
vesk writes into it (checksummed chunks) and one as another program writes
it (compressed chunks, no checksum), an inclined wave field's DRM layer
file, and the result files of elastic load cases combined (the first and a
later one). Needs h5py (Debian: python3-h5py).
"""
import concurrent.futures
import os
import random
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import system_python  # noqa: E402,F401  (runs the script again under the system's Python where h5py is missing)
import h5py  # noqa: E402
import numpy  # noqa: E402

VESK, FIXTURES, WORK = sys.argv[1:4]
ONLY = sys.argv[4:]
SAMPLES = 40  # bytes drawn from the rest of each file's metadata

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
COMBINE = ('combine elastic load cases hdf5_filenames_list = "cube_down.h5.zuvoutput, cube_side.h5.zuvoutput" '
           'load_factors_list = "1.2, 1.6" output_filename = "combined.h5.zuvoutput";\nbye;\n')
DRM_READ = """include "drm_wave_column.zuv";
fix node No 1 dofs all;
fix node No 2 dofs all;
fix node No 3 dofs all;
fix node No 4 dofs all;
new loading stage "shaking";
add domain reduction method loading No 1 hdf5_file = "drm.h5";
define algorithm With_no_convergence_check;
define solver UMFPack;
define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;
simulate 4 steps using transient algorithm time_step = 0.01*s;
bye;
"""
INCLINED = """add wave field No 1 type Inclined_Plane_Wave with Anticlockwise_Angle_From x = 0 SV_Incident_Magnitude = 1*m^2 SV_Incident_Angle = 20 sv_incident_frequency = 2*Hz motion_time_step = 0.01*s no_time_step = 4 soil_profile_filename = "wave_soil5.txt" soil_surface at z = 2*m unit_of_Vs_and_Vp = 1*m/s unit_of_rho = 1*kg/m^3 unit_of_damping = percent unit_of_thickness = 1*m;
generate domain reduction method motion file from inclined wave field No 1 hdf5_file = "layer.h5";
bye;
"""
PRODUCTS = """add random field No 1 with Hermite polynomial chaos dimension 2 order 2;
add random field No 2 with Hermite polynomial chaos dimension 1 order 2;
generate triple product of Hermite polynomial chaos from random field (1, 2, 1) hdf5_file = "sparse.h5";
generate double product of Hermite polynomial chaos from random field (1, 2) hdf5_file = "double.h5";
bye;
"""


def run(folder, script, timeout=60):
    with open(os.path.join(folder, "run.zuv"), "w") as f:
        f.write(script)
    try:
        done = subprocess.run([VESK, "-n", "-f", "run.zuv"], cwd=folder, stdin=subprocess.DEVNULL,
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=timeout,
                              env=dict(os.environ, OMP_NUM_THREADS="1"))
    except subprocess.TimeoutExpired:
        return None, "(no end within %d s)" % timeout
    return done.returncode, done.stdout.decode("utf-8", "replace")


def prepare_fixtures(folder, names):
    os.makedirs(folder, exist_ok=True)
    for name in names:
        shutil.copy(os.path.join(FIXTURES, name), folder)


def compressed_copy(source, target):
    """The DRM file as another program writes it: compressed chunks, no
    checksum, the oldest format."""
    with h5py.File(source, "r") as s, h5py.File(target, "w") as t:
        for name in s:
            values = s[name][()]
            if values.size > 8:
                t.create_dataset(name, data=values, compression="gzip", chunks=True)
            else:
                t.create_dataset(name, data=values)


# Each kind: the file changed, the script that reads it, the dataset whose
# object header is walked byte by byte, and how its base folder is made.
def base_random_field(folder):
    prepare_fixtures(folder, ["random_field_shared_globals.h5"])
    os.rename(os.path.join(folder, "random_field_shared_globals.h5"), os.path.join(folder, "rf.h5"))


def base_products(folder):
    os.makedirs(folder, exist_ok=True)
    status, out = run(folder, PRODUCTS)
    assert status == 0, out


def base_drm(folder):
    prepare_fixtures(folder, ["drm_wave_column.zuv", "drm_wave_layer.h5", "wave_acc.txt", "wave_dis.txt",
                              "wave_soil.txt"])
    status, out = run(folder, 'include "drm_wave_column.zuv";\ngenerate domain reduction method motion file from '
                      'wave field No 1 in direction ux soil_surface at z = 2*m hdf5_file = "drm_wave_layer.h5";\nbye;\n')
    assert status == 0, out
    os.rename(os.path.join(folder, "drm_wave_layer.h5"), os.path.join(folder, "drm.h5"))


def base_drm_compressed(folder):
    base_drm(folder)
    compressed_copy(os.path.join(folder, "drm.h5"), os.path.join(folder, "other.h5"))
    os.replace(os.path.join(folder, "other.h5"), os.path.join(folder, "drm.h5"))


def base_inclined(folder):
    prepare_fixtures(folder, ["inclined_layer.h5", "wave_soil5.txt"])
    os.rename(os.path.join(folder, "inclined_layer.h5"), os.path.join(folder, "layer.h5"))


def base_cases(folder):
    os.makedirs(folder, exist_ok=True)
    status, out = run(folder, CUBE)
    assert status == 0, out


KINDS = {
    "random_field_basis": ("rf.h5", 'add random field No 2 with Hermite polynomial chaos hdf5_file = "rf.h5";\nbye;\n',
                           "PC", base_random_field),
    "random_field_whole": ("rf.h5", 'add random field No 2 with Hermite polynomial chaos karhunen Loeve expansion '
                           'hdf5_file = "rf.h5";\nbye;\n', "PC Coefficients", base_random_field),
    "triple_product": ("sparse.h5", 'add triple product No 5 from hdf5_file = "sparse.h5";\nbye;\n', "Triple Product",
                       base_products),
    "double_product": ("double.h5", 'add double product No 6 from hdf5_file = "double.h5";\nbye;\n', "Double Product",
                       base_products),
    "drm_motions": ("drm.h5", DRM_READ, "Accelerations", base_drm),
    "drm_compressed": ("drm.h5", DRM_READ, "Accelerations", base_drm_compressed),
    "inclined_layer": ("layer.h5", INCLINED, "Coordinates", base_inclined),
    "combine_first": ("cube_down.h5.zuvoutput", COMBINE, "Model/Nodes/Generalized_Displacements", base_cases),
    "combine_later": ("cube_side.h5.zuvoutput", COMBINE, "Model/Nodes/Generalized_Displacements", base_cases),
}


def stored_values(path):
    """The byte ranges of the file that hold the datasets' stored values."""
    ranges = []
    with h5py.File(path, "r") as f:
        def visit(name, obj):
            if not isinstance(obj, h5py.Dataset):
                return
            dataset = obj.id
            if obj.chunks is not None:
                for i in range(dataset.get_num_chunks()):
                    chunk = dataset.get_chunk_info(i)
                    ranges.append((chunk.byte_offset, chunk.byte_offset + chunk.size))
            else:
                offset = dataset.get_offset()
                if offset is not None:
                    ranges.append((offset, offset + dataset.get_storage_size()))
        f.visititems(visit)
    return ranges


def header_span(path, dataset):
    """The bytes of the object header of `dataset` (its first chunk): from its
    address, the prefix and the size it gives for its messages."""
    with h5py.File(path, "r") as f:
        address = h5py.h5o.get_info(f[dataset].id).addr
    data = open(path, "rb").read()
    if data[address:address + 4] == b"OHDR":
        flags = data[address + 5]
        at = address + 6 + (16 if flags & 0x20 else 0) + (4 if flags & 0x10 else 0)
        width = 1 << (flags & 3)
        size = int.from_bytes(data[at:at + width], "little")
        return address, at + width + size + 4  # its checksum included
    size = int.from_bytes(data[address + 8:address + 12], "little")
    return address, address + 16 + size


def cases_of(kind):
    """(offset, xor) of each change of the kind's file, in a fixed order."""
    name, _, dataset, _ = KINDS[kind]
    path = os.path.join(WORK, kind, "base", name)
    size = os.path.getsize(path)
    values = stored_values(path)
    inside = lambda at: any(a <= at < b for a, b in values)
    first, end = header_span(path, dataset)
    cases = [(at, 0xFF) for at in range(first, min(end, size)) if not inside(at)]
    metadata = [at for at in range(size) if not inside(at) and not first <= at < end]
    draw = random.Random("%s %d" % (kind, size))
    for at in sorted(draw.sample(metadata, min(SAMPLES, len(metadata)))):
        cases.append((at, draw.randrange(1, 256)))
    return cases + KNOWN.get(kind, [])


# Changes that once went through: two bytes of the layer file's groups,
# whose change left the motions written into a file that did not read whole.
KNOWN = {"inclined_layer": [(811, 231), (1215, 64)]}


def reads_whole(path):
    try:
        with h5py.File(path, "r") as f:
            def visit(name, obj):
                if isinstance(obj, h5py.Dataset):
                    obj[()]
            f.visititems(visit)
        return ""
    except Exception as error:  # what h5py says of a file that does not read
        return str(error)


def try_case(kind, number, at, xor):
    name, script, _, _ = KINDS[kind]
    base = os.path.join(WORK, kind, "base")
    folder = os.path.join(WORK, kind, "%04d" % number)
    shutil.rmtree(folder, ignore_errors=True)
    shutil.copytree(base, folder)
    path = os.path.join(folder, name)
    data = bytearray(open(path, "rb").read())
    data[at] ^= xor
    open(path, "wb").write(bytes(data))
    status, out = run(folder, script)
    said = "%s: byte %d of %s changed (xor 0x%02x)" % (kind, at, name, xor)
    problem = None
    if status is None:
        problem = "did not end"
    elif status < 0 or status > 1 or "Caught SIG" in out:
        problem = "ended with status %s (a signal)" % status
    elif any(report in out for report in ("AddressSanitizer", "LeakSanitizer", "runtime error:")):
        problem = "ended with status %s after a sanitizer's report" % status
    elif status == 1 and name not in out:
        problem = "was refused without naming %s" % name
    elif status == 1 and os.path.exists(os.path.join(folder, "combined.h5.zuvoutput")):
        problem = "was refused, but left a combined file"
    elif status == 0 and os.path.exists(os.path.join(folder, "combined.h5.zuvoutput")):
        why = reads_whole(os.path.join(folder, "combined.h5.zuvoutput"))
        if why:
            problem = "ended with status 0, leaving a combined file that does not read whole (%s)" % why
    elif status == 0 and kind == "inclined_layer":
        # The motions are written into the file read: it must read whole.
        why = reads_whole(path)
        if why:
            problem = "ended with status 0, leaving a layer file that does not read whole (%s)" % why
    if problem is None:
        shutil.rmtree(folder, ignore_errors=True)
        return status, None
    tail = "\n".join(out.splitlines()[-12:])
    return status, "%s: %s\n%s" % (said, problem, tail)


def main():
    kinds = ONLY or list(KINDS)
    shutil.rmtree(WORK, ignore_errors=True)
    for kind in kinds:
        base = os.path.join(WORK, kind, "base")
        KINDS[kind][3](base)
        # The file as it is reads (in a copy: some statements write into it).
        shutil.copytree(base, os.path.join(WORK, kind, "whole"))
        status, out = run(os.path.join(WORK, kind, "whole"), KINDS[kind][1])
        assert status == 0, "%s: the undamaged file does not read\n%s" % (kind, out)
    failures = []
    counts = {}
    with concurrent.futures.ThreadPoolExecutor(max_workers=min(8, os.cpu_count() or 1)) as pool:
        jobs = []
        for kind in kinds:
            for number, (at, xor) in enumerate(cases_of(kind)):
                jobs.append((kind, pool.submit(try_case, kind, number, at, xor)))
        for kind, job in jobs:
            status, failure = job.result()
            counts.setdefault(kind, [0, 0])[0 if status == 0 else 1] += 1
            if failure:
                failures.append(failure)
    for kind in kinds:
        print("%s: %d changes read with status 0, %d refused" % (kind, counts[kind][0], counts[kind][1]))
    for failure in failures:
        print("FAIL: " + failure)
    print("%d of %d changed files ended otherwise than by status 0 or a refusal naming the file"
          % (len(failures), sum(sum(c) for c in counts.values())))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
