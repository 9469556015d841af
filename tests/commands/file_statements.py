#!/usr/bin/env python3
"""file_statements.py VESK EXAMPLES SOURCE WORK

Every statement of the language that reads a file a user names, walked over
the ways a name may not be a file to read: a FIFO nothing writes to (the run
waits for it as for input, and a stop request ends it at once, or it is
refused before its open), a FIFO whose writer writes the file and ends (read
once as a stream, or refused), a binary file, text saved as UTF-16, a device
that never ends, a file the user may not read and a file in a folder the user
may not enter (the last two as another user where the tests run as root);
and each text it reads walked over how a file is written: an empty line
after its last, a comment line indented by two blanks, UTF-16 big-endian with
its mark (FE FF), and a FIFO whose byte-order mark comes in two writes. Such
a text runs as the clean file does, or is refused naming the file and the
line. A statement that reads its file as a stream is also given each form
of text it refuses or warns of (`forms`: (time, value) pairs where values
are read, a count line, ...), as a regular file and as a FIFO that writes
the same bytes: both give the same status and the same refusal or warning.
Each ends by itself or at the stop request, within seconds, and every
refusal names the file. The statements are the ones the language reference
lists (EXAMPLES, the examples of every statement): each that names a file it
reads must have its case here, so that a statement added later is walked too.
SOURCE is the source tree (its examples/ give the wave-field contexts).
"""
import concurrent.futures
import os
import re
import shutil
import signal
import subprocess
import sys
import threading
import time

VESK, EXAMPLES, SOURCE, WORK = sys.argv[1:5]
ONLY = sys.argv[5:]  # the cases to walk (all when none is given)
EXAMPLES_DIR = os.path.join(SOURCE, "examples")
ROOT = os.geteuid() == 0

# A truss of two nodes, its first node held; node 2 free along x.
BAR = '''model name "bar";
add material No 1 type uniaxial_elastic elastic_modulus = 1000*Pa viscoelastic_modulus = 0*Pa*s;
add node No 1 at (0*m, 0*m, 0*m) with 3 dofs;
add node No 2 at (1*m, 0*m, 0*m) with 3 dofs;
add element No 1 type truss with nodes (1, 2) use material No 1 cross_section = 1*m^2 mass_density = 0*kg/m^3;
add mass to node No 2 mx = 1*kg my = 1*kg mz = 1*kg;
fix node No 2 dofs uy uz;
'''
STATIC = '''define load factor increment 0.1;
define algorithm With_no_convergence_check;
define solver UMFPack;
simulate 1 steps using static algorithm;
'''
DYNAMIC = '''define algorithm With_no_convergence_check;
define solver UMFPack;
define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;
simulate 2 steps using transient algorithm time_step = 0.01*s;
'''
# A stochastic shear beam of two nodes of two polynomial-chaos terms each.
STOCHASTIC = '''model name "beam";
add random variable No 1 with Gaussian distribution mean = 1 standard_deviation = 0.2;
Hermite polynomial chaos expansion to random variable No 1 with order 1;
add random field No 1 with Hermite polynomial chaos dimension 1 order 1;
add triple product No 1 with Hermite polynomial chaos from random field (1, 1, 1);
add double product No 1 with Hermite polynomial chaos from random field (1, 1);
add material No 1 type stochastic_uniaxial_elastic uncertain_elastic_modulus = random variable No 1 elastic_modulus_scale_factor = 1*MPa;
add node No 12 at (0*m, 0*m, 0*m) with 3 dofs polynomial_chaos_terms = 2;
add node No 13 at (0*m, 0*m, 1*m) with 3 dofs polynomial_chaos_terms = 2;
add element No 2 type stochastic_shear_beam with nodes (12, 13) use material No 1 triple product No 1 cross_section = 1*m^2 mass_density = 0*kg/m^3;
fix node No 12 dofs all;
fix node No 13 stochastic dofs uy uz;
new loading stage "loads";
'''
FIELD = '''add random variable No 1 with Gaussian distribution mean = 0 standard_deviation = 1 at (0*m, 0*m, 0*m);
add random variable No 2 with Gaussian distribution mean = 0 standard_deviation = 1 at (1*m, 0*m, 0*m);
add random field No 2 with Gaussian correlation correlation_length = 2*m;
add random variable No 1 to random field No 2;
add random variable No 2 to random field No 2;
Hermite polynomial chaos karhunen Loeve expansion to random field No 2 with Hermite polynomial chaos dimension 2 order 2;
'''
SOIL = "add material No 1 type linear_elastic_isotropic_3d mass_density = 2000*kg/m^3 elastic_modulus = 100*MPa poisson_ratio = 0.25;\n"
SIGMA0 = "sigma0 = (-100*kPa, -100*kPa, -100*kPa, 0*Pa, 0*Pa, 0*Pa) verbose_output = 0"
TENTHS = "".join("%g\n" % (0.1 * i) for i in range(12))
ZEROS = "0\n" * 12


