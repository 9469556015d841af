#include "commands/file_rewrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <system_error>
#include <utility>

#include "commands/helpers.h"
#include "domain/HDF5Digest.h"
#include "domain/HDF5Handle.h"
#include "domain/HDF5Storage.h"
#include "numerics/StopRequest.h"
#include "stochastic/Hdf5Datasets.h"

namespace {

// The new files that exist, removed when the process ends before they were
// put in place or removed: at the end of a run for a stop request (exit) or
// inside a call it cannot leave (quick_exit, from the watchdog's thread,
// while the run's thread is held elsewhere).
struct Unfinished {
    std::mutex lock;
    std::vector<std::string> paths;
};
Unfinished& unfinished() {
    static Unfinished* files = new Unfinished;  // lives past the static objects' end
    return *files;
}
void removeUnfinished() {
    Unfinished& files = unfinished();
    if (!files.lock.try_lock()) return;
    for (const std::string& path : files.paths) ::unlink(path.c_str());
    files.paths.clear();
    files.lock.unlock();
}
void noteUnfinished(const std::string& path) {
    static const bool registered = (std::atexit(removeUnfinished), std::at_quick_exit(removeUnfinished), true);
    (void)registered;
    std::lock_guard<std::mutex> held(unfinished().lock);
    unfinished().paths.push_back(path);
}
void forgetUnfinished(const std::string& path) {
    std::lock_guard<std::mutex> held(unfinished().lock);
    auto& paths = unfinished().paths;
    paths.erase(std::remove(paths.begin(), paths.end(), path), paths.end());
}

// The file a name stands for: a symbolic link followed to the file it names
// (which may not exist yet), link after link.
std::string followLinks(const std::string& name) {
    namespace fs = std::filesystem;
    fs::path at = name;
    std::error_code error;
    for (int hop = 0; hop < 40 && fs::is_symlink(fs::symlink_status(at, error)); ++hop) {
        const fs::path to = fs::read_symlink(at, error);
        if (error) break;
        at = to.is_absolute() ? to : at.parent_path() / to;
    }
    return at.string();
}

bool variableLength(hid_t type) {
    return H5Tdetect_class(type, H5T_VLEN) > 0 || (H5Tget_class(type) == H5T_STRING && H5Tis_variable_str(type) > 0);
}

// The digest of a block of values read (texts by their bytes, each ended).
std::uint64_t blockDigest(const std::vector<unsigned char>& values, bool texts, std::size_t count) {
    ContentDigest digest;
    std::uint64_t at = 0;
    auto addBytes = [&](const unsigned char* bytes, std::size_t n) {
        for (std::size_t k = 0; k < n; k += 8) {
            std::uint64_t word = 0;
            std::memcpy(&word, bytes + k, std::min<std::size_t>(8, n - k));
            digest.add(at++, word);
        }
    };
    if (!texts) {
        addBytes(values.data(), values.size());
        return digest.value();
    }
    const char* const* strings = reinterpret_cast<const char* const*>(values.data());
    for (std::size_t k = 0; k < count; ++k) {
        // (An absent text and an empty one differ.)
        digest.add(at++, strings[k] == nullptr ? 0 : 1);
        if (strings[k] != nullptr)
            addBytes(reinterpret_cast<const unsigned char*>(strings[k]), std::strlen(strings[k]) + 1);
    }
    return digest.value();
}

// Whether the dataset `made` of the new file holds what `original` holds in
// the file it was copied from: its type, its extents and its values, read
// through the library in slabs of about a million values (slabsOf()).
// "" or why not, in words that follow the dataset's name; `unreadableBefore`
// set where the values that do not read did not read in the file before the
// write either (no damage of the write's, but no file that reads whole).
// `made` the same as `original` (the source before the work): its values
// read once, and each block's digest or failure kept in `record` where
// given. `recorded`: what such a read kept of `original`, which its values
// are compared with in place of reading them again.
std::string sameAsBefore(hid_t made, hid_t original, bool& unreadableBefore, FileRewrite::Blocks* record = nullptr,
                         const FileRewrite::Blocks* recorded = nullptr) {
    std::vector<hsize_t> places, placesBefore;
    const std::string fault = hdf5_storage::fault(made, places);
    const std::string faultBefore = hdf5_storage::fault(original, placesBefore);
    if (!fault.empty()) return fault == faultBefore ? std::string() : fault;
    if (places != placesBefore)
        return "stores its values at other places of its chunk grid than before the write: the file is damaged";
    QuietHDF5 quiet;
    HDF5Handle madeType(H5Dget_type(made), H5Tclose), type(H5Dget_type(original), H5Tclose);
    HDF5Handle madeSpace(H5Dget_space(made), H5Sclose), space(H5Dget_space(original), H5Sclose);
    if (!madeType.valid() || !madeSpace.valid()) return "cannot be opened: the file is damaged";
    if (!type.valid() || !space.valid()) return hdf5_storage::readThrough(made);
    if (H5Tequal(madeType, type) <= 0) return "is stored as another type than before the write: the file is damaged";
    const int rank = H5Sget_simple_extent_ndims(space);
    hsize_t dims[H5S_MAX_RANK] = {}, madeDims[H5S_MAX_RANK] = {};
    if (rank < 0 || rank != H5Sget_simple_extent_ndims(madeSpace) ||
        H5Sget_simple_extent_dims(space, dims, nullptr) < 0 || H5Sget_simple_extent_dims(madeSpace, madeDims, nullptr) < 0 ||
        !std::equal(dims, dims + rank, madeDims))
        return "has other extents than before the write: the file is damaged";
    if (H5Sget_simple_extent_type(space) == H5S_NULL) return "";
    HDF5Handle native(H5Tget_native_type(type, H5T_DIR_DEFAULT), H5Tclose);
    const std::size_t size = native.valid() ? H5Tget_size(native) : 0;
    // Values of variable length other than texts are read through.
    const bool texts = native.valid() && H5Tget_class(native) == H5T_STRING && H5Tis_variable_str(native) > 0;
    if (size == 0 || (variableLength(native) && !texts)) return hdf5_storage::readThrough(made);
    hsize_t rowValues = 1;
    for (int d = 1; d < rank; ++d) rowValues *= dims[d];
    const hsize_t rows = rank > 0 ? dims[0] : 1;
    if (rowValues == 0 || rows == 0) return "";
    // The blocks compared: slabs in the order the file stores the values;
    // or, where the dataset stores chunks at few places of its grid, each
    // chunk it stores (at the same places in both files).
    std::vector<std::pair<std::vector<hsize_t>, std::vector<hsize_t>>> blocks;
    if (!places.empty()) {
        HDF5Handle creation(H5Dget_create_plist(made), H5Pclose);
        std::vector<hsize_t> chunk(static_cast<std::size_t>(rank));
        H5Pget_chunk(creation, rank, chunk.data());
        for (std::size_t k = 0; k < places.size(); k += static_cast<std::size_t>(rank)) {
            std::vector<hsize_t> start(places.begin() + static_cast<std::ptrdiff_t>(k),
                                       places.begin() + static_cast<std::ptrdiff_t>(k) + rank),
                count(static_cast<std::size_t>(rank));
            for (int d = 0; d < rank; ++d) count[d] = std::min(chunk[d], dims[d] - std::min(dims[d], start[d]));
            blocks.emplace_back(std::move(start), std::move(count));
        }
    } else {
        for (hdf5_storage::Slab& slab : hdf5_storage::slabsOf(made))
            blocks.emplace_back(std::move(slab.start), std::move(slab.count));
    }
    // A dataset asked of itself (the file before the statement's work) is
    // read once: what install() would find of it. One whose blocks were
    // kept from that read is read in the new file only.
    if (recorded != nullptr && recorded->size() != blocks.size()) recorded = nullptr;
    const bool alone = made == original || recorded != nullptr;
    if (record != nullptr) record->clear();
    std::vector<unsigned char> mine, theirs;
    std::size_t blockNumber = 0;
    for (auto& [start, count] : blocks) {
        const FileRewrite::Block* kept = recorded != nullptr ? &(*recorded)[blockNumber] : nullptr;
        ++blockNumber;
        std::size_t n = 1;
        for (int d = 0; d < rank; ++d) n *= static_cast<std::size_t>(count[d]);
        if (n == 0) {
            if (record != nullptr) record->push_back({});
            continue;
        }
        mine.assign(n * size, 0);
        theirs.assign(alone ? 0 : n * size, 0);
        HDF5Handle memory(rank > 0 ? H5Screate_simple(rank, count.data(), nullptr) : H5Screate(H5S_SCALAR), H5Sclose);
        for (hid_t s : {hid_t(space), hid_t(madeSpace)})
            if (rank > 0 && H5Sselect_hyperslab(s, H5S_SELECT_SET, start.data(), nullptr, count.data(), nullptr) < 0)
                return "cannot be read: the file is damaged";
        // (Both were checked above: each block is read as the library
        // reads it, every compressed chunk within its bound.)
        bool bounded = true;  // whether each read that failed was stopped by the bound of a chunk the library reads
        auto readBlock = [&](hid_t set, hid_t fileSpace, void* values) {
            hdf5_storage::Reading reading(set);
            if (H5Dread(set, native, memory, rank > 0 ? fileSpace : H5S_ALL, H5P_DEFAULT, values) >= 0)
                return std::string();
            bounded = bounded && reading.refusedByBound();
            return reading.failure();
        };
        const std::string why = readBlock(made, madeSpace, mine.data());
        const std::string before = kept != nullptr ? kept->failure
                                   : alone         ? why
                                                   : readBlock(original, space, theirs.data());
        if (kept != nullptr && before.empty() && why.empty() && kept->digest != blockDigest(mine, texts, n)) {
            if (texts) H5Dvlen_reclaim(native, memory, H5P_DEFAULT, mine.data());
            return "does not hold the values it held before the write: the file is damaged";
        }
        if (record != nullptr) record->push_back({why.empty() ? blockDigest(mine, texts, n) : 0, why});
        if (!why.empty() || !before.empty()) {
            // A read that failed after some chunks holds the texts of those
            // (the rest of the block is as it was set, empty): each is freed.
            if (texts) {
                H5Dvlen_reclaim(native, memory, H5P_DEFAULT, mine.data());
                if (!alone) H5Dvlen_reclaim(native, memory, H5P_DEFAULT, theirs.data());
            }
            // The same failure as before the write: a chunk that this
            // program's bound refuses in both and the library itself reads
            // (a stream that expands past its chunk's bytes, or short of
            // them) is no value the write changed; else the file given holds
            // values that no program reads (a stream that does not decode),
            // and a file put in place must read whole (the file given is
            // left as it was).
            if (why == before && bounded) continue;
            if (why == before) {
                unreadableBefore = true;
                return why;
            }
            return why.empty() ? "reads, where it did not read before the write: the file is damaged" : why;
        }
        bool same = true;
        if (alone) {
            if (texts) H5Dvlen_reclaim(native, memory, H5P_DEFAULT, mine.data());
        } else if (texts) {
            const char* const* a = reinterpret_cast<const char* const*>(mine.data());
            const char* const* b = reinterpret_cast<const char* const*>(theirs.data());
            for (std::size_t k = 0; same && k < n; ++k)
                same = (a[k] == nullptr) == (b[k] == nullptr) && (a[k] == nullptr || std::strcmp(a[k], b[k]) == 0);
            H5Dvlen_reclaim(native, memory, H5P_DEFAULT, mine.data());
            H5Dvlen_reclaim(native, memory, H5P_DEFAULT, theirs.data());
        } else {
            same = mine == theirs;
        }
        if (!same) return "does not hold the values it held before the write: the file is damaged";
    }
    return "";
}

std::string withoutRoot(const std::string& path) { return !path.empty() && path[0] == '/' ? path.substr(1) : path; }

}  // namespace

