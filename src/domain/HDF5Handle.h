#ifndef VESK_DOMAIN_HDF5HANDLE_H
#define VESK_DOMAIN_HDF5HANDLE_H

// Small helpers for code that calls the HDF5 C library directly: a scope in
// which the library prints nothing of its own (our messages say what went
// wrong), a handle that is closed when it goes out of scope, the creation of
// checksummed datasets and the words of the library's last failure.
#include <hdf5.h>

#include "domain/HDF5Headers.h"
#include "numerics/MemoryGuard.h"
#include "numerics/TextFile.h"

#include <fcntl.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>

// The room the library takes to open or make a file (its metadata cache,
// about 0.7 MiB, with a margin). The library does not survive its lack: on
// its way out of the failed allocation of that cache it reads the cache's
// settings, and the process ends on a segmentation fault. Every open and
// creation of a file therefore asks for the room first; without it the
// statement is refused as one that needs more memory than the limit in force
// allows (std::bad_alloc).
constexpr double hdf5FileRoom = 2.0 * 1024 * 1024;

// A FIFO, a socket or a device is not opened: the library's open of a FIFO
// waits for a writer, deaf to a stop request, and a device such as
// /dev/zero never ends. The open fails (errno EINVAL), and its caller names
// the file with text_file::whyUnreadable, as for a folder.
inline hid_t openHdf5File(const char* name, unsigned flags, hid_t access) {
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(name, error);
    if (!error && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status) &&
        !std::filesystem::is_directory(status)) {
        errno = EINVAL;
        return H5I_INVALID_HID;
    }
    memory_guard::require(hdf5FileRoom);
    return H5Fopen(name, flags, access);
}

// Why the HDF5 file `name` does not open, naming it: what keeps it from
// being read (text_file::whyUnreadable: a folder, a device, a FIFO, a file
// the user may not read or in a folder the user may not enter), that it does
// not exist, or that it is not a readable HDF5 file.
inline std::string hdf5FileRefusal(const std::string& name) {
    if (std::string why = text_file::whyUnreadable(name); !why.empty()) return why;
    std::error_code error;
    if (!std::filesystem::exists(name, error))
        return "\"" + name + "\" does not exist";
    return "\"" + name + "\" is not a readable HDF5 file: it is damaged or cut short, or a file of another kind";
}

inline hid_t createHdf5File(const char* name, unsigned flags, hid_t creation, hid_t access) {
    memory_guard::require(hdf5FileRoom);
    return H5Fcreate(name, flags, creation, access);
}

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

// The creation properties of a dataset of a file that this program writes
// for itself to read back (DRM motions and forces, random-field, product and
// random-variable files): chunked, each chunk stored with its Fletcher-32
// checksum, so that the library refuses to read a chunk that was damaged on
// disk instead of handing over changed values. A chunk holds at most 32768
// values (256 KB of doubles, within the library's chunk cache), whole rows
// of the last dimension first: a DRM node's rows of motion are read
// together; a writer that writes bands of `lastChunk` entries of the last
// dimension at a time (columns of time steps) asks for chunks of that width,
// each then written whole. A dataset without values keeps the default layout
// (a chunk needs extents; there is nothing to protect).
inline HDF5Handle checksummedCreation(int rank, const hsize_t* dims, hsize_t lastChunk = 0) {
    HDF5Handle creation(H5Pcreate(H5P_DATASET_CREATE), H5Pclose);
    hsize_t values = 1;
    for (int d = 0; d < rank; ++d) values *= dims[d];
    if (!creation.valid() || rank < 1 || rank > 8 || values == 0) return creation;
    constexpr hsize_t chunkValues = 32768;
    hsize_t chunk[8];
    hsize_t room = chunkValues;
    for (int d = rank - 1; d >= 0; --d) {
        const hsize_t wanted = d == rank - 1 && lastChunk > 0 ? lastChunk : room;
        chunk[d] = dims[d] < wanted ? dims[d] : wanted;
        room = room / chunk[d] > 0 ? room / chunk[d] : 1;
    }
    if (H5Pset_chunk(creation, rank, chunk) < 0 || H5Pset_fletcher32(creation) < 0) {
        HDF5Handle plain(H5Pcreate(H5P_DATASET_CREATE), H5Pclose);
        return plain;
    }
    return creation;
}

