#ifndef VESK_TESTS_SEISMIC_DRMGEOMETRYFILE_H
#define VESK_TESTS_SEISMIC_DRMGEOMETRYFILE_H

// DRM files in tests and benchmarks: a file of geometry only ("Elements",
// "DRM Nodes", "Is Boundary Node", and "Coordinates" when coordinates are
// given: x, y, z of node after node), as a user prepares it for the DRM
// statements, and datasets read back.
#include <hdf5.h>

#include <string>
#include <vector>

// A dataset of doubles as rows x columns (columns 1 for a rank-1 one); empty
// when it is absent.
struct Table {
    hsize_t rows = 0, columns = 0;
    std::vector<double> values;
    double operator()(hsize_t r, hsize_t c) const { return values[r * columns + c]; }
};

inline Table readTable(const std::string& path, const char* name) {
    Table t;
    const hid_t file = H5Fopen(path.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT);
    if (file < 0) return t;
    if (H5Lexists(file, name, H5P_DEFAULT) > 0) {
        const hid_t set = H5Dopen2(file, name, H5P_DEFAULT);
        const hid_t space = H5Dget_space(set);
        hsize_t dims[2] = {0, 1};
        const int rank = H5Sget_simple_extent_dims(space, dims, nullptr);
        t.rows = dims[0];
        t.columns = rank == 2 ? dims[1] : 1;
        t.values.resize(t.rows * t.columns);
        H5Dread(set, H5T_NATIVE_DOUBLE, H5S_ALL, H5S_ALL, H5P_DEFAULT, t.values.data());
        H5Sclose(space);
        H5Dclose(set);
    }
    H5Fclose(file);
    return t;
}

inline bool hasDataset(const std::string& path, const char* name) {
    const hid_t file = H5Fopen(path.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT);
    const bool found = file >= 0 && H5Lexists(file, name, H5P_DEFAULT) > 0;
    if (file >= 0) H5Fclose(file);
    return found;
}

inline void writeDRMGeometry(const std::string& path, const std::vector<int>& elements, const std::vector<int>& nodes,
                             const std::vector<int>& boundary, const std::vector<double>& coordinates = {}) {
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
    if (!coordinates.empty()) {
        const hsize_t n = coordinates.size();
        const hid_t space = H5Screate_simple(1, &n, nullptr);
        const hid_t set =
            H5Dcreate2(file, "Coordinates", H5T_NATIVE_DOUBLE, space, H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT);
        H5Dwrite(set, H5T_NATIVE_DOUBLE, H5S_ALL, H5S_ALL, H5P_DEFAULT, coordinates.data());
        H5Dclose(set);
        H5Sclose(space);
    }
    H5Fclose(file);
}

#endif
