// The writer's HDF5 primitives: dataset and group creation, string datasets,
// hyperslab writes and the error check that every checked call goes through.

#include <cxxabi.h>
#include <execinfo.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <type_traits>

#include <hdf5.h>

#include "output/H5OutputWriter.h"

static_assert(std::is_same_v<hid_t, H5OutputWriter::handle_t>, "HDF5 handles are 64-bit");
static_assert(std::is_same_v<hsize_t, H5OutputWriter::hsize_type>, "HDF5 sizes are unsigned 64-bit");

namespace {

void printStackTrace() {
    const std::string equals49(49, '=');
    std::printf("![0]%s:\n![0]Vesk Stack Trace:\n![0]%s:\n![0]ProcessID 0:\n", equals49.c_str(),
                equals49.c_str());
    void* frames[64];
    const int depth = backtrace(frames, 64);
    char** symbols = depth > 0 ? backtrace_symbols(frames, depth) : nullptr;
    if (symbols == nullptr || depth <= 1) {
        std::printf("![0]  <empty, possibly corrupt>\n");
    } else {
        // Frame 0 is this function itself.
        for (int i = 1; i < depth; ++i) {
            char* line = symbols[i];
            char* open = std::strchr(line, '(');
            char* plus = open ? std::strchr(open, '+') : nullptr;
            char* close = plus ? std::strchr(plus, ')') : nullptr;
            if (open && plus && close) {
                std::string module(line, open);
                std::string mangled(open + 1, plus);
                std::string offset(plus + 1, close);
                int status = 0;
                char* demangled = abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status);
                const char* name = (status == 0 && demangled) ? demangled : mangled.c_str();
                std::printf("![0]  %s : %s+%s\n", module.c_str(), name, offset.c_str());
                std::free(demangled);
            } else {
                std::printf("![0]  %s\n", line);
            }
        }
    }
    std::free(symbols);
    std::printf("![0]%s:\n ", std::string(50, '=').c_str());
    std::fflush(stdout);
}

// Chunk shape of a chunked dataset: at most 10000 entries per dimension and at
// most 10 along the time dimension. A dimension of extent 0 gets a chunk of 1
// and, when its maximum is 0 too, an unlimited maximum, so that an empty
// dataset can be made at all (the library refuses chunk sizes of 0).
void chunkShape(int rank, hsize_t* maxdims, int time_dimension, hsize_t* chunk) {
    for (int i = 0; i < rank; ++i) {
        chunk[i] = std::min<hsize_t>(maxdims[i], 10000);
        if (i == time_dimension) chunk[i] = std::min<hsize_t>(maxdims[i], 10);
        if (chunk[i] == 0) {
            chunk[i] = 1;
            maxdims[i] = H5S_UNLIMITED;
        }
    }
}

}  // namespace

std::atomic<bool> H5OutputWriter::call_hdf5_flush{false};

void call_hdf5_flush_next_chance() { H5OutputWriter::call_hdf5_flush.store(true); }

bool H5OutputWriter::process_exiting = false;

void H5OutputWriter::hdf5_check_error(int status) {
    if (status >= 0) return;
    std::cout << "status = " << status << std::endl;
    printStackTrace();
    // While the files are being completed at exit, the process is ending already.
    if (!process_exiting) std::exit(-1);
}

