#!/usr/bin/env python3
"""file_writes.py VESK EXAMPLES SOURCE WORK [CASE ...]

Every statement of the language that writes into a file its user names (the
DRM motion and force files from wave fields, the inclined wave field's
motions, the inverse motion's forces: each adds datasets to the DRM file that
holds the user's layer; and combine elastic load cases, whose output replaces
a file of that name), walked over the ways that file may stand (EXAMPLES, the
examples of every statement of the language reference: each such statement
must have its case here, so that one added later is walked too):

- clean: status 0; the file holds what the statement wrote, every dataset of
  the user's as it was (h5py reads the file whole).
- damaged: the file (for combine, the first case file, stored with a lossy
  filter that makes the combination write new datasets) rewritten by h5py in
  chunks with shuffle and gzip, then the superblock's group internal-node K
  changed (byte 18): h5py reads every dataset of it, but the library cannot
  place new links in it. The statement fails naming the file (refused by the
  check of the file's structure before it writes, or because the file as
  written does not read whole), which is left byte for byte as it was (an
  earlier combined file too), nothing beside it.
- symlink: the file named through two symbolic links: the links stay, the
  file they name holds the writes.
- hard_link: a second name of the file: one inode, both names hold the writes.
- mode: the file's mode 0640 stays.
- closed_folder: the file in a folder its user may not add a file to (run as
  another user where the tests run as root): written in place (one inode);
  combine, which makes a new file, is refused and leaves the earlier output.
- end_of_input, answer_no: a file that holds the datasets already, standard
  input at its end or answering no: nothing is written, the file is as it
  was; at the end of input the refusal says no answer could be read (never
  "the answer was no"); the inverse motion refuses such a file without a
  question; combine replaces its output without one.
- answer_yes: the datasets are written anew.
- stop: SIGTERM once the statement writes: nothing is left beside the file,
  and the file is as it was (the run ending with status 15, where the stop
  came before the writes were put in place) or holds them whole; the inclined
  field, which computes its nodes one at a time (4000 of them here), is
  always stopped before.

Besides, the questions the program asks on standard input are walked at the
end of the input (QUESTIONS): the DRM files' question of each statement that
asks it, and the pause of a flush asked for by SIGUSR1; each says that no
answer could be read, and the run goes on or the statement fails as it says.
"""
import concurrent.futures
import hashlib
import os
import re
import shutil
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import system_python  # noqa: E402,F401  (runs the script again under the system's Python where h5py is missing)
import h5py  # noqa: E402
import numpy  # noqa: E402

VESK, EXAMPLES, SOURCE, WORK = sys.argv[1:5]
ONLY = sys.argv[5:]
FIX = os.path.join(SOURCE, "tests", "scripts", "fixtures")
ROOT = os.geteuid() == 0

DRM_DATASETS = ["Accelerations", "Displacements", "Time"]
WAVE_COLUMN = 'include "drm_wave_column.zuv";\n' \
    'add wave field # 3 with acceleration_filename = "wave_acc.txt" unit_of_acceleration = 1*m/s^2 ' \
    'displacement_filename = "wave_dis.txt" unit_of_displacement = 1*mm add_compensation_time = 0*s ' \
    'acceleration_depth = 20*m monitoring_location = within_soil_layer soil_profile_filename = "wave_soil.txt" ' \
    'unit_of_Vs = 1*m/s unit_of_rho = 1*kg/m^3 unit_of_damping = percent unit_of_thickness = 1*m;\n'
WAVE_FILES = ["drm_wave_column.zuv", "wave_acc.txt", "wave_dis.txt", "wave_soil.txt"]
FIELDS = {1: "No 1 in direction ux", 2: "No 1 in direction ux No 2 in direction uy",
          3: "No 1 in direction ux No 2 in direction uy No 3 in direction uz"}
