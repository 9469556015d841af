#!/usr/bin/env python3
"""link_cycles.py VESK FIXTURES WORK

A DRM file whose "Accelerations", read by a DRM load, is reached through
links that never reach an object, or through more links to other files
than the library follows (16):
- two files whose external links point at each other's "Accelerations",
  and three in a ring;
- a soft link to itself, and two soft links to each other;
- an external link to the file's own soft link, which leads back to it;
- a chain of 17 and of 40 files, each linking to the next.
Each is refused with status 1 in one clause that says what the links do,
naming the link and each file of the cycle once ('"Accelerations" of
"drm.h5" is a link to /Accelerations of b.h5, which leads back to it
through the links of c.h5: a cycle of links that never reaches an
object'), or for a chain its first and last file ("is a link to
/Accelerations of c0.h5, the first of a chain of links to other files
longer than the 16 the library follows (the 16th leads to /Accelerations of
c15.h5)"): no clause repeated hop by hop, the file that is there never said
"not found". A chain of 16 files, which the library follows, is read as
the plain file. Needs h5py (Debian: python3-h5py).
"""
import os
import re
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import damaged_hdf5_inputs as kinds  # noqa: E402  (the DRM file, its load, the run; re-executes under Debian's h5py)
import h5py  # noqa: E402
import numpy  # noqa: E402

VESK, FIXTURES, WORK = sys.argv[1:4]
END = "a cycle of links that never reaches an object; give the file with the object in it"


def two_files(d):
    with h5py.File(os.path.join(d, "drm.h5"), "a") as f, h5py.File(os.path.join(d, "other.h5"), "w") as o:
        del f["Accelerations"]
        f["Accelerations"] = h5py.ExternalLink("other.h5", "/Accelerations")
        o["Accelerations"] = h5py.ExternalLink("drm.h5", "/Accelerations")


def three_files(d):
    with h5py.File(os.path.join(d, "drm.h5"), "a") as f, h5py.File(os.path.join(d, "b.h5"), "w") as b, \
            h5py.File(os.path.join(d, "c.h5"), "w") as c:
        del f["Accelerations"]
        f["Accelerations"] = h5py.ExternalLink("b.h5", "/Accelerations")
        b["Accelerations"] = h5py.ExternalLink("c.h5", "/Accelerations")
        c["Accelerations"] = h5py.ExternalLink("drm.h5", "/Accelerations")


def soft_self(d):
    with h5py.File(os.path.join(d, "drm.h5"), "a") as f:
        del f["Accelerations"]
        f["Accelerations"] = h5py.SoftLink("/Accelerations")


def soft_pair(d):
    with h5py.File(os.path.join(d, "drm.h5"), "a") as f:
        del f["Accelerations"]
        f["Accelerations"] = h5py.SoftLink("/b")
        f["b"] = h5py.SoftLink("/Accelerations")


def external_to_own_soft(d):
    with h5py.File(os.path.join(d, "drm.h5"), "a") as f:
        del f["Accelerations"]
        f["Accelerations"] = h5py.ExternalLink("drm.h5", "/back")
        f["back"] = h5py.SoftLink("/Accelerations")


def chain(count):
    """Files c0.h5 ... of `count` links in all from drm.h5, the last file
    holding the values."""
    def make(d):
        with h5py.File(os.path.join(d, "drm.h5"), "a") as f:
            values = f["Accelerations"][()]
            del f["Accelerations"]
            f["Accelerations"] = h5py.ExternalLink("c0.h5", "/Accelerations")
        for i in range(count):
            with h5py.File(os.path.join(d, "c%d.h5" % i), "w") as g:
                if i == count - 1:
                    g["Accelerations"] = values
                else:
                    g["Accelerations"] = h5py.ExternalLink("c%d.h5" % (i + 1), "/Accelerations")
    return make


