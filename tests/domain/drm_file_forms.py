#!/usr/bin/env python3
"""drm_file_forms.py VESK FIXTURES EXAMPLES WORK [CASE ...]

The DRM motion and force files as another program may write them, each run
by the loads that read it, against an independent answer:
- motions and forces in datasets larger than the layer's rows and the
  times' columns (made to be extended: chunked, resizable, the columns past
  "Time" never written, the rows past the layer's not numbers): read as the
  file of their first rows and columns, the column example's surface moving
  by the closed form 2 F(t - H/Vs) (a 2 cm pulse peaking at 0.2 s) and every
  run giving the numbers of its clean file;
- the same values in every layout (contiguous, one chunk per step, per row,
  small and compressed chunks, the two motions in chunks of other shapes,
  the latest format's chunk indexes), over a run of three windows: the
  numbers of the contiguous file, the same bits read giving the same single
  precision results;
- an element or a node listed twice, read by every statement of the
  reference that reads a DRM file's "Elements" or "DRM Nodes" (EXAMPLES, the
  reference's examples: each such statement must have its case; the motion
  and force loads, the loads from one to three wave fields, the motion and
  force files they write, the inclined field's motions, the inverse motion):
  refused, naming the file, the dataset, the tag and its entries; a
  statement that writes into the file refuses it before anything is
  written and before it asks to replace the motions the file holds, and
  leaves it as it was.
Needs h5py (Debian: python3-h5py).
"""
import concurrent.futures
import hashlib
import os
import re
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import damaged_hdf5_inputs as kinds  # noqa: E402  (runs vesk; re-executes under Debian's h5py)
import h5py  # noqa: E402
import numpy  # noqa: E402

VESK, FIXTURES, EXAMPLES, WORK = sys.argv[1:5]
ONLY = sys.argv[5:]
CHECKOUT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(FIXTURES))))
RESULTS = ["Model/Nodes/Generalized_Displacements", "Model/Nodes/Generalized_Accelerations",
           "Model/Elements/Gauss_Outputs"]
MOTIONS = ("Displacements", "Accelerations")

COLUMN_RUN = """include "drm_wave_column.zuv";
fix node No 1 dofs all;
fix node No 2 dofs all;
fix node No 3 dofs all;
fix node No 4 dofs all;
new loading stage "shaking";
%s
define algorithm With_no_convergence_check;
define solver UMFPack;
define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;
simulate 120 steps using transient algorithm time_step = 0.01*s;
bye;
"""
MOTION_LOAD = 'add domain reduction method loading No 1 hdf5_file = "drm.h5";'
FORCE_LOAD = 'add load No 1 type domain reduction method force hdf5_file = "drm.h5" scale_factor = 1;'
WAVE_FILES = ["drm_wave_column.zuv", "drm_wave_layer.h5", "wave_acc.txt", "wave_dis.txt", "wave_soil.txt"]
FROM_WAVE = 'soil_surface at z = 2*m hdf5_file = "drm_wave_layer.h5";'


def contents(path):
    with h5py.File(path, "r") as f:
        return {name: f[name][()] for name in f}


def write(path, data, form=None, libver="earliest"):
    """The datasets of `data` written anew by h5py, each by `form(file, name,
    values)` where it gives one (a true value), else as they are."""
    with h5py.File(path + ".new", "w", libver=libver) as f:
        for name, values in data.items():
            if form is None or not form(f, name, values):
                f.create_dataset(name, data=values)
    os.replace(path + ".new", path)


def folder_of(name, files=(), source=FIXTURES):
    folder = os.path.join(WORK, name)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    for f in files:
        shutil.copy(os.path.join(source, f), folder)
    return folder


def numbers(path):
    with h5py.File(path, "r") as f:
        return {name: f[name][()] for name in RESULTS if name in f}


def differs(expected, found):
    """"" where the results are the same single-precision numbers, else
    which is not."""
    for name, values in expected.items():
        if name not in found or values.shape != found[name].shape:
            return "%s is missing or of another shape" % name
        if not numpy.array_equal(values, found[name], equal_nan=True):
            worst = numpy.nanmax(numpy.abs(values.astype(float) - found[name]))
            return "%s differs from the clean file's by up to %.3g" % (name, worst)
    return ""


# ---- the bases --------------------------------------------------------------