// One creation path for every int and float dataset; the public create
// operations differ only in layout, element type, fill value and fill time.
hid_t H5OutputWriter::createArray(hid_t location, int rank, const hsize_t* dims, const hsize_t* maxdims_in,
                                  const std::string& name, Layout layout, bool is_float, double fill,
                                  int fill_time, int time_dimension) {
    H5open();
    std::vector<hsize_t> maxdims(maxdims_in, maxdims_in + rank);
    const hid_t type = is_float ? H5T_NATIVE_FLOAT : H5T_NATIVE_INT;
    const float fill_float = static_cast<float>(fill);
    const int fill_int = static_cast<int>(fill);
    const void* fill_value = is_float ? static_cast<const void*>(&fill_float) : &fill_int;

    const hid_t dcpl = H5Pcreate(H5P_DATASET_CREATE);
    const hid_t dapl = H5Pcreate(H5P_DATASET_ACCESS);
    if (layout == Layout::Contiguous) {
        last_status = H5Pset_fill_value(dcpl, type, fill_value);
        hdf5_check_error(last_status);
    } else {
        std::vector<hsize_t> chunk(static_cast<size_t>(rank));
        chunkShape(rank, maxdims.data(), time_dimension, chunk.data());
        size_t chunk_bytes = sizeof(float);
        for (hsize_t c : chunk) chunk_bytes *= c;
        last_status = H5Pset_chunk_cache(dapl, 10007, 10 * chunk_bytes, 0.75);
        hdf5_check_error(last_status);
        last_status = H5Pset_layout(dcpl, H5D_CHUNKED);
        hdf5_check_error(last_status);
        last_status = H5Pset_chunk(dcpl, rank, chunk.data());
        hdf5_check_error(last_status);
        last_status = H5Pset_fill_value(dcpl, type, fill_value);
        hdf5_check_error(last_status);
        last_status = H5Pset_fill_time(dcpl, static_cast<H5D_fill_time_t>(fill_time));
        hdf5_check_error(last_status);
        if (zlib_compression_level > 0) {
            last_status = H5Pset_deflate(dcpl, static_cast<unsigned>(std::min(zlib_compression_level, 9)));
            hdf5_check_error(last_status);
        }
        if (layout == Layout::Extendible) maxdims[static_cast<size_t>(rank - 1)] = H5S_UNLIMITED;
    }
    const hid_t space = H5Screate_simple(rank, dims, maxdims.data());
    const hid_t dataset = H5Dcreate2(location, name.c_str(), type, space, H5P_DEFAULT, dcpl, dapl);
    H5Sclose(space);
    H5Pclose(dcpl);
    H5Pclose(dapl);
    if (layout == Layout::Extendible) hdf5_check_error(static_cast<long long>(dataset));
    return dataset;
}

hid_t H5OutputWriter::createConstantLengthIntegerArray(hid_t location, int rank, const hsize_t* dims,
                                                       const hsize_t* maxdims, std::string name,
                                                       std::string description) {
    const hid_t id = createArray(location, rank, dims, maxdims, name, Layout::Contiguous, false, 0, 0, -1);
    setAttribute(id, description);
    return id;
}

hid_t H5OutputWriter::createConstantLengthFloatArray(hid_t location, int rank, const hsize_t* dims,
                                                     const hsize_t* maxdims, std::string name,
                                                     std::string description) {
    const hid_t id = createArray(location, rank, dims, maxdims, name, Layout::Contiguous, true, 0, 0, -1);
    setAttribute(id, description);
    return id;
}

hid_t H5OutputWriter::createVariableLengthFloatArray(hid_t location, int rank, const hsize_t* dims,
                                                     const hsize_t* maxdims, std::string name,
                                                     std::string description, int time_dimension) {
    const hid_t id = createArray(location, rank, dims, maxdims, name, Layout::Chunked, true, 0.0,
                                 H5D_FILL_TIME_NEVER, time_dimension);
    setAttribute(id, description);
    return id;
}

hid_t H5OutputWriter::createVariableLengthIntegerArray(hid_t location, int rank, const hsize_t* dims,
                                                       const hsize_t* maxdims, std::string name,
                                                       std::string description, int time_dimension) {
    const hid_t id = createArray(location, rank, dims, maxdims, name, Layout::Chunked, false, -1,
                                 H5D_FILL_TIME_ALLOC, time_dimension);
    setAttribute(id, description);
    return id;
}

hid_t H5OutputWriter::createExtendibleFloatArray(hid_t location, int rank, const hsize_t* dims,
                                                 hsize_t* maxdims, std::string name, std::string description,
                                                 int time_dimension) {
    const hid_t id = createArray(location, rank, dims, maxdims, name, Layout::Extendible, true, 0.0,
                                 H5D_FILL_TIME_NEVER, time_dimension);
    maxdims[rank - 1] = H5S_UNLIMITED;
    setAttribute(id, description);
    return id;
}

hid_t H5OutputWriter::createExtendibleIntArray(hid_t location, int rank, const hsize_t* dims, hsize_t* maxdims,
                                               std::string name, std::string description, int time_dimension) {
    const hid_t id = createArray(location, rank, dims, maxdims, name, Layout::Extendible, false, 0,
                                 H5D_FILL_TIME_NEVER, time_dimension);
    maxdims[rank - 1] = H5S_UNLIMITED;
    setAttribute(id, description);
    return id;
}