INCLINED = ('add wave field No 1 type Inclined_Plane_Wave with Anticlockwise_Angle_From x = 0 SV_Incident_Magnitude = '
            '1*m^2 SV_Incident_Angle = 20 sv_incident_frequency = 2*Hz motion_time_step = 0.01*s no_time_step = 40 '
            'soil_profile_filename = "wave_soil5.txt" soil_surface at z = 2*m unit_of_Vs_and_Vp = 1*m/s unit_of_rho = '
            '1*kg/m^3 unit_of_damping = percent unit_of_thickness = 1*m;\n')
INVERSE_FILES = ["inverse_settings_drm_layer.h5", "inverse_settings_surface_target.txt",
                 "inverse_settings_target_motions.txt", "inverse_settings_target_nodes.txt"]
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
COMBINED = "combined.h5.zuvoutput"
SUMMED = ["Model/Nodes/Generalized_Displacements", "Model/Elements/Gauss_Outputs"]


def inverse_script():
    text = open(os.path.join(SOURCE, "tests", "scripts", "inverse_motion_takes_the_stage_settings.zuv")).read()
    return text[:text.index("// The replay")]


def drm_case(forces, fields):
    kind = "force" if forces else "motion"
    return dict(
        covers=[r"^generate domain reduction method %s file from wave field %s soil_surface" % (kind, re.escape(FIELDS[fields]))],
        files=WAVE_FILES + ["drm_wave_layer.h5"], target="drm_wave_layer.h5", asks=True,
        written=DRM_DATASETS + (["DRM Forces"] if forces else []), writing="Writing Motions",
        script=WAVE_COLUMN + 'generate domain reduction method %s file from wave field %s soil_surface at z = 2*m '
        'hdf5_file = "@F@";\n' % (kind, FIELDS[fields]))


# Each case: the files it copies from the fixtures, the file it writes
# (`target`, "@F@" in the script), the datasets it writes, whether it asks
# before it replaces them, the text it prints as it writes, and the
# statements of the reference it stands for.
CASES = {
    "motion_1": drm_case(False, 1), "motion_2": drm_case(False, 2), "motion_3": drm_case(False, 3),
    "force_1": drm_case(True, 1), "force_2": drm_case(True, 2), "force_3": drm_case(True, 3),
    "inclined": dict(
        covers=[r"^generate domain reduction method motion file from inclined wave field"],
        files=["inclined_layer.h5", "wave_soil5.txt"], target="inclined_layer.h5", asks=True,
        written=DRM_DATASETS, writing="Compute motion for DRM node # 1 /",
        script=INCLINED + 'generate domain reduction method motion file from inclined wave field No 1 hdf5_file = "@F@";\n'),
    "inclined_short": dict(
        covers=[r"^generate domain reduction method motion file from wave field No \d+ hdf5_file"],
        files=["inclined_layer.h5", "wave_soil5.txt"], target="inclined_layer.h5", asks=True,
        written=DRM_DATASETS, writing="Compute motion for DRM node # 1 /",
        script=INCLINED + 'generate domain reduction method motion file from wave field No 1 hdf5_file = "@F@";\n'),
    "inverse": dict(
        covers=[r"^generate domain reduction method motion file from inversed motion"],
        files=INVERSE_FILES, target="inverse_settings_drm_layer.h5", asks=False,
        written=["DRM Forces", "Time"], writing="Optimization Iteration",
        script=inverse_script().replace('hdf5_file = "inverse_settings_drm_layer.h5"', 'hdf5_file = "@F@"')),
    "combine": dict(
        covers=[r"^combine elastic load cases"], files=[], target=COMBINED, asks=False, written=SUMMED,
        writing="> Combining Elastic Cases",
        script='combine elastic load cases hdf5_filenames_list = "cube_down.h5.zuvoutput, cube_side.h5.zuvoutput" '
               'load_factors_list = "1.2, 1.6" output_filename = "@F@";\n'),
}
WRITES_INTO = re.compile(r"^(generate domain reduction method (motion|force) file|combine elastic load cases)")
VARIANTS = ["clean", "damaged", "symlink", "hard_link", "mode", "closed_folder", "end_of_input", "answer_no",
            "answer_yes", "stop"]

failures = []


