#!/usr/bin/python3
# Writes the marginal input file of fixtures/ that the script test of the
# correlation matrices uses: a random field (number 5) of four Gaussian
# variables in the layout the expansion from an HDF5 file reads, whose
# correlation holds 1.5 between variables 1 and 2 (no correlation matrix:
# its least eigenvalue is -0.5). Needs h5py (Debian: python3-h5py); the file
# is in the repository, run this only to change it.
import h5py
import numpy as np

with h5py.File("fixtures/random_field_correlation_above_1.h5", "w") as f:
    f["Random Field"] = np.array([5], dtype=np.int32)
    f["PC Order"] = np.array([2], dtype=np.int32)
    f["PC Dimension"] = np.array([3], dtype=np.int32)
    f["Index to Global Dimension"] = np.array([1, 2, 3], dtype=np.int32)
    f["Correlation"] = np.array([[1, 1.5, 0, 0], [1.5, 1, 0, 0], [0, 0, 1, 0.2], [0, 0, 0.2, 1]], dtype=np.float64)
    f["Marginal Mean"] = np.array([10, 20, 30, 40], dtype=np.float64)
    f["Marginal Variance"] = np.array([1, 4, 9, 16], dtype=np.float64)
    f["Marginal Distributions"] = np.array([1, 1, 1, 1], dtype=np.int32)
