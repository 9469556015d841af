#!/usr/bin/env python3
"""site_response_ring_window.py VESK WORK

A site response whose column rings longer than the record's transform: the
motions are computed over the transform of the record (with its quiet time
at either end), which takes the record as repeating; a column damped so
little that its ring outlasts that length wraps the ring into the record's
start, and the motions written then depend on the compensation time. Each
case is held against the closed form computed here without that wrap: the
record (as the field holds it, its quiet time included) padded with zeros
for as long as the damping takes to bring the ring below 1e-5 of itself,
carried to the surface by the closed-form transfer of the column (the
propagator of site_response_transfer_warning.py), on the written clock.

- the ten layers over rock with 0.094 % damping (below the damping the
  round-off warning asks for, the transfer below 1000 everywhere) and the
  record within the soil at 34 m, at compensation times of 0 and 20 s, and
  one layer over rock with 0.064 % damping and its record at the top of the
  rock: the surface motion is more than 1 % of its peak off the closed form,
  and the run warns once that the motions depend on the transform's length,
  naming a compensation time; a run at that time is quiet and within 1 % of
  the closed form (and, for the one layer, of a run at twice that time);
- the same ten layers damped 2 %, and damped 0.094 % with the record as the
  rock's outcrop: quiet, and within 1 % of the closed form.
Every run writes as many samples as the record holds with its quiet time.

A table of columns whose written velocity or displacement, or whose motions
at several depths, depend on the transform's length, each held in
acceleration, velocity (the trapezoid integral of the closed form's
acceleration from the first sample written, as the program integrates it)
and displacement (the displacement record carried by the same closed-form
transfer) at every depth written:
- one soft layer damped 3 % with the record within at its base: the
  acceleration within 0.3 %, the displacement 5 % off;
- a layer 850 m deep whose echoes return every 17 s to a record of 10 s,
  landing at even multiples of its length;
- a soft layer over stiff rock driven from the rock's outcrop, damped 1 %:
  the stiff rock radiates little, and the column rings as long as one
  driven within;
- two layers damped 1 % over rock with the record within at 40 m, a DRM
  motion file made of a column of bricks over the depths written: held also
  in the written acceleration integrated twice (as the file's displacements
  take it), which a wrap too small to see in the acceleration moves by its
  whole peak;
each warned at compensation 0 (a case no more than 1 % off the closed form
is no case of the table), the last time the warnings name giving a quiet
run within 1 % of the closed form and of a run at twice that time. And
quiet, right at every depth written: a record at the surface of a deep
layer written near the surface (the transfer to the unwritten base
amplifies the record's round-off), and a record written at its own depth
alone.
Needs numpy.
"""
import os
import re
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import site_response_transfer_warning as site  # noqa: E402  (re-executes itself under a Python with numpy)

numpy = site.numpy
DT = site.DT

# Vs, rho, thickness per layer; the rock's Vs, rho.
TEN = ([(207.654, 1764.08, 8.0), (406.27, 1717.58, 6.0), (357.444, 1886.48, 2.0), (558.584, 1951.69, 6.0),
        (348.437, 1799.01, 7.0), (105.897, 1776.96, 11.0), (200.303, 1847.81, 8.0), (101.867, 2032.02, 8.0),
        (233.8, 2052.13, 3.0), (354.895, 2038.86, 9.0)], (1319.24, 2300.0))
ONE = ([(200.0, 1900.0, 20.0)], (900.0, 2200.0))
WINDOW = "its motions depend on the length of the record's transform"


def split(layers, depth):
    """The layers with a boundary at `depth` (the same material on either
    side), and the index of that boundary."""
    out, top, at = [], 0.0, None
    for vs, rho, h in layers:
        if top + 1e-9 < depth < top + h - 1e-9:
            out += [(vs, rho, depth - top), (vs, rho, top + h - depth)]
        else:
            out.append((vs, rho, h))
        top += h
    edges = numpy.r_[0.0, numpy.cumsum([h for _, _, h in out])]
    at = int(numpy.argmin(numpy.abs(edges - depth)))
    return out, at