def fail(text):
    failures.append(text)
    print("FAIL: " + text, flush=True)


def covering():
    """Every statement of the reference that writes into a file it names has
    its case, and every case stands for a statement of the reference."""
    used = set()
    count = 0
    for line in open(EXAMPLES):
        place, _, statement = line.rstrip("\n").partition("\t")
        if not WRITES_INTO.search(statement):
            continue
        count += 1
        found = [n for n, c in CASES.items() if any(re.search(p, statement) for p in c["covers"])]
        if not found:
            fail("%s: the statement writes into a file it names, and no case of %s walks it: %s"
                 % (place, os.path.basename(__file__), statement))
        used.update(found)
    for name in CASES:
        if name not in used:
            fail("case %s stands for no statement of the reference" % name)
    return count


def digest(path):
    return hashlib.sha256(open(path, "rb").read()).hexdigest() if os.path.exists(path) else None


def datasets(path):
    """Every dataset of the file by its path, read whole; raises where h5py
    cannot read it."""
    found = {}
    with h5py.File(path, "r") as f:
        def visit(name, obj):
            if isinstance(obj, h5py.Dataset):
                found[name] = obj[()]
        f.visititems(visit)
    return found


def same_values(a, b):
    if isinstance(a, numpy.ndarray) and isinstance(b, numpy.ndarray):
        return a.shape == b.shape and a.dtype == b.dtype and numpy.array_equal(a, b, equal_nan=a.dtype.kind == "f")
    return a == b


def rewrite_damaged(path, lossy):
    """The file written again by h5py, its numbers in chunks with shuffle and
    gzip (or, `lossy`, the two-dimensional floats with scale-offset: the
    combination makes those datasets anew), then byte 18 changed."""
    groups, sets = [], []
    with h5py.File(path, "r") as f:
        groups.append(("/", dict(f.attrs)))

        def visit(name, obj):
            if isinstance(obj, h5py.Group):
                groups.append((name, dict(obj.attrs)))
            else:
                sets.append((name, obj[()], obj.dtype, dict(obj.attrs)))
        f.visititems(visit)
    with h5py.File(path + ".new", "w") as f:
        for name, attrs in groups:
            group = f.require_group(name) if name != "/" else f
            for k, v in attrs.items():
                group.attrs[k] = v
        for name, values, dtype, attrs in sets:
            numeric = isinstance(values, numpy.ndarray) and values.dtype.kind in "iuf" and values.size > 1
            if numeric and lossy and values.dtype.kind == "f" and values.ndim == 2:
                d = f.create_dataset(name, data=values, chunks=tuple(min(s, c) for s, c in zip(values.shape, (8, 64))),
                                     scaleoffset=6)
            elif numeric and not lossy:
                d = f.create_dataset(name, data=values, shuffle=True, compression="gzip",
                                     chunks=tuple(min(s, c) for s, c in zip(values.shape, (8, 64))))
            else:
                d = f.create_dataset(name, data=numpy.bytes_(values) if isinstance(values, bytes) else values,
                                     dtype=dtype if numeric or not isinstance(values, numpy.ndarray) else None)
            for k, v in attrs.items():
                d.attrs[k] = v
    os.replace(path + ".new", path)
    data = bytearray(open(path, "rb").read())
    data[18] ^= 157
    open(path, "wb").write(bytes(data))


