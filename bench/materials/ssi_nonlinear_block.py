#!/usr/bin/env python3
"""A four-storey stick (elastic beams, 60 t a storey, 3.5 m storeys) on a
16 m x 16 m x 8 m block of 2 m bricks of G/Gmax soil (vonMisesMultipleYield-
SurfaceGoverGmax, Vs = 200 m/s, its curve through 0.99, 0.9, 0.7, 0.45, 0.25
and 0.12 at shear strains of 1e-5 to 1e-2; opposite sides tied node to node,
a rigid base), joined to it by a cross of stiff beams, shaken for 12 s by a
uniform base acceleration (band-limited noise, 0.3 to 12 Hz, peaked near
2.5 Hz, under an envelope) at 0.25 g and 0.1 g, Newton's method at 1e-8 m
(Absolute_Norm_Displacement_Increment); and the same stick on the block of
elastic soil of the same Gmax at 0.1 g.

Usage: ssi_nonlinear_block.py [--vesk PATH] [--keep DIR]
Prints per run: whether it ran its 12 s (or where it stopped), the wall time,
the Newton iterations per step (mean, largest), the roof's peak sway over
the foundation and, for the G/Gmax runs, their sway over the first second
against the elastic block's scaled to the same level (RMS of the
difference over the elastic block's peak)."""
import argparse, os, re, shutil, subprocess, sys, tempfile, time
import numpy as np
import h5py

DT, STEPS = 0.01, 1200


def record():
    n = 1201
    t = np.arange(n) * DT
    rng = np.random.default_rng(20261230)
    W = np.fft.rfft(rng.standard_normal(n))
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
    w = np.ones(n)
    w[-100:] = 20.0
    c = np.linalg.lstsq(B * w[:, None], integ(integ(a)) * w, rcond=None)[0]
    a = a - sum(c[i] * k * (k - 1) * t ** (k - 2) for i, k in enumerate(range(3, 7)))
    a[0] = 0.0
    return a / np.abs(a).max()


def model(name, nonlinear, pga):
    G = 1900.0 * 200.0 ** 2
    L = ['model name "%s";' % name]
    if nonlinear:
        L.append('add material No 1 type vonMisesMultipleYieldSurfaceGoverGmax mass_density = 1900*kg/m^3 '
                 'initial_shear_modulus = %.9g*Pa poisson_ratio = 0.3 total_number_of_shear_modulus = 7 GoverGmax = '
                 '"1, 0.99, 0.9, 0.7, 0.45, 0.25, 0.12" ShearStrainGamma = "0, 1e-5, 1e-4, 3e-4, 1e-3, 3e-3, 1e-2";' % G)
        L.append("define NDMaterial constitutive integration algorithm Backward_Euler yield_function_relative_tolerance"
                 " = 1e-10 stress_relative_tolerance = 1e-10 maximum_iterations = 30;")
    else:
        L.append("add material No 1 type linear_elastic_isotropic_3d mass_density = 1900*kg/m^3 elastic_modulus = "
                 "%.9g*Pa poisson_ratio = 0.3;" % (2.6 * G))
    nid = lambda i, j, k: 1 + i + 9 * j + 81 * k
    for k in range(5):
        for j in range(9):
            for i in range(9):
                L.append("add node No %d at (%d*m, %d*m, %d*m) with 3 dofs;" % (nid(i, j, k), -8 + 2 * i, -8 + 2 * j,
                                                                              -8 + 2 * k))
    e = 0
    for k in range(4):
        for j in range(8):
            for i in range(8):
                e += 1
                L.append("add element No %d type 8NodeBrick with nodes (%d, %d, %d, %d, %d, %d, %d, %d) use material No"
                         " 1;" % (e, nid(i + 1, j + 1, k + 1), nid(i, j + 1, k + 1), nid(i, j, k + 1),
                                  nid(i + 1, j, k + 1), nid(i + 1, j + 1, k), nid(i, j + 1, k), nid(i, j, k),
                                  nid(i + 1, j, k)))
    for j in range(9):
        for i in range(9):
            L.append("fix node No %d dofs all;" % nid(i, j, 0))
    for k in range(1, 5):
        for j in range(9):
            for i in range(9):
                if i in (0, 8) and j in (0, 8):
                    if i == 0 and j == 0:
                        continue
                    m = nid(0, 0, k)
                elif i == 8:
                    m = nid(0, j, k)
                elif j == 8:
                    m = nid(i, 0, k)
                else:
                    continue
                L.append("add constraint equal_dof with master node No %d and slave node No %d dof to constrain ux uy "
                         "uz;" % (m, nid(i, j, k)))
    beam = (" cross_section = 1*m^2 elastic_modulus = 3e10*Pa shear_modulus = 1.25e10*Pa torsion_Jx = 0.8*m^4 "
            "bending_Iy = 0.4*m^4 bending_Iz = 0.4*m^4 mass_density = 0*kg/m^3 xz_plane_vector = (1, 0, 0) "
            "joint_1_offset = (0*m, 0*m, 0*m) joint_2_offset = (0*m, 0*m, 0*m);")
    L.append("add node No 1000 at (0*m, 0*m, 0*m) with 6 dofs;")
    for s in range(1, 5):
        L.append("add node No %d at (0*m, 0*m, %g*m) with 6 dofs;" % (1000 + s, 3.5 * s))
        L.append("add mass to node No %d mx = 60000*kg my = 60000*kg mz = 60000*kg Imx = 0*kg*m^2 Imy = 0*kg*m^2 "
                 "Imz = 0*kg*m^2;" % (1000 + s))
        L.append("add element No %d type beam_elastic with nodes (%d, %d)%s" % (2000 + s, 999 + s, 1000 + s, beam))
    L.append("add constraint equal_dof with master node No %d and slave node No 1000 dof to constrain ux uy uz;"
             % nid(4, 4, 4))
    for f, (x, y, master) in enumerate([(2, 0, nid(5, 4, 4)), (-2, 0, nid(3, 4, 4)), (0, 2, nid(4, 5, 4)),
                                        (0, -2, nid(4, 3, 4))]):
        L.append("add node No %d at (%d*m, %d*m, 0*m) with 6 dofs;" % (1100 + f, x, y))
        L.append("add element No %d type beam_elastic with nodes (1000, %d) cross_section = 1*m^2 elastic_modulus = "
                 "3e13*Pa shear_modulus = 1.25e13*Pa torsion_Jx = 1*m^4 bending_Iy = 1*m^4 bending_Iz = 1*m^4 "
                 "mass_density = 0*kg/m^3 xz_plane_vector = (0, 0, 1) joint_1_offset = (0*m, 0*m, 0*m) "
                 "joint_2_offset = (0*m, 0*m, 0*m);" % (3100 + f, 1100 + f))
        L.append("add constraint equal_dof with master node No %d and slave node No %d dof to constrain ux uy uz;"
                 % (master, 1100 + f))
    L.append('new loading stage "shaking";')
    L.append('add uniform acceleration No 1 to all nodes dof ux time_step = 0.01*s scale_factor = %g*m/s^2 '
             'initial_velocity = 0*m/s acceleration_file = "record.txt";' % pga)
    if nonlinear:
        L.append("define convergence test Norm_Displacement_Increment tolerance = 1e-8 maximum_iterations = 200 "
                 "verbose_level = 1;")
        L.append("define algorithm Newton;")
    else:
        L.append("define algorithm With_no_convergence_check;")
    L += ["define solver UMFPack;", "define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;",
          "simulate %d steps using transient algorithm time_step = %g*s;" % (STEPS, DT), "bye;"]
    return "\n".join(L) + "\n"


