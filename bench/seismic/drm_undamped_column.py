#!/usr/bin/env python3
"""The undamped 30 m column of three layers over elastic rock (Vs 180, 250,
350 m/s over 800 m/s), 0.25 g at the rock outcrop, shaken three ways at the
record's time step of 0.01 s, a half and a quarter of it: through a DRM layer
from the one-dimensional wave field, on a rigid base by the field's motion at
30 m, and by numpy's transfer function of the layered soil. The record is
band-limited noise (0.3 to 12 Hz, peaked near 2.5 Hz) under an envelope, 12 s,
baseline-corrected, its displacement the trapezoid double integral (it ends a
little displaced and moving, as records do); the wave field adds 2 s of rest
at both ends.

Usage: drm_undamped_column.py [--vesk PATH] [--keep DIR]
Prints per step: the DRM and rigid-base surface peaks against the transfer
function's, their RMS difference from it over the 14 s of motion, the DRM
path against the rigid-base path, and the largest surface acceleration after
the ground is at rest (t > 16 s, the field's end) of both paths."""
import argparse, os, shutil, subprocess, sys, tempfile
import numpy as np
import h5py

LAYERS = [(6.0, 180.0, 1800.0), (10.0, 250.0, 1900.0), (14.0, 350.0, 2000.0)]  # top down
ROCK = (800.0, 2200.0)
H, h, PGA, DT = 30.0, 0.5, 2.4525, 0.01


def record():
    n = 1201
    t = np.arange(n) * DT
    rng = np.random.default_rng(20261230)
    w = rng.standard_normal(n)
    W = np.fft.rfft(w)
    f = np.fft.rfftfreq(n, DT)
    band = np.exp(-0.5 * (np.log(np.maximum(f, 1e-6) / 2.5) / 0.6) ** 2)
    band[(f < 0.3) | (f > 12)] = 0.0
    a = np.fft.irfft(W * band, n) * (t / 2.5) ** 2 * np.exp(2.0 * (1 - t / 2.5))
    a[t > 10.5] *= np.exp(-((t[t > 10.5] - 10.5) / 0.5) ** 2)

    def integ(x):
        y = np.zeros_like(x)
        y[1:] = np.cumsum(0.5 * (x[1:] + x[:-1])) * DT
        return y
    B = np.array([t ** k for k in range(3, 7)]).T
    weight = np.ones(n)
    weight[-100:] = 20.0
    c = np.linalg.lstsq(B * weight[:, None], integ(integ(a)) * weight, rcond=None)[0]
    a = a - sum(c[i] * k * (k - 1) * t ** (k - 2) for i, k in enumerate(range(3, 7)))
    a[0] = 0.0
    a *= PGA / np.abs(a).max()
    return t, a, integ(integ(a))


def transfer(a, dt, pad=8192):
    """Outcrop record -> (surface, 30 m) accelerations of the undamped layers."""
    A = np.fft.rfft(a, pad)
    w = 2 * np.pi * np.fft.rfftfreq(pad, dt)
    w[0] = 1e-9
    u = np.ones_like(w, dtype=complex)
    tau = np.zeros_like(w, dtype=complex)
    for (th, vs, rho) in LAYERS:
        G = rho * vs * vs
        k = w / vs
        C, D = u, tau / (G * k)
        u, tau = C * np.cos(k * th) + D * np.sin(k * th), G * k * (-C * np.sin(k * th) + D * np.cos(k * th))
    Gr, kr = ROCK[1] * ROCK[0] ** 2, w / ROCK[0]
    outcrop = u + tau / (1j * kr * Gr)
    return np.fft.irfft(A / outcrop, pad)[:len(a)], np.fft.irfft(A * u / outcrop, pad)[:len(a)]