// Takes room for `bytes` more in an open file from the disk before they are
// written: a write that fails in the middle on a full disk (or over a quota,
// or past a file size limit) leaves what the library held half on disk,
// metadata that tells of data the file does not have, or a file that no
// longer opens. False, errno telling why, when the disk cannot give the
// room: nothing is written, and the file stays as it is. True as well where
// the file system cannot reserve room (it writes as it would have). What
// the writes do not use stays in the file after the library closes it:
// giveBackFileRoom() returns it.
inline bool reserveFileRoom(hid_t file, double bytes) {
    void* handle = nullptr;
    hsize_t size = 0;
    if (H5Fget_vfd_handle(file, H5P_DEFAULT, &handle) < 0 || handle == nullptr || H5Fget_filesize(file, &size) < 0)
        return true;
    const int failed = ::posix_fallocate(*static_cast<int*>(handle), static_cast<off_t>(size),
                                         static_cast<off_t>(bytes > 0.0 ? bytes : 0.0));
    if (failed == 0 || failed == EOPNOTSUPP || failed == EINVAL || failed == ENODEV) return true;
    errno = failed;
    return false;
}

// Gives back the room reserveFileRoom took in the file at `path` that its
// writes did not use, once the library has closed the file: the room lies
// past the end the library's driver saw, so it does not trim it, and the
// file would keep it as zeros after the end of what it uses (the end its
// superblock records, past its user block). The file keeps its bytes where
// it does not open or ends there already.
inline void giveBackFileRoom(const std::string& path) {
    haddr_t end = 0;
    hsize_t userBlock = 0;
    {
        QuietHDF5 quiet;
        HDF5Handle file(openHdf5File(path.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT), H5Fclose);
        HDF5Handle creation(file.valid() ? H5Fget_create_plist(file) : H5I_INVALID_HID, H5Pclose);
        if (!creation.valid() || H5Fget_eoa(file, &end) < 0 || end == HADDR_UNDEF ||
            H5Pget_userblock(creation, &userBlock) < 0 || !file.reset())
            return;
    }
    std::error_code failed;
    const std::uintmax_t size = std::filesystem::file_size(path, failed);
    if (!failed && end > 0 && size > end + userBlock) std::filesystem::resize_file(path, end + userBlock, failed);
}

// giveBackFileRoom() of the file at `path` when this ends, once arm() was
// called (after reserveFileRoom took room): made before the file is opened,
// it ends after the file is closed, whichever way the writer returns.
class FileRoomReturn {
public:
    explicit FileRoomReturn(std::string path) : path(std::move(path)) {}
    ~FileRoomReturn() {
        if (armed) giveBackFileRoom(path);
    }
    FileRoomReturn(const FileRoomReturn&) = delete;
    FileRoomReturn& operator=(const FileRoomReturn&) = delete;
    void arm() { armed = true; }

private:
    std::string path;
    bool armed = false;
};

// Why reserveFileRoom refused `bytes` for the file at `path`, for a message:
// the room needed, the room the disk has free, and the system's words for
// errno, e.g. "12.3 MB are needed on its disk, which has 2.1 MB free (No
// space left on device)".
inline std::string roomShortage(const std::string& path, double bytes) {
    const int code = errno;
    const std::string reason = std::strerror(code);
    auto megabytes = [](double b) {
        char text[32];
        if (b < 1e9)
            std::snprintf(text, sizeof text, "%.3g MB", b / 1e6);
        else
            std::snprintf(text, sizeof text, "%.3g GB", b / 1e9);
        return std::string(text);
    };
    // A limit on the size of a file (ulimit -f), not on the disk.
    if (code == EFBIG)
        return megabytes(bytes) + " are needed, past the largest size a file may have here (" + reason + ")";
    std::error_code failed;
    const std::filesystem::space_info disk =
        std::filesystem::space(std::filesystem::absolute(path, failed).parent_path(), failed);
    return megabytes(bytes) + " are needed on its disk" +
           (failed ? std::string() : ", which has " + megabytes(static_cast<double>(disk.available)) + " free") +
           " (" + reason + ")";
}

