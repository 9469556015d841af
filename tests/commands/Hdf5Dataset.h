#ifndef VESK_TESTS_COMMANDS_HDF5DATASET_H
#define VESK_TESTS_COMMANDS_HDF5DATASET_H

// A whole dataset of an HDF5 file read as T (double or int), and its
// extents, for tests that check the files commands write.
#include <hdf5.h>

#include <string>
#include <type_traits>
#include <vector>

template <class T>
std::vector<T> readDataset(const std::string& file, const char* name, std::vector<hsize_t>* dims = nullptr) {
    const hid_t type = std::is_same_v<T, double> ? H5T_NATIVE_DOUBLE : H5T_NATIVE_INT;
    const hid_t f = H5Fopen(file.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT);
    const hid_t d = H5Dopen2(f, name, H5P_DEFAULT);
    const hid_t s = H5Dget_space(d);
    std::vector<hsize_t> extents(static_cast<std::size_t>(H5Sget_simple_extent_ndims(s)));
    H5Sget_simple_extent_dims(s, extents.data(), nullptr);
    std::vector<T> values(static_cast<std::size_t>(H5Sget_simple_extent_npoints(s)));
    if (!values.empty()) H5Dread(d, type, H5S_ALL, H5S_ALL, H5P_DEFAULT, values.data());
    H5Sclose(s);
    H5Dclose(d);
    H5Fclose(f);
    if (dims != nullptr) *dims = extents;
    return values;
}

// The type class of a dataset: H5T_INTEGER or H5T_FLOAT.
inline H5T_class_t datasetClass(const std::string& file, const char* name) {
    const hid_t f = H5Fopen(file.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT);
    const hid_t d = H5Dopen2(f, name, H5P_DEFAULT);
    const hid_t t = H5Dget_type(d);
    const H5T_class_t c = H5Tget_class(t);
    H5Tclose(t);
    H5Dclose(d);
    H5Fclose(f);
    return c;
}

#endif