# (name, the links, the words of the refusal (None: read), the files named once in it)
CASES = [
    ("two_files", two_files,
     r'"Accelerations" of "drm\.h5" is a link to /Accelerations of other\.h5, which leads back to it: ' + re.escape(END),
     ["other.h5"]),
    ("three_files", three_files,
     r'"Accelerations" of "drm\.h5" is a link to /Accelerations of b\.h5, which leads back to it through the links of '
     r'c\.h5: ' + re.escape(END), ["b.h5", "c.h5"]),
    ("soft_self", soft_self,
     r'"Accelerations" of "drm\.h5" leads through soft links of its file back to itself: ' + re.escape(END), []),
    ("soft_pair", soft_pair,
     r'"Accelerations" of "drm\.h5" leads through soft links of its file \(to /b\) back to itself: ' + re.escape(END),
     []),
    ("external_to_own_soft", external_to_own_soft,
     r'"Accelerations" of "drm\.h5" is a link to /back of drm\.h5, which leads back to itself: ' + re.escape(END),
     ["/back"]),
    ("chain_of_17", chain(17),
     r'"Accelerations" of "drm\.h5" is a link to /Accelerations of c0\.h5, the first of a chain of links to other '
     r'files longer than the 16 the library follows \(the 16th leads to /Accelerations of c15\.h5\); give the file '
     r'with the object in it', ["c0.h5", "c15.h5"]),
    ("chain_of_40", chain(40),
     r'"Accelerations" of "drm\.h5" is a link to /Accelerations of c0\.h5, the first of a chain of links to other '
     r'files longer than the 16 the library follows \(the 16th leads to /Accelerations of c15\.h5\); give the file '
     r'with the object in it', ["c0.h5", "c15.h5"]),
    ("chain_of_16", chain(16), None, []),
]


def results(folder):
    with h5py.File(os.path.join(folder, "drm_column_shaking.h5.zuvoutput"), "r") as f:
        return [f["Model/Nodes/" + n][()] for n in ("Generalized_Displacements", "Generalized_Accelerations")]


def check(base, plain, name, make, words, once):
    folder = os.path.join(WORK, name)
    shutil.copytree(base, folder)
    os.remove(os.path.join(folder, "drm_column_shaking.h5.zuvoutput"))
    make(folder)
    status, out = kinds.run(folder, kinds.DRM_READ)
    if status is None or status < 0:
        return "%s: %s\n%s" % (name, "no end within the bound" if status is None else "ended by a signal", out[-2000:])
    if words is None:
        if status != 0:
            return "%s: not read (status %d)\n%s" % (name, status, out[-3000:])
        for ours, theirs in zip(results(folder), plain):
            if not numpy.allclose(ours, theirs, rtol=1e-12, atol=1e-12 * abs(theirs).max()):
                return "%s: read into other results than the plain file's" % name
        return None
    errors = [line for line in out.splitlines() if line.startswith("Error")]
    if status != 1 or not errors:
        return "%s: status %d, where it is refused\n%s" % (name, status, out[-3000:])
    said = errors[0]
    if not re.search(words, said):
        return "%s: refused, but not in the words \"%s\":\n%s" % (name, words, said)
    if "not found" in said or said.count("is a link to") > 1 or said.count("leads") > 1:
        return "%s: a clause repeated, or a file there said not found:\n%s" % (name, said)
    for piece in once:
        if said.count(piece) != 1:
            return "%s: %s named %d times:\n%s" % (name, piece, said.count(piece), said)
    return None


def main():
    shutil.rmtree(WORK, ignore_errors=True)
    base = os.path.join(WORK, "base")
    kinds.base_drm(base)
    status, out = kinds.run(base, kinds.DRM_READ)
    assert status == 0, "the plain DRM file is not read\n" + out
    plain = results(base)
    failures = [f for f in (check(base, plain, *case) for case in CASES) if f]
    for failure in failures:
        print("FAIL: " + failure)
    print("%d of %d ways of links answered otherwise than due" % (len(failures), len(CASES)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