// The most specific words of the library's error stack (the reason of the
// last failed call, e.g. "data error detected by Fletcher32 checksum"), or
// "" when it holds none.
inline std::string libraryReason() {
    std::string reason;
    H5Ewalk2(
        H5E_DEFAULT, H5E_WALK_UPWARD,
        [](unsigned n, const H5E_error2_t* e, void* data) -> herr_t {
            if (n == 0 && e->desc != nullptr) *static_cast<std::string*>(data) = e->desc;
            return 0;
        },
        &reason);
    return reason;
}

// Why the library's last call failed, in words for the user (what the
// operating system said, where the stack holds it), and whose failure it
// was: the system's (it refused a write, a read, an open or a lock: the
// library quotes its words), the file's own (the library could not load a
// structure of the file's metadata: a checksum that fails, a block that is
// not what its address names; a write into a copy of a damaged file fails
// so where every read of it passed, as the writes go through structures
// the reads never load: the record of the file's free space, an index that
// grows), or neither (the library's memory, a call it refused).
enum class FailureSource { system, file, neither };
struct LibraryFailure {
    std::string reason;
    FailureSource source = FailureSource::neither;
};
inline LibraryFailure libraryFailure() {
    struct Stack {
        std::string all;
        bool unloaded = false;  // a structure of the file's metadata could not be loaded
    } stack;
    H5Ewalk2(
        H5E_DEFAULT, H5E_WALK_UPWARD,
        [](unsigned, const H5E_error2_t* e, void* data) -> herr_t {
            auto& stack = *static_cast<Stack*>(data);
            if (e->desc != nullptr) stack.all += std::string(e->desc) + "\n";
            stack.unloaded = stack.unloaded || e->min_num == H5E_CANTLOAD;
            return 0;
        },
        &stack);
    const std::string& all = stack.all;
    const bool quoted = all.find("errno = ") != std::string::npos;
    const FailureSource source = quoted || all.find("unable to lock file") != std::string::npos ? FailureSource::system
                                 : stack.unloaded                                                ? FailureSource::file
                                                                                                 : FailureSource::neither;
    if (all.find("No space left on device") != std::string::npos)
        return {"the disk is full (No space left on device)", source};
    if (all.find("Disk quota exceeded") != std::string::npos)
        return {"the disk quota is used up (Disk quota exceeded)", source};
    if (all.find("File too large") != std::string::npos)
        return {"the file would pass the largest size a file may have here (File too large)", source};
    if (all.find("unable to lock file") != std::string::npos)
        return {"the file is open in another program or run, which holds it locked", source};
    // The system's words, where the library quotes them.
    const std::string words = "error message = '";
    if (const std::size_t at = all.find(words); at != std::string::npos) {
        const std::size_t end = all.find('\'', at + words.size());
        if (end != std::string::npos) return {all.substr(at + words.size(), end - at - words.size()), source};
    }
    const std::string reason = libraryReason();
    return {reason.empty() ? std::string("the HDF5 library refused to write it") : reason, source};
}
inline std::string writeFailureReason() { return libraryFailure().reason; }

// Why writes into a copy of the file `file` failed in the copy's own
// structures, or made a file that does not read whole (`reason`: the
// library's words, or ""): the file's damage, which its reads pass over.
inline std::string structureRefusesWrites(const std::string& file, const std::string& reason) {
    return file + " is damaged: its structure does not take the writes (" + (reason.empty() ? "" : reason + ": ") +
           "a damage that its reads pass over); write its datasets into a new file (h5repack " + file +
           " new.h5) and give that one";
}

