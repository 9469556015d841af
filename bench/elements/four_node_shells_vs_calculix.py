#!/usr/bin/env python3
"""The nonlinear DKGQ shell and the plane quadrilateral beside CalculiX
(Debian calculix-ccx) on the same meshes.

1. A cantilever strip (10 x 1, t 0.1, E 1.2e6, nu 0) of 20 x 2 shells,
   clamped at x = 0, under a tip load P = 2 (P L^2 / EI = 2) kept vertical:
   tip deflections of VESK's 4NodeShell_NLDKGQ (50 Newton load steps)
   against CalculiX's S4 shells with NLGEOM.
2. A plane-stress cantilever (4 x 0.5, t 0.2, E 30e9, nu 0.2) of 16 x 2
   quadrilaterals under a tip shear of 10 kN: the tip deflection of VESK's
   ElasticFourNodeQuad against CalculiX's CPS4 elements.

The validation tests hold the CalculiX figures this script prints.

    four_node_shells_vs_calculix.py VESK [CCX = ccx]
"""
import os
import re
import subprocess
import sys
import tempfile

vesk = os.path.realpath(sys.argv[1])
ccx = sys.argv[2] if len(sys.argv) > 2 else "ccx"
work = tempfile.mkdtemp(prefix="four_node_ccx_")


def run(cmd, cwd):
    return subprocess.run(cmd, cwd=cwd, capture_output=True, text=True, timeout=600)


def h5floats(path, dataset):
    """The values of a dataset, in storage order (h5dump's position labels dropped)."""
    out = run(["h5dump", "-d", dataset, path], work).stdout
    data = out[out.index("DATA {"):].split("{", 1)[1].split("}")[0]
    data = re.sub(r"\([\d,]+\):", " ", data)
    return [float(x) for x in re.findall(r"[-+]?\d*\.?\d+(?:[eE][-+]?\d+)?", data)]


def ccx_displacements(name, inp):
    """Runs CalculiX on the input; the last displacements per node tag."""
    folder = os.path.join(work, name)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name + ".inp"), "w") as f:
        f.write(inp)
    r = run([ccx, name], folder)
    if r.returncode != 0:
        sys.exit(f"ccx failed on {name}:\n{r.stdout[-2000:]}")
    disp = {}
    with open(os.path.join(folder, name + ".dat")) as f:
        for line in f:
            parts = line.split()
            if len(parts) == 4 and parts[0].isdigit():
                disp[int(parts[0])] = [float(x) for x in parts[1:]]
    return disp


def vesk_displacement(name, script, model, stage, node, dof, ndf):
    folder = os.path.join(work, name)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name + ".zuv"), "w") as f:
        f.write(script)
    r = run([vesk, "-n", "-f", name + ".zuv"], folder)
    if r.returncode != 0:
        sys.exit(f"vesk failed on {name}:\n{r.stdout[-3000:]}")
    h5 = os.path.join(folder, f"{model}_{stage}.h5.zuvoutput")
    index = h5floats(h5, "/Model/Nodes/Index_to_Generalized_Displacements")
    u = h5floats(h5, "/Model/Nodes/Generalized_Displacements")
    columns = len(u) // (int(max(index)) + ndf)
    return u[(int(index[node]) + dof) * columns + columns - 1]


def grid(nx, ny, L, b):
    tag = lambda i, j: 1 + i + (nx + 1) * j
    nodes = [(tag(i, j), L * i / nx, b * j / ny) for j in range(ny + 1) for i in range(nx + 1)]
    cells = [(tag(i, j), tag(i + 1, j), tag(i + 1, j + 1), tag(i, j + 1)) for j in range(ny) for i in range(nx)]
    return tag, nodes, cells