def wave_base(name, kind):
    """The wave-field column's DRM file, its motions (and, for "forces", its
    forces) written by vesk from the wave field, then rewritten plainly."""
    folder = folder_of(name, WAVE_FILES)
    statement = "motion" if kind == "motions" else "force"
    status, out = kinds.run(folder, 'include "drm_wave_column.zuv";\ngenerate domain reduction method %s file from '
                            'wave field No 1 in direction ux %s\nbye;\n' % (statement, FROM_WAVE))
    assert status == 0, out
    data = contents(os.path.join(folder, "drm_wave_layer.h5"))
    if kind == "forces":
        for motion in MOTIONS:
            del data[motion]
    write(os.path.join(folder, "drm.h5"), data)
    return folder, data


def column_example(name):
    """A copy of the column example (examples/drm_input.zuv and its file)."""
    folder = folder_of(name)
    shutil.copytree(os.path.join(CHECKOUT, "examples"), os.path.join(folder, "examples"))
    return folder


# ---- datasets larger than what is read ---------------------------------------

def larger(rows, columns, chunks):
    """A resizable dataset `rows` rows and `columns` columns larger, in chunks
    of `chunks`: the values in its first rows and columns, the rows past them
    not numbers where they are written, the columns past them never written."""
    def form(f, name, values):
        if name not in MOTIONS + ("DRM Forces",):
            return False
        r, c = values.shape
        d = f.create_dataset(name, shape=(r + rows, c + columns), dtype=values.dtype, chunks=chunks,
                             maxshape=(None, None))
        d[:r, :c] = values
        d[r:, :c] = numpy.nan
        return True
    return form


def surface_against_closed_form(path):
    """"" where the column's surface (node 41) moves by 2 F(t - H/Vs), F = 1
    cm sin^2(pi t / 0.2 s), H = 10 m, Vs = 100 m/s (to the 1 % of its peak
    that the mesh and the step give), else how it misses."""
    with h5py.File(path, "r") as f:
        t = f["time"][()]
        d = f["Model/Nodes/Generalized_Displacements"][()]
        ux = d[f["Model/Nodes/Index_to_Generalized_Displacements"][41], :]
    pulse = lambda tt: numpy.where((tt > 0) & (tt < 0.2), 0.01 * numpy.sin(numpy.pi * tt / 0.2) ** 2, 0.0)
    exact = 2 * pulse(t - 0.1)
    rms = numpy.sqrt(numpy.mean((ux - exact) ** 2)) / exact.max()
    if abs(ux.max() - 0.02) > 2e-4 or abs(t[ux.argmax()] - 0.2) > 0.0021 or rms > 0.01:
        return "the surface peaks at %.6g m at %.3g s (RMS %.3g of the peak off the closed form)" % (
            ux.max(), t[ux.argmax()], rms)
    return ""


def wider_cases():
    """(name, folder, script, the clean folder, a check of the result)."""
    cases = []
    clean = column_example("example_clean")
    script = open(os.path.join(CHECKOUT, "examples", "drm_input.zuv")).read()
    cases.append(("example_clean", clean, script, None, surface_against_closed_form))
    # In the oldest format and in the latest (whose resizable datasets index
    # their chunks otherwise).
    for libver in ("earliest", "latest"):
        name = "example_wider" + ("_latest" if libver == "latest" else "")
        wider = column_example(name)
        path = os.path.join(wider, "examples", "drm_column_input.h5")
        write(path, contents(path), larger(6, 100, (6, 10)), libver)
        cases.append((name, wider, script, clean, surface_against_closed_form))
    for kind, load in (("motions", MOTION_LOAD), ("forces", FORCE_LOAD)):
        clean, data = wave_base("wave_%s_clean" % kind, kind)
        wider, _ = wave_base("wave_%s_wider" % kind, kind)
        write(os.path.join(wider, "drm.h5"), data, larger(3, 50, (3, 16)))
        cases += [("wave_%s_clean" % kind, clean, COLUMN_RUN % load, None, None),
                  ("wave_%s_wider" % kind, wider, COLUMN_RUN % load, clean, None)]
    return cases


# ---- layouts -----------------------------------------------------------------

def chunked(**options):
    return lambda f, name, values: values.ndim == 2 and f.create_dataset(name, data=values, **options)


def each(displacements, accelerations):
    """The two motions in forms of their own (the forces as the second)."""
    def form(f, name, values):
        options = displacements if name == "Displacements" else accelerations if values.ndim == 2 else None
        return options is not None and f.create_dataset(name, data=values, **options)
    return form


