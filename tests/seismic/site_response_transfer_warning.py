#!/usr/bin/env python3
"""site_response_transfer_warning.py VESK WORK

The warning that a wave field's transfer amplifies its record more than
1000 times, against the transfer of the profile computed here in closed
form (the displacement and shear stress carried down the layers by their
propagator matrices, an outcrop record's incident wave taken from the
half-space's free surface). The profile: three undamped layers (150, 250
and 400 m/s; 5, 10 and 15 m) over undamped rock (900 m/s), a Ricker record
of 4 Hz, 16384 samples of 0.005 s; motions written at 0 and 30 m.

- the record as the outcrop motion of the rock (at its surface), at
  compensation times of 0, 0.5, 1, 2 and 3 s: no warning; the surface motion
  is the record carried by the closed-form transfer, to 1e-9 of its peak
  spectrum (the transfer from the outcrop is below 10 at every frequency: the half-space
  bounds it);
- the same record given within the soil at 30 m (the top of the rock):
  warned once, naming the frequencies of the record's band (the bins from
  the first to the last of at least 1% of its peak amplitude) where the
  largest closed-form transfer from 30 m to a boundary of the column (0, 5,
  15 m) exceeds 1000, each with its transfer to 1e-6;
- the record as the outcrop motion 100 m below the rock's free surface (a
  borehole in outcropping rock; undamped, its record stands still where 100
  m is an odd number of quarter waves): warned at those frequencies alike;
- the record as the outcrop motion 47 m below the free surface of rock that
  damps 0.1 % (as every layer does): its cos(k z) comes within 1.6e-3 of
  zero near 4.79 Hz, no nearer, and divides the record by as much, while the
  column carries the record from the outcrop no more than 10 times: warned at
  the closed form's frequencies, the cause told as that division, not as the
  column resonating;
- the within record with 5% damping in every layer: no warning.
Needs numpy.
"""
import os
import re
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import system_python  # noqa: E402,F401  (runs the script again under the system's Python where h5py is missing)
import numpy  # noqa: E402

VESK = WORK = None  # the program and the scratch folder, from the command line (main)
N, DT = 16384, 0.005
LAYERS = [(150.0, 1800.0, 5.0), (250.0, 1900.0, 10.0), (400.0, 2000.0, 15.0)]  # Vs, rho, thickness
ROCK = (900.0, 2200.0)


def record():
    t = numpy.arange(N) * DT
    c = (numpy.pi * 4.0) ** 2
    acc = (1 - 2 * c * (t - 1.0) ** 2) * numpy.exp(-c * (t - 1.0) ** 2)
    dis = -1.0 / (2 * c) * (numpy.exp(-c * (t - 1.0) ** 2) - numpy.exp(-c))
    return t, acc, dis


def closed_form(f, damping, layers=LAYERS, rock=ROCK):
    """Per frequency: the motions u at the boundaries (the surface and the
    bottom of every layer: 0, 5, 15, 30 m for the profile above) for a unit
    surface motion, and the up-going wave's amplitude at the top of the
    rock, from the propagator of (u, tau) through each layer."""
    w = 2 * numpy.pi * numpy.asarray(f, dtype=float)
    u = numpy.ones_like(w, dtype=complex)
    tau = numpy.zeros_like(w, dtype=complex)
    boundaries = [u.copy()]
    for vs, rho, h in layers:
        V = vs * (1 + 1j * damping)
        G = rho * V * V
        k = w / V
        c, s = numpy.cos(k * h), numpy.sin(k * h)
        with numpy.errstate(divide="ignore", invalid="ignore"):
            gk = numpy.where(k == 0, 1.0, G * k)
            u, tau = u * c + numpy.where(k == 0, tau * h / G, tau * s / gk), -u * G * k * s + tau * c
        boundaries.append(u.copy())
    V = rock[0] * (1 + 1j * damping)
    G, k = rock[1] * V * V, w / V
    with numpy.errstate(divide="ignore", invalid="ignore"):
        # u = U e^{ikz} + D e^{-ikz}, tau = G du/dz = i k G (U - D)
        up = 0.5 * (u + numpy.where(k == 0, 0.0, tau / (1j * k * G)))
    up = numpy.where(w == 0, u / 2, up)
    return boundaries, up, k