hid_t H5OutputWriter::createConstantLengthStringArray(hid_t location, int rank, const hsize_t* dims,
                                                      const hsize_t* maxdims, std::string name,
                                                      std::string description) {
    H5open();
    const hid_t space = H5Screate_simple(rank, dims, maxdims);
    const hid_t type = H5Tcopy(H5T_C_S1);
    H5Tset_size(type, H5T_VARIABLE);
    const hid_t dcpl = H5Pcreate(H5P_DATASET_CREATE);
    last_status = H5Pset_layout(dcpl, H5D_CHUNKED);
    hdf5_check_error(last_status);
    const hsize_t chunk[1] = {std::max<hsize_t>(dims[0], 1)};
    last_status = H5Pset_chunk(dcpl, 1, chunk);
    hdf5_check_error(last_status);
    const hid_t dataset = H5Dcreate2(location, name.c_str(), type, space, H5P_DEFAULT, dcpl, H5P_DEFAULT);
    hdf5_check_error(static_cast<long long>(dataset));
    H5Sclose(space);
    H5Tclose(type);
    H5Pclose(dcpl);
    setAttribute(dataset, description);
    return dataset;
}

hid_t H5OutputWriter::createExtendibleVariableLengthArrayForDynamicPartition(hid_t location, const hsize_t* dims,
                                                                             std::string name) {
    H5open();
    const hid_t space = H5Screate_simple(1, dims, nullptr);
    const hid_t file_type = H5Tvlen_create(H5T_IEEE_F32LE);
    const hid_t memory_type = H5Tvlen_create(H5T_NATIVE_FLOAT);
    const hid_t dataset = H5Dcreate2(location, name.c_str(), file_type, space, H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT);
    hdf5_check_error(static_cast<long long>(dataset));
    last_status = H5Tclose(file_type);
    hdf5_check_error(last_status);
    last_status = H5Tclose(memory_type);
    hdf5_check_error(last_status);
    H5Sclose(space);
    return dataset;
}

hid_t H5OutputWriter::create_group(hid_t location, std::string name) {
    H5open();
    return H5Gcreate2(location, name.c_str(), H5P_DEFAULT,
                      group_create_plist > 0 ? group_create_plist : H5P_DEFAULT, H5P_DEFAULT);
}

// One fixed-length string dataset sized to the text. An empty text is stored
// as a one-byte empty string (the library refuses a string size of 0).
int H5OutputWriter::write_string(hid_t location, std::string name, std::string text) {
    H5open();
    const hid_t type = H5Tcopy(H5T_C_S1);
    last_status = H5Tset_size(type, std::max<size_t>(text.size(), 1));
    hdf5_check_error(last_status);
    const hsize_t dims[1] = {1};
    const hid_t space = H5Screate_simple(1, dims, nullptr);
    const hid_t dataset = H5Dcreate2(location, name.c_str(), type, space, H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT);
    const char empty[1] = {'\0'};
    last_status = H5Dwrite(dataset, type, H5S_ALL, H5S_ALL, H5P_DEFAULT, text.empty() ? empty : text.data());
    H5Sclose(space);
    H5Dclose(dataset);
    H5Tclose(type);
    hdf5_check_error(last_status);
    return 0;
}

// The write family: select the block on the dataset, write from the caller's
// buffer. A block of no elements writes nothing.
hid_t H5OutputWriter::writeBlock(hid_t dataset, hid_t memtype, int rank, const hsize_t* memdims,
                                 const hsize_t* start, const hsize_t* stride, const hsize_t* count,
                                 const hsize_t* block, const void* data) {
    hsize_t elements = 1;
    for (int i = 0; i < rank; ++i) elements *= memdims[i];
    if (elements == 0) return dataset;
    const hid_t filespace = H5Dget_space(dataset);
    const hid_t memspace = H5Screate_simple(rank, memdims, memdims);
    last_status = H5Sselect_hyperslab(filespace, H5S_SELECT_SET, start, stride, count, block);
    if (last_status < 0) {
        H5Sclose(filespace);
        H5Sclose(memspace);
        hdf5_check_error(last_status);
    }
    last_status = H5Dwrite(dataset, memtype, memspace, filespace, H5P_DEFAULT, data);
    H5Sclose(filespace);
    H5Sclose(memspace);
    hdf5_check_error(last_status);
    return dataset;
}

