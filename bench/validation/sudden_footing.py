#!/usr/bin/env python3
"""A square footing pressed at once on saturated soil of eight-node u-p bricks:
the pore pressures down its axis after the first step, for the figures of the
guide's "A sudden load on u-p bricks".

A quarter of a 2 m x 2 m footing pressing 200 kPa (consistent nodal forces on
the surface nodes under it, from t = 0 on) on 10 m of soil 8 m x 8 m across:
E = 20 MPa, nu = 0.3, k = 1e-9 m^3 s/kg (c_v = k E_oed = 0.027 m^2/s),
porosity 0.4, incompressible grains and water unless asked; bricks of 0.5 m
across, and layers of 0.5 m in depth but for the upper 3 m, whose thickness
each case gives; rollers on the four sides, the base fixed, the surface
drained. Newmark with gamma = 0.6, beta = 0.3025.

Run from the top folder: bench/validation/sudden_footing.py build/src/vesk
[WORK_DIR]. Prints, for each case, the pressure under the centre at the
depths 0.5 to 2.5 m at the times asked; with no undrained answer to compare
against here, the figures show how the equal-order bricks' node-to-node
oscillation grows or fades."""
import math
import os
import subprocess
import sys

import h5py
import numpy as np

vesk = os.path.abspath(sys.argv[1])
work = os.path.abspath(sys.argv[2] if len(sys.argv) > 2 else "sudden_footing_runs")
E, nu, k, q, half, width, depth = 20e6, 0.3, 1e-9, 200e3, 1.0, 4.0, 10.0


def levels(top_layer):
    """z of the node levels, from the base up: 0.5 m layers up to 7 m, then
    layers of top_layer over the upper 3 m."""
    z = [0.5 * i for i in range(15)]
    n = int(round(3.0 / top_layer))
    return z + [7.0 + 3.0 * i / n for i in range(1, n + 1)]


def script(top_layer, steps, K_f):
    xs = [0.5 * i for i in range(int(width / 0.5) + 1)]
    zs = levels(top_layer)
    nx, nz = len(xs), len(zs)
    tag = lambda i, j, l: 1 + i + nx * (j + nx * l)
    out = ['model name "footing";', 'new loading stage "load";',
           f"add material No 1 type linear_elastic_isotropic_3d mass_density = 2000*kg/m^3 "
           f"elastic_modulus = {E}*Pa poisson_ratio = {nu};"]
    for l, z in enumerate(zs):
        for j, y in enumerate(xs):
            for i, x in enumerate(xs):
                out.append(f"add node No {tag(i, j, l)} at ({x}*m, {y}*m, {z}*m) with 4 dofs;")
    porous = (f"porosity = 0.4 alpha = 1 rho_s = 2600*kg/m^3 rho_f = 1000*kg/m^3 k_x = {k}*m^3*s/kg "
              f"k_y = {k}*m^3*s/kg k_z = {k}*m^3*s/kg K_s = 1e20*Pa K_f = {K_f}*Pa")
    e = 1
    for l in range(nz - 1):
        for j in range(nx - 1):
            for i in range(nx - 1):
                up = [tag(i + 1, j + 1, l + 1), tag(i, j + 1, l + 1), tag(i, j, l + 1), tag(i + 1, j, l + 1)]
                lo = [tag(i + 1, j + 1, l), tag(i, j + 1, l), tag(i, j, l), tag(i + 1, j, l)]
                out.append(f"add element No {e} type 8NodeBrick_up with nodes ({', '.join(map(str, up + lo))}) "
                           f"use material No 1 {porous};")
                e += 1
    for l in range(nz):
        for j in range(nx):
            for i in range(nx):
                d = []
                if i in (0, nx - 1): d.append("ux")
                if j in (0, nx - 1): d.append("uy")
                if l == 0: d.append("uz")
                if l == nz - 1: d.append("p")
                if d: out.append(f"fix node No {tag(i, j, l)} dofs {' '.join(d)};")
    # The footing's quarter, 1 m x 1 m: bricks of 0.5 m, consistent shares.
    share = lambda a: 0.25 if a in (0, 2) else 0.5
    load = 1
    for j in range(3):
        for i in range(3):
            f = -q * share(i) * share(j)
            out.append(f'add load No {load} to node No {tag(i, j, nz - 1)} type path_time_series Fz = {f}*N '
                       f'series_file = "sudden.txt";')
            load += 1
    out += ["define convergence test Absolute_Norm_Unbalanced_Force tolerance = 1e-3 maximum_iterations = 10;",
            "define algorithm Newton;", "define solver UMFPack;",
            "define dynamic integrator Newmark with gamma = 0.6 beta = 0.3025;"]
    for n, dt in steps:
        out.append(f"simulate {n} steps using transient algorithm time_step = {dt}*s;")
    out.append("bye;")
    return "\n".join(out) + "\n", zs, tag


def run(name, top_layer, steps, K_f=1e20, times=(0.1,)):
    folder = os.path.join(work, name)
    os.makedirs(folder, exist_ok=True)
    text, zs, tag = script(top_layer, steps, K_f)
    open(os.path.join(folder, "footing.zuv"), "w").write(text)
    open(os.path.join(folder, "sudden.txt"), "w").write("0 1\n1e9 1\n")
    r = subprocess.run([vesk, "-n", "-f", "footing.zuv"], cwd=folder, capture_output=True, text=True)
    if r.returncode != 0:
        print(f"{name}: status {r.returncode}\n{r.stderr[-800:]}")
        return
    with h5py.File(os.path.join(folder, "footing_load.h5.zuvoutput"), "r") as f:
        t = f["time"][:]
        u = f["Model/Nodes/Generalized_Displacements"]
        index = f["Model/Nodes/Index_to_Generalized_Displacements"]
        surface = zs[-1]
        for at in times:
            s = int(np.argmin(abs(t - at)))
            row = []
            for d in (0.25, 0.5, 0.75, 1.0, 1.5, 2.0, 2.5):
                l = next((i for i, z in enumerate(zs) if abs(surface - z - d) < 1e-9), None)
                if l is None: continue
                row.append(f"{d:g} m {u[index[tag(0, 0, l)] + 3, s] / 1e3:7.1f}")
            print(f"{name:28s} t = {t[s]:5.2f} s: " + ", ".join(row) + " kPa", flush=True)


run("first step 0.1 s", 0.5, [(60, 0.1)], times=(0.1, 1.0, 6.0))
run("first step 2 s", 0.5, [(1, 2.0)], times=(2.0,))
run("layers 0.125 m", 0.125, [(1, 0.1)])
run("layers 0.25 m", 0.25, [(1, 0.1)])
run("steps 0.01 s", 0.5, [(1, 0.01)], times=(0.01,))
run("K_f 2.2e9", 0.5, [(1, 0.1)], K_f=2.2e9)