def pairs(values):
    return "".join("%g %g\n" % (0.01 * i, v) for i, v in enumerate(values))


def from_example(name, marker):
    """The example script up to the end of the statement that holds
    `marker` (its file name), its other files named from the run's folder."""
    text = open(os.path.join(EXAMPLES_DIR, name)).read()
    at = re.search(r"^(?!\s*//).*" + re.escape(marker), text, re.M).end()
    end = text.index(";", at) + 1
    return text[:end] + "\n"


INVERSE = (from_example("inverse_motion.zuv", "target_nodes_filename")
           .replace("examples/inverse_motion/target_nodes.txt", "@tn.txt@")
           .replace("examples/inverse_motion/target_motions.txt", "@tm.txt@")
           .replace("examples/inverse_motion/drm_layer.h5", "@drm.h5@"))
INVERSE_FILES = {"tn.txt": ("copy", os.path.join(EXAMPLES_DIR, "inverse_motion/target_nodes.txt")),
                 "tm.txt": "@mt.txt@\n",
                 "mt.txt": ("copy", os.path.join(EXAMPLES_DIR, "inverse_motion/surface_target.txt")),
                 "drm.h5": ("copy", os.path.join(EXAMPLES_DIR, "inverse_motion/drm_layer.h5"))}


# Forms of a record that the statements refuse or warn of, by what they read.
PAIRS = "0 0\n0.1 1\n0.2 2\n0.3 1\n"
VALUES_FORMS = {"pairs": PAIRS, "two_columns": "1 2\n0.5 4\n0.2 6\n", "count_line": "4\n1\n2\n3\n4\n"}
PAIRS_FORMS = {"one_a_line": "0\n1\n2\n3\n", "count_line": "3\n0 0\n0.1 1\n0.2 2\n",
               "odd_line": "0 0 0\n0.1 1 1\n", "times_back": "0 0\n0.2 1\n0.1 2\n"}


def fixture(name):
    return ("copy", os.path.join(SOURCE, "tests", "scripts", "fixtures", name))