def run_vesk(folder, script, stdin_text=None, as_other=False, stop_at=None, timeout=120):
    """(status, output): the script run in the folder, standard input from
    `stdin_text` (at its end when None); `stop_at`: SIGTERM once that text
    is printed."""
    with open(os.path.join(folder, "run.zuv"), "w") as out:
        out.write(script + "bye;\n")
    def other_user():
        os.setgroups([])
        os.setgid(65534)
        os.setuid(65534)
    process = subprocess.Popen([VESK, "-n", "-f", "run.zuv"], cwd=folder,
                               stdin=subprocess.PIPE if stdin_text is not None else subprocess.DEVNULL,
                               stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                               env=dict(os.environ, OMP_NUM_THREADS="1"),
                               preexec_fn=other_user if as_other and ROOT else None)
    if stdin_text is not None:
        process.stdin.write(stdin_text.encode())
        process.stdin.close()
        process.stdin = None
    output = b""
    deadline = time.monotonic() + timeout
    if stop_at is not None:
        while time.monotonic() < deadline:
            byte = process.stdout.read(1)
            if not byte:
                break
            output += byte
            if stop_at.encode() in output:
                process.send_signal(signal.SIGTERM)  # our own child, by its id
                break
    try:
        rest, _ = process.communicate(timeout=max(1, deadline - time.monotonic()))
    except subprocess.TimeoutExpired:
        process.kill()
        rest, _ = process.communicate()
        return "HANG", (output + rest).decode("utf-8", "replace")
    return process.returncode, (output + rest).decode("utf-8", "replace")


def base_folder(name):
    """The case's inputs; for combine, the case files of the cube and a
    combined file of an earlier run."""
    folder = os.path.join(WORK, "base", name)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    case = CASES[name]
    for f in case["files"]:
        shutil.copy(os.path.join(FIX, f), folder)
    if name == "combine":
        status, out = run_vesk(folder, CUBE.replace("bye;\n", ""))
        assert status == 0, out
        shutil.copy(os.path.join(folder, "cube_side.h5.zuvoutput"), os.path.join(folder, COMBINED))
    return folder


def leftovers(folder):
    found = []
    for root, _, files in os.walk(folder):
        found += [os.path.join(root, f) for f in files if f.endswith((".partial", ".backup"))]
    return found