LAYOUTS = {
    "one_chunk_per_step": chunked(chunks=(24, 1)),
    "one_chunk_per_row": chunked(chunks=(1, 256)),
    "chunks_5x3": chunked(chunks=(5, 3)),
    "chunks_24x16_resizable": chunked(chunks=(24, 16), maxshape=(None, None)),
    "gzip_24x64": chunked(chunks=(24, 64), compression="gzip"),
    "shuffle_gzip_checksum_8x64": chunked(chunks=(8, 64), compression="gzip", shuffle=True, fletcher32=True),
    "rows_and_steps": each({"chunks": (1, 256)}, {"chunks": (24, 1)}),
    "contiguous_and_steps": each({}, {"chunks": (24, 1)}),
}
# Written in the latest format (other chunk indexes: a fixed array, an
# extensible one, a tree of the second version).
LATEST = {"latest_one_chunk_per_step": chunked(chunks=(24, 1)),
          "latest_resizable_steps": chunked(chunks=(24, 1), maxshape=(None, None)),
          "latest_resizable_both": chunked(chunks=(6, 7), maxshape=(None, None))}


def layout_cases():
    cases = []
    for kind, load in (("motions", MOTION_LOAD), ("forces", FORCE_LOAD)):
        base = os.path.join(WORK, "wave_%s_clean" % kind)
        data = contents(os.path.join(base, "drm.h5"))
        for name, form in list(LAYOUTS.items()) + list(LATEST.items()):
            folder = folder_of("%s_%s" % (kind, name), WAVE_FILES)
            path = os.path.join(folder, "drm.h5")
            if name in LATEST:
                with h5py.File(path, "w", libver="latest") as f:
                    for dataset, values in data.items():
                        if not form(f, dataset, values):
                            f.create_dataset(dataset, data=values)
            else:
                write(path, data, form)
            cases.append(("%s_%s" % (kind, name), folder, COLUMN_RUN % load, base, None))
    return cases


# ---- tags listed twice ---------------------------------------------------------

def listed_twice(dataset, entry):
    """The DRM file with entry `entry` of `dataset` listed again at its end
    (a node's flag, coordinates and rows of motions and forces too, at twice
    their values)."""
    def change(path):
        data = contents(path)
        data[dataset] = numpy.r_[numpy.atleast_1d(data[dataset]), numpy.atleast_1d(data[dataset])[entry]]
        if dataset == "DRM Nodes":
            data["Is Boundary Node"] = numpy.r_[data["Is Boundary Node"], data["Is Boundary Node"][entry]]
            if "Coordinates" in data:
                data["Coordinates"] = numpy.r_[data["Coordinates"], data["Coordinates"][3 * entry:3 * entry + 3]]
            for rows in MOTIONS + ("DRM Forces",):
                if rows in data:
                    data[rows] = numpy.r_[data[rows], 2 * data[rows][3 * entry:3 * entry + 3]]
        write(path, data)
    return change


INVERSE = "inverse_motion_takes_the_stage_settings.zuv"
INVERSE_FILES = ["inverse_settings_drm_layer.h5", "inverse_settings_surface_target.txt",
                 "inverse_settings_target_motions.txt", "inverse_settings_target_nodes.txt"]
# The statements of the reference that read "Elements" or "DRM Nodes" of a
# DRM file: each must have its case below, so that one added later is walked
# too.
READS_LAYER = re.compile(r"^(add domain reduction method loading|add load No \S+ type domain reduction method|"
                         r"generate domain reduction method (motion|force) file)")
THIRD_FIELD = ('add wave field # 3 with acceleration_filename = "wave_acc.txt" unit_of_acceleration = 1*m/s^2 '
               'displacement_filename = "wave_dis.txt" unit_of_displacement = 1*mm add_compensation_time = 0*s '
               'acceleration_depth = 20*m monitoring_location = within_soil_layer soil_profile_filename = '
               '"wave_soil.txt" unit_of_Vs = 1*m/s unit_of_rho = 1*kg/m^3 unit_of_damping = percent '
               'unit_of_thickness = 1*m;\n')
FIELDS = {1: "No 1 in direction ux ", 2: "No 1 in direction ux No 2 in direction uy ",
          3: "No 1 in direction ux No 2 in direction uy No 3 in direction uz "}
INCLINED_FIELD = ('add wave field No 1 type Inclined_Plane_Wave with Anticlockwise_Angle_From x = 0 '
                  'SV_Incident_Magnitude = 1*m^2 SV_Incident_Angle = 20 sv_incident_frequency = 2*Hz '
                  'motion_time_step = 0.01*s no_time_step = 4 soil_profile_filename = "wave_soil5.txt" soil_surface '
                  'at z = 2*m unit_of_Vs_and_Vp = 1*m/s unit_of_rho = 1*kg/m^3 unit_of_damping = percent '
                  'unit_of_thickness = 1*m;\n')