# Each case: the statement with its context, "@F@" where the file is named
# (`targets` lists each file of the statement that is walked, the first the
# one in @F@; the others are written as `files` gives them); `kind`: stream
# (read as a stream: waits on a FIFO), refuses (a FIFO is refused before its
# open), none (the statement reads no file in this build); `covers`: the
# statements of the reference it stands for. A clean text of each target
# reads (its run's status is what a FIFO that writes it must give too).
CASES = {
    "path_time_series": dict(
        kind="stream", covers=[r"type path_time_series"],
        script=BAR + 'new loading stage "pull";\nadd load No 1 to node No 2 type path_time_series Fx = 10*N series_file = "@F@";\n' + STATIC,
        targets={"p.txt": "0 0\n0.1 1\n0.2 2\n"}, forms={"p.txt": PAIRS_FORMS}),
    "path_series": dict(
        kind="stream", covers=[r"type path_series"],
        script=BAR + 'new loading stage "pull";\nadd load No 1 to node No 2 type path_series Fx = 1*N time_step = 0.1*s series_file = "@F@";\n' + STATIC,
        targets={"s.txt": "0\n1\n2\n3\n"}, forms={"s.txt": VALUES_FORMS}),
    "imposed_motion_steps": dict(
        kind="stream", covers=[r"^add imposed motion .* time_step =", r"^add load .* type imposed motion .* time_step ="],
        script=BAR + 'new loading stage "shake";\nadd imposed motion No 1 to node No 1 dof ux time_step = 0.01*s displacement_scale_unit = 1*m displacement_file = "@u.txt@" velocity_scale_unit = 1*m/s velocity_file = "@v.txt@" acceleration_scale_unit = 1*m/s^2 acceleration_file = "@a.txt@";\n' + DYNAMIC,
        targets={"u.txt": "".join("%g\n" % (0.001 * i) for i in range(12)), "v.txt": TENTHS, "a.txt": ZEROS},
        forms={"v.txt": {"pairs": "".join("%g %g\n" % (0.01 * i, 0.1 * i) for i in range(12))}}),
    "imposed_motion_pairs": dict(
        kind="stream", covers=[r"^add imposed motion (?!.*time_step)", r"^add load .* type imposed motion (?!.*time_step)"],
        script=BAR + 'new loading stage "shake";\nadd imposed motion No 1 to node No 1 dof ux displacement_scale_unit = 1*m displacement_file = "@u.txt@" velocity_scale_unit = 1*m/s velocity_file = "@v.txt@" acceleration_scale_unit = 1*m/s^2 acceleration_file = "@a.txt@";\n' + DYNAMIC,
        targets={"u.txt": pairs([0.001 * i for i in range(12)]), "v.txt": pairs([0.1] * 12), "a.txt": pairs([0] * 12)},
        forms={"a.txt": PAIRS_FORMS}),
    "uniform_acceleration": dict(
        kind="stream", covers=[r"uniform acceleration"],
        script=BAR + 'fix node No 1 dofs all;\nnew loading stage "shake";\nadd uniform acceleration No 1 to all nodes dof ux time_step = 0.01*s scale_factor = 1*m/s^2 initial_velocity = 0*m/s acceleration_file = "@F@";\n' + DYNAMIC,
        targets={"g.txt": "0\n1\n2\n1\n0\n-1\n"}, forms={"g.txt": VALUES_FORMS}),
    "strain_control_test": dict(
        kind="stream", covers=[r"^simulate constitutive testing (?!DIRECT_STRAIN)"],
        script=SOIL + 'simulate constitutive testing DRAINED_TRIAXIAL_LOADING_STRAIN_CONTROL use material No 1 scale_factor = -1e-5 series_file = "@F@" ' + SIGMA0 + ";\n",
        targets={"steps.txt": "1\n1\n2\n"},
        forms={"steps.txt": {"steps_beside": "1 1\n2 1\n3 2\n", "count_line": "3\n1\n1\n2\n",
                             "word_after": "1\n1\nend\n", "comment": "1 // step 1\n1\n"}}),
    "direct_strain_test": dict(
        kind="stream", covers=[r"^simulate constitutive testing DIRECT_STRAIN"],
        script=SOIL + 'simulate constitutive testing DIRECT_STRAIN use material No 1 scale_factor = 1e-5 series_file = "@F@" ' + SIGMA0 + ";\n",
        targets={"e.txt": "1 0 0 0 0 0\n0 1 0 0.5 0 0\n"}, forms={"e.txt": {"five": "1 0 0 0 0\n0 1 0 0.5 0 0\n"}}),
    "stochastic_path_series": dict(
        kind="refuses", covers=[r"type stochastic path_series"],
        script=STOCHASTIC + 'add load No 1 to node No 13 type stochastic path_series Fx = 1*kN time_step = 0.1*s series_file = "@F@" using DOUBLE product No 1;\n' + STATIC,
        targets={"paths.txt": "1 1 1 1 1\n0.5 0.5 0.5 0.5 0.5\n"}),
    "imposed_random_motion": dict(
        kind="refuses", covers=[r"type imposed random motion .* displacement_file"],
        script=STOCHASTIC + 'add load No 20 type imposed random motion to node No 13 dof ux time_step = 0.1*s displacement_scale_unit = 1*mm displacement_file = "@F@" velocity_scale_unit = 1*m/s velocity_file = "v.txt" acceleration_scale_unit = 1*m/s^2 acceleration_file = "a.txt" using DOUBLE product No 1;\n' + STATIC,
        targets={"paths.txt": "0 1 2 3 4 5\n0 0.5 1 1.5 2 2.5\n"}, files={"v.txt": ZEROS, "a.txt": ZEROS}),
    "stochastic_material_test": dict(
        kind="refuses", covers=[r"^simulate stochastic constitutive testing"],
        script='add random variable No 1 with Gaussian distribution mean = 1 standard_deviation = 0.2;\nHermite polynomial chaos expansion to random variable No 1 with order 1;\nadd material No 2 type stochastic_uniaxial_elastic uncertain_elastic_modulus = random variable No 1 elastic_modulus_scale_factor = 100*Pa;\nsimulate stochastic constitutive testing material No 2 incremental_strain_series_file = "@F@";\n',
        targets={"inc.txt": "// strain increments\n0.5 0.3\n0.5 0.3\n"}),
    "dimension_file": dict(
        kind="refuses", covers=[r"^define random field .* from dimension_file"],
        script=FIELD + 'define random field No 2 karhunen Loeve dimension from dimension_file = "@F@";\n',
        targets={"dims.txt": "// local global\n1 4\n2 7\n"}),
    "sobol_group": dict(
        kind="refuses", covers=[r"^define sobol sensitivity dimension group .* dimension_file"],
        script='define sobol sensitivity dimension group No 2 from dimension_file = "@F@";\n',
        targets={"group2.txt": "// dims\n1\n2\n"}),
    "marginal_files": dict(
        kind="refuses", covers=[r"marginal_mean_file"],
        script='add random field No 20 with Gaussian distribution marginal_mean_file = "@means.txt@" marginal_standard_deviation_file = "@sd.txt@" correlation_file = "@corr.txt@";\n',
        targets={"means.txt": "1 2\n3\n", "sd.txt": "0.1\n0.2\n0.3\n",
                 "corr.txt": "// correlation rows\n1 0.5 0.25\n0.5 1 0.5\n0.25 0.5 1\n"}),
    "interface_files": dict(
        kind="refuses", covers=[r"^define solid fluid interface (VESK|Foam) (nodes|faces)"],
        script='define solid fluid interface VESK nodes "@wn.txt@";\ndefine solid fluid interface VESK faces "@wf.txt@";\ndefine solid fluid interface Foam nodes "@fn.txt@";\ndefine solid fluid interface Foam faces "@ff.txt@";\n',
        targets={"wn.txt": fixture("sfi_lines_wall_nodes.txt"), "wf.txt": fixture("sfi_lines_wall_faces.txt"),
                 "fn.txt": fixture("sfi_lines_fluid_points.txt"), "ff.txt": fixture("sfi_lines_fluid_faces.txt")}),
    "wave_field": dict(
        kind="refuses", tree=True,
        covers=[r"^add wave field No \d+ (type Wave1C )?with acceleration_filename"],
        script=from_example("drm_wave_field.zuv", "soil_profile_filename")
        .replace("examples/drm_wave_field/surface_acc.txt", "@acc.txt@")
        .replace("examples/drm_wave_field/surface_dis.txt", "@dis.txt@")
        .replace("examples/drm_wave_field/soil_profile.txt", "@prof.txt@"),
        targets={"acc.txt": ("copy", os.path.join(EXAMPLES_DIR, "drm_wave_field/surface_acc.txt")),
                 "dis.txt": ("copy", os.path.join(EXAMPLES_DIR, "drm_wave_field/surface_dis.txt")),
                 "prof.txt": ("copy", os.path.join(EXAMPLES_DIR, "drm_wave_field/soil_profile.txt"))}),
    "inclined_wave_field": dict(
        kind="refuses", tree=True, covers=[r"type Inclined_Plane_Wave"],
        script=from_example("inclined_wave.zuv", "soil_profile_filename")
        .replace("examples/inclined_wave/ricker_acc.txt", "@acc.txt@")
        .replace("examples/inclined_wave/ricker_dis.txt", "@dis.txt@")
        .replace("examples/inclined_wave/soil_profile.txt", "@prof.txt@"),
        targets={"acc.txt": ("copy", os.path.join(EXAMPLES_DIR, "inclined_wave/ricker_acc.txt")),
                 "dis.txt": ("copy", os.path.join(EXAMPLES_DIR, "inclined_wave/ricker_dis.txt")),
                 "prof.txt": ("copy", os.path.join(EXAMPLES_DIR, "inclined_wave/soil_profile.txt"))}),
    # The DRM file of a load from a wave field is read at the run's first step.
    "drm_from_wave_field": dict(
        kind="refuses", tree=True, covers=[r"type domain reduction method from wave field"],
        script=from_example("drm_wave_field.zuv", "examples/drm_column_input.h5").replace("examples/drm_column_input.h5", "@F@")
        + "define algorithm With_no_convergence_check;\ndefine solver UMFPack;\n"
          "define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;\n"
          "simulate 1 steps using transient algorithm time_step = 0.002*s;\n",
        targets={"drm.h5": ("copy", os.path.join(EXAMPLES_DIR, "drm_column_input.h5"))}),
    # The target nodes, the list of target motion files and the DRM file.
    "inverse_motion": dict(
        kind="refuses", tree=True, covers=[r"from inversed motion target_nodes_filename"],
        script=INVERSE, targets={"tn.txt": INVERSE_FILES["tn.txt"], "tm.txt": INVERSE_FILES["tm.txt"],
                                 "drm.h5": INVERSE_FILES["drm.h5"]},
        files={"mt.txt": INVERSE_FILES["mt.txt"]}),
    # A target motion file the list names is a record, read as a stream.
    "inverse_motion_target": dict(
        kind="stream", tree=True, covers=[r"from inversed motion target_nodes_filename"],
        script=INVERSE, targets={"mt.txt": INVERSE_FILES["mt.txt"]},
        files={name: content for name, content in INVERSE_FILES.items() if name != "mt.txt"},
        forms={"mt.txt": {"pairs": PAIRS, "count_line": "3\n0\n0\n0\n"}}),
    # A list of target motion files that names one file twice: a FIFO is
    # read once, both targets taking what its writer wrote.
    "inverse_motion_target_named_twice": dict(
        kind="stream", tree=True, covers=[r"from inversed motion target_nodes_filename"],
        script=INVERSE, targets={"mt.txt": INVERSE_FILES["mt.txt"]},
        files={"tn.txt": "41 ux\n42 ux\n", "tm.txt": "@mt.txt@ @mt.txt@\n", "drm.h5": INVERSE_FILES["drm.h5"]}),
    "drm_file": dict(
        kind="refuses", covers=[r"^add (domain reduction method loading No \d+|load No \d+ type domain reduction method( force)?) "
                                r"hdf5_file"],
        script='add node No 1 at (0*m, 0*m, 0*m) with 3 dofs;\nnew loading stage "shake";\n'
               'add domain reduction method loading No 1 hdf5_file = "@in.h5@";\n'
               'add load No 2 type domain reduction method force hdf5_file = "@forces.h5@" scale_factor = 1;\n',
        targets={"in.h5": None, "forces.h5": None}),
    "random_field_file": dict(
        kind="refuses", covers=[r"^add random field No \d+ with Hermite polynomial chaos (karhunen Loeve expansion )?hdf5_file",
                                r"^Hermite polynomial chaos karhunen Loeve expansion to random field .* hdf5_file"],
        script='add random field No 8 with Hermite polynomial chaos hdf5_file = "@F@";\n'
               'add random field No 9 with Hermite polynomial chaos karhunen Loeve expansion hdf5_file = "@F@";\n'
               'Hermite polynomial chaos karhunen Loeve expansion to random field No 4 with Hermite polynomial chaos dimension 2 order 2 hdf5_file = "@F@";\n',
        targets={"rf.h5": None}),
    "product_files": dict(
        kind="refuses", covers=[r"^add (triple|double) product No \d+ .*from hdf5_file"],
        script='add triple product No 2 using full representation from hdf5_file = "@F@";\n'
               'add triple product No 3 from hdf5_file = "@F@";\nadd double product No 2 from hdf5_file = "@F@";\n',
        targets={"products.h5": None}),
    "restart_file": dict(
        kind="refuses", covers=[r"^restart model using file"],
        script='restart model using file "@F@";\n', targets={"model.restart": None}),
    "combined_cases": dict(
        kind="refuses", covers=[r"^combine elastic load cases"],
        script='combine elastic load cases hdf5_filenames_list = "@F@, @F@" load_factors_list = "1, 1" output_filename = "sum.h5.zuvoutput";\n',
        targets={"case.h5.zuvoutput": None}),
    "not_in_this_build": dict(
        kind="none", covers=[r"^restart Parallel model", r"type SuperElementLinearElasticImport"],
        script='restart Parallel model number_of_files = 1 restart_files = "@F@";\n'
               'add element No 1 type SuperElementLinearElasticImport with hdf5_file = "@F@";\n',
        targets={"parts": None}),
    "include": dict(
        kind="stream", covers=[],
        script='include "@F@";\n', targets={"inc.zuv": "// an included file\na = 1;\nprint a;\n"}),
}