def closed_surface(profile, damping, kind, depth, compensation):
    """The surface acceleration of the record as the field holds it, without
    the transform's wrap, on the written clock."""
    layers, rock = profile
    x = site.padded_record(compensation)
    n = len(x)
    # The ring's slowest decay: the lowest resonance of the softest layer
    # bounds it from below; 12 / (2 pi f xi) takes it below 1e-5.
    f_low = min(vs for vs, _, _ in layers) / (4.0 * sum(h for _, _, h in layers))
    tail = 12.0 / (2 * numpy.pi * f_low * damping)
    total = 1 << int(numpy.ceil(numpy.log2(n + tail / DT)))
    f = numpy.fft.rfftfreq(total, DT)
    column, at = split(layers, depth)
    boundaries, up, _ = site.closed_form(f, damping, column, rock)
    # Per unit surface motion: the record's motion is u at its depth within
    # the soil, or 2 up at the outcrop of the rock.
    reference = boundaries[at] if kind == "within" else 2.0 * up
    long = numpy.zeros(total)
    long[:n] = x
    return numpy.fft.irfft(numpy.fft.rfft(long) / reference, total)[:n]


def surface_of(folder):
    rows = numpy.loadtxt(os.path.join(folder, "site_at_depth_0_acc.txt"), comments="//")
    return rows[:, 1]


def run_case(name, profile, damping, kind, depth, compensation, faults):
    """Runs the case; returns (warned, the time it names or None, how far
    off the closed form as a part of its peak), or None after a fault."""
    folder = os.path.join(site.WORK, "%s_%g" % (name.replace(" ", "_"), compensation))
    location = "within_soil_layer" if kind == "within" else "equivalent_rock_outcropping"
    layers, rock = profile
    status, out = site.vesk(folder, depth, location, compensation, damping, layers, rock, written=(0.0,))
    case = "%s, compensation %g s" % (name, compensation)
    if status != 0:
        faults.append("%s: status %d\n%s" % (case, status, out[-1500:]))
        return None
    lines = [line for line in out.splitlines() if WINDOW in line]
    if len(lines) > 1:
        faults.append("%s: %d warnings of the transform's length, not one" % (case, len(lines)))
    named = None
    if lines:
        m = re.search(r"An add_compensation_time of at least ([0-9.e+]+) s", lines[0])
        if not m:
            faults.append("%s: the warning names no compensation time\n%s" % (case, lines[0]))
        else:
            named = float(m.group(1))
    run = surface_of(folder)
    closed = closed_surface(profile, damping, kind, depth, compensation)
    if len(run) != len(closed):
        faults.append("%s: %d samples written, where the record with its quiet time holds %d"
                      % (case, len(run), len(closed)))
        return None
    off = numpy.abs(run - closed).max() / numpy.abs(closed).max()
    return bool(lines), named, off


ROUNDOFF = "amplifies the record more than 1000 times"
FOLLOWED = "asked after its warning of the record's transform's length"
NAMED = re.compile(r"An add_compensation_time of at least ([0-9.e+]+) s")


def ricker(samples, dt, fp, t0):
    t = numpy.arange(samples) * dt
    c = (numpy.pi * fp) ** 2
    acc = (1 - 2 * c * (t - t0) ** 2) * numpy.exp(-c * (t - t0) ** 2)
    dis = -1.0 / (2 * c) * (numpy.exp(-c * (t - t0) ** 2) - numpy.exp(-c * t0 ** 2))
    return t, acc, dis


def record_of(c):
    """The case's record: a Ricker acceleration and its displacement (either zeros where the case says so)."""
    t, acc, dis = ricker(c["samples"], c["dt"], c["fp"], c["t0"])
    return t, 0.0 * acc if c.get("zero_acc") else acc, 0.0 * dis if c.get("zero_dis") else dis