def strip():
    L, b, t, E, P, nx, ny, steps = 10.0, 1.0, 0.1, 1.2e6, 2.0, 20, 2, 50
    tag, nodes, cells = grid(nx, ny, L, b)
    share = [0.25, 0.5, 0.25]
    # CalculiX
    inp = ["*NODE, NSET=NALL"] + [f"{n}, {x!r}, {y!r}, 0" for n, x, y in nodes]
    inp += ["*ELEMENT, TYPE=S4, ELSET=E"] + [f"{k + 1}, {a}, {b_}, {c}, {d}" for k, (a, b_, c, d) in enumerate(cells)]
    inp += ["*MATERIAL, NAME=M", "*ELASTIC", f"{E!r}, 0", "*SHELL SECTION, ELSET=E, MATERIAL=M", f"{t!r}",
            "*BOUNDARY"] + [f"{tag(0, j)}, 1, 6" for j in range(ny + 1)]
    inp += ["*STEP, NLGEOM, INC=200", "*STATIC", "0.05, 1.0, 1e-5, 0.05", "*CLOAD"]
    inp += [f"{tag(nx, j)}, 3, {-P * share[j]!r}" for j in range(ny + 1)]
    inp += ["*NODE PRINT, NSET=NALL", "U", "*END STEP"]
    ccx_u = ccx_displacements("strip_ccx", "\n".join(inp) + "\n")
    # VESK
    s = ['model name "strip";', 'new loading stage "tip";',
         f"add section # 1 type Elastic_Membrane_Plate elastic_modulus = {E!r}*Pa poisson_ratio = 0 "
         f"thickness = {t!r}*m mass_density = 0*kg/m^3;"]
    s += [f"add node # {n} at ({x!r}*m, {y!r}*m, 0*m) with 6 dofs;" for n, x, y in nodes]
    s += [f"add element # {k + 1} type 4NodeShell_NLDKGQ with nodes ({a}, {b_}, {c}, {d}) section_number = 1;"
          for k, (a, b_, c, d) in enumerate(cells)]
    s += [f"fix node # {tag(0, j)} dofs all;" for j in range(ny + 1)]
    s += [f"add load # {j + 1} to node # {tag(nx, j)} type linear Fz = {-P * share[j]!r}*N;" for j in range(ny + 1)]
    s += ["define convergence test Norm_Unbalance tolerance = 1e-8 maximum_iterations = 50 verbose_level = 0;",
          "define algorithm Newton;", "define solver UMFPack;", f"define load factor increment {1.0 / steps!r};",
          f"simulate {steps} steps using static algorithm;", "bye;"]
    tip = tag(nx, 1)
    w = vesk_displacement("strip_vesk", "\n".join(s) + "\n", "strip", "tip", tip, 2, 6)
    u = vesk_displacement("strip_vesk", "\n".join(s) + "\n", "strip", "tip", tip, 0, 6)
    print(f"NLDKGQ strip, tip of the mid line: CalculiX S4 NLGEOM w = {ccx_u[tip][2]:.6g}, u = {ccx_u[tip][0]:.6g}; "
          f"VESK w = {w:.6g} (ratio {w / ccx_u[tip][2]:.4f}), u = {u:.6g} (ratio {u / ccx_u[tip][0]:.4f})")


def quad():
    L, H, t, E, nu, P, nx, ny = 4.0, 0.5, 0.2, 30e9, 0.2, 10e3, 16, 2
    tag, nodes, cells = grid(nx, ny, L, H)
    share = [0.25, 0.5, 0.25]
    inp = ["*NODE, NSET=NALL"] + [f"{n}, {x!r}, {y!r}, 0" for n, x, y in nodes]
    inp += ["*ELEMENT, TYPE=CPS4, ELSET=E"] + [f"{k + 1}, {a}, {b_}, {c}, {d}" for k, (a, b_, c, d) in enumerate(cells)]
    inp += ["*MATERIAL, NAME=M", "*ELASTIC", f"{E!r}, {nu!r}", "*SOLID SECTION, ELSET=E, MATERIAL=M", f"{t!r}",
            "*BOUNDARY"] + [f"{tag(0, j)}, 1, 2" for j in range(ny + 1)]
    inp += ["*STEP", "*STATIC", "*CLOAD"] + [f"{tag(nx, j)}, 2, {-P * share[j]!r}" for j in range(ny + 1)]
    inp += ["*NODE PRINT, NSET=NALL", "U", "*END STEP"]
    ccx_u = ccx_displacements("quad_ccx", "\n".join(inp) + "\n")
    s = ['model name "wall";', 'new loading stage "tip";',
         f"add material # 1 type PlasticDamageConcretePlaneStress elastic_modulus = {E!r}*Pa poisson_ratio = {nu!r} "
         "tensile_yield_strength = 1e20*Pa compressive_yield_strength = 1e20*Pa plastic_deformation_rate = 0.4 "
         "damage_parameter_Ap = 0.5 damage_parameter_An = 2 damage_parameter_Bn = 0.75;"]
    s += [f"add node # {n} at ({x!r}*m, {y!r}*m, 0*m) with 3 dofs;" for n, x, y in nodes]
    s += [f"fix node # {n} dofs uz;" for n, x, y in nodes if x > 0]
    s += [f"add element # {k + 1} type ElasticFourNodeQuad with nodes ({a}, {b_}, {c}, {d}) use material # 1 "
          f"thickness = {t!r}*m;" for k, (a, b_, c, d) in enumerate(cells)]
    s += [f"fix node # {tag(0, j)} dofs all;" for j in range(ny + 1)]
    s += [f"add load # {j + 1} to node # {tag(nx, j)} type linear Fy = {-P * share[j]!r}*N;" for j in range(ny + 1)]
    s += ["define algorithm With_no_convergence_check;", "define solver UMFPack;", "define load factor increment 1;",
          "simulate 1 steps using static algorithm;", "bye;"]
    tip = tag(nx, 1)
    v = vesk_displacement("quad_vesk", "\n".join(s) + "\n", "wall", "tip", tip, 1, 3)
    print(f"Plane-stress cantilever, tip of the mid line: CalculiX CPS4 v = {ccx_u[tip][1]:.6g}; "
          f"VESK v = {v:.6g} (ratio {v / ccx_u[tip][1]:.5f})")


quad()
strip()