# The statements that write the file they name (or draw nothing); the
# inverse motion's generate statement reads its targets besides.
WRITES = re.compile(r"^(generate (?!domain reduction method motion file from inversed motion)|plot )")
NAMES_A_FILE = re.compile(r'(\w*file\w*|hdf5_filenames_list|restart_files)\s*=\s*"|using file "|interface (VESK|Foam) (nodes|faces) "')

failures = []


def fail(text):
    failures.append(text)
    print("FAIL: " + text, flush=True)


def covering():
    """Every statement of the reference that reads a file it names has its
    case, and every case stands for a statement of the reference."""
    statements = []
    for line in open(EXAMPLES):
        place, _, statement = line.rstrip("\n").partition("\t")
        if NAMES_A_FILE.search(statement) and not WRITES.search(statement):
            statements.append((place, statement))
    used = set()
    for place, statement in statements:
        found = [name for name, case in CASES.items() if any(re.search(c, statement) for c in case["covers"])]
        if not found:
            fail("%s: the statement names a file it reads, and no case of %s walks it: %s"
                 % (place, os.path.basename(__file__), statement))
        used.update(found)
    for name, case in CASES.items():
        if case["covers"] and name not in used:
            fail("case %s stands for no statement of the reference" % name)
    return len(statements)


def write_target(path, content):
    if isinstance(content, tuple):
        shutil.copy(content[1], path)
    else:
        with open(path, "wb") as out:
            out.write((content or "x\n").encode() if not isinstance(content, bytes) else content)