def run_site(folder, c, compensation):
    """Runs the case `c` at a compensation time; (status, output)."""
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    t, acc, dis = record_of(c)
    numpy.savetxt(os.path.join(folder, "acc.txt"), numpy.c_[t, acc], fmt="%.9g %.17g")
    numpy.savetxt(os.path.join(folder, "dis.txt"), numpy.c_[t, dis], fmt="%.9g %.17g")
    with open(os.path.join(folder, "profile.txt"), "w") as f:
        for vs, rho, h in c["layers"]:
            f.write("%.17g %.17g %.17g %.17g\n" % (vs, rho, c["damping"], h))
        f.write("%.17g %.17g %.17g\n" % (c["rock"][0], c["rock"][1], c["damping"]))
    location = "within_soil_layer" if c["kind"] == "within" else "equivalent_rock_outcropping"
    lines = ['model name "site";',
             'add wave field No 1 with acceleration_filename = "acc.txt" unit_of_acceleration = 1*m/s^2 '
             'displacement_filename = "dis.txt" unit_of_displacement = 1*m add_compensation_time = %.17g*s '
             'acceleration_depth = %.17g*m monitoring_location = %s soil_profile_filename = "profile.txt" '
             'unit_of_Vs = 1*m/s unit_of_rho = 1*kg/m^3 unit_of_damping = absolute unit_of_thickness = 1*m;'
             % (compensation, c["depth"], location)]
    if c.get("drm"):
        # A column of bricks one metre wide from the record's depth up to the surface, a level at each depth
        # written, and the DRM motion file of it: the file's displacements integrate the accelerations twice.
        top = c["depth"]
        levels = sorted(set([0.0, top] + [z for z in c["written"]]))
        for k, depth in enumerate(levels):
            for j, (x, y) in enumerate(((0, 0), (1, 0), (0, 1), (1, 1))):
                lines.append("add node No %d at (%g*m, %g*m, %.17g*m) with 3 dofs;" % (1 + j + 4 * k, x, y, top - depth))
        lines.append("add material No 1 type linear_elastic_isotropic_3d mass_density = 1900*kg/m^3 "
                     "elastic_modulus = 160*MPa poisson_ratio = 0.3;")
        for k in range(len(levels) - 1):
            b, u = 4 * k, 4 * (k + 1)
            lines.append("add element No %d type 8NodeBrick with nodes (%d, %d, %d, %d, %d, %d, %d, %d) use material "
                         "No 1;" % (k + 1, b + 4, b + 3, b + 1, b + 2, u + 4, u + 3, u + 1, u + 2))
        nodes = list(range(1, 4 * len(levels) + 1))
        with site_h5py().File(os.path.join(folder, "layer.h5"), "w") as f:
            f["Elements"] = numpy.arange(1, len(levels), dtype=numpy.int32)
            f["DRM Nodes"] = numpy.array(nodes, dtype=numpy.int32)
            f["Is Boundary Node"] = numpy.array([0] * 4 + [1] * (len(nodes) - 8) + [0] * 4, dtype=numpy.int32)
        lines.append('generate domain reduction method motion file from wave field No 1 in direction ux soil_surface '
                     'at z = %.17g*m hdf5_file = "layer.h5";' % top)
    for z in c["written"]:
        lines.append('generate wave propagation results of wave field No 1 at depth %g*m to file "site";' % z)
    lines.append("bye;")
    with open(os.path.join(folder, "site.zuv"), "w") as f:
        f.write("\n".join(lines) + "\n")
    p = subprocess.run([site.VESK, "-n", "-f", "site.zuv"], cwd=folder, stdin=subprocess.DEVNULL,
                       stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=c.get("timeout", 600),
                       env=dict(os.environ, OMP_NUM_THREADS="1"))
    return p.returncode, p.stdout.decode(errors="replace")


def site_h5py():
    """h5py, imported where a case writes a DRM layer file."""
    import h5py
    return h5py


def double_integral(a, dt):
    """The acceleration integrated twice from rest at the first sample, the acceleration linear between samples (as
    a DRM file's displacements and a DRM load's forces take it)."""
    v = numpy.r_[0.0, numpy.cumsum(0.5 * dt * (a[1:] + a[:-1]))]
    return numpy.r_[0.0, numpy.cumsum(dt * v[:-1] + dt * dt * (a[:-1] / 3.0 + a[1:] / 6.0))]


SERIES = ("acc", "vel", "dis", "acc integrated twice")


def series_of(c):
    """The series a case's motions are held to: the acceleration integrated twice where a DRM file takes it."""
    return SERIES if c.get("drm") else SERIES[:3]


def written_motions(folder, z, dt):
    """acc, vel, dis written at depth z, and the written acceleration's double integral."""
    stem = os.path.join(folder, "site_at_depth_%s_" % ("%.5g" % z))
    a, v, d = [numpy.loadtxt(stem + q + ".txt", comments="//")[:, 1] for q in ("acc", "vel", "dis")]
    return a, v, d, double_integral(a, dt)