FileRewrite::FileRewrite(std::string target, std::string source)
    : target(std::move(target)), source(std::move(source)) {
    if (this->source.empty()) this->source = this->target;
}

FileRewrite::~FileRewrite() {
    if (installed || writing.empty()) return;
    if (inPlace()) {
        giveBackFileRoom(writing);
        return;
    }
    std::error_code ignored;
    std::filesystem::remove(writing, ignored);
    forgetUnfinished(writing);
}

std::string FileRewrite::begin(bool inPlaceAllowed, const Changes* planned) {
    resolved = followLinks(target);
    struct stat status {};
    const bool exists = ::stat(resolved.c_str(), &status) == 0;
    existed = exists;
    if (exists) {
        if (!S_ISREG(status.st_mode)) return "is not a file";
        if (::access(resolved.c_str(), W_OK) != 0)
            return std::string("cannot be written (") + std::strerror(errno) + ")";
        // (As the library locks a file it has open.)
        if (stochastic_hdf5::lockedByAnother(resolved))
            return "is open in another program or run, which holds it locked";
    }
    const std::string partial = resolved + ".partial";
    const int probe = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (probe < 0) {
        const int code = errno;
        if (inPlaceAllowed && exists && (code == EACCES || code == EPERM || code == EROFS)) {
            // Written in place: a dataset that does not read is told before
            // the work all the same (the writes would go into a damaged file).
            if (planned != nullptr)
                if (std::string why = sourceUnreadable(*planned); !why.empty()) return why;
            writing = target;
            return "";
        }
        return "cannot be written: no file can be made beside it, as " + partial + " (" + std::strerror(code) + ")";
    }
    ::close(probe);
    if (planned != nullptr && exists)
        if (std::string why = sourceUnreadable(*planned); !why.empty()) {
            ::unlink(partial.c_str());
            return why;
        }
    writing = partial;
    noteUnfinished(writing);
    if (std::string why = h5cxx::copy_bytes(source, writing); !why.empty()) return "cannot be written: " + why;
    return "";
}

