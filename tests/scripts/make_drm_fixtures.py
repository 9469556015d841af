#!/usr/bin/python3
# Writes the DRM files of fixtures/ that the script tests of the DRM commands
# use: the DRM layer of the lowest brick (element 1, nodes 1 to 8; nodes 1 to
# 4 at the base are its exterior nodes) of the column those scripts build,
# with geometry only, and the same layer listing also a node 99 that the
# model lacks. Needs h5py (Debian: python3-h5py); the files are in the
# repository, run this only to change them.
import h5py
import numpy as np

for name, nodes in (("drm_wave_layer.h5", list(range(1, 9))),
                    ("drm_wave_layer_node99.h5", list(range(1, 9)) + [99])):
    with h5py.File("fixtures/" + name, "w") as f:
        f["Elements"] = np.array([1], dtype=np.int32)
        f["DRM Nodes"] = np.array(nodes, dtype=np.int32)
        f["Is Boundary Node"] = np.array([0, 0, 0, 0] + [1] * (len(nodes) - 4), dtype=np.int32)