def vesk(folder, depth, location, compensation, damping, layers=LAYERS, rock=ROCK, written=(0.0, 30.0)):
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    t, acc, dis = record()
    numpy.savetxt(os.path.join(folder, "acc.txt"), numpy.c_[t, acc], fmt="%.6f %.17g")
    numpy.savetxt(os.path.join(folder, "dis.txt"), numpy.c_[t, dis], fmt="%.6f %.17g")
    with open(os.path.join(folder, "profile.txt"), "w") as f:
        for vs, rho, h in layers:
            f.write("%g %g %g %g\n" % (vs, rho, damping, h))
        f.write("%g %g %g\n" % (rock[0], rock[1], damping))
    with open(os.path.join(folder, "site.zuv"), "w") as f:
        f.write('model name "site";\n'
                'add wave field No 1 with acceleration_filename = "acc.txt" unit_of_acceleration = 1*m/s^2 '
                'displacement_filename = "dis.txt" unit_of_displacement = 1*m add_compensation_time = %g*s '
                'acceleration_depth = %g*m monitoring_location = %s soil_profile_filename = "profile.txt" '
                'unit_of_Vs = 1*m/s unit_of_rho = 1*kg/m^3 unit_of_damping = absolute unit_of_thickness = 1*m;\n'
                % (compensation, depth, location))
        for at in written:
            f.write('generate wave propagation results of wave field No 1 at depth %g*m to file "site";\n' % at)
        f.write('bye;\n')
    p = subprocess.run([VESK, "-n", "-f", "site.zuv"], cwd=folder, stdin=subprocess.DEVNULL,
                       stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=300,
                       env=dict(os.environ, OMP_NUM_THREADS="1"))
    out = p.stdout.decode(errors="replace")
    with open(os.path.join(folder, "out.txt"), "w") as f:
        f.write(out)
    return p.returncode, out


def padded_record(compensation):
    """The record as the field holds it: compensation / dt quiet samples at either end."""
    t, acc, dis = record()
    pad = int(numpy.floor(compensation / DT + 1e-9))
    return numpy.r_[numpy.zeros(pad), acc, numpy.zeros(pad)]


def band(spectrum):
    a = numpy.abs(spectrum)
    peak = a[1:].max()
    inside = numpy.nonzero(a[1:] >= 0.01 * peak)[0] + 1
    return inside[0], inside[-1]


def warnings_of(out):
    return [line for line in out.splitlines() if "amplifies the record more than 1000 times" in line]


def told_frequencies(line):
    """(frequency, times) pairs the warning names, and the count of others."""
    pairs = [(float(f), float(x)) for f, x in re.findall(r"([0-9.e+-]+) Hz \(([0-9.e+-]+) times\)", line)]
    others = re.search(r"and (\d+) other frequencies", line)
    return pairs, int(others.group(1)) if others else 0


