#ifndef VESK_STOCHASTIC_HDF5DATASETS_H
#define VESK_STOCHASTIC_HDF5DATASETS_H

// Reading and writing the root datasets of the stochastic HDF5 files (random
// fields, products of bases): whole datasets of native 32-bit ints or 64-bit
// doubles. A file that cannot be read is refused with a line that says why
// (missing, damaged, a dataset absent); a failure of the writer prints the
// library's error stack once.
#include <hdf5.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <string>
#include <type_traits>
#include <vector>

#include "domain/HDF5Handle.h"
#include "stochastic/PolynomialChaosProducts.h"

namespace stochastic_hdf5 {

inline bool libraryFailed() {
    H5Eprint2(H5E_DEFAULT, stderr);
    return false;
}

template <class T>
hid_t memoryType() {
    if constexpr (std::is_same_v<T, double>)
        return H5T_NATIVE_DOUBLE;
    else
        return H5T_NATIVE_INT32;
}

// Writes one dataset of any rank whole, checksummed (a chunk damaged on disk
// is refused when the file is read); false after the library's error stack.
template <class T>
bool writeSet(hid_t file, const char* name, std::vector<hsize_t> dims, const T* values) {
    const hid_t space = H5Screate_simple(static_cast<int>(dims.size()), dims.data(), nullptr);
    if (space < 0) return libraryFailed();
    const HDF5Handle creation = checksummedCreation(static_cast<int>(dims.size()), dims.data());
    const hid_t set = creation.valid()
                          ? H5Dcreate2(file, name, memoryType<T>(), space, H5P_DEFAULT, creation, H5P_DEFAULT)
                          : H5I_INVALID_HID;
    bool ok = set >= 0 || libraryFailed();
    hsize_t count = 1;
    for (hsize_t d : dims) count *= d;
    if (ok && count > 0) ok = H5Dwrite(set, memoryType<T>(), H5S_ALL, H5S_ALL, H5P_DEFAULT, values) >= 0 || libraryFailed();
    if (set >= 0 && H5Dclose(set) < 0) ok = libraryFailed();
    H5Sclose(space);
    return ok;
}

// The first `count` term variances as a one-dimensional dataset: 32-bit ints
// while every value fits them (the layout of every file of total order up to
// 12), doubles beyond. Readers read either into doubles.
inline bool writeVarianceSet(hid_t file, const char* name, const std::vector<double>& variances, std::size_t count) {
    const std::vector<double> first(variances.begin(),
                                    variances.begin() + static_cast<std::ptrdiff_t>(std::min(count, variances.size())));
    if (!variancesFitInt(first)) return writeSet(file, name, {first.size()}, first.data());
    const std::vector<int> whole(first.begin(), first.end());
    return writeSet(file, name, {whole.size()}, whole.data());
}

// A file opened read-only, closed when the reader returns.
class InputFile {
public:
    InputFile(const std::string& path, const char* who, const char* layout) : path(path), who(who), layout(layout) {
        id = H5Fopen(path.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT);
        if (id < 0) {
            std::error_code error;
            if (!std::filesystem::exists(path, error))
                refuse("no such file");
            else if (libraryReason().find("unable to lock file") != std::string::npos)
                // The library locks a file while a program writes it.
                refuse("the file is open for writing in another program or run, which holds it locked; read it "
                       "when that one has closed it");
            else
                refuse("the file is there but is not a readable HDF5 file: it is damaged or cut short");
        }
    }
    ~InputFile() {
        if (id >= 0) H5Fclose(id);
    }
    bool open() const { return id >= 0; }
    // Whether the file holds a dataset of that name (for datasets that
    // files of earlier layouts lack).
    bool has(const char* name) const { return H5Lexists(id, name, H5P_DEFAULT) > 0; }

    // One dataset of the layout, read whole after its rank and extents are
    // checked: `extents` gives the expected extent of each dimension (-1 for
    // any); an empty list asks for a single value (rank 0 or one entry of
    // rank 1). False after a message.
    template <class T>
    bool read(const char* name, std::vector<long long> extents, std::vector<T>& values,
              std::vector<hsize_t>* dimsOut = nullptr) {
        const hid_t set = H5Dopen2(id, name, H5P_DEFAULT);
        if (set < 0) return refuse("it has no dataset \"" + std::string(name) + "\" that a " + layout + " holds");
        const hid_t space = H5Dget_space(set);
        bool ok = space >= 0 || unreadable(name);
        std::vector<hsize_t> dims;
        if (ok) {
            const int rank = H5Sget_simple_extent_ndims(space);
            dims.resize(static_cast<std::size_t>(std::max(rank, 0)));
            if (rank > 0) H5Sget_simple_extent_dims(space, dims.data(), nullptr);
            hsize_t count = 1;
            for (hsize_t d : dims) count *= d;
            bool shaped;
            if (extents.empty()) {
                shaped = rank <= 1 && count == 1;
            } else {
                shaped = rank == static_cast<int>(extents.size());
                for (std::size_t k = 0; shaped && k < extents.size(); ++k)
                    shaped = extents[k] < 0 || dims[k] == static_cast<hsize_t>(extents[k]);
            }
            if (!shaped) {
                std::cerr << "Error: " << who << " - dataset \"" << name << "\" of " << path
                          << " does not have the shape of a " << layout;
                if (!extents.empty()) {
                    std::cerr << " (expected";
                    for (long long e : extents) std::cerr << " " << (e < 0 ? std::string("any") : std::to_string(e));
                    std::cerr << ", found";
                    for (hsize_t d : dims) std::cerr << " " << d;
                    std::cerr << ")";
                }
                std::cerr << "." << std::endl;
                ok = false;
            }
            if (ok && !datasetWritten(set)) {
                std::cerr << "Error: " << who << " - dataset \"" << name << "\" of " << path
                          << " declares more values than the file holds (it was never written in full)." << std::endl;
                ok = false;
            }
            if (ok) {
                values.assign(static_cast<std::size_t>(count), T{});
                if (count > 0)
                    ok = H5Dread(set, memoryType<T>(), H5S_ALL, H5S_ALL, H5P_DEFAULT, values.data()) >= 0 ||
                         unreadable(name);
            }
        }
        if (space >= 0) H5Sclose(space);
        H5Dclose(set);
        if (ok && dimsOut != nullptr) *dimsOut = dims;
        return ok;
    }

    bool refuse(const std::string& what) const {
        std::cerr << "Error: " << who << " - " << path << ": " << what << std::endl;
        return false;
    }

private:
    bool unreadable(const char* name) const {
        return refuse("its dataset \"" + std::string(name) + "\" cannot be read: the file is damaged");
    }

    std::string path;
    const char* who;
    const char* layout;
    hid_t id = -1;
};

// The library prints nothing by itself while a reader or the writer runs: a
// reader's failure says what it found, the writer's prints the stack once.
using QuietLibrary = QuietHDF5;

}  // namespace stochastic_hdf5

#endif