hid_t H5OutputWriter::writeConstantLengthFloatMatrix(hid_t dataset, int rank, const hsize_t*,
                                                     const hsize_t* memdims, const hsize_t* start,
                                                     const hsize_t* stride, const hsize_t* count,
                                                     const hsize_t* block, const float* data) {
    return writeBlock(dataset, H5T_NATIVE_FLOAT, rank, memdims, start, stride, count, block, data);
}

hid_t H5OutputWriter::writeConstantLengthFloatArray(hid_t dataset, int rank, const hsize_t* new_dims,
                                                    const hsize_t* memdims, const hsize_t* start,
                                                    const hsize_t* stride, const hsize_t* count,
                                                    const hsize_t* block, const float* data) {
    return writeConstantLengthFloatMatrix(dataset, rank, new_dims, memdims, start, stride, count, block, data);
}

hid_t H5OutputWriter::writeConstantLengthIntegerArray(hid_t dataset, int rank, const hsize_t*,
                                                      const hsize_t* memdims, const hsize_t* start,
                                                      const hsize_t* stride, const hsize_t* count,
                                                      const hsize_t* block, const int* data) {
    return writeBlock(dataset, H5T_NATIVE_INT, rank, memdims, start, stride, count, block, data);
}

hid_t H5OutputWriter::writeVariableLengthIntegerArray(hid_t dataset, int rank, const hsize_t* new_dims,
                                                      const hsize_t* memdims, const hsize_t* start,
                                                      const hsize_t* stride, const hsize_t* count,
                                                      const hsize_t* block, const int* data) {
    last_status = H5Dset_extent(dataset, new_dims);
    hdf5_check_error(last_status);
    return writeBlock(dataset, H5T_NATIVE_INT, rank, memdims, start, stride, count, block, data);
}

hid_t H5OutputWriter::writeVariableLengthFloatArray(hid_t dataset, int rank, const hsize_t* new_dims,
                                                    const hsize_t* memdims, const hsize_t* start,
                                                    const hsize_t* stride, const hsize_t* count,
                                                    const hsize_t* block, const float* data) {
    if (new_dims != nullptr && data != nullptr) {
        last_status = H5Dset_extent(dataset, new_dims);
        hdf5_check_error(last_status);
    }
    if (data != nullptr)
        return writeBlock(dataset, H5T_NATIVE_FLOAT, rank, memdims, start, stride, count, block, data);
    // An empty participation in a write: nothing selected on either side.
    const hid_t filespace = H5Dget_space(dataset);
    const hsize_t one[1] = {1};
    const hid_t memspace = H5Screate_simple(1, one, one);
    last_status = H5Sselect_none(filespace);
    last_status = H5Sselect_none(memspace);
    hdf5_check_error(last_status);
    last_status = H5Dwrite(dataset, H5T_NATIVE_FLOAT, memspace, filespace, H5P_DEFAULT, nullptr);
    H5Sclose(filespace);
    H5Sclose(memspace);
    hdf5_check_error(last_status);
    return dataset;
}

hid_t H5OutputWriter::writeExtendibleIntegerArray(hid_t dataset, int rank, const hsize_t* memdims, hsize_t* memmaxdims,
                                                  const hsize_t* start, const hsize_t* stride, const hsize_t* count,
                                                  const hsize_t* block, const int* data) {
    memmaxdims[rank - 1] = H5S_UNLIMITED;
    return writeBlock(dataset, H5T_NATIVE_INT, rank, memdims, start, stride, count, block, data);
}

hid_t H5OutputWriter::writeConstantLengthStringArray(hid_t dataset, hsize_t position, hsize_t,
                                                     const std::string& text) {
    const hid_t type = H5Tcopy(H5T_C_S1);
    last_status = H5Tset_size(type, H5T_VARIABLE);
    hdf5_check_error(last_status);
    const hsize_t one[1] = {1};
    const hsize_t start[1] = {position};
    const char* value = text.c_str();
    writeBlock(dataset, type, 1, one, start, one, one, one, &value);
    H5Tclose(type);
    return dataset;
}