std::string FileRewrite::sourceUnreadable(const Changes& planned) {
    QuietHDF5 quiet;
    HDF5Handle before(openHdf5File(source.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT), H5Fclose);
    // (A file that does not open, or whose structure does not read, is the
    // statement's own check's to tell.)
    if (!before.valid()) return "";
    std::set<std::string> changed;
    for (const std::string& path : planned.written) changed.insert(withoutRoot(path));
    for (const std::string& path : planned.removed) changed.insert(withoutRoot(path));
    std::string name;
    const std::string why = hdf5_storage::firstUnreadable(
        before, name,
        [&](const std::string& path, hid_t set) -> std::string {
            if (changed.count(path) != 0) return "";
            bool unreadable = false;
            Blocks blocks;
            std::string why = sameAsBefore(set, set, unreadable, &blocks);
            // (The blocks of a path met under a second name are those of
            // the first; install() reads each name the walk meets.)
            if (why.empty()) sourceBlocks.emplace(path, std::move(blocks));
            return why;
        },
        planned.used.empty() ? nullptr : &planned.used);
    if (why.empty()) return "";
    return "holds a dataset that does not read: " + (name == "/" ? std::string("the root group") : name) + " " + why +
           ": give the file with that dataset whole";
}

std::string FileRewrite::install(const Changes& changes) {
    const std::string why = installing(changes);
    if (!why.empty() && !inPlace()) {
        std::error_code ignored;
        std::filesystem::remove(writing, ignored);
        forgetUnfinished(writing);
    }
    return why;
}