def closed_motions(c, compensation, z):
    """The closed form's acc, vel, dis at depth z on the written clock: the record with its quiet time, padded with
    zeros past the ring's decay to 1e-7, carried by the column's transfer from the record (within: the motion at
    its depth; outcrop: twice the rock's incident wave)."""
    t, acc, dis = record_of(c)
    pad = int(numpy.floor(compensation / c["dt"] + 1e-9))
    n = c["samples"] + 2 * pad
    total_depth = sum(h for _, _, h in c["layers"])
    f_low = min(vs for vs, _, _ in c["layers"]) / (4.0 * total_depth)
    tail = 16.0 / (2 * numpy.pi * f_low * c["damping"])
    total = 1 << int(numpy.ceil(numpy.log2(n + tail / c["dt"])))
    f = numpy.fft.rfftfreq(total, c["dt"])
    column, at = split(c["layers"], z)
    boundaries, up, _ = site.closed_form(f, c["damping"], column, c["rock"])
    if c["kind"] == "within":
        recorded, at_record = split(c["layers"], c["depth"])
        b_record, _, _ = site.closed_form(f, c["damping"], recorded, c["rock"])
        reference = b_record[at_record]
    else:
        reference = 2.0 * up
    H = boundaries[at] / reference
    out = []
    for series in (acc, dis):
        x = numpy.zeros(total)
        x[pad:pad + c["samples"]] = series
        out.append(numpy.fft.irfft(numpy.fft.rfft(x) * H, total)[:n])
    a, d = out
    v = numpy.r_[0.0, numpy.cumsum(0.5 * c["dt"] * (a[1:] + a[:-1]))]
    return a, v, d, double_integral(a, c["dt"])


def worst_off(folder, c, compensation):
    """The largest difference from the closed form over its peak, of any series at any depth written, and where."""
    worst = (0.0, "")
    for z in c["written"]:
        for q, run, closed in zip(series_of(c), written_motions(folder, z, c["dt"]),
                                  closed_motions(c, compensation, z)):
            if len(run) != len(closed):
                return float("inf"), "%s at %g m: %d samples, not %d" % (q, z, len(run), len(closed))
            peak = numpy.abs(closed).max()
            # A record of zeros gives zeros at any depth.
            off = numpy.abs(run - closed).max() / peak if peak > 0 else (0.0 if not run.any() else float("inf"))
            worst = max(worst, (off, "%s at %g m" % (q, z)))
    return worst


def table_case(c, faults):
    """A case of the table: warned and its named time right, or quiet and right."""
    name = c["name"]
    folder = lambda tc: os.path.join(site.WORK, "%s_%g" % (re.sub(r"[^A-Za-z0-9]+", "_", name), tc))
    status, out = run_site(folder(0.0), c, 0.0)
    if status != 0:
        faults.append("%s: status %d\n%s" % (name, status, out[-1500:]))
        return
    told = [line for line in out.splitlines() if WINDOW in line or FOLLOWED in line]
    off, where = worst_off(folder(0.0), c, 0.0)
    if c.get("roundoff") and ROUNDOFF not in out:
        faults.append("%s: no case: the transfer is not warned of as amplifying the record's round-off" % name)
    if not c["warned"]:
        if told or off > 0.01:
            faults.append("%s: %s, %.3g of the peak off the closed form (%s)%s"
                          % (name, "warned" if told else "quiet", off, where, "".join("\n  " + l for l in told)))
        return
    if off <= 0.01:
        faults.append("%s: no case: %.3g of the peak off the closed form (%s)" % (name, off, where))
    if not told:
        faults.append("%s: %.3g of the peak off the closed form (%s), and not warned" % (name, off, where))
        return
    if sum(WINDOW in line for line in told) != 1:
        faults.append("%s: %d warnings of the transform's length, not one" % (name, sum(WINDOW in l for l in told)))
    named = [float(m.group(1)) for m in (NAMED.search(line) for line in told) if m]
    if not named:
        faults.append("%s: no compensation time named:%s" % (name, "".join("\n  " + l for l in told)))
        return
    T = named[-1]
    for tc in (T, 2 * T):
        status, out = run_site(folder(tc), c, tc)
        again = [line for line in out.splitlines() if WINDOW in line or FOLLOWED in line]
        if status != 0 or again:
            faults.append("%s at %g s (%s the time named): status %d%s"
                          % (name, tc, "twice" if tc > T else "", status, "".join("\n  " + l for l in again)))
            continue
        off, where = worst_off(folder(tc), c, tc)
        if off > 0.01:
            faults.append("%s at %g s: %.3g of the peak off the closed form (%s)" % (name, tc, off, where))
    # The same record on one clock: the run at twice the time has floor(T / dt) more quiet samples before it.
    shift = int(numpy.floor(2 * T / c["dt"])) - int(numpy.floor(T / c["dt"]))
    for z in c["written"]:
        for q, a, b in zip(series_of(c), written_motions(folder(T), z, c["dt"]),
                           written_motions(folder(2 * T), z, c["dt"])):
            moved, peak = numpy.abs(b[shift:shift + len(a)] - a).max(), numpy.abs(a).max()
            change = moved / peak if peak > 0 else (0.0 if moved == 0 else float("inf"))
            if change > 0.01:
                faults.append("%s: %s at %g m at %g s moves by %.3g of its peak at twice the time"
                              % (name, q, z, T, change))


