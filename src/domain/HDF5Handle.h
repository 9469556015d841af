#ifndef VESK_DOMAIN_HDF5HANDLE_H
#define VESK_DOMAIN_HDF5HANDLE_H

// Two small helpers for code that calls the HDF5 C library directly: a scope
// in which the library prints nothing of its own (our messages say what went
// wrong), and a handle that is closed when it goes out of scope.
#include <hdf5.h>

#include <utility>

class QuietHDF5 {
public:
    QuietHDF5() {
        H5Eget_auto2(H5E_DEFAULT, &function, &data);
        H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);
    }
    ~QuietHDF5() { H5Eset_auto2(H5E_DEFAULT, function, data); }
    QuietHDF5(const QuietHDF5&) = delete;
    QuietHDF5& operator=(const QuietHDF5&) = delete;

private:
    H5E_auto2_t function = nullptr;
    void* data = nullptr;
};

class HDF5Handle {
public:
    HDF5Handle(hid_t id, herr_t (*close)(hid_t)) : id(id), close(close) {}
    ~HDF5Handle() { reset(); }
    HDF5Handle(HDF5Handle&& other) noexcept : id(std::exchange(other.id, H5I_INVALID_HID)), close(other.close) {}
    HDF5Handle(const HDF5Handle&) = delete;
    HDF5Handle& operator=(const HDF5Handle&) = delete;
    HDF5Handle& operator=(HDF5Handle&&) = delete;

    operator hid_t() const { return id; }
    bool valid() const { return id >= 0; }
    // Closes the handle now; false when the library refused.
    bool reset() {
        const bool closed = id < 0 || close(id) >= 0;
        id = H5I_INVALID_HID;
        return closed;
    }

private:
    hid_t id;
    herr_t (*close)(hid_t);
};

// Whether the file holds the data a dataset declares. A dataset can be made
// with any extent and never be written, or be written only in part: the
// library then answers its reads with fill values. A reader must neither take
// those for data nor size its memory from such an extent (a declared 2^31 rows
// would ask for gigabytes from a file of a few kilobytes).
inline bool datasetWritten(hid_t dataset) {
    H5D_space_status_t status;
    if (H5Dget_space_status(dataset, &status) < 0) return false;
    if (status == H5D_SPACE_STATUS_ALLOCATED) return true;
    HDF5Handle space(H5Dget_space(dataset), H5Sclose);
    return space.valid() && H5Sget_simple_extent_npoints(space) == 0;
}

#endif
