#!/usr/bin/python3
# Writes drm_box_layer.h5 and the inputs in inclined_wave/ of inclined_wave.zuv:
# the DRM layer of its box of 6 x 6 x 5 bricks of 2 m (nodes numbered
# 1 + i + 7 (j + 7 k), bricks 1 + i + 6 (j + 6 k), i, j across, k up from the
# fixed base; a region of interest of 2 x 2 x 3 bricks under the surface,
# wrapped in the DRM layer, one brick of exterior around and below), with the
# coordinates of its nodes; a Ricker pulse of 1 cm at 4 Hz as the incident
# wave's acceleration and displacement records; and the soil profile of a
# uniform half-space of the box's soil. Needs h5py and numpy (Debian:
# python3-h5py). The files are in the repository; run this only to change
# them.
import h5py
import numpy as np

nx, nz, h = 6, 5, 2.0
outside, inner = 1, 2
first, last, kfirst = outside + 1, outside + 1 + inner, outside + 1


def node(i, j, k):
    return 1 + i + (nx + 1) * (j + (nx + 1) * k)


def inside(i, j, k):
    return first <= i <= last and first <= j <= last and k >= kfirst


def drm_cell(i, j, k):
    core = outside <= i < nx - outside and outside <= j < nx - outside and k >= outside
    interior = first <= i < last and first <= j < last and k >= kfirst
    return core and not interior


elements, nodes, boundary, xyz = [], [], [], []
for k in range(nz):
    for j in range(nx):
        for i in range(nx):
            if not drm_cell(i, j, k):
                continue
            elements.append(1 + i + nx * (j + nx * k))
            for c in range(8):
                I, J, K = i + (c & 1), j + (c >> 1 & 1), k + (c >> 2 & 1)
                n = node(I, J, K)
                if n in nodes:
                    continue
                nodes.append(n)
                boundary.append(1 if inside(I, J, K) else 0)
                xyz += [I * h, J * h, K * h]

with h5py.File("drm_box_layer.h5", "w") as f:
    f["Elements"] = np.array(elements, dtype=np.int32)
    f["DRM Nodes"] = np.array(nodes, dtype=np.int32)
    f["Is Boundary Node"] = np.array(boundary, dtype=np.int32)
    f["Coordinates"] = np.array(xyz, dtype=np.float64)

fp, amplitude, t0, dt, samples = 4.0, 0.01, 0.5, 0.004, 1024
t = np.arange(samples) * dt
a = np.pi * fp * (t - t0)
u = amplitude * (1.0 - 2.0 * a**2) * np.exp(-a**2)
acc = amplitude * (np.pi * fp) ** 2 * (-6.0 + 24.0 * a**2 - 8.0 * a**4) * np.exp(-a**2)
for name, values, what in (("ricker_acc.txt", acc, "acceleration (m/s^2)"),
                           ("ricker_dis.txt", u, "displacement (m)")):
    with open("inclined_wave/" + name, "w") as f:
        f.write("// incident Ricker pulse at the source: time (s), %s\n" % what)
        for ti, vi in zip(t, values):
            f.write("%.3f %.10e\n" % (ti, vi))

Vs, rho, nu = 200.0, 2000.0, 0.3
Vp = Vs * np.sqrt(2.0 * (1.0 - nu) / (1.0 - 2.0 * nu))
with open("inclined_wave/soil_profile.txt", "w") as f:
    f.write("// Vs, Vp (m/s), rho (kg/m^3), damping, thickness (m): one layer of the box's\n")
    f.write("// soil over a half-space of the same soil\n")
    f.write("%g %.6f %g 0 40\n%g %.6f %g 0\n" % (Vs, Vp, rho, Vs, Vp, rho))