def as_other_user():
    os.setgroups([])
    os.setgid(65534)
    os.setuid(65534)


def prepare(name, target, variant):
    case = CASES[name]
    folder = os.path.join(WORK, name, target.replace(".", "_"), variant.replace(":", "_"))
    if os.path.exists(folder):
        subprocess.run(["chmod", "-R", "u+rwx", folder])
        shutil.rmtree(folder)
    os.makedirs(folder)
    if case.get("tree"):
        shutil.copytree(EXAMPLES_DIR, os.path.join(folder, "examples"))
    named = {}
    for other, content in case.get("files", {}).items():
        write_target(os.path.join(folder, other), content)
        named[other] = other
    for each, content in case["targets"].items():
        named[each] = each
        if each != target:
            write_target(os.path.join(folder, each), content)
    content = case["targets"][target]
    if variant.startswith("form_"):
        content = case["forms"][target][variant.split(":", 1)[1]]
    path = os.path.join(folder, target)
    clean = b""
    if content is not None:
        if isinstance(content, tuple):
            clean = open(content[1], "rb").read()
        else:
            for other, written in named.items():
                content = content.replace("@%s@" % other, written)
            clean = content.encode()
    if variant == "clean" or variant.startswith("form_file:"):
        write_target(path, clean)
    elif variant.startswith("fifo") or variant == "split_mark_fifo" or variant.startswith("form_fifo:"):
        os.mkfifo(path)
    elif variant == "empty_last_line":
        write_target(path, clean + b"\n")
    elif variant == "indented_comment":
        write_target(path, b"  // a note\n" + clean)
    elif variant == "utf16be":
        write_target(path, b"\xfe\xff" + (clean.decode("utf-8", "replace") or "1\n").encode("utf-16-be"))
    elif variant == "binary":
        write_target(path, b"\x00\x01\x02\x03HDF" + clean)
    elif variant == "utf16":
        write_target(path, (clean.decode("utf-8", "replace") or "1\n").encode("utf-16"))
    elif variant == "device":
        os.symlink("/dev/zero", path)
    elif variant == "unreadable":
        write_target(path, clean or b"1\n")
        os.chmod(path, 0)
    elif variant == "closed_folder":
        os.makedirs(os.path.join(folder, "closed"))
        write_target(os.path.join(folder, "closed", target), clean or b"1\n")
        os.chmod(os.path.join(folder, "closed"), 0o700)
        named[target] = "closed/" + target
    script = case["script"].replace("@F@", "@%s@" % target)
    for each, written in named.items():
        script = script.replace("@%s@" % each, written)
    # A file that names another (the list of target motion files) names it
    # where it is.
    for each, content in list(case.get("files", {}).items()) + list(case["targets"].items()):
        if isinstance(content, str) and "@" in content and each != target:
            text = content
            for other, written in named.items():
                text = text.replace("@%s@" % other, written)
            write_target(os.path.join(folder, each), text)
    with open(os.path.join(folder, "run.zuv"), "w") as out:
        out.write('print "before";\n' + script + 'print "after";\nbye;\n')
    if variant in ("unreadable", "closed_folder"):
        os.chmod(folder, 0o777)
    return folder, named[target], clean


