#!/usr/bin/env python3
"""Reads the result files of the guide's examples and checks them against
the values a hand calculation gives (docs/guide.md, "Reading results").

Run it from the folder where the examples ran, after them. It checks the
saturated column and the frame on soil (the guide's tasks 1 and 2), whose
files it needs:
    ./run examples/saturated_column_earthquake.zuv
    ./run examples/frame_on_soil.zuv
    python3 examples/read_results.py
and, when their result files are there too, the portal frame's damping and
the buckling column's path (the guide's task 7); it names each of these it
found no file for, with the script that writes it:
    ./run examples/portal_frame_earthquake.zuv
    ./run examples/column_buckling.zuv
    python3 examples/read_results.py
It needs h5py and numpy (Debian: python3-h5py). It ends with status 1 when a
value is not what the hand calculation gives, or when a file it needs is
not there.
"""
import os
import sys

import h5py
import numpy as np

failures = 0
not_checked = []


def check(what, value, expected, tolerance):
    """Prints a value beside the expected one and counts a mismatch."""
    global failures
    ok = abs(value - expected) <= tolerance
    failures += not ok
    print(f"{what}: {value:.6g} (expected {expected:.6g}){'' if ok else '  <-- differs'}")


def result_file(name, script, needed):
    """Opens a result file of the examples. One that is not there is named
    with the script that writes it, and counts as a failure when needed."""
    global failures
    if os.path.exists(name):
        return h5py.File(name, "r")
    if needed:
        failures += 1
        print(f"{name} is not here: run examples/{script} in this folder first  <-- missing")
    else:
        not_checked.append(f"{name} (examples/{script})")
    return None


def node_rows(f, node):
    """The rows of a node's DOFs in the displacement and acceleration histories."""
    first = f["Model/Nodes/Index_to_Generalized_Displacements"][node]
    count = f["Model/Nodes/Number_of_DOFs"][node]
    return slice(first, first + count)


# The saturated column after gravity: node 1 at the base, node 41 at the
# surface; the fourth DOF of a node is its pore pressure.
rho_f, rho_sat, g, H, E, nu = 1000.0, 0.6 * 2650 + 0.4 * 1000, 9.81, 10.0, 100e6, 0.3
E_oed = E * (1 - nu) / ((1 + nu) * (1 - 2 * nu))
f = result_file("saturated_column_gravity.h5.zuvoutput", "saturated_column_earthquake.zuv", needed=True)
if f is not None:
    with f:
        u = f["Model/Nodes/Generalized_Displacements"]
        base, surface = u[node_rows(f, 1), -1], u[node_rows(f, 41), -1]
        check("pore pressure at the base (Pa)", base[3], rho_f * g * H, 1.0)
        check("surface settlement (m)", -surface[2], (rho_sat - rho_f) * g * H**2 / (2 * E_oed), 1e-8)
        # Gauss-point stresses of brick 1 (the lowest): 18 rows per point, the
        # stress in rows 12 to 17 (xx, yy, zz, xy, xz, yz), tension positive.
        first = f["Model/Elements/Index_to_Gauss_Outputs"][1]
        points = f["Model/Elements/Number_of_Gauss_Points"][1]
        block = f["Model/Elements/Gauss_Outputs"][first:first + 18 * points, -1].reshape(points, 18)
        szz = -block[:, 14].mean()
        check("effective vertical stress in the lowest brick (Pa)", szz, (rho_sat - rho_f) * g * (H - 0.5), 1.0)

# The same column shaken: the pore pressure stays hydrostatic; the sway is
# relative to the base.
f = result_file("saturated_column_shaking.h5.zuvoutput", "saturated_column_earthquake.zuv", needed=True)
if f is not None:
    with f:
        u = f["Model/Nodes/Generalized_Displacements"]
        time = f["time"][:]
        p_base = u[node_rows(f, 1), :][3]
        sway = u[node_rows(f, 41), :][0]
        check("largest change of the base pore pressure while shaking (Pa)", np.abs(p_base - rho_f * g * H).max(), 0.0, 1.0)
        k = int(np.abs(sway).argmax())
        print(f"largest sway of the surface: {sway[k]:.4g} m at t = {time[k]:.2f} s")

