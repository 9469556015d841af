// The writer's HDF5 primitives: dataset and group creation, string datasets,
// hyperslab writes and the error check that every checked call goes through.

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <type_traits>

#include <hdf5.h>

#include "output/H5OutputWriter.h"
#include "domain/HDF5Handle.h"
#include "numerics/MemoryGuard.h"

#include "domain/GuardedFileDriver.h"

namespace {

// The string type of every text the file holds: its bytes are UTF-8, so
// that names a script gives in any language (a model "my model é") read
// back as the script wrote them; plain ASCII text is UTF-8 as well.
hid_t textType() {
    const hid_t type = H5Tcopy(H5T_C_S1);
    H5Tset_cset(type, H5T_CSET_UTF8);
    return type;
}

// The links the file makes are named in UTF-8 too: a physical group named
// "bäse" is a dataset of that name, which readers show as written.
class Utf8Links {
public:
    Utf8Links() : list(H5Pcreate(H5P_LINK_CREATE)) {
        if (list >= 0) H5Pset_char_encoding(list, H5T_CSET_UTF8);
    }
    ~Utf8Links() {
        if (list >= 0) H5Pclose(list);
    }
    Utf8Links(const Utf8Links&) = delete;
    Utf8Links& operator=(const Utf8Links&) = delete;
    operator hid_t() const { return list >= 0 ? list : H5P_DEFAULT; }

private:
    hid_t list;
};

}  // namespace

static_assert(std::is_same_v<hid_t, H5OutputWriter::handle_t>, "HDF5 handles are 64-bit");
static_assert(std::is_same_v<hsize_t, H5OutputWriter::hsize_type>, "HDF5 sizes are unsigned 64-bit");

namespace {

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

namespace {

// The reason why the HDF5 call that failed last failed, in words: the
// system's message when a file operation failed underneath (disk full, quota,
// file size limit), else the library's own description, else errno's.
std::string failureReason(int saved_errno) {
    struct Found {
        std::string system, library;
    } found;
    H5Ewalk2(
        H5E_DEFAULT, H5E_WALK_DOWNWARD,
        [](unsigned, const H5E_error2_t* e, void* data) -> herr_t {
            auto* f = static_cast<Found*>(data);
            const std::string text = e->desc != nullptr ? e->desc : "";
            const std::string key = "error message = '";
            const auto at = text.find(key);
            if (at != std::string::npos && f->system.empty()) {
                const auto end = text.find('\'', at + key.size());
                f->system = text.substr(at + key.size(), end == std::string::npos ? std::string::npos
                                                                                  : end - at - key.size());
            }
            if (f->library.empty() && !text.empty()) f->library = text;
            return 0;
        },
        &found);
    std::string reason = !found.system.empty()         ? found.system
                         : saved_errno != 0            ? std::strerror(saved_errno)
                         : !found.library.empty()      ? found.library
                                                       : "the HDF5 library refused the operation";
    if (!reason.empty() && std::isupper(static_cast<unsigned char>(reason[0])) &&
        (reason.size() < 2 || std::islower(static_cast<unsigned char>(reason[1]))))
        reason[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(reason[0])));
    return reason;
}

}  // namespace

// A failed call of the writer (most often a write on a full disk, over a
// quota or past a file size limit) is reported once, in words; the open
// result files are closed with what they hold, and the run ends with status
// 1. Nothing writes to them after that, at exit either. The failure may be
// the memory's: the room kept for such an end goes back first, and where the
// words themselves find no memory, the files are closed all the same and a
// line that takes none says so; nothing on the way out throws.
void H5OutputWriter::hdf5_check_error(int status) {
    if (status >= 0) return;
    const int saved_errno = errno;
    // While the files are being completed at exit, the process is ending already.
    if (process_exiting) return;
    process_exiting = true;
    memory_guard::release_reserve();
    try {
        reportFailedWrite(saved_errno);
    } catch (...) {
        closeFilesAfterFailure();
        std::cerr << "\nError: could not write the result file, and no memory is left to say more: every result "
                     "file still open is closed as its last flush left it (one whose mesh was not complete on disk "
                     "is removed). The run ends here."
                  << std::endl;
    }
    // Ended without the clean-up at exit, in which the HDF5 library (or its
    // C++ layer) would close the abandoned file and write into it again; the
    // handlers registered for a quick exit (the run log, temporary files)
    // still run.
    std::quick_exit(1);
}