def run(name, target, variant):
    """(status, output, whether it ended before the stop request, seconds)."""
    folder, shown, clean = prepare(name, target, variant)
    writer = None
    fifo = os.path.join(folder, target)
    if variant in ("fifo_writer", "split_mark_fifo") or variant.startswith("form_fifo:"):
        # The writer's open waits for the reader's; it writes the file and ends
        # (the byte-order mark's first byte, then the rest, in two writes).
        def feed():
            try:
                with open(fifo, "wb", buffering=0) as out:
                    if variant == "split_mark_fifo":
                        out.write(b"\xef")
                        time.sleep(0.3)
                        out.write(b"\xbb\xbf")
                    out.write(clean)
            except OSError:
                pass  # the reader went away: a refusal
        writer = threading.Thread(target=feed, daemon=True)
        writer.start()
    started = time.monotonic()
    env = dict(os.environ, OMP_NUM_THREADS="1")
    process = subprocess.Popen([VESK, "-n", "-f", "run.zuv"], cwd=folder, stdin=subprocess.DEVNULL,
                               stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=env,
                               preexec_fn=as_other_user if variant in ("unreadable", "closed_folder") else None)
    signalled = False
    try:
        if variant == "fifo_nowriter":
            try:
                output, _ = process.communicate(timeout=3)
            except subprocess.TimeoutExpired:
                signalled = True
                process.send_signal(signal.SIGTERM)
                output, _ = process.communicate(timeout=10)
        else:
            output, _ = process.communicate(timeout=120)
    except subprocess.TimeoutExpired:
        process.kill()
        output, _ = process.communicate()
        output += b"\n[the run did not end: killed]"
        process.returncode = -9
    finally:
        if writer is not None and writer.is_alive():
            # A writer whose reader never came: an open of ours ends its wait.
            try:
                os.close(os.open(fifo, os.O_RDONLY | os.O_NONBLOCK))
            except OSError:
                pass
            writer.join(timeout=10)
    with open(os.path.join(folder, "out.txt"), "wb") as out:
        out.write(output)
    return process.returncode, output.decode("utf-8", "replace"), signalled, time.monotonic() - started, shown


