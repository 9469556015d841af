#ifndef VESK_TESTS_SEISMIC_DRMGEOMETRYFILE_H
#define VESK_TESTS_SEISMIC_DRMGEOMETRYFILE_H

// A DRM file of geometry only ("Elements", "DRM Nodes", "Is Boundary Node"),
// as a user prepares it for the DRM statements. Shared by the tests and the
// benchmarks that make their own DRM layers.
#include <hdf5.h>

#include <string>
#include <vector>

inline void writeDRMGeometry(const std::string& path, const std::vector<int>& elements, const std::vector<int>& nodes,
                             const std::vector<int>& boundary) {
    const hid_t file = H5Fcreate(path.c_str(), H5F_ACC_TRUNC, H5P_DEFAULT, H5P_DEFAULT);
    for (const auto& [name, values] : {std::pair<const char*, const std::vector<int>*>{"Elements", &elements},
                                       {"DRM Nodes", &nodes},
                                       {"Is Boundary Node", &boundary}}) {
        const hsize_t n = values->size();
        const hid_t space = H5Screate_simple(1, &n, nullptr);
        const hid_t set = H5Dcreate2(file, name, H5T_NATIVE_INT, space, H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT);
        H5Dwrite(set, H5T_NATIVE_INT, H5S_ALL, H5S_ALL, H5P_DEFAULT, values->data());
        H5Dclose(set);
        H5Sclose(space);
    }
    H5Fclose(file);
}

#endif
