#!/usr/bin/python3
# Writes the DRM files of fixtures/ that the script tests of the DRM commands
# use: the DRM layer of the lowest brick (element 1, nodes 1 to 8; nodes 1 to
# 4 at the base are its exterior nodes) of the column those scripts build,
# with geometry only, a copy of it for the tests that load it after writing
# motions into the first, and the same layer listing also a node 99 that the
# model lacks. Needs h5py (Debian: python3-h5py); the files are in the
# repository, run this only to change them.
import h5py
import numpy as np

for name, nodes in (("drm_wave_layer.h5", list(range(1, 9))),
                    ("drm_load_layer.h5", list(range(1, 9))),
                    ("drm_wave_layer_node99.h5", list(range(1, 9)) + [99])):
    with h5py.File("fixtures/" + name, "w") as f:
        f["Elements"] = np.array([1], dtype=np.int32)
        f["DRM Nodes"] = np.array(nodes, dtype=np.int32)
        f["Is Boundary Node"] = np.array([0, 0, 0, 0] + [1] * (len(nodes) - 4), dtype=np.int32)

# The DRM files of the script tests of the inclined wave fields: the same
# layer with the coordinates of its eight nodes (the column's lowest brick, 1
# m wide, z = 0 and 1 m), "Coordinates" of 3 M + 1 entries (the last entry
# belongs to no node), "Coordinates" as an 8 x 3 table, a "DRM Nodes" that
# lists one node more than "Coordinates" holds, and a layer that already has
# a "Time" dataset.
layer = [[0, 0, 0], [1, 0, 0], [0, 1, 0], [1, 1, 0], [0, 0, 1], [1, 0, 1], [0, 1, 1], [1, 1, 1]]
flat = np.array(layer, dtype=np.float64).reshape(-1)
for name, coordinates, nodes, extra in (
        ("inclined_layer.h5", flat, list(range(1, 9)), None),
        ("inclined_layer_3M1.h5", np.append(flat, 5.0), list(range(1, 9)), None),
        ("inclined_layer_2d.h5", np.array(layer, dtype=np.float64), list(range(1, 9)), None),
        ("inclined_layer_node9.h5", flat, list(range(1, 10)), None),
        ("inclined_layer_time.h5", flat, list(range(1, 9)), np.zeros(3))):
    with h5py.File("fixtures/" + name, "w") as f:
        f["Elements"] = np.array([1], dtype=np.int32)
        f["DRM Nodes"] = np.array(nodes, dtype=np.int32)
        f["Is Boundary Node"] = np.array([0, 0, 0, 0] + [1] * (len(nodes) - 4), dtype=np.int32)
        f["Coordinates"] = coordinates
        if extra is not None:
            f["Time"] = extra