VARIANTS = ["clean", "fifo_nowriter", "fifo_writer", "binary", "utf16", "device", "unreadable", "closed_folder",
            "utf16be", "empty_last_line", "indented_comment", "split_mark_fifo"]
TEXT_READ = {"stream", "refuses"}
# The variants of how a text is written, walked over the targets that are text.
WRITTEN = {"empty_last_line", "indented_comment", "split_mark_fifo"}


def is_text(content):
    return content is not None and not (isinstance(content, tuple) and content[1].endswith(".h5"))


def told(output, shown):
    """The refusals and warnings of a run that name its file."""
    return [l for l in output.splitlines() if shown in l and re.search(r"rror|ERROR|WARNING", l)]


def judge_form(name, target, form, as_file, as_fifo):
    """A FIFO that writes a form is told as the regular file of its bytes."""
    where = "%s (%s, %s)" % (name, target, form)
    if "[the run did not end: killed]" in as_fifo[1] or as_fifo[0] == -9:
        fail("%s: the FIFO run did not end within its bound:\n%s" % (where, as_fifo[1][-1500:]))
        return
    said_file, said_fifo = told(as_file[1], as_file[4]), told(as_fifo[1], as_fifo[4])
    if not said_file:
        fail("%s: the regular file is neither refused nor warned of, naming it:\n%s" % (where, as_file[1][-1500:]))
    elif (as_fifo[0], said_fifo) != (as_file[0], said_file):
        fail("%s: the FIFO gives status %d and %s, where the regular file of the same bytes gives %d and %s"
             % (where, as_fifo[0], said_fifo, as_file[0], said_file))


