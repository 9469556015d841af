#!/usr/bin/env python3
"""rewrite_unreadable_given_file.py VESK CHECKOUT WORK

The inclined generator's layer file with one dataset stored in checksummed
chunks (fletcher32 and gzip), one chunk's byte changed so that the library
cannot read it (h5py: "data error detected by Fletcher32 checksum"): for the
dataset the generator reads ("Coordinates"), for the file's lists it does not
read for the motions ("DRM Nodes", "Elements", "Is Boundary Node") and for a
dataset of the user's ("User/notes"). A file put in place must read whole:
each is refused with status 1, naming the file, and left byte for byte as it
was; the lists and the user's dataset are told as unreadable in the file
given itself. The same file with the chunk whole takes the motions (status 0)
and reads whole. Needs h5py (Debian: python3-h5py).
"""
import os
import shutil
import subprocess
import sys

try:
    import h5py
    import numpy
except ImportError:
    if os.path.exists("/usr/bin/python3") and os.path.realpath(sys.executable) != os.path.realpath("/usr/bin/python3"):
        os.execv("/usr/bin/python3", ["/usr/bin/python3"] + sys.argv)
    print("FAIL: no Python with h5py and numpy (Debian: python3-h5py)")
    sys.exit(1)

VESK, CHECKOUT, WORK = sys.argv[1:4]
FIXTURES = os.path.join(CHECKOUT, "tests", "scripts", "fixtures")
SCRIPT = """add wave field No 1 type Inclined_Plane_Wave with Anticlockwise_Angle_From x = 0 SV_Incident_Magnitude = 1*m^2 SV_Incident_Angle = 20 sv_incident_frequency = 2*Hz motion_time_step = 0.01*s no_time_step = 4 soil_profile_filename = "wave_soil5.txt" soil_surface at z = 2*m unit_of_Vs_and_Vp = 1*m/s unit_of_rho = 1*kg/m^3 unit_of_damping = percent unit_of_thickness = 1*m;
generate domain reduction method motion file from inclined wave field No 1 hdf5_file = "layer.h5";
bye;
"""


def reads_whole(path):
    try:
        # (A visit stops at the first callback that returns a value: the
        # names are gathered first, then each dataset read.)
        names = []
        with h5py.File(path, "r") as f:
            f.visititems(lambda n, o: names.append(n) if isinstance(o, h5py.Dataset) else None)
            for name in names:
                f[name][()]
        return True
    except Exception:
        return False


def main():
    shutil.rmtree(WORK, ignore_errors=True)
    problems = []
    for name in ("Coordinates", "DRM Nodes", "Elements", "Is Boundary Node", "User/notes"):
        for damaged in (True, False):
            folder = os.path.join(WORK, name.replace(" ", "_").replace("/", "_") + ("_damaged" if damaged else "_whole"))
            os.makedirs(folder)
            shutil.copy(os.path.join(FIXTURES, "inclined_layer.h5"), os.path.join(folder, "layer.h5"))
            shutil.copy(os.path.join(FIXTURES, "wave_soil5.txt"), folder)
            path = os.path.join(folder, "layer.h5")
            with h5py.File(path, "a") as f:
                values = f[name][()] if name in f else numpy.arange(60.0).reshape(12, 5)
                if name in f:
                    del f[name]
                f.create_dataset(name, data=values, chunks=tuple(max(1, (n + 2) // 3) for n in values.shape),
                                 compression="gzip", fletcher32=True)
                chunk = f[name].id.get_chunk_info(f[name].id.get_num_chunks() // 2)
            if damaged:
                data = bytearray(open(path, "rb").read())
                data[chunk.byte_offset + chunk.size // 2] ^= 0x5A
                open(path, "wb").write(bytes(data))
            before = open(path, "rb").read()
            with open(os.path.join(folder, "run.zuv"), "w") as f:
                f.write(SCRIPT)
            done = subprocess.run([VESK, "-n", "-f", "run.zuv"], cwd=folder, stdin=subprocess.DEVNULL,
                                  stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=60,
                                  env=dict(os.environ, OMP_NUM_THREADS="1"))
            out = done.stdout.decode("utf-8", "replace")
            errors = [l for l in out.splitlines() if l.startswith("Error:")]
            case = "%s (%s)" % (name, "a chunk damaged" if damaged else "whole")
            if not damaged:
                if done.returncode != 0 or errors or not reads_whole(path):
                    problems.append("%s: status %d, where the motions are due in a file that reads whole\n%s"
                                    % (case, done.returncode, "\n".join(errors[-2:])))
                continue
            if done.returncode != 1 or not any("layer.h5" in l for l in errors) or open(path, "rb").read() != before:
                problems.append("%s: status %d, where a refusal naming layer.h5, the file left as it was, is due\n%s"
                                % (case, done.returncode, "\n".join(errors[-2:])))
            elif name != "Coordinates" and not any(name in l and "as in layer.h5 itself before the write" in l
                                                   for l in errors):
                problems.append("%s: not told as unreadable in the file given itself\n%s" % (case, errors[-1]))
    for problem in problems:
        print("FAIL: " + problem)
    print("%d cases not as due" % len(problems))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
