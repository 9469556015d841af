#!/usr/bin/env python3
"""The flat ANDES shells beside CalculiX (Debian calculix-ccx) on the same meshes.

1. Eigen: a cantilever plate (2 m x 1 m x 20 mm, steel, nu 0.3) of 16 x 8
   four-node shells, clamped along one short side: the first natural
   frequency of VESK's 4NodeShell_ANDES (and of 3NodeShell_ANDES on the
   triangulated mesh) against CalculiX's S4 shells on the same nodes. The
   four-node ratio should stay within 2%.
2. Cook's skew membrane (E 1, nu 1/3, t 1, a unit shear on the free edge):
   the top corner's deflection of 16 x 16 four-node shells against the
   plane-stress solution of CalculiX's eight-node CPS8 elements on 48 x 48.

    andes_shells_vs_calculix.py VESK [CCX = ccx]
"""
import os
import re
import subprocess
import sys
import tempfile

vesk = os.path.realpath(sys.argv[1])
ccx = sys.argv[2] if len(sys.argv) > 2 else "ccx"
work = tempfile.mkdtemp(prefix="andes_ccx_")


def run(cmd, cwd):
    return subprocess.run(cmd, cwd=cwd, capture_output=True, text=True, timeout=600)


def h5floats(path, dataset):
    out = run(["h5dump", "-d", dataset, path], work).stdout
    data = out[out.index("DATA {"):]
    return [float(x) for x in re.findall(r"[-+]?\d*\.?\d+(?:[eE][-+]?\d+)?", data.split("}")[0].split("{", 1)[1])
            if not re.fullmatch(r"\(\d+\)", x)]


def vesk_eigen(cells):
    L, b, t, nx, ny = 2.0, 1.0, 0.02, 16, 8
    tag = lambda i, j: 1 + i + (nx + 1) * j
    s = ['model name "plate";', 'new loading stage "modes";',
         "add material # 1 type linear_elastic_isotropic_3d mass_density = 7850*kg/m^3 "
         "elastic_modulus = 210*GPa poisson_ratio = 0.3;"]
    for j in range(ny + 1):
        for i in range(nx + 1):
            s.append(f"add node # {tag(i, j)} at ({L * i / nx!r}*m, {b * j / ny!r}*m, 0*m) with 6 dofs;")
    e = 0
    for j in range(ny):
        for i in range(nx):
            a, bb, c, d = tag(i, j), tag(i + 1, j), tag(i + 1, j + 1), tag(i, j + 1)
            tail = f" use material # 1 thickness = {t}*m;"
            if cells == "quads":
                e += 1
                s.append(f"add element # {e} type 4NodeShell_ANDES with nodes ({a}, {bb}, {c}, {d})" + tail)
            else:
                for tri in ((a, bb, c), (a, c, d)):
                    e += 1
                    s.append(f"add element # {e} type 3NodeShell_ANDES with nodes {tri}" + tail)
    for j in range(ny + 1):
        s.append(f"fix node # {tag(0, j)} dofs all;")
    s += ["simulate using eigen algorithm number_of_modes = 3;", "bye;"]
    folder = os.path.join(work, "vesk_" + cells)
    os.makedirs(folder)
    open(os.path.join(folder, "plate.zuv"), "w").write("\n".join(s) + "\n")
    r = run([vesk, "-n", "-f", "plate.zuv"], folder)
    if r.returncode != 0:
        sys.exit("vesk failed:\n" + r.stdout[-2000:] + r.stderr[-2000:])
    freqs = h5floats(os.path.join(folder, "plate_modes.h5.zuvoutput"), "/Eigen_Mode_Analysis/Eigen_Frequencies")
    return min(f for f in freqs if f > 0)


def ccx_eigen():
    L, b, t, nx, ny = 2.0, 1.0, 0.02, 16, 8
    tag = lambda i, j: 1 + i + (nx + 1) * j
    s = ["*NODE"]
    for j in range(ny + 1):
        for i in range(nx + 1):
            s.append(f"{tag(i, j)},{L * i / nx!r},{b * j / ny!r},0")
    s.append("*ELEMENT,TYPE=S4,ELSET=E")
    e = 0
    for j in range(ny):
        for i in range(nx):
            e += 1
            s.append(f"{e},{tag(i, j)},{tag(i + 1, j)},{tag(i + 1, j + 1)},{tag(i, j + 1)}")
    s.append("*NSET,NSET=FIX")
    s += [str(tag(0, j)) for j in range(ny + 1)]
    s += ["*MATERIAL,NAME=M", "*ELASTIC", "210e9,0.3", "*DENSITY", "7850", f"*SHELL SECTION,ELSET=E,MATERIAL=M",
          str(t), "*BOUNDARY", "FIX,1,6", "*STEP", "*FREQUENCY", "3", "*END STEP"]
    folder = os.path.join(work, "ccx_eigen")
    os.makedirs(folder)
    open(os.path.join(folder, "plate.inp"), "w").write("\n".join(s) + "\n")
    run([ccx, "plate"], folder)
    dat = open(os.path.join(folder, "plate.dat")).read()
    rows = re.findall(r"^\s*1\s+([-+\d.E]+)\s+([-+\d.E]+)\s+([-+\d.E]+)", dat, re.M)
    return float(rows[0][2])