void H5OutputWriter::reportFailedWrite(int saved_errno) {
    const std::string reason = failureReason(saved_errno);
    std::string names;
    for (const std::string& name : openFileNames()) names += (names.empty() ? "" : ", ") + name;
    std::cerr << "Error: could not write " << (names.empty() ? std::string("the result file") : names) << ": "
              << reason;
    // The library found no memory for the write: the limit to raise is named.
    if (saved_errno == ENOMEM || reason.find("memory allocation failed") != std::string::npos)
        std::cerr << "; the write needs more memory than " << memory_guard::shortage();
    std::cerr << std::endl;
    std::vector<std::string> kept, removed;
    closeFilesAfterFailure(kept, removed);
    for (const std::string& name : removed) {
        std::error_code ignored;
        // A file of that name from before this stage's file was begun is
        // left as it was: the new file would have taken its place whole.
        if (std::filesystem::exists(name, ignored))
            std::cerr << "The failure came before the mesh of " << name
                      << " was complete on disk: the partial file is removed, and the file of that name from "
                         "before this run's stage is left as it was (it does not hold this run's results)."
                      << (kept.empty() && name == removed.back() ? " The run ends here." : "") << std::endl;
        else
            std::cerr << "No readable result file is left: the failure came before the mesh of " << name
                      << " was complete on disk, and the partial file is removed."
                      << (kept.empty() && name == removed.back() ? " The run ends here." : "") << std::endl;
    }
    if (!kept.empty() || removed.empty())
        std::cerr << "The result file keeps the steps written before this failure. The run ends here." << std::endl;
}

// One creation path for every int and float dataset; the public create
// operations differ only in layout, element type, fill value and fill time.
hid_t H5OutputWriter::createArray(hid_t location, int rank, const hsize_t* dims, const hsize_t* maxdims_in,
                                  const std::string& name, Layout layout, bool is_float, double fill,
                                  int fill_time, int time_dimension) {
    // The library does not survive a failed allocation in the middle of a
    // dataset's creation (its free lists are used after it let them go): the
    // room it may take is asked for first, and a creation without it fails
    // as our own allocations do (std::bad_alloc), before the library is
    // called.
    memory_guard::require(hdf5FileRoom);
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
        // A cache of ten chunks, hashed into 101 slots (a prime ten times
        // the chunks it holds, as the library advises): a slot takes 8 bytes
        // of every open dataset, 10,007 of them 80 KB.
        last_status = H5Pset_chunk_cache(dapl, 101, 10 * chunk_bytes, 0.75);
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
    const hid_t dataset = H5Dcreate2(location, name.c_str(), type, space, Utf8Links(), dcpl, dapl);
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
    const hid_t type = textType();
    H5Tset_size(type, H5T_VARIABLE);
    const hid_t dcpl = H5Pcreate(H5P_DATASET_CREATE);
    last_status = H5Pset_layout(dcpl, H5D_CHUNKED);
    hdf5_check_error(last_status);
    const hsize_t chunk[1] = {std::max<hsize_t>(dims[0], 1)};
    last_status = H5Pset_chunk(dcpl, 1, chunk);
    hdf5_check_error(last_status);
    const hid_t dataset = H5Dcreate2(location, name.c_str(), type, space, Utf8Links(), dcpl, H5P_DEFAULT);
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
    const hid_t dataset = H5Dcreate2(location, name.c_str(), file_type, space, Utf8Links(), H5P_DEFAULT, H5P_DEFAULT);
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
    return H5Gcreate2(location, name.c_str(), Utf8Links(),
                      group_create_plist > 0 ? group_create_plist : H5P_DEFAULT, H5P_DEFAULT);
}