def judge(name, target, variant, result, clean_status):
    status, output, signalled, seconds, shown = result
    kind = CASES[name]["kind"]
    where = "%s (%s, %s)" % (name, target, variant)
    lines = [l for l in output.splitlines() if shown in l and re.search(r"rror|ERROR|efus", l)]
    if "[the run did not end: killed]" in output or status == -9:
        fail("%s: the run did not end within its bound:\n%s" % (where, output[-1500:]))
        return
    if variant == "clean":
        if CASES[name]["targets"][target] is not None and lines:
            fail("%s: a clean file is refused: %s" % (where, lines[0]))
        return
    if variant == "fifo_nowriter":
        if kind == "stream":
            if not signalled:
                fail("%s: a FIFO read as a stream ended the run before anything wrote to it (status %d):\n%s"
                     % (where, status, output[-1500:]))
            elif status not in (signal.SIGTERM, 128 + signal.SIGTERM, -signal.SIGTERM):
                fail("%s: the stop request did not end the run waiting on the FIFO (status %d):\n%s"
                     % (where, status, output[-1500:]))
            return
        if signalled:
            fail("%s: the FIFO held the run until the stop request; it is to be refused before its open:\n%s"
                 % (where, output[-1500:]))
            return
    if variant in ("fifo_writer", "split_mark_fifo") and kind == "stream":
        if status != clean_status or lines:
            fail("%s: the FIFO that writes the clean file gives status %d where the file gives %d: %s"
                 % (where, status, clean_status, lines[0] if lines else output[-1500:]))
        return
    if variant in ("empty_last_line", "indented_comment"):
        if status == clean_status and not lines:
            return
        if status != 1 or not any(re.search(r"line \d+", l) for l in lines):
            fail("%s: status %d where the clean file gives %d, and no refusal names %s and its line:\n%s"
                 % (where, status, clean_status, shown, output[-1500:]))
        return
    if kind == "none":
        if status != 1:
            fail("%s: status %d, where the statement fails (1)" % (where, status))
        return
    if status != 1:
        fail("%s: status %d, where the statement is refused (1):\n%s" % (where, status, output[-1500:]))
        return
    if not lines:
        fail("%s: no refusal names %s:\n%s" % (where, shown, output[-1500:]))
        return
    said = "\n".join(lines)
    not_its_kind = r"not (a |an )?(readable )?(text|HDF5)|NUL byte|not text|not a restart file|damaged|too few"
    wanted = {"binary": not_its_kind,
              "utf16": r"UTF-16|" + not_its_kind,
              "utf16be": r"UTF-16|" + not_its_kind,
              "split_mark_fifo": r"FIFO",
              "device": r"device|NUL byte|not text",
              "unreadable": r"may not read",
              "closed_folder": r'may not enter the folder "([^"]*/)?closed"',
              "fifo_nowriter": r"FIFO",
              "fifo_writer": r"FIFO"}[variant]
    if not re.search(wanted, said):
        fail("%s: the refusal does not say what the file is (/%s/): %s" % (where, wanted, said))
    if re.search(r"read error|Failed to read|does not exist|no such file|not found", said, re.I) and variant != "binary":
        fail("%s: the refusal calls it missing or a read error: %s" % (where, said))


def main():
    if os.path.exists(WORK):
        subprocess.run(["chmod", "-R", "u+rwx", WORK])
        shutil.rmtree(WORK)
    os.makedirs(WORK)
    os.chmod(WORK, 0o755)
    statements = covering()
    jobs = []
    for name, case in CASES.items():
        if ONLY and name not in ONLY:
            continue
        for target in case["targets"]:
            for variant in VARIANTS:
                if variant in ("unreadable", "closed_folder") and not ROOT:
                    continue
                if variant in WRITTEN and not is_text(case["targets"][target]):
                    continue
                # The script reader's own walk holds a split mark of an
                # included script (tests/language/grammar).
                if variant == "split_mark_fifo" and name == "include":
                    continue
                jobs.append((name, target, variant))
        for target, forms in case.get("forms", {}).items():
            for form in forms:
                jobs.append((name, target, "form_file:" + form))
                jobs.append((name, target, "form_fifo:" + form))
    if not ROOT:
        print("[ skipped ] a file the user may not read and a folder the user may not enter: not run as root, "
              "so no run can take another user")
    results = {}
    with concurrent.futures.ThreadPoolExecutor(max_workers=6) as pool:
        futures = {pool.submit(run, *job): job for job in jobs}
        for future in concurrent.futures.as_completed(futures):
            results[futures[future]] = future.result()
    for name, target, variant in jobs:
        if variant.startswith("form_fifo:"):
            form = variant.split(":", 1)[1]
            judge_form(name, target, form, results[(name, target, "form_file:" + form)],
                       results[(name, target, variant)])
        if variant.startswith("form_"):
            continue
        clean = results.get((name, target, "clean"))
        judge(name, target, variant, results[(name, target, variant)], clean[0] if clean else None)
    print("%d statements of the reference that read a file, %d cases, %d runs: %d failed"
          % (statements, len(CASES), len(jobs), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