def column(name, dt, steps, base, extra):
    L = ['model name "%s";' % name]
    for i, (th, vs, rho) in enumerate(reversed(LAYERS)):
        L.append("add material No %d type linear_elastic_isotropic_3d mass_density = %g*kg/m^3 "
                 "elastic_modulus = %.9g*Pa poisson_ratio = 0.3;" % (i + 1, rho, 2.6 * rho * vs * vs))
    ne = int(round(H / h))
    for k in range(ne + 1):
        for j in range(4):
            L.append("add node No %d at (%d*m, %d*m, %g*m) with 3 dofs;" % (1 + 4 * k + j, j % 2, j // 2, k * h))
    for e in range(ne):
        depth = H - (e + 0.5) * h
        mat = 3 if depth < 6 else 2 if depth < 16 else 1
        n = 4 * e
        L.append("add element No %d type 8NodeBrick with nodes (%d, %d, %d, %d, %d, %d, %d, %d) use material No %d;"
                 % (e + 1, n + 8, n + 7, n + 5, n + 6, n + 4, n + 3, n + 1, n + 2, mat))
    for j in range(1, 5):
        L.append("fix node No %d dofs all;" % j)
    for k in range(1, ne + 1):
        for j in range(2, 5):
            L.append("add constraint equal_dof with master node No %d and slave node No %d dof to constrain ux uy uz;"
                     % (1 + 4 * k, j + 4 * k))
    L += extra
    L += ["define algorithm With_no_convergence_check;", "define solver UMFPack;",
          "define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;",
          "simulate %d steps using transient algorithm time_step = %g*s;" % (steps, dt), "bye;"]
    return "\n".join(L) + "\n"


def surface(path, relative_to=None):
    with h5py.File(path, "r") as f:
        row = f["Model/Nodes/Index_to_Generalized_Displacements"][1 + 4 * int(round(H / h))]
        return np.array(f["time"][:], float), np.array(f["Model/Nodes/Generalized_Accelerations"][row, :], float)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--vesk", default=os.path.join(os.path.dirname(__file__), "../../build/src/vesk"))
    p.add_argument("--keep")
    args = p.parse_args()
    vesk = os.path.abspath(args.vesk)
    work = args.keep or tempfile.mkdtemp(prefix="drm_undamped_")
    os.makedirs(work, exist_ok=True)
    t, a, u = record()
    np.savetxt(os.path.join(work, "acc.txt"), np.c_[t, a / PGA], fmt="%.4f %.10e")
    np.savetxt(os.path.join(work, "dis.txt"), np.c_[t, u / PGA], fmt="%.4f %.10e")
    with open(os.path.join(work, "soil.txt"), "w") as f:
        for (th, vs, rho) in LAYERS:
            f.write("%g %g 0 %g\n" % (vs, rho, th))
        f.write("%g %g 0\n" % ROCK)
    with h5py.File(os.path.join(work, "layer.h5"), "w") as f:
        f["Elements"] = np.array([1], dtype=np.int32)
        f["DRM Nodes"] = np.arange(1, 9, dtype=np.int32)
        f["Is Boundary Node"] = np.array([0, 0, 0, 0, 1, 1, 1, 1], dtype=np.int32)
    # The transfer function on the field's time axis: 2 s of rest first.
    lead = np.zeros(200)
    tf_surface, tf_within = transfer(np.r_[lead, a, np.zeros(800)], DT)
    np.savetxt(os.path.join(work, "within.txt"), tf_within[200:200 + 1401], fmt="%.10e")
    wave = ('add wave field No 1 with acceleration_filename = "acc.txt" unit_of_acceleration = %g*m/s^2 '
            'displacement_filename = "dis.txt" unit_of_displacement = %g*m add_compensation_time = 2*s '
            'acceleration_depth = 0*m monitoring_location = equivalent_rock_outcropping soil_profile_filename = '
            '"soil.txt" unit_of_Vs = 1*m/s unit_of_rho = 1*kg/m^3 unit_of_damping = absolute '
            'unit_of_thickness = 1*m;' % (PGA, PGA))
    tref = np.arange(len(tf_surface)) * DT
    print("| step (s) | DRM peak / TF | rigid peak / TF | DRM RMS vs TF | rigid RMS vs TF | DRM vs rigid RMS "
          "| at rest: DRM | at rest: rigid |")
    print("|---|---|---|---|---|---|---|---|")
    for dt in (DT, DT / 2, DT / 4):
        steps = int(round(18.0 / dt))
        tag = "%g" % (dt * 1e4)
        scripts = {
            "drm" + tag: column("drm" + tag, dt, steps, "drm", [wave, 'new loading stage "shaking";',
                                'add load No 1 type domain reduction method from wave field No 1 in direction ux '
                                'soil_surface at z = 30*m hdf5_file = "layer.h5";']),
            "rigid" + tag: column("rigid" + tag, dt, int(round(16.0 / dt)), "rigid", ['new loading stage "shaking";',
                                  'add uniform acceleration No 1 to all nodes dof ux time_step = 0.01*s '
                                  'scale_factor = 1*m/s^2 initial_velocity = 0*m/s acceleration_file = "within.txt";']),
        }
        for name, text in scripts.items():
            with open(os.path.join(work, name + ".zuv"), "w") as f:
                f.write(text)
            with open(os.path.join(work, name + ".out"), "w") as out:
                subprocess.run([vesk, "-n", "-f", name + ".zuv"], cwd=work, stdout=out, stderr=subprocess.STDOUT,
                               env=dict(os.environ, OMP_NUM_THREADS="1"), check=True)
        td, ad = surface(os.path.join(work, "drm%s_shaking.h5.zuvoutput" % tag))
        tr, ar = surface(os.path.join(work, "rigid%s_shaking.h5.zuvoutput" % tag))
        ar = ar + np.interp(tr, np.arange(1401) * DT, tf_within[200:1601], right=0.0)  # relative -> absolute
        ar = np.interp(td, tr + 2.0, ar, left=0.0, right=np.nan)                         # on the field's axis
        ref = np.interp(td, tref, tf_surface)
        m = td <= 16.0
        pk = np.abs(ref[m]).max()
        rms = lambda x: np.sqrt(np.mean(x[m] ** 2)) / pk
        print("| %g | %.4f | %.4f | %.4f | %.4f | %.2e | %.3f | %.3f |" % (
            dt, np.abs(ad[m]).max() / pk, np.abs(ar[m]).max() / pk, rms(ad - ref), rms(ar - ref), rms(ad - ar),
            np.abs(ad[td > 16.0]).max(), np.nanmax(np.abs(ar[td > 16.0]))))
    if not args.keep:
        shutil.rmtree(work)


if __name__ == "__main__":
    sys.exit(main())