def expect_warning(case, out, transfer, compensation, faults):
    """The warning against the closed-form transfer's largest modulus per bin."""
    lines = warnings_of(out)
    if len(lines) != 1:
        faults.append("%s: %d warnings of the transfer, not one" % (case, len(lines)))
        return
    x = padded_record(compensation)
    n = len(x)
    f = numpy.fft.rfftfreq(n, DT)
    low, high = band(numpy.fft.rfft(x))
    largest = transfer(f)
    flagged = [b for b in range(low, high + 1) if largest[b] > 1000.0]
    pairs, others = told_frequencies(lines[0])
    if not flagged:
        faults.append("%s: warned, where the closed form exceeds 1000 nowhere in the band" % case)
        return
    if len(pairs) != min(len(flagged), 6) or others != len(flagged) - len(pairs):
        faults.append("%s: told %d frequencies and %d others, the closed form flags %d: %s"
                      % (case, len(pairs), others, len(flagged), lines[0]))
        return
    for (told_f, told_x), b in zip(pairs, flagged):
        if abs(told_f - f[b]) > 1e-5 * f[b] or abs(told_x - largest[b]) > 1e-5 * largest[b]:
            faults.append("%s: told %g Hz (%g times), closed form %g Hz (%g times)"
                          % (case, told_f, told_x, f[b], largest[b]))
    if "%g to %g Hz" % (f[low], f[high]) not in lines[0]:
        faults.append("%s: the band is not %g to %g Hz: %s" % (case, f[low], f[high], lines[0]))