std::string FileRewrite::installing(const Changes& changes) {
    giveBackFileRoom(writing);
    if (inPlace()) {
        installed = true;
        return "";
    }
    const std::string kept = existed ? "; " + target + " is left as it was" : "; no file " + target + " is made";
    if (stop_request::pending != 0) return "the run is asked to end before the file written was put in place" + kept;

    // The new file read whole, the file it was copied from beside it.
    {
        QuietHDF5 quiet;
        HDF5Handle made(openHdf5File(writing.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT), H5Fclose);
        HDF5Handle before(openHdf5File(source.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT), H5Fclose);
        // The file it was copied from read whole before the writes: they
        // went through a structure of it that its reads pass over.
        // Whether what does not read did not read in the file given either.
        bool unreadableBefore = false;
        auto notWhole = [&](const std::string& what) {
            if (unreadableBefore)
                return "the file as written beside " + target + " (" + writing + ", removed again) does not read whole: " +
                       what + ", as in " + source + " itself before the write" + kept +
                       ": give the file with that dataset whole";
            return "the file as written beside " + target + " (" + writing + ", removed again) does not read whole: " +
                   what + kept + ": " + structureRefusesWrites(source, "");
        };
        if (!made.valid()) return notWhole("it does not open (" + libraryReason() + ")");
        const std::vector<std::string>* used = changes.used.empty() ? nullptr : &changes.used;
        // The datasets of the file before the write, by each of their names
        // (its walk passed it before the statement wrote).
        std::set<std::string> held;
        std::string name;
        if (!before.valid() ||
            !hdf5_storage::firstUnreadable(
                 before, name, [&](const std::string& path, hid_t) { return held.insert(path), std::string(); }, used)
                 .empty())
            return "the file it was made from (" + source + ") no longer reads" + kept;
        std::set<std::string> written, removed, visited;
        for (const std::string& path : changes.written) written.insert(withoutRoot(path));
        for (const std::string& path : changes.removed) removed.insert(withoutRoot(path));
        // The datasets written by their objects: the walk may meet one under
        // another of its names (a hard link to it, a second name of a group
        // on its way), which holds what was written.
        // (Asked only of headers that pass the checks: the walk below
        // refuses the file otherwise.)
        std::map<haddr_t, std::string> writtenObjects;
        if (hdf5_storage::headersFault(made).empty())
            for (const std::string& path : written) {
                H5O_info_t info{};
                if (H5Oget_info_by_name2(made, path.c_str(), &info, H5O_INFO_BASIC, H5P_DEFAULT) >= 0)
                    writtenObjects.emplace(info.addr, path);
            }
        const std::string why = hdf5_storage::firstUnreadable(
            made, name, [&](const std::string& met, hid_t set) -> std::string {
                std::string path = met;
                H5O_info_t info{};
                if (written.count(path) == 0 && !writtenObjects.empty() &&
                    H5Oget_info2(set, &info, H5O_INFO_BASIC) >= 0)
                    if (const auto at = writtenObjects.find(info.addr); at != writtenObjects.end()) path = at->second;
                visited.insert(met);
                visited.insert(path);
                if (written.count(path) != 0) {
                    if (std::string fault = hdf5_storage::fault(set); !fault.empty()) return fault;
                    if (changes.readBack) return changes.readBack(path, set);
                    std::string reason;
                    switch (checkDigest(set, &reason)) {
                    case DigestCheck::Matches: return "";
                    case DigestCheck::Absent: return hdf5_storage::readThrough(set);
                    case DigestCheck::Differs: return "does not hold the values written into it: the file is damaged";
                    case DigestCheck::Unreadable: return hdf5_storage::unreadable(reason);
                    }
                }
                if (held.count(path) == 0) return hdf5_storage::readThrough(set);
                HDF5Handle original(hdf5_storage::openDataset(before, path.c_str()), H5Dclose);
                if (!original.valid()) return hdf5_storage::readThrough(set);
                const auto kept = sourceBlocks.find(path);
                return sameAsBefore(set, original, unreadableBefore, nullptr,
                                    kept == sourceBlocks.end() ? nullptr : &kept->second);
            },
            used);
        if (!why.empty()) return notWhole((name == "/" ? std::string("the root group") : name) + " " + why);
        for (const std::string& path : written)
            if (visited.count(path) == 0) return notWhole(path + ", which the statement wrote, is not in it");
        for (const std::string& path : held)
            if (written.count(path) == 0 && removed.count(path) == 0 && visited.count(path) == 0)
                return notWhole(path + ", which the file held before, is not in it");
    }
    if (stop_request::pending != 0) return "the run is asked to end before the file written was put in place" + kept;

    // The new file takes the target's mode, owner and group; it takes its
    // place by a rename where that keeps what the target is, else its
    // bytes are copied over the target.
    struct stat status {};
    bool copyOver = false;
    if (::stat(resolved.c_str(), &status) == 0) {
        copyOver = status.st_nlink > 1;
        const int fd = ::open(writing.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat mine {};
        if (fd < 0 || ::fstat(fd, &mine) != 0 || ::fchmod(fd, status.st_mode & 07777) != 0 ||
            ((mine.st_uid != status.st_uid || mine.st_gid != status.st_gid) &&
             ::fchown(fd, status.st_uid, status.st_gid) != 0))
            copyOver = true;
        if (fd >= 0) ::close(fd);
        const int held = ::open(resolved.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (held >= 0) {
            const ssize_t attributes = ::flistxattr(held, nullptr, 0);
            copyOver = copyOver || attributes > 0;
            ::close(held);
        }
    }
    if (!copyOver) {
        if (std::rename(writing.c_str(), resolved.c_str()) != 0)
            return "the file written cannot be put in place of " + target + " (" + std::strerror(errno) + ")" + kept;
        forgetUnfinished(writing);
        installed = true;
        return "";
    }
    backup = resolved + ".backup";
    std::error_code ignored;
    if (std::string why = h5cxx::copy_bytes(resolved, backup); !why.empty()) {
        std::filesystem::remove(backup, ignored);
        return "its bytes cannot be kept aside while the file written is copied over it (" + why + ")" + kept;
    }
    if (std::string why = h5cxx::copy_bytes(writing, resolved, true); !why.empty()) {
        if (std::string back = h5cxx::copy_bytes(backup, resolved, true); !back.empty())
            return "the file written cannot be copied over " + target + " (" + why +
                   "), nor can its earlier bytes be put back (" + back + "): they are kept in " + backup;
        std::filesystem::remove(backup, ignored);
        return "the file written cannot be copied over " + target + " (" + why + ")" + kept;
    }
    std::filesystem::remove(backup, ignored);
    std::filesystem::remove(writing, ignored);
    forgetUnfinished(writing);
    installed = true;
    return "";
}