def cook_ccx():
    n = 48
    X, Y = [0, 48, 48, 0], [0, 44, 60, 44]
    m = 2 * n
    nid = lambda i, j: 1 + i + (m + 1) * j
    def P(u, v):
        w = [(1 - u) * (1 - v), u * (1 - v), u * v, (1 - u) * v]
        return sum(w[k] * X[k] for k in range(4)), sum(w[k] * Y[k] for k in range(4))
    s = ["*NODE"]
    for j in range(m + 1):
        for i in range(m + 1):
            x, y = P(i / m, j / m)
            s.append(f"{nid(i, j)},{x!r},{y!r},0")
    s.append("*ELEMENT,TYPE=CPS8,ELSET=E")
    e = 0
    for j in range(n):
        for i in range(n):
            e += 1
            q = [nid(2 * i, 2 * j), nid(2 * i + 2, 2 * j), nid(2 * i + 2, 2 * j + 2), nid(2 * i, 2 * j + 2),
                 nid(2 * i + 1, 2 * j), nid(2 * i + 2, 2 * j + 1), nid(2 * i + 1, 2 * j + 2), nid(2 * i, 2 * j + 1)]
            s.append(f"{e}," + ",".join(map(str, q)))
    s.append("*NSET,NSET=FIX")
    s += [str(nid(0, j)) for j in range(m + 1)]
    s += ["*NSET,NSET=TOP", str(nid(m, m)), "*MATERIAL,NAME=M", "*ELASTIC", "1.,0.3333333333333333",
          "*SOLID SECTION,ELSET=E,MATERIAL=M", "1.", "*BOUNDARY", "FIX,1,2", "*STEP", "*STATIC", "*CLOAD"]
    for k in range(n):
        for jj, wt in ((2 * k, 1 / 6), (2 * k + 1, 4 / 6), (2 * k + 2, 1 / 6)):
            s.append(f"{nid(m, jj)},2,{wt / n!r}")
    s += ["*NODE PRINT,NSET=TOP", "U", "*END STEP"]
    folder = os.path.join(work, "ccx_cook")
    os.makedirs(folder)
    open(os.path.join(folder, "cook.inp"), "w").write("\n".join(s) + "\n")
    run([ccx, "cook"], folder)
    dat = open(os.path.join(folder, "cook.dat")).read()
    return float(dat.strip().split("\n")[-1].split()[2])


def cook_vesk():
    n = 16
    X, Y = [0, 48, 48, 0], [0, 44, 60, 44]
    tag = lambda i, j: 1 + i + (n + 1) * j
    s = ['model name "cook";', 'new loading stage "load";',
         "add material # 1 type linear_elastic_isotropic_3d mass_density = 0*kg/m^3 "
         "elastic_modulus = 1*Pa poisson_ratio = 0.3333333333333333;"]
    for j in range(n + 1):
        for i in range(n + 1):
            u, v = i / n, j / n
            w = [(1 - u) * (1 - v), u * (1 - v), u * v, (1 - u) * v]
            x, y = sum(w[k] * X[k] for k in range(4)), sum(w[k] * Y[k] for k in range(4))
            s.append(f"add node # {tag(i, j)} at ({x!r}*m, {y!r}*m, 0*m) with 6 dofs;")
    e = 0
    for j in range(n):
        for i in range(n):
            e += 1
            s.append(f"add element # {e} type 4NodeShell_ANDES with nodes ({tag(i, j)}, {tag(i + 1, j)}, "
                     f"{tag(i + 1, j + 1)}, {tag(i, j + 1)}) use material # 1 thickness = 1*m;")
    for j in range(n + 1):
        s.append(f"fix node # {tag(0, j)} dofs ux uy uz rx ry;")
        for i in range(1, n + 1):
            s.append(f"fix node # {tag(i, j)} dofs uz rx ry;")
        f = (0.5 if j in (0, n) else 1.0) / n
        s.append(f"add load # {j + 1} to node # {tag(n, j)} type linear Fy = {f!r}*N;")
    s += ["define algorithm With_no_convergence_check;", "define solver UMFPack;",
          "define load factor increment 1;", "simulate 1 steps using static algorithm;",
          f"print node # {tag(n, n)};", "bye;"]
    folder = os.path.join(work, "vesk_cook")
    os.makedirs(folder)
    open(os.path.join(folder, "cook.zuv"), "w").write("\n".join(s) + "\n")
    r = run([vesk, "-n", "-f", "cook.zuv"], folder)
    line = [l for l in (r.stdout + r.stderr).splitlines() if l.startswith("Displacements")][-1]
    return float(line.split(":")[1].split()[1])


fq, ft, fc = vesk_eigen("quads"), vesk_eigen("triangles"), ccx_eigen()
print(f"cantilever plate, first frequency: CalculiX S4 {fc:.4f} Hz; 4NodeShell_ANDES {fq:.4f} Hz "
      f"(ratio {fq / fc:.4f}); 3NodeShell_ANDES {ft:.4f} Hz (ratio {ft / fc:.4f})")
cv, cc = cook_vesk(), cook_ccx()
print(f"Cook's membrane, top corner: CalculiX CPS8 48 x 48 {cc:.4f}; 4NodeShell_ANDES 16 x 16 {cv:.4f} "
      f"(ratio {cv / cc:.4f})")
sys.exit(0 if abs(fq / fc - 1) <= 0.02 else 2)