def fields_pattern(count):
    return r"from wave field (No \S+ in direction \S+ ){%d}soil_surface" % count


def reader_cases():
    """Each statement that reads a DRM file's "Elements" or "DRM Nodes": the
    patterns of the reference's statements it stands for, the files its
    folder takes (the fixtures, or "drm.h5" of motions or forces a wave
    field wrote), the file it reads, its script, whether it writes into the
    file (which must then be left as it was, though it held motions
    already: the refusal comes before the question to replace them), and
    the datasets it reads."""
    both = ("Elements", "DRM Nodes")
    cases = {}
    for name, statement, covers, base in (
            ("motion_load", 'add domain reduction method loading No 1 hdf5_file = "drm.h5";',
             r'^add domain reduction method loading No \S+ hdf5_file = "[^"]*";', "motions"),
            ("motion_load_scaled", 'add domain reduction method loading No 1 hdf5_file = "drm.h5" scale_factor = 0.5;',
             r'^add domain reduction method loading No \S+ hdf5_file = "[^"]*" scale_factor', "motions"),
            ("load_type", 'add load No 1 type domain reduction method hdf5_file = "drm.h5";',
             r'^add load No \S+ type domain reduction method hdf5_file = "[^"]*";', "motions"),
            ("load_type_scaled", 'add load No 1 type domain reduction method hdf5_file = "drm.h5" scale_factor = 0.5;',
             r'^add load No \S+ type domain reduction method hdf5_file = "[^"]*" scale_factor', "motions"),
            ("force_load", FORCE_LOAD, r"^add load No \S+ type domain reduction method force hdf5_file", "forces")):
        cases[name] = dict(covers=covers, base=base, file="drm.h5", script=COLUMN_RUN % statement, writes=False,
                           datasets=both)
    for count, scaled in ((1, False), (2, False), (3, False), (3, True)):
        statement = ("add load No 1 type domain reduction method from wave field %s%s%s" %
                     (FIELDS[count], FROM_WAVE[:-1], " scale_factor = 0.5;" if scaled else ";"))
        covers = r"^add load No \S+ type domain reduction method " + fields_pattern(count) + \
            (r" .* scale_factor" if scaled else r' at \S+ = \S+ hdf5_file = "[^"]*";')
        cases["wave_load_%d%s" % (count, "_scaled" if scaled else "")] = dict(
            covers=covers, base=WAVE_FILES, file="drm_wave_layer.h5", writes=False, datasets=both,
            script=COLUMN_RUN.replace('include "drm_wave_column.zuv";\n',
                                      'include "drm_wave_column.zuv";\n' + THIRD_FIELD) % statement)
    for kind in ("motion", "force"):
        for count in (1, 2, 3):
            cases["%s_file_%d" % (kind, count)] = dict(
                covers=r"^generate domain reduction method %s file %s" % (kind, fields_pattern(count)),
                base=WAVE_FILES, file="drm_wave_layer.h5", writes=True, datasets=both,
                script='include "drm_wave_column.zuv";\n%sgenerate domain reduction method %s file from wave field '
                       '%s%s\nbye;\n' % (THIRD_FIELD, kind, FIELDS[count], FROM_WAVE))
    for name, words, covers in (("inclined", "inclined wave field", "from inclined wave field"),
                                ("inclined_short", "wave field", r"from wave field No \S+ hdf5_file")):
        cases[name] = dict(
            covers=r"^generate domain reduction method motion file " + covers,
            base=["inclined_layer.h5", "wave_soil5.txt"], file="inclined_layer.h5", writes=True, datasets=both,
            script=INCLINED_FIELD + 'generate domain reduction method motion file from %s No 1 hdf5_file = '
                                    '"inclined_layer.h5";\nbye;\n' % words)
    # The inverse motion searches for the forces at the layer's nodes, which
    # the force load then applies through its elements.
    script = open(os.path.join(os.path.dirname(FIXTURES), INVERSE)).read()
    cases["inverse"] = dict(covers=r"^generate domain reduction method motion file from inversed motion",
                            base=INVERSE_FILES, file=INVERSE_FILES[0], writes=True, asks=False, datasets=both,
                            script=script[:script.index("// The replay")] + "bye;\n")
    return cases


def covering(cases):
    """Failures: a statement of the reference that reads a DRM file's layer
    and no case walks, a case that stands for no statement."""
    failures, used = [], set()
    for line in open(EXAMPLES):
        place, _, statement = line.rstrip("\n").partition("\t")
        if not READS_LAYER.search(statement):
            continue
        found = [n for n, c in cases.items() if re.search(c["covers"], statement)]
        if not found:
            failures.append("%s: the statement reads a DRM file's layer, and no case of %s walks it: %s" %
                            (place, os.path.basename(__file__), statement))
        used.update(found)
    failures += ["case %s stands for no statement of the reference" % n for n in cases if n not in used]
    return failures