// Whether the group `location` holds a link of the name `name`: the
// library's answer, where its failure (a list of names that cannot be read:
// the file is damaged) is neither yes nor no, and must not be taken for a
// dataset the file lacks.
enum class LinkState { absent, present, unreadable };
// A path ("Model/Nodes/Coordinates") is looked up group by group: a group
// on the way that is not there makes the whole path absent (the library's
// call fails on it). A file whose headers the checks refuse is unreadable
// (the library's last error says why) before the library decodes them.
inline LinkState linkState(hid_t location, const char* name) {
    QuietHDF5 quiet;
    if (!hdf5_storage::headersFault(location).empty()) return LinkState::unreadable;
    const std::string path(name);
    for (std::size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
        const std::string part = path.substr(0, end);
        const htri_t there = H5Lexists(location, part.c_str(), H5P_DEFAULT);
        if (there < 0) return LinkState::unreadable;
        if (there == 0) return LinkState::absent;
        if (end == std::string::npos) return LinkState::present;
    }
}

namespace hdf5_storage {
// The chunks a chunked dataset stores, in `count`: counted by a walk of its
// index from the file's bytes (the library counts the chunks of an array by
// going through every place it declares); false where the index does not
// read so (domain/HDF5ChunkIndex.cpp).
bool storedChunks(hid_t dataset, hid_t space, hsize_t& count);
}  // namespace hdf5_storage

// The chunks a chunked dataset stores (`held`) and the places of its chunk
// grid over its extent (`places`); false where the dataset is not chunked or
// its index cannot be read.
inline bool chunkCounts(hid_t dataset, hsize_t& held, hsize_t& places) {
    HDF5Handle space(H5Dget_space(dataset), H5Sclose);
    HDF5Handle creation(H5Dget_create_plist(dataset), H5Pclose);
    if (!space.valid() || !creation.valid() || H5Pget_layout(creation) != H5D_CHUNKED) return false;
    const int rank = H5Sget_simple_extent_ndims(space);
    hsize_t dims[H5S_MAX_RANK], chunk[H5S_MAX_RANK];
    held = 0;
    places = 1;
    if (rank < 1 || rank > H5S_MAX_RANK || H5Sget_simple_extent_dims(space, dims, nullptr) < 0 ||
        H5Pget_chunk(creation, rank, chunk) != rank || !hdf5_storage::storedChunks(dataset, space, held))
        return false;
    for (int d = 0; d < rank; ++d) places *= chunk[d] > 0 ? (dims[d] + chunk[d] - 1) / chunk[d] : 0;
    return true;
}

// Whether the file holds the data a dataset declares. A dataset can be made
// with any extent and never be written, or be written only in part: the
// library then answers its reads with fill values. A reader must neither take
// those for data nor size its memory from such an extent (a declared 2^31 rows
// would ask for gigabytes from a file of a few kilobytes).
inline bool datasetWritten(hid_t dataset) {
    HDF5Handle space(H5Dget_space(dataset), H5Sclose);
    if (!space.valid()) return false;
    if (H5Sget_simple_extent_npoints(space) == 0) return true;
    // A chunked dataset holds its data when every chunk is in the file (its
    // storage counts what filters add, checksums or compression).
    HDF5Handle creation(H5Dget_create_plist(dataset), H5Pclose);
    if (creation.valid() && H5Pget_layout(creation) == H5D_CHUNKED) {
        hsize_t held = 0, places = 0;
        return chunkCounts(dataset, held, places) && held == places;
    }
    H5D_space_status_t status;
    return H5Dget_space_status(dataset, &status) >= 0 && status == H5D_SPACE_STATUS_ALLOCATED;
}

// Whether a chunked dataset stores some of its chunks and lacks others: the
// places it lacks read as the fill value, which no writer meant for values
// (a write that ended half-way, or an entry of its chunk index lost). One
// that stores none was never written (an output a run made and did not
// fill); a dataset of another layout is stored whole or not at all.
inline bool datasetPartlyWritten(hid_t dataset) {
    hsize_t held = 0, places = 0;
    return chunkCounts(dataset, held, places) && held > 0 && held < places;
}

#endif