def sway(path):
    with h5py.File(path, "r") as f:
        index = f["Model/Nodes/Index_to_Generalized_Displacements"]
        u = f["Model/Nodes/Generalized_Displacements"]
        return np.array(f["time"][:], float), np.array(u[index[1004], :] - u[index[1000], :], float)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--vesk", default=os.path.join(os.path.dirname(__file__), "../../build/src/vesk"))
    p.add_argument("--keep")
    args = p.parse_args()
    vesk = os.path.abspath(args.vesk)
    work = args.keep or tempfile.mkdtemp(prefix="ssi_block_")
    os.makedirs(work, exist_ok=True)
    np.savetxt(os.path.join(work, "record.txt"), record(), fmt="%.8e")
    runs = [("elastic", False, 0.1), ("gg010", True, 0.1), ("gg025", True, 0.25)]
    results = {}
    print("| run | level | ran to (s) | wall (s) | iterations per step (mean, largest) | roof sway peak (m) "
          "| first second vs elastic |")
    print("|---|---|---|---|---|---|---|")
    for name, nonlinear, g in runs:
        folder = os.path.join(work, name)
        os.makedirs(folder, exist_ok=True)
        shutil.copy(os.path.join(work, "record.txt"), folder)
        with open(os.path.join(folder, "s.zuv"), "w") as f:
            f.write(model("ssi", nonlinear, g * 9.81))
        start = time.time()
        with open(os.path.join(folder, "out.txt"), "w") as out:
            subprocess.run([vesk, "-n", "-f", "s.zuv"], cwd=folder, stdout=out, stderr=subprocess.STDOUT,
                           env=dict(os.environ, OMP_NUM_THREADS="1"))
        wall = time.time() - start
        text = open(os.path.join(folder, "out.txt"), errors="replace").read()
        steps = re.split(r"Transient Analysis: \[\s*\d+/\d+\s*\]", text)[1:]
        iters = [max([int(x) for x in re.findall(r"\[iteration\s+(\d+)", s)] or [0]) for s in steps]
        t, d = sway(os.path.join(folder, "ssi_shaking.h5.zuvoutput"))
        results[name] = (t, d, g)
        note = ""
        if nonlinear and "elastic" in results:
            te, de, ge = results["elastic"]
            m = (t <= 1.0 + 1e-9)
            ref = np.interp(t[m], te, de) * g / ge
            note = "%.4f" % (np.sqrt(np.mean((d[m] - ref) ** 2)) / np.abs(ref).max())
        print("| %s | %.2f g | %.2f | %.1f | %s | %.4g | %s |" % (
            name, g, t[-1], wall, ("%.1f, %d" % (np.mean(iters), max(iters))) if nonlinear and iters else "-",
            np.abs(d).max(), note))
    if not args.keep:
        shutil.rmtree(work)


if __name__ == "__main__":
    sys.exit(main())