# The column on the soil block: its first two modes sway the mass along X
# and Y; entry 0 of the eigen arrays is a placeholder.
f = result_file("frame_on_soil_modes.h5.zuvoutput", "frame_on_soil.zuv", needed=True)
if f is not None:
    with f:
        frequencies = f["Eigen_Mode_Analysis/Eigen_Frequencies"][1:]
        shapes = f["Eigen_Mode_Analysis/Eigen_Modes"][:, 1:]
        top = node_rows(f, 103)
        EI, Hc, L, m = 200e9 * 8e-5, 3.0, 2.0, 10000.0
        rigid_soil = np.sqrt(3 * EI / (Hc**2 * (Hc + L) * m)) / (2 * np.pi)
        print("natural frequencies (Hz):", np.round(frequencies, 4))
        # The soil's flexibility can only lower the sway frequency below that of
        # the column on a rigid soil; a stiff block lowers it a little.
        check("first two frequencies, equal (Hz)", frequencies[1], frequencies[0], 1e-4 * frequencies[0])
        ratio = frequencies[0] / rigid_soil
        print(f"first frequency over the rigid-soil value {rigid_soil:.4f} Hz: {ratio:.4f}")
        failures += not 0.9 < ratio < 1.0
        print("mode 1 at the mass (ux, uy, uz, rx, ry, rz):", np.round(shapes[top, 0], 4))

# The portal frame swings freely once its pulse has ended (t > 1.5 s): the
# peaks of the sway (node 2, ux) fall by the damping ratio of the sway mode,
# a0 / (2 w) + a1 w / 2 for Rayleigh damping that acts on all of the frame's
# mass, its nodes' included.
f = result_file("portal_frame_shaking.h5.zuvoutput", "portal_frame_earthquake.zuv", needed=False)
if f is not None:
    with f:
        time = f["time"][:]
        sway = f["Model/Nodes/Generalized_Displacements"][node_rows(f, 2), :][0]
        after = time > 1.6
        t, u = time[after], sway[after]
        peaks = [i for i in range(1, len(u) - 1) if u[i] > 0 and u[i] > u[i - 1] and u[i] >= u[i + 1]]
        w = 2 * np.pi / np.mean(np.diff(t[peaks]))
        decrement = np.log(u[peaks[0]] / u[peaks[-1]]) / (len(peaks) - 1)
        zeta = decrement / np.sqrt(4 * np.pi**2 + decrement**2)
        a0, a1 = 0.3, 0.001
        check("damping ratio of the portal frame's free sway", zeta, a0 / (2 * w) + a1 * w / 2, 5e-4)

# The imperfect column (node 11 at its top, a lateral load of P / 1000
# there): while its deflection is small, the load factor P at a lateral
# displacement delta of the top solves the closed form
# delta = (tan kL - kL) L / (1000 kL), kL = (pi / 2) sqrt(P / Pcr). The
# column's shortening under P raises its Euler load by about 0.3%, so the
# computed P lies between the closed form's and 1% above it.
def imperfect_column_ratio(delta, L=3.0):
    low, high = 1e-9, 1.0 - 1e-12
    for _ in range(200):
        ratio = (low + high) / 2
        kL = np.pi / 2 * np.sqrt(ratio)
        if L * (np.tan(kL) - kL) / (1000 * kL) < delta:
            low = ratio
        else:
            high = ratio
    return ratio


f = result_file("column_buckling_push.h5.zuvoutput", "column_buckling.zuv", needed=False)
if f is not None:
    with f:
        load_factor = f["time"][:]
        lateral = f["Model/Nodes/Generalized_Displacements"][node_rows(f, 11), :][0]
        Pcr = np.pi**2 * 200e9 * 8e-5 / (4 * 3.0**2) / 1e3  # kN, the load factor's unit
        for delta in (0.005, 0.010, 0.030):
            k = int(np.abs(lateral - delta).argmin())
            closed_form = imperfect_column_ratio(lateral[k])
            check(f"buckling column: P / Pcr at {delta * 1000:.0f} mm of lateral displacement",
                  load_factor[k] / Pcr, 1.005 * closed_form, 0.005 * closed_form)

for name in not_checked:
    print(f"not checked, no result file here: {name}")
print("all values as expected" if failures == 0 else f"{failures} value(s) differ")
sys.exit(1 if failures else 0)
