#!/usr/bin/python3
# Writes drm_column_input.h5, the input file of drm_input.zuv: the free-field
# motion of a vertically travelling shear wave in a uniform soil layer of
# depth H = 10 m on its own half-space, at the nodes of the DRM layer (the
# lowest brick, element 1, of the column in drm_input.zuv). Needs h5py and
# numpy (Debian: python3-h5py). The file is in the repository; run this only
# to change the motion.
#
# Free field: an upgoing wave F(t - z / Vs) and its reflection from the free
# surface, F(t - (2 H - z) / Vs), with F(t) = A sin^2(pi t / Tp) for
# 0 <= t <= Tp (displacement in x). The surface moves by 2 F(t - H / Vs).
import h5py
import numpy as np

H, Vs, A, Tp = 10.0, 100.0, 0.01, 0.2
dt, steps = 0.002, 250
times = np.arange(steps + 1) * dt


def F(t):
    inside = (t >= 0.0) & (t <= Tp)
    return np.where(inside, A * np.sin(np.pi * t / Tp) ** 2, 0.0)


def F2(t):  # second derivative of F
    # It jumps at 0 and Tp: a sample there takes the mean of its two sides
    # (but the record's first, from which the motion is integrated), so that
    # the acceleration, linear between samples, integrates to F (the DRM
    # loads take the accelerations and their double integral).
    inside = (t >= 0.0) & (t <= Tp)
    edge = (np.isclose(t, 0.0, atol=1e-9) | np.isclose(t, Tp, atol=1e-9)) & (times > 0.0)
    return np.where(inside, A * 2.0 * (np.pi / Tp) ** 2 * np.cos(2.0 * np.pi * t / Tp), 0.0) * np.where(edge, 0.5, 1.0)


# DRM nodes: the four base nodes (z = 0, exterior) and the four nodes of
# level 1 (z = 1 m, boundary), numbered as in drm_input.zuv.
nodes = np.array([1, 2, 3, 4, 5, 6, 7, 8], dtype=np.int32)
heights = np.array([0, 0, 0, 0, 1, 1, 1, 1], dtype=float)
boundary = np.array([0, 0, 0, 0, 1, 1, 1, 1], dtype=np.int32)

u = np.zeros((3 * len(nodes), len(times)))
a = np.zeros_like(u)
for i, z in enumerate(heights):
    u[3 * i] = F(times - z / Vs) + F(times - (2 * H - z) / Vs)
    a[3 * i] = F2(times - z / Vs) + F2(times - (2 * H - z) / Vs)

with h5py.File("drm_column_input.h5", "w") as f:
    f["Elements"] = np.array([1], dtype=np.int32)
    f["DRM Nodes"] = nodes
    f["Is Boundary Node"] = boundary
    f["Time"] = times
    f["Displacements"] = u
    f["Accelerations"] = a