SOFT = [(100.0, 1800.0, 50.0)], (900.0, 2200.0)
TABLE = [
    dict(name="displacement: one soft layer damped 3 %", layers=SOFT[0], rock=SOFT[1], damping=0.03, kind="within",
         depth=50.0, samples=4096, dt=0.005, fp=4.0, t0=1.0, written=(0.0, 25.0), warned=True),
    dict(name="echoes at even multiples of the record: 850 m", layers=[(100.0, 1800.0, 850.0)], rock=(900.0, 2200.0),
         damping=0.02, kind="within", depth=850.0, samples=2000, dt=0.005, fp=4.0, t0=0.5, written=(0.0,),
         warned=True),
    dict(name="outcrop over stiff rock damped 1 %", layers=[(80.0, 1500.0, 20.0)], rock=(4900.0, 3000.0),
         damping=0.01, kind="outcrop", depth=0.0, samples=4096, dt=0.005, fp=4.0, t0=1.0, written=(0.0, 10.0),
         warned=True),
    dict(name="acceleration integrated twice, as a DRM file takes it: two layers damped 1 %, record at 40 m",
         layers=[(120.0, 1800.0, 15.0), (250.0, 1900.0, 25.0)], rock=(900.0, 2200.0), damping=0.01, kind="within",
         depth=40.0, samples=2048, dt=0.005, fp=4.0, t0=1.0, written=(0.0, 8.0), warned=True, drm=True),
    # Damped so little that the transfer from the record's depth passes 1000 (warned of as amplifying the record's
    # round-off): its ring outlasts the record all the same, and is warned of as well.
    dict(name="round-off warned: two layers damped 0.022 %, record at 21 m",
         layers=[(329.2, 1927.0, 21.0), (399.4, 1740.0, 8.0)], rock=(2422.7, 2300.0), damping=0.00022,
         kind="within", depth=21.0, samples=1024, dt=0.01, fp=2.0, t0=2.0, written=(0.0, 15.4, 29.0), warned=True,
         roundoff=True),
    # A record of two samples rings many times its own length.
    dict(name="a record of two samples", layers=[(200.0, 1800.0, 20.0)], rock=(900.0, 2200.0), damping=0.01,
         kind="within", depth=20.0, samples=2, dt=0.005, fp=4.0, t0=0.0, written=(0.0,), warned=True),
    # Given no displacement record (zeros): its motions are zeros at any length, never a change.
    dict(name="a displacement record of zeros", layers=[(200.0, 1800.0, 20.0)], rock=(900.0, 2200.0), damping=0.01,
         kind="within", depth=20.0, samples=1024, dt=0.005, fp=4.0, t0=1.0, written=(0.0, 10.0), warned=True,
         zero_dis=True),
    # An acceleration record of zeros beside a displacement record: its accelerations are zeros at any length.
    dict(name="an acceleration record of zeros", layers=[(200.0, 1800.0, 20.0)], rock=(900.0, 2200.0), damping=0.03,
         kind="within", depth=20.0, samples=4096, dt=0.005, fp=4.0, t0=1.0, written=(0.0, 10.0), warned=False,
         zero_acc=True),
    # A DRM file's double integral over one layer, whose change falls slowly past the length the search holds first.
    dict(name="acceleration integrated twice, as a DRM file takes it: one layer damped 1 %, record at 20 m",
         layers=[(200.0, 1800.0, 20.0)], rock=(900.0, 2200.0), damping=0.01, kind="within", depth=20.0,
         samples=2048, dt=0.005, fp=4.0, t0=1.0, written=(0.0, 5.0, 10.0), warned=True, drm=True),
    dict(name="surface record over a deep layer", layers=[(100.0, 1800.0, 300.0)], rock=(900.0, 2200.0),
         damping=0.02, kind="within", depth=0.0, samples=512, dt=0.005, fp=4.0, t0=1.0, written=(0.0, 10.0),
         warned=False),
    dict(name="record written at its own depth alone",
         layers=[(200.0, 1800.0, 20.0), (300.0, 1900.0, 14.0), (400.0, 2000.0, 20.0)], rock=(900.0, 2200.0),
         damping=0.005, kind="within", depth=34.0, samples=4096, dt=0.005, fp=4.0, t0=1.0, written=(34.0,),
         warned=False),
]


