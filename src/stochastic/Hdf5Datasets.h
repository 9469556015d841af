#ifndef VESK_STOCHASTIC_HDF5DATASETS_H
#define VESK_STOCHASTIC_HDF5DATASETS_H

// Reading and writing the root datasets of the stochastic HDF5 files (random
// fields, products of bases): whole datasets of native 32-bit ints or 64-bit
// doubles, each with the digest of its content. A file that cannot be read
// is refused with a line that says why (missing, not written, locked by its
// writer, damaged, a dataset absent or moved); a file that cannot be written
// whole is removed, with a line that says why.
#include <hdf5.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "domain/HDF5Digest.h"
#include "domain/HDF5Handle.h"
#include "domain/HDF5Storage.h"
#include "numerics/TextFile.h"
#include "stochastic/PolynomialChaosProducts.h"

namespace stochastic_hdf5 {

template <class T>
hid_t memoryType() {
    if constexpr (std::is_same_v<T, double>)
        return H5T_NATIVE_DOUBLE;
    else
        return H5T_NATIVE_INT32;
}

// Writes one dataset of any rank whole, checksummed (a chunk damaged on disk
// is refused when the file is read) and with the digest of its content (a
// chunk moved or lost is refused too); false when the library refused (the
// file's writer says why).
template <class T>
bool writeSet(hid_t file, const char* name, std::vector<hsize_t> dims, const T* values) {
    const HDF5Handle space(H5Screate_simple(static_cast<int>(dims.size()), dims.data(), nullptr), H5Sclose);
    if (!space.valid()) return false;
    const HDF5Handle creation = checksummedCreation(static_cast<int>(dims.size()), dims.data());
    if (!creation.valid()) return false;
    HDF5Handle set(H5Dcreate2(file, name, memoryType<T>(), space, H5P_DEFAULT, creation, H5P_DEFAULT), H5Dclose);
    if (!set.valid()) return false;
    hsize_t count = 1;
    for (hsize_t d : dims) count *= d;
    if (count > 0 && H5Dwrite(set, memoryType<T>(), H5S_ALL, H5S_ALL, H5P_DEFAULT, values) < 0) return false;
    ContentDigest digest;
    digest.add(values, 0, static_cast<std::size_t>(count));
    return digest.writeTo(set) && set.reset();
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

// The files whose writing failed in this run (and were removed), with why: a
// reader that finds no such file says so.
inline std::map<std::string, std::string>& unwrittenFiles() {
    static std::map<std::string, std::string> files;
    return files;
}


// Whether another process (or another open of this one) holds the file at
// `path` locked, as the HDF5 library does while it reads or writes a file.
inline bool lockedByAnother(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return false;
    const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return locked;
}

// Writes a new file whole or not at all: writes it under the name
// `path`.part, taking room for about `bytes` from the disk first (0: no
// estimate), lets `body` write its datasets, closes it and only then gives it
// its name, in place of a file of that name: a run killed while it writes
// leaves no file cut short under the name. A file that cannot be written
// whole is removed with any earlier file of the name, after one line naming
// `who`, the file and why (a full disk with the room it needed, a file size
// limit, a file another program holds), and the file is noted as not
// written. True when the file is whole.
template <class Body>
bool writeWholeFile(const std::string& path, const char* who, double bytes, Body body) {
    QuietHDF5 quiet;
    unwrittenFiles().erase(path);
    const std::string part = path + ".part";
    auto failed = [&](const std::string& reason, bool made) {
        if (made) {
            std::error_code ignored;
            std::filesystem::remove(part, ignored);
            std::filesystem::remove(path, ignored);
        }
        std::cerr << "Error: (" << who << ") " << path << " could not be written: " << reason
                  << (made ? "; the partial file is removed, no file is left." : ".") << std::endl;
        unwrittenFiles()[path] = reason;
        return false;
    };
    // A file another program reads or writes is left to it.
    if (lockedByAnother(path)) return failed("the file is open in another program or run, which holds it locked", false);
    const hid_t file = createHdf5File(part.c_str(), H5F_ACC_TRUNC, H5P_DEFAULT, H5P_DEFAULT);
    if (file < 0) return failed(writeFailureReason(), false);
    // The datasets' values, their checksums and chunk indexes, the library's
    // metadata.
    const double room = bytes > 0.0 ? bytes * (1.0 + 1.0 / 64.0) + 64.0 * 1024.0 : 0.0;
    if (room > 0.0 && !reserveFileRoom(file, room)) {
        const std::string reason = roomShortage(path, room);
        H5Fclose(file);
        return failed(reason, true);
    }
    bool whole = body(file);
    std::string reason = whole ? std::string() : writeFailureReason();
    if (H5Fclose(file) < 0 && whole) {
        whole = false;
        reason = writeFailureReason();
    }
    if (whole && room > 0.0) giveBackFileRoom(part);
    if (whole && std::rename(part.c_str(), path.c_str()) != 0) {
        whole = false;
        reason = std::strerror(errno);
    }
    return whole || failed(reason, true);
}

// A file opened read-only, closed when the reader returns. Its structure is
// read whole as it opens (hdf5_storage::firstUnreadableOf: every object
// opens, no two in the same bytes of the file); `used` lists the datasets
// the reader may read. A file that does not read so is refused, and does
// not count as open.
class InputFile {
public:
    InputFile(const std::string& path, const char* who, const char* layout, const std::vector<std::string>& used)
        : path(path), who(who), layout(layout) {
        id = openHdf5File(path.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT);
        std::string object;
        if (id >= 0) {
            if (const std::string why =
                    hdf5_storage::firstUnreadableOf(id, object, used, hdf5_storage::OtherFiles::followed);
                !why.empty()) {
                refuse((object == "the root group" ? "its root group" : "its dataset \"" + object + "\"") + " " + why);
                H5Fclose(id);
                id = -1;
            }
        } else {
            std::error_code error;
            const auto unwritten = unwrittenFiles().find(path);
            // A folder on the way that the user may not enter hides the
            // file: exists() fails there, which is not "no such file".
            if (const std::string denied = text_file::accessRefusal(path); !denied.empty())
                refuse(denied);
            else if (!std::filesystem::exists(path, error) && unwritten != unwrittenFiles().end())
                refuse("no such file: the statement that was to write it failed above (" + unwritten->second + ")");
            else if (!std::filesystem::exists(path, error))
                refuse("no such file: give the name of a file that exists (a name without a folder is looked for "
                       "in the folder vesk runs in)");
            else if (const std::string why = text_file::whyUnreadable(path); !why.empty())
                // No file (a folder), or one its user may not read.
                refuse(why);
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
    // files of earlier layouts lack). A file whose list of names cannot be
    // read is refused, after a message: it is damaged, not of an earlier
    // layout.
    enum class Holds { yes, no, refused };
    Holds holds(const char* name) const {
        const LinkState there = linkState(id, name);
        if (there == LinkState::present) return Holds::yes;
        if (there == LinkState::absent) return Holds::no;
        refuse(namesUnreadable(name));
        return Holds::refused;
    }

    // One dataset of the layout, read whole after its rank and extents are
    // checked: `extents` gives the expected extent of each dimension (-1 for
    // any); an empty list asks for a single value (rank 0 or one entry of
    // rank 1). False after a message.
    template <class T>
    bool read(const char* name, std::vector<long long> extents, std::vector<T>& values,
              std::vector<hsize_t>* dimsOut = nullptr) {
        const hid_t set =
            hdf5_storage::openDataset(id, name, nullptr, H5P_DEFAULT, hdf5_storage::OtherFiles::followed);
        if (set < 0) {
            // Not there, or there and not to be opened.
            const std::string reason = libraryReason();
            const LinkState there = linkState(id, name);
            if (there == LinkState::absent)
                return refuse("it has no dataset \"" + std::string(name) + "\" that a " + layout + " holds");
            if (there == LinkState::unreadable) return refuse(namesUnreadable(name));
            return refuse("its dataset \"" + std::string(name) + "\" cannot be opened: the file is damaged" +
                          (reason.empty() ? std::string() : " (" + reason + ")"));
        }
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
                std::cerr << "Error: (" << who << ") dataset \"" << name << "\" of " << path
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
            // Its storage agrees with its shape and type before the
            // library reads it (a chunk's extent changed on disk would make
            // the library read past its buffer).
            if (ok) {
                if (const std::string why = hdf5_storage::fault(set); !why.empty())
                    ok = refuse("its dataset \"" + std::string(name) + "\" " + why);
            }
            if (ok && !datasetWritten(set)) {
                std::cerr << "Error: (" << who << ") dataset \"" << name << "\" of " << path
                          << " declares more values than the file holds (it was never written in full)." << std::endl;
                ok = false;
            }
            if (ok) {
                values.assign(static_cast<std::size_t>(count), T{});
                hdf5_storage::Reading reading(set);
                if (count > 0 && H5Dread(set, memoryType<T>(), H5S_ALL, H5S_ALL, H5P_DEFAULT, values.data()) < 0)
                    ok = refuse("its dataset \"" + std::string(name) + "\" " + reading.failure());
            }
            if (ok) ok = digestHolds(set, name, values);
        }
        if (space >= 0) H5Sclose(space);
        H5Dclose(set);
        if (ok && dimsOut != nullptr) *dimsOut = dims;
        return ok;
    }

    bool refuse(const std::string& what) const {
        std::cerr << "Error: (" << who << ") " << path << ": " << what << std::endl;
        return false;
    }

private:
    // The values read against the dataset's digest, where it keeps one: in
    // memory when they were read in the type they are stored in, else read
    // through again in that type.
    template <class T>
    bool digestHolds(hid_t set, const char* name, const std::vector<T>& values) const {
        const HDF5Handle type(H5Dget_type(set), H5Tclose);
        const bool sameType = type.valid() && (H5Tget_class(type) == H5T_FLOAT) == std::is_same_v<T, double>;
        const DigestCheck check = sameType ? checkDigest(set, values.data(), values.size()) : checkDigest(set);
        if (check == DigestCheck::Differs) return refuse(digestRefusal(name));
        if (check == DigestCheck::Unreadable) return unreadable(name);
        return true;
    }
    std::string namesUnreadable(const char* name) const {
        const std::string reason = libraryReason();
        return "its list of datasets cannot be read where it would name \"" + std::string(name) +
               "\": the file is damaged" + (reason.empty() ? std::string() : " (" + reason + ")");
    }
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