def try_variant(name, variant):
    case = CASES[name]
    folder = os.path.join(WORK, name, variant)
    if os.path.exists(folder):
        subprocess.run(["chmod", "-R", "u+rwx", folder])
        shutil.rmtree(folder)
    shutil.copytree(os.path.join(WORK, "base", name), folder)
    target = case["target"]
    named = target
    script = case["script"]
    said = "%s, %s: " % (name, variant)
    problems = []
    if variant in ("end_of_input", "answer_no", "answer_yes"):
        # The file holds the datasets already: from a run of the statement.
        status, out = run_vesk(folder, script.replace("@F@", target))
        if status != 0:
            return [said + "the first run: status %s\n%s" % (status, out[-1500:])]
    if variant == "damaged":
        rewrite_damaged(os.path.join(folder, "cube_down.h5.zuvoutput" if name == "combine" else target),
                        name == "combine")
    elif variant == "symlink":
        os.makedirs(os.path.join(folder, "data"))
        os.rename(os.path.join(folder, target), os.path.join(folder, "data", target))
        os.symlink(os.path.join("data", target), os.path.join(folder, "link.h5"))
        os.symlink("link.h5", os.path.join(folder, target))
    elif variant == "hard_link":
        os.link(os.path.join(folder, target), os.path.join(folder, "second.h5"))
    elif variant == "mode":
        os.chmod(os.path.join(folder, target), 0o640)
    elif variant == "stop" and name.startswith("inclined"):
        # A layer of 4000 nodes below the surface (z = 2 m).
        count = 4000
        with h5py.File(os.path.join(folder, target), "w") as f:
            f["Coordinates"] = numpy.array([[k % 20, (k // 20) % 20, -(k // 400)] for k in range(count)], "f8").ravel()
            f["DRM Nodes"] = numpy.arange(1, count + 1, dtype="i4")
            f["Is Boundary Node"] = numpy.zeros(count, "i4")
    elif variant == "closed_folder":
        for entry in os.listdir(folder):
            os.chmod(os.path.join(folder, entry), 0o666)
        if ROOT:
            os.chown(folder, 65534, 65534)
        os.chmod(folder, 0o555)
    real = os.path.realpath(os.path.join(folder, named))
    before = digest(real)
    inode = os.stat(real).st_ino
    user = {}
    if name != "combine":
        user = {k: v for k, v in datasets(real).items() if k not in case["written"] and k != "DRM Forces"}
    answer = {"answer_no": "no\n", "answer_yes": "yes\n"}.get(variant)
    status, out = run_vesk(folder, script.replace("@F@", target), stdin_text=answer,
                           as_other=variant == "closed_folder",
                           stop_at=case["writing"] if variant == "stop" else None)
    if variant == "closed_folder":
        os.chmod(folder, 0o755)
    left = leftovers(folder)
    if left:
        problems.append("left beside the file: %s" % ", ".join(os.path.relpath(p, folder) for p in left))
    if "the answer was no" in out and variant != "answer_no":
        problems.append('says "the answer was no", where no answer was given')

    def holds_writes():
        """The file read whole: the user's datasets as they were, those
        written there."""
        try:
            now = datasets(real)
        except Exception as error:  # what h5py says of a file that does not read
            return "the file does not read whole: %s" % str(error).splitlines()[0][:200]
        for k in case["written"]:
            if k not in now:
                return "the file lacks %s" % k
        for k, v in user.items():
            if k not in now or not same_values(now[k], v):
                return "the user's %s changed" % k
        return ""

    # A file that holds the datasets is kept where the answer is not yes, and
    # by the inverse motion whatever the answer (it asks nothing); combine
    # replaces its output without a question.
    unchanged = (variant in ("end_of_input", "answer_no") and name != "combine") or variant == "damaged" or \
        (variant == "answer_yes" and name == "inverse") or (name == "combine" and variant == "closed_folder")
    if variant == "stop":
        # (A run may end before the request reaches it.)
        if status not in (0, 15) or (name.startswith("inclined") and status != 15):
            problems.append("status %s, expected 15 (the stop request)" % status)
        if name.startswith("inclined") and digest(real) != before:
            problems.append("the file changed, where the stop came before its last node")
        if (status != 0 or digest(real) != before) and digest(real) != before and holds_writes():
            problems.append("the file is neither as it was nor whole with the writes: " + holds_writes())
        if status == 0 and holds_writes():
            problems.append("status 0, and " + holds_writes())
    elif unchanged:
        want = 1
        if status != want:
            problems.append("status %s, expected %s" % (status, want))
        if digest(real) != before:
            problems.append("the file changed")
        if os.stat(real).st_ino != inode:
            problems.append("the file is another file")
        damaged = "cube_down.h5.zuvoutput" if name == "combine" and variant == "damaged" else target
        mentions = [l for l in out.splitlines() if l.lstrip().startswith("Error:") and damaged in l]
        if not mentions:
            problems.append("no Error line names %s" % damaged)
        if variant == "damaged" and not any(
                "%s is left as it was" % target in l or re.search(r"nothing is (written|computed|combined)", l)
                for l in mentions):
            problems.append('no Error line says that %s is left as it was, or that nothing is written' % target)
        if variant == "end_of_input" and case["asks"] and \
                not any("no answer could be read: standard input is at its end" in l for l in mentions):
            problems.append("no Error line says that no answer could be read")
        if variant == "answer_no" and case["asks"] and not any("(the answer was no)" in l for l in mentions):
            problems.append('no Error line says "(the answer was no)"')
        if not case["asks"] and "Please enter your choice" in out:
            problems.append("a question is asked")
    else:
        if status != 0:
            problems.append("status %s, expected 0" % status)
        why = holds_writes()
        if why:
            problems.append(why)
        if os.path.islink(os.path.join(folder, target)) != (variant == "symlink"):
            problems.append("the file's name is %sa symbolic link" % ("not " if variant == "symlink" else ""))
        if variant == "symlink" and not os.path.islink(os.path.join(folder, "link.h5")):
            problems.append("the link it names is no longer a link")
        if variant in ("hard_link", "closed_folder") and os.stat(real).st_ino != inode:
            problems.append("the file is not the same inode")
        if variant == "hard_link" and (not os.path.samefile(real, os.path.join(folder, "second.h5")) or
                                       os.stat(real).st_nlink != 2):
            problems.append("its second name no longer names it")
        if variant == "mode" and os.stat(real).st_mode & 0o777 != 0o640:
            problems.append("mode %o, where it was 640" % (os.stat(real).st_mode & 0o777))
        if name == "combine" and not why:
            with h5py.File(os.path.join(folder, "cube_down.h5.zuvoutput"), "r") as a, \
                    h5py.File(os.path.join(folder, "cube_side.h5.zuvoutput"), "r") as b, h5py.File(real, "r") as c:
                for k in SUMMED:
                    want = 1.2 * a[k][()].astype(float) + 1.6 * b[k][()].astype(float)
                    if abs(c[k][()].astype(float) - want).max() > 1e-6 * abs(want).max():
                        problems.append("%s is not 1.2 down + 1.6 side (numpy)" % k)
    if problems:
        return [said + "; ".join(problems) + "\n" + out[-1200:]]
    shutil.rmtree(folder, ignore_errors=True)
    return []


# The questions the program asks on standard input, each at the end of the
# input: (name, the script, the text of the question, what it must then say).
FLUSH = """model name "bar";
add material No 1 type uniaxial_elastic elastic_modulus = 1000*Pa viscoelastic_modulus = 0*Pa*s;
add node No 1 at (0*m, 0*m, 0*m) with 3 dofs;
add node No 2 at (1*m, 0*m, 0*m) with 3 dofs;
add element No 1 type truss with nodes (1, 2) use material No 1 cross_section = 1*m^2 mass_density = 0*kg/m^3;
add mass to node No 2 mx = 1*kg my = 1*kg mz = 1*kg;
fix node No 1 dofs all;
fix node No 2 dofs uy uz;
print "ready";
i = 0;
while i < 100000 { i += 1; };
new loading stage "shake";
add load No 1 to node No 2 type linear Fx = 1*N;
define algorithm With_no_convergence_check;
define solver UMFPack;
define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;
simulate 5 steps using transient algorithm time_step = 0.01*s;
print "after";
"""


def flush_pause():
    """SIGUSR1 asks for a flush of the result files, whose pause waits for a
    key: at the end of standard input the run goes on, and says so."""
    folder = os.path.join(WORK, "questions", "flush")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    with open(os.path.join(folder, "run.zuv"), "w") as out:
        out.write(FLUSH + "bye;\n")
    process = subprocess.Popen([VESK, "-n", "-f", "run.zuv"], cwd=folder, stdin=subprocess.DEVNULL,
                               stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                               env=dict(os.environ, OMP_NUM_THREADS="1"))
    output = b""
    while b"ready" not in output:
        byte = process.stdout.read(1)
        if not byte:
            break
        output += byte
    process.send_signal(signal.SIGUSR1)  # our own child, by its id
    try:
        rest, _ = process.communicate(timeout=60)
    except subprocess.TimeoutExpired:
        process.kill()
        rest, _ = process.communicate()
    out = (output + rest).decode("utf-8", "replace")
    problems = []
    if process.returncode != 0:
        problems.append("status %s" % process.returncode)
    at = out.find("Press any key to continue.")
    if at < 0:
        problems.append("no pause")
    elif out.find("The run goes on: no answer could be read: standard input is at its end.", at) < 0:
        problems.append("the pause does not say that no answer could be read")
    if "after" not in out.splitlines():
        problems.append("the run did not go on")
    return ["flush pause: " + "; ".join(problems) + "\n" + out[-1500:]] if problems else []


def main():
    shutil.rmtree(WORK, ignore_errors=True)
    count = covering()
    names = [n for n in CASES if not ONLY or n in ONLY]
    for name in names:
        base_folder(name)
    work = [(n, v) for n in names for v in VARIANTS]
    with concurrent.futures.ThreadPoolExecutor(max_workers=min(6, os.cpu_count() or 1)) as pool:
        for found in pool.map(lambda c: try_variant(*c), work):
            for f in found:
                fail(f)
    if not ONLY:
        for f in flush_pause():
            fail(f)
    print("%d statements of the reference write into a file they name; %d runs, %d not as expected"
          % (count, len(work), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