def main():
    site.VESK, site.WORK = sys.argv[1:3]
    os.makedirs(site.WORK, exist_ok=True)
    faults = []
    # Warned, and right at the time named.
    for name, profile, damping, depth, times, twice in (
            ("ten layers within", TEN, 0.00094, 34.0, (0.0, 20.0), False),
            ("one layer within", ONE, 0.00064, 20.0, (0.0,), True)):
        named = None
        for compensation in times:
            got = run_case(name, profile, damping, "within", depth, compensation, faults)
            if got is None:
                continue
            warned, named, off = got
            if off <= 0.01:
                faults.append("%s, compensation %g s: the case is no ring past the transform (%.3g of the peak off "
                              "the closed form)" % (name, compensation, off))
            if not warned:
                faults.append("%s, compensation %g s: %.3g of the peak off the closed form, and not warned"
                              % (name, compensation, off))
        if named is None:
            continue
        again = run_case(name, profile, damping, "within", depth, named, faults)
        if again is not None:
            warned, _, off = again
            if warned or off > 0.01:
                faults.append("%s at the time named, %g s: %s, %.3g of the peak off the closed form"
                              % (name, named, "warned" if warned else "quiet", off))
        if twice:
            doubled = run_case(name, profile, damping, "within", depth, 2 * named, faults)
            if doubled is not None:
                a = surface_of(os.path.join(site.WORK, "%s_%g" % (name.replace(" ", "_"), named)))
                b = surface_of(os.path.join(site.WORK, "%s_%g" % (name.replace(" ", "_"), 2 * named)))
                # The same record, its quiet time longer: shifted onto one clock.
                shift = int(numpy.floor(2 * named / DT)) - int(numpy.floor(named / DT))
                change = numpy.abs(b[shift:shift + len(a)] - a).max() / numpy.abs(a).max()
                if doubled[0] or change > 0.01:
                    faults.append("%s at twice the time named, %g s: %s, %.3g of the peak off the run at %g s"
                                  % (name, 2 * named, "warned" if doubled[0] else "quiet", change, named))
    # Quiet, and the closed form's.
    for name, damping, kind, depth in (("ten layers within damped 2 %", 0.02, "within", 34.0),
                                       ("ten layers outcrop", 0.00094, "outcrop", 0.0)):
        got = run_case(name, TEN, damping, kind, depth, 0.0, faults)
        if got is not None and (got[0] or got[2] > 0.01):
            faults.append("%s: %s, %.3g of the peak off the closed form"
                          % (name, "warned" if got[0] else "quiet", got[2]))
    for c in TABLE:
        table_case(c, faults)
    # An undamped column whose record sits within it never stops ringing, and its change with the length moves
    # unsteadily: the run ends within a minute, its files written, warned with no compensation time named.
    undamped = dict(layers=[(329.2, 1927.0, 21.0), (399.4, 1740.0, 8.0)], rock=(2422.7, 2300.0), damping=0.0,
                    kind="within", depth=21.0, samples=1024, dt=0.01, fp=2.0, t0=2.0, written=(0.0, 29.0), timeout=30)
    for tc in (20.0, 40.0):
        folder = os.path.join(site.WORK, "undamped_%g" % tc)
        try:
            status, out = run_site(folder, undamped, tc)
        except subprocess.TimeoutExpired:
            faults.append("undamped column at %g s: no end within 30 s" % tc)
            continue
        told = [line for line in out.splitlines() if WINDOW in line]
        written = all(os.path.exists(os.path.join(folder, "site_at_depth_%s_acc.txt" % ("%.5g" % z)))
                      for z in undamped["written"])
        if status != 0 or not written or len(told) != 1 or NAMED.search(told[0]):
            faults.append("undamped column at %g s: status %d, files %s, %d warnings of the length%s"
                          % (tc, status, "written" if written else "missing", len(told),
                             "".join("\n  " + l for l in told)))
    return site.report(faults, "site responses whose column rings past the transform warned, the time named right; "
                               "the others quiet and right")


if __name__ == "__main__":
    sys.exit(main())