def main():
    global VESK, WORK
    VESK, WORK = sys.argv[1:3]
    os.makedirs(WORK, exist_ok=True)
    faults = []
    # The outcrop record at the rock's surface: quiet, and the motion the closed form's.
    for compensation in (0.0, 0.5, 1.0, 2.0, 3.0):
        case = "outcrop, compensation %g s" % compensation
        folder = os.path.join(WORK, "outcrop_%g" % compensation)
        status, out = vesk(folder, 0.0, "equivalent_rock_outcropping", compensation, 0.0)
        if status != 0:
            faults.append("%s: status %d" % (case, status))
            continue
        if warnings_of(out) or "WARNING: wave field" in out:
            faults.append("%s: warned: %s" % (case, (warnings_of(out) or [""])[0]))
        x = padded_record(compensation)
        y = numpy.loadtxt(os.path.join(folder, "site_at_depth_0_acc.txt"), comments="//")[:, 1]
        if len(y) != len(x):
            faults.append("%s: %d samples, not %d" % (case, len(y), len(x)))
            continue
        f = numpy.fft.rfftfreq(len(x), DT)
        boundaries, up, k = closed_form(f, 0.0)
        H = 1.0 / (2.0 * up)  # surface / outcrop (twice the incident wave)
        X, Y = numpy.fft.rfft(x), numpy.fft.rfft(y)
        scale = numpy.max(numpy.abs(H * X))
        error = numpy.max(numpy.abs(Y[:-1] - H[:-1] * X[:-1])) / scale
        if not error < 1e-9:
            faults.append("%s: the surface motion departs from the closed form by %g of its peak" % (case, error))
        if not numpy.max(numpy.abs(H)) < 10.0:
            faults.append("%s: the closed-form transfer from the outcrop reaches %g" % (case, numpy.max(numpy.abs(H))))
        shutil.rmtree(folder, ignore_errors=True)

    # The record within the soil at 30 m: the division by the column's zeros is real.
    def from_30m(f):
        boundaries, up, k = closed_form(f, 0.0)
        with numpy.errstate(divide="ignore", invalid="ignore"):
            return numpy.max([numpy.abs(u / boundaries[-1]) for u in boundaries], axis=0)
    folder = os.path.join(WORK, "within_30m")
    status, out = vesk(folder, 30.0, "within_soil_layer", 0.0, 0.0)
    if status != 0:
        faults.append("within 30 m: status %d" % status)
    expect_warning("within 30 m", out, from_30m, 0.0, faults)
    if "round-off amplified" not in out:
        faults.append("within 30 m: the warning does not say the motions are the record's round-off amplified")

    # The outcrop record 100 m below the rock's free surface: 2 U cos(k z) stands still at the odd quarter waves.
    def from_borehole(f):
        boundaries, up, k = closed_form(f, 0.0)
        with numpy.errstate(divide="ignore", invalid="ignore"):
            record_there = boundaries[-1] * 0 + 2.0 * up * numpy.cos(k * 100.0)
            return numpy.max([numpy.abs(u / record_there) for u in boundaries], axis=0)
    folder = os.path.join(WORK, "borehole_100m")
    status, out = vesk(folder, 100.0, "equivalent_rock_outcropping", 0.0, 0.0)
    if status != 0:
        faults.append("borehole 100 m: status %d" % status)
    expect_warning("borehole 100 m", out, from_borehole, 0.0, faults)

    # 47 m below the free surface of rock damped 0.1 %: the division by cos(k z), near zero but not zero there,
    # is what passes 1000, the column's own transfer from the outcrop staying below 6.
    def from_damped_borehole(f):
        boundaries, up, k = closed_form(f, 0.001)
        with numpy.errstate(divide="ignore", invalid="ignore"):
            return numpy.max([numpy.abs(u / (2.0 * up * numpy.cos(k * 47.0))) for u in boundaries], axis=0)
    f = numpy.fft.rfftfreq(N, DT)
    boundaries, up, k = closed_form(f, 0.001)
    column = numpy.max([numpy.abs(u / (2.0 * up)) for u in boundaries], axis=0)
    worst = numpy.argmax(from_damped_borehole(f))
    if not (column.max() < 10.0 and 300.0 < 1.0 / abs(numpy.cos(k[worst] * 47.0)) < 1000.0):
        faults.append("borehole 47 m, 0.1 %% damping: the closed form's case is not the one meant (column %g, "
                      "1 / |cos k z| %g)" % (column.max(), 1.0 / abs(numpy.cos(k[worst] * 47.0))))
    folder = os.path.join(WORK, "borehole_47m_damped")
    status, out = vesk(folder, 47.0, "equivalent_rock_outcropping", 0.0, 0.001)
    if status != 0:
        faults.append("borehole 47 m, 0.1 %% damping: status %d" % status)
    expect_warning("borehole 47 m, 0.1 % damping", out, from_damped_borehole, 0.0, faults)
    for line in warnings_of(out):
        if "is divided by cos(2 pi f z / Vs)" not in line or "the column resonates" in line:
            faults.append("borehole 47 m, 0.1 % damping: the cause not told as the division by cos(k z): " + line)
    # The motions are the record carried by that transfer: the incident wave of the outcropping rock, 2 U cos(k z)
    # at the record's depth, is the one that meets the column at the top of the rock, 30 m down, however far
    # below that the record's depth lies.
    if status == 0:
        x = padded_record(0.0)
        X = numpy.fft.rfft(x)
        H = boundaries[0] / (2.0 * up * numpy.cos(k * 47.0))
        for depth, row in ((0, 0), (30, -1)):
            y = numpy.loadtxt(os.path.join(folder, "site_at_depth_%d_acc.txt" % depth), comments="//")[:, 1]
            if len(y) != len(x):
                faults.append("borehole 47 m, 0.1 %% damping: %d samples at %d m, not %d" % (len(y), depth, len(x)))
                continue
            H = boundaries[row] / (2.0 * up * numpy.cos(k * 47.0))
            error = numpy.max(numpy.abs(numpy.fft.rfft(y)[1:-1] - H[1:-1] * X[1:-1])) / numpy.max(numpy.abs(H * X))
            if not error < 1e-9:
                faults.append("borehole 47 m, 0.1 %% damping: the motion at %d m departs from the closed form by %g "
                              "of its peak spectrum" % (depth, error))

    # Damped, the same within record is not warned of.
    folder = os.path.join(WORK, "within_30m_damped")
    status, out = vesk(folder, 30.0, "within_soil_layer", 0.0, 0.05)
    if status != 0 or warnings_of(out):
        faults.append("within 30 m, 5%% damping: status %d, %s" % (status, warnings_of(out)))

    return report(faults, "site response transfer warnings hold")


def report(faults, held):
    """Prints the faults, or `held` (the scratch folder removed); the exit status."""
    for fault in faults:
        print("FAIL: " + fault)
    if not faults:
        shutil.rmtree(WORK, ignore_errors=True)
        print(held)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