// One fixed-length string dataset sized to the text. An empty text is stored
// as a one-byte empty string (the library refuses a string size of 0).
int H5OutputWriter::write_string(hid_t location, std::string name, std::string text) {
    H5open();
    const hid_t type = textType();
    last_status = H5Tset_size(type, std::max<size_t>(text.size(), 1));
    hdf5_check_error(last_status);
    const hsize_t dims[1] = {1};
    const hid_t space = H5Screate_simple(1, dims, nullptr);
    const hid_t dataset = H5Dcreate2(location, name.c_str(), type, space, Utf8Links(), H5P_DEFAULT, H5P_DEFAULT);
    const char empty[1] = {'\0'};
    last_status = H5Dwrite(dataset, type, H5S_ALL, H5S_ALL, H5P_DEFAULT, text.empty() ? empty : text.data());
    H5Sclose(space);
    H5Dclose(dataset);
    H5Tclose(type);
    hdf5_check_error(last_status);
    return 0;
}

void H5OutputWriter::writeFailedStatements() {
    H5open();
    const hid_t scalar = H5Screate(H5S_SCALAR);
    for (const char* name : {"Failed_Statements", "First_Failed_Statement"})
        if (H5Aexists(file_id, name) > 0) H5Adelete(file_id, name);
    hid_t attribute = H5Acreate2(file_id, "Failed_Statements", H5T_STD_I32LE, scalar, H5P_DEFAULT, H5P_DEFAULT);
    last_status = H5Awrite(attribute, H5T_NATIVE_INT, &failed_statements);
    H5Aclose(attribute);
    hdf5_check_error(last_status);
    const hid_t type = textType();
    H5Tset_size(type, std::max<size_t>(first_failed_statement.size(), 1));
    attribute = H5Acreate2(file_id, "First_Failed_Statement", type, scalar, H5P_DEFAULT, H5P_DEFAULT);
    const char empty[1] = {'\0'};
    last_status = H5Awrite(attribute, type, first_failed_statement.empty() ? empty : first_failed_statement.data());
    H5Aclose(attribute);
    H5Tclose(type);
    H5Sclose(scalar);
    hdf5_check_error(last_status);
}

void H5OutputWriter::writeNonlinearResponse() {
    if (nonlinear_response.empty()) return;
    H5open();
    if (H5Aexists(file_id, "Nonlinear_Response") > 0) H5Adelete(file_id, "Nonlinear_Response");
    const hid_t scalar = H5Screate(H5S_SCALAR);
    const hid_t type = textType();
    H5Tset_size(type, nonlinear_response.size());
    const hid_t attribute = H5Acreate2(file_id, "Nonlinear_Response", type, scalar, H5P_DEFAULT, H5P_DEFAULT);
    last_status = H5Awrite(attribute, type, nonlinear_response.data());
    H5Aclose(attribute);
    H5Tclose(type);
    H5Sclose(scalar);
    hdf5_check_error(last_status);
}

// A file written without the guard that keeps it whole through a kill (its
// guard could not be started, or ended on its own during the run) says so
// in its attribute "VESK write guard", written once the driver tells of it,
// with the step the file held then. True when it wrote the attribute now.
bool H5OutputWriter::noteUnguardedFile() {
    if (!file_open || unguarded_noted) return false;
    const std::string reason = unguardedReason(file_id);
    if (reason.empty()) return false;
    unguarded_noted = true;
    const std::string text = reason + "; noted at output step " + std::to_string(current_step) +
                             ": a kill of the run while it wrote the file after that could leave it unreadable";
    const hid_t scalar = H5Screate(H5S_SCALAR);
    const hid_t type = textType();
    H5Tset_size(type, text.size());
    if (H5Aexists(file_id, "VESK write guard") > 0) H5Adelete(file_id, "VESK write guard");
    const hid_t attribute = H5Acreate2(file_id, "VESK write guard", type, scalar, H5P_DEFAULT, H5P_DEFAULT);
    last_status = H5Awrite(attribute, type, text.data());
    H5Aclose(attribute);
    H5Tclose(type);
    H5Sclose(scalar);
    hdf5_check_error(last_status);
    return true;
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
    const hid_t type = textType();
    last_status = H5Tset_size(type, H5T_VARIABLE);
    hdf5_check_error(last_status);
    const hsize_t one[1] = {1};
    const hsize_t start[1] = {position};
    const char* value = text.c_str();
    writeBlock(dataset, type, 1, one, start, one, one, one, &value);
    H5Tclose(type);
    return dataset;
}