def digest(path):
    return hashlib.sha256(open(path, "rb").read()).hexdigest()


def twice_cases():
    """(name, folder, script, the words the refusal holds, the file that must
    be left as it was and its digest, or None)."""
    cases = []
    example = open(os.path.join(CHECKOUT, "examples", "drm_input.zuv")).read()
    for dataset, entry in (("Elements", 0), ("DRM Nodes", 0)):
        short = "elements" if dataset == "Elements" else "nodes"
        said = '"%s" of "?%%s"? lists %s %%d more than once \\(entries %%d and %%d, counted from 0\\)' % (
            dataset, "element" if dataset == "Elements" else "node")
        folder = column_example("twice_%s_example" % short)
        path = os.path.join("examples", "drm_column_input.h5")
        listed_twice(dataset, entry)(os.path.join(folder, path))
        cases.append(("twice_%s_example" % short, folder, example, said % (re.escape(path), 1, 0, 1 if
                                                                         dataset == "Elements" else 8), None))
        for name, case in reader_cases().items():
            # A file that a statement writes into, also holding motions
            # written before (a question to replace them is then due).
            for held in (False, True) if case["writes"] and case.get("asks", True) else (False,):
                if dataset not in case["datasets"]:
                    continue
                run = "twice_%s_%s%s" % (short, name, "_over_motions" if held else "")
                if isinstance(case["base"], list):
                    folder = folder_of(run, case["base"])
                else:
                    folder, _ = wave_base(run, case["base"])
                path = os.path.join(folder, case["file"])
                with h5py.File(path, "r") as f:
                    tags = numpy.atleast_1d(f[dataset][()])
                listed_twice(dataset, entry)(path)
                if held:
                    with h5py.File(path, "a") as f:
                        f["Time"] = numpy.arange(3.0)
                left = (path, digest(path)) if case["writes"] else None
                cases.append((run, folder, case["script"],
                              said % (re.escape(case["file"]), tags[entry], entry, len(tags)), left))
    return cases


def main():
    shutil.rmtree(WORK, ignore_errors=True)
    os.makedirs(WORK)
    runs = wider_cases() + layout_cases()
    refusals = twice_cases()
    if not ONLY:
        failures_of_cover = covering(reader_cases())
    else:
        failures_of_cover = []
    wanted = lambda name: not ONLY or any(o in name for o in ONLY)
    runs = [case for case in runs if wanted(case[0]) or any(case[1] == other[3] for other in runs if wanted(other[0]))]
    refusals = [case for case in refusals if wanted(case[0])]
    with concurrent.futures.ThreadPoolExecutor(max_workers=min(4, os.cpu_count() or 1)) as pool:
        done = {case[0]: pool.submit(kinds.run, case[1], case[2]) for case in runs + refusals}
        results = {name: job.result() for name, job in done.items()}
    failures = failures_of_cover
    by_folder = {case[1]: case[0] for case in runs}
    for name, folder, script, clean, check in runs:
        status, out = results[name]
        if status != 0 or "rror" in out:
            failures.append("%s: status %s where the file is valid\n%s" % (name, status, out[-1500:]))
            continue
        found = numbers(os.path.join(folder, "drm_column_shaking.h5.zuvoutput"))
        if clean is not None:
            if results[by_folder[clean]][0] != 0:
                continue  # told with the clean file
            why = differs(numbers(os.path.join(clean, "drm_column_shaking.h5.zuvoutput")), found)
            if why:
                failures.append("%s: %s" % (name, why))
        if check is not None:
            why = check(os.path.join(folder, "drm_column_shaking.h5.zuvoutput"))
            if why:
                failures.append("%s: %s" % (name, why))
    for name, folder, script, said, left in refusals:
        status, out = results[name]
        if status != 1 or not re.search(said, out):
            failures.append("%s: status %s, where a refusal (%s) is due\n%s" % (name, status, said, out[-1500:]))
        elif left is not None and (digest(left[0]) != left[1] or os.path.exists(left[0] + ".partial")):
            failures.append("%s: refused, but %s was changed or a file is left beside it" % (name, left[0]))
    for failure in failures:
        print("FAIL: " + failure)
    print("%d of %d runs answered otherwise than due" % (len(failures), len(runs) + len(refusals)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
