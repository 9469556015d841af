#!/usr/bin/python3
"""VESK beside an independent finite-element program on a block sliding on a plane.

A 1 m cube of one eight-node brick (linear elastic, E = 30 GPa, nu = 0,
rho = 2400 kg/m^3) rests under its own weight W on a fixed plane with
Coulomb friction mu = 0.3; its top nodes are then pushed sideways by 40
steps of 0.05 mm. VESK carries the block on four HardContacts (normal
penalty 1e10 N/m, shear stiffness 1e7 N/m) over four fixed nodes; the peer
puts a node-to-surface contact pair between the block's bottom nodes and the
top face of a fixed brick (linear pressure-overclosure, the same friction
coefficient, a stick slope giving the same tangential stiffness per node).
Both print the summed horizontal reaction of the plane at every step; the
plateau of each is compared with mu W and with the other.

Run bench/peer/setup.sh once first. Usage:
  sliding_block.py [--vesk PATH] [--keep DIR]
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

import h5py
import numpy as np

RHO, G, MU, E = 2400.0, 9.81, 0.3, 30e9
KN, KT = 1e10, 1e7  # per contact node, N/m
STEP, STEPS = 5e-5, 40
W = RHO * G * 1.0
TOP = [(1, 1), (0, 1), (0, 0), (1, 0)]


def write_vesk(path):
    s = ['model name "block";', 'new loading stage "gravity";']
    for a, (x, y) in enumerate(TOP):
        s.append("add node # %d at (%d*m, %d*m, 1*m) with 3 dofs;" % (a + 1, x, y))
        s.append("add node # %d at (%d*m, %d*m, 0*m) with 3 dofs;" % (a + 5, x, y))
        s.append("add node # %d at (%d*m, %d*m, 0*m) with 3 dofs;" % (a + 15, x, y))
        s.append("fix node # %d dofs ux uy uz;" % (a + 15))
    s.append("add material # 1 type linear_elastic_isotropic_3d mass_density = %g*kg/m^3 "
             "elastic_modulus = %g*Pa poisson_ratio = 0;" % (RHO, E))
    s.append("add element # 1 type 8NodeBrick with nodes (1, 2, 3, 4, 5, 6, 7, 8) use material # 1;")
    for a in range(4):
        s.append("add element # %d type ForceBasedHardContact with nodes (%d, %d) axial_stiffness = %g*N/m "
                 "shear_stiffness = %g*N/m axial_viscous_damping = 0*N*s/m shear_viscous_damping = 0*N*s/m "
                 "friction_ratio = %g contact_plane_vector = (0, 0, 1);" % (a + 2, a + 15, a + 5, KN, KT, MU))
    analysis = ["define convergence test Absolute_Norm_Unbalanced_Force tolerance = 1e-5 maximum_iterations = 30;",
                "define algorithm Newton;", "define solver UMFPack;", "define load factor increment 1;"]
    s += ["add acceleration field # 1 ax = 0*m/s^2 ay = 0*m/s^2 az = -%g*m/s^2;" % G,
          "add load # 1 to element # 1 type self_weight use acceleration field # 1;"]
    s += analysis + ["simulate 1 steps using static algorithm;", 'new loading stage "push";']
    for a in range(1, 5):
        s.append('add imposed motion # %d to node # %d dof ux time_step = 1*s displacement_scale_unit = 1*m '
                 'displacement_file = "push.txt" velocity_scale_unit = 0*m/s velocity_file = "push.txt" '
                 'acceleration_scale_unit = 0*m/s^2 acceleration_file = "push.txt";' % (10 + a, a))
    s += ["output support reactions;"] + analysis + ["simulate %d steps using static algorithm;" % STEPS, "bye;"]
    with open(os.path.join(path, "block.zuv"), "w") as f:
        f.write("\n".join(s) + "\n")
    with open(os.path.join(path, "push.txt"), "w") as f:
        f.write("".join("%.12g\n" % (i * STEP) for i in range(STEPS + 1)))


def write_peer(path):
    """The block (nodes 1-8) on a fixed base brick (nodes 11-18, 3 m x 3 m,
    its top face at z = 0 under the block's bottom nodes 5-8)."""
    with open(os.path.join(path, "block.inp"), "w") as f:
        f.write("*NODE\n")
        for a, (x, y) in enumerate(TOP):
            f.write("%d, %d, %d, 1\n%d, %d, %d, 0\n" % (a + 1, x, y, a + 5, x, y))
            # The base reaches 1 m beyond the block on every side, so that
            # the sliding feet stay on its face.
            bx, by = 3 * x - 1, 3 * y - 1
            f.write("%d, %d, %d, 0\n%d, %d, %d, -1\n" % (a + 11, bx, by, a + 15, bx, by))
        # Bottom face counter-clockwise seen from above, then the top face.
        f.write("*ELEMENT, TYPE=C3D8, ELSET=BLOCK\n1, 7, 8, 5, 6, 3, 4, 1, 2\n")
        f.write("*ELEMENT, TYPE=C3D8, ELSET=BASE\n2, 17, 18, 15, 16, 13, 14, 11, 12\n")
        f.write("*NSET, NSET=TOPN\n1, 2, 3, 4\n*NSET, NSET=BOTTOMN\n5, 6, 7, 8\n")
        f.write("*NSET, NSET=BASEN\n11, 12, 13, 14, 15, 16, 17, 18\n")
        f.write("*MATERIAL, NAME=CONCRETE\n*ELASTIC\n%g, 0\n*DENSITY\n%g\n" % (E, RHO))
        f.write("*SOLID SECTION, ELSET=BLOCK, MATERIAL=CONCRETE\n*SOLID SECTION, ELSET=BASE, MATERIAL=CONCRETE\n")
        # Face 2 of a C3D8 (nodes 5-8 of the element) is the base's top face.
        f.write("*SURFACE, NAME=PLANE, TYPE=ELEMENT\n2, S2\n")
        f.write("*SURFACE, NAME=FEET, TYPE=NODE\nBOTTOMN\n")
        f.write("*CONTACT PAIR, INTERACTION=ROUGH, TYPE=NODE TO SURFACE\nFEET, PLANE\n")
        # Node-to-surface springs: pressure per overclosure times the slave
        # node's area (a quarter of the block's bottom here): KN per node.
        f.write("*SURFACE INTERACTION, NAME=ROUGH\n*SURFACE BEHAVIOR, PRESSURE-OVERCLOSURE=LINEAR\n")
        f.write("%g, 1e-3\n*FRICTION\n%g, %g\n" % (KN / 0.25, MU, KT / 0.25))
        f.write("*BOUNDARY\nBASEN, 1, 3\n")
        f.write("*STEP, NLGEOM=NO, INC=100\n*STATIC\n1, 1\n")
        f.write("*DLOAD\nBLOCK, GRAV, %g, 0., 0., -1.\n" % G)
        f.write("*NODE PRINT, NSET=BASEN, TOTALS=ONLY\nRF\n*END STEP\n")
        f.write("*STEP, NLGEOM=NO, INC=1000\n*STATIC\n%g, 1, 1e-8, %g\n" % (1.0 / STEPS, 1.0 / STEPS))
        f.write("*BOUNDARY\nTOPN, 1, 1, %.12g\n" % (STEPS * STEP))
        f.write("*NODE PRINT, NSET=BASEN, TOTALS=ONLY\nRF\n*END STEP\n")


def vesk_plateau(path):
    with h5py.File(os.path.join(path, "block_push.h5.zuvoutput"), "r") as h:
        dofs = h["/Model/Nodes/Constrained_DOFs"][:]
        reactions = h["/Model/Nodes/Support_Reactions"][:]
        return -np.array([reactions[dofs == 0, c].sum() for c in range(reactions.shape[1])], dtype=float)


def peer_plateau(path):
    text = open(os.path.join(path, "block.dat")).read()
    totals = re.findall(r"total force \(fx,fy,fz\) for set BASEN.*?\n\s*\n?\s*(\S+)\s+(\S+)\s+(\S+)", text)
    return -np.array([float(t[0]) for t in totals])


def run(cmd, cwd, log):
    env = dict(os.environ, OMP_NUM_THREADS="1", OPENBLAS_NUM_THREADS="1", CCX_NPROC_EQUATION_SOLVER="1")
    with open(os.path.join(cwd, log), "w") as out:
        r = subprocess.run(cmd, cwd=cwd, stdout=out, stderr=subprocess.STDOUT, env=env)
    if r.returncode != 0:
        sys.exit("%s failed in %s (status %d); see %s" % (cmd[0], cwd, r.returncode, log))


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    here = os.path.dirname(os.path.abspath(__file__))
    p.add_argument("--vesk", default=os.path.join(here, "..", "..", "build", "src", "vesk"))
    p.add_argument("--keep", default=None)
    a = p.parse_args()
    if shutil.which("ccx") is None:
        sys.exit("ccx not found: run bench/peer/setup.sh first")
    work = a.keep or tempfile.mkdtemp(prefix="vesk_sliding_block_")
    os.makedirs(work, exist_ok=True)
    write_vesk(work)
    write_peer(work)
    run([os.path.abspath(a.vesk), "-n", "-f", "block.zuv"], work, "vesk.log")
    run(["ccx", "block"], work, "peer.log")
    v, c = vesk_plateau(work), peer_plateau(work)
    print("| | plateau (N) | / mu W | steps |")
    print("|---|---|---|---|")
    print("| mu W | %.2f | 1 | |" % (MU * W))
    print("| VESK, last step | %.2f | %.6f | %d |" % (v[-1], v[-1] / (MU * W), len(v) - 1))
    print("| peer, last increment | %.2f | %.6f | %d |" % (c[-1], c[-1] / (MU * W), len(c)))
    print("relative difference VESK - peer: %.2e" % ((v[-1] - c[-1]) / c[-1]))
    if not a.keep:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
