#include "domain/GuardedFileDriver.h"

#include <cstring>

#include <algorithm>
#include <cstdint>
#include <iostream>
#include <map>
#include <mutex>
#include <string>

#include "domain/HDF5Handle.h"
#include "domain/WriteGuard.h"

namespace {

// The stretches of a file that hold bytes: those it had when opened and
// those written since, merged.
class Stretches {
public:
    bool overlaps(std::uint64_t offset, std::uint64_t size) const {
        auto next = ends.upper_bound(offset);  // the first stretch ending after offset
        return next != ends.end() && next->second < offset + size;
    }
    void add(std::uint64_t offset, std::uint64_t size) {
        if (size == 0) return;
        std::uint64_t from = offset, to = offset + size;
        // Stretches that touch [from, to) are merged into it.
        auto it = ends.lower_bound(from);
        while (it != ends.end() && it->second <= to) {
            from = std::min(from, it->second);
            to = std::max(to, it->first);
            it = ends.erase(it);
        }
        ends.emplace(to, from);
    }

private:
    std::map<std::uint64_t, std::uint64_t> ends;  // end -> start
};

// A file of the guarded driver: the POSIX driver's file it passes every call
// to, and the guard of its writes (for files open for writing).
struct GuardedFile {
    H5FD_t pub;  // filled by the library; first, as the library requires
    H5FD_t* posix = nullptr;
    WriteGuard guard;
    std::mutex writing;
    bool truncate_asked = false;
    Stretches written;
    // The file's name as opened, its descriptor, and why it is written
    // without its guard (empty while guarded, or when only read).
    std::string name;
    int descriptor = -1;
    std::string unguarded;
};

// The files open for writing, by the descriptor the library holds. Never
// destroyed: the library closes the files a program left open in its own
// exit handler, which may run after this file's statics are gone.
std::mutex files_lock;
std::map<int, GuardedFile*>& openFiles() {
    static auto* files = new std::map<int, GuardedFile*>;
    return *files;
}

int descriptorOf(H5FD_t* posix) {
    void* handle = nullptr;
    return H5FDget_vfd_handle(posix, H5P_DEFAULT, &handle) >= 0 && handle != nullptr ? *static_cast<int*>(handle)
                                                                                      : -1;
}

// A guard that ended on its own is said once, in the log: the file is
// written unguarded from then on. Asked between two commits. Of the files
// written through this driver, only the stages' result files record it in
// their attribute "VESK write guard" (the DRM, wave-field, inverse-motion
// and load-case files do not).
void noteGuardEnded(GuardedFile* self) {
    std::string why;
    if (self->guard.gathering() || !self->guard.endedOnItsOwn(why)) return;
    // A file written under its temporary name takes its own name later.
    std::string name = self->name;
    if (name.size() > 5 && name.compare(name.size() - 5, 5, ".part") == 0) name.resize(name.size() - 5);
    self->unguarded = "its guard vesk_guard ended on its own (" + why + ")";
    std::cerr << "Warning: the guard of " << name << " ended on its own (vesk_guard, " << why
              << "): from now on a kill of this run while it writes the file can leave the file unreadable. "
                 "The run goes on; where the file is a stage's result file, its attribute \"VESK write guard\" "
                 "says so."
              << std::endl;
}

GuardedFile* guarded(H5FD_t* file) { return reinterpret_cast<GuardedFile*>(file); }
const GuardedFile* guarded(const H5FD_t* file) { return reinterpret_cast<const GuardedFile*>(file); }

std::once_flag told_unguarded;

H5FD_t* openFile(const char* name, unsigned flags, hid_t fapl, haddr_t maxaddr) {
    const hid_t posix_fapl = H5Pcopy(fapl);
    if (posix_fapl < 0) return nullptr;
    H5FD_t* posix = H5Pset_fapl_sec2(posix_fapl) >= 0 ? H5FDopen(name, flags, posix_fapl, maxaddr) : nullptr;
    H5Pclose(posix_fapl);
    if (posix == nullptr) return nullptr;
    auto* file = new GuardedFile;
    file->posix = posix;
    if (flags & H5F_ACC_RDWR) {
        const haddr_t end = H5FDget_eof(posix, H5FD_MEM_SUPER);
        if (end != HADDR_UNDEF) file->written.add(0, end);
        file->name = name;
        file->descriptor = descriptorOf(posix);
        {
            std::lock_guard<std::mutex> lock(files_lock);
            if (file->descriptor >= 0) openFiles()[file->descriptor] = file;
        }
        std::string why;
        if (!file->guard.start(name, why)) {
            file->unguarded = "written without its guard: " + why;
            std::call_once(told_unguarded, [&] {
                std::cerr << "Warning: HDF5 files are written without the guard that keeps them whole when a kill "
                             "interrupts a write (" << why << "); a run killed while it writes may leave a file that "
                             "does not read whole. Build vesk again (./run) to have it."
                          << std::endl;
            });
        }
    }
    return &file->pub;
}

// The writes gathered since the last commit reach the file, then the
// truncation the library asked for meanwhile (to the end of the room it
// uses: a write gathered past that end went with the room it was for).
herr_t commit(GuardedFile* self, hid_t dxpl, hbool_t closing) {
    herr_t status = 0;
    if (self->guard.gathering()) {
        const bool written = self->guard.commit([&](std::uint64_t offset, std::size_t size, const void* data) {
            const haddr_t end = H5FDget_eoa(self->posix, H5FD_MEM_SUPER);
            if (end == HADDR_UNDEF) return false;
            if (offset >= end) return true;
            const std::size_t kept = static_cast<std::size_t>(std::min<std::uint64_t>(size, end - offset));
            return H5FDwrite(self->posix, H5FD_MEM_SUPER, dxpl, offset, kept, data) >= 0;
        });
        if (!written) status = -1;
    }
    if (self->truncate_asked) {
        self->truncate_asked = false;
        if (H5FDtruncate(self->posix, dxpl, closing) < 0) status = -1;
    }
    return status;
}

herr_t closeFile(H5FD_t* file) {
    GuardedFile* self = guarded(file);
    herr_t status = commit(self, H5P_DEFAULT, true);
    noteGuardEnded(self);
    {
        std::lock_guard<std::mutex> lock(files_lock);
        auto found = openFiles().find(self->descriptor);
        if (found != openFiles().end() && found->second == self) openFiles().erase(found);
    }
    if (H5FDclose(self->posix) < 0) status = -1;
    self->guard.stop();
    delete self;
    return status;
}

int compareFiles(const H5FD_t* a, const H5FD_t* b) { return H5FDcmp(guarded(a)->posix, guarded(b)->posix); }

herr_t queryDriver(const H5FD_t*, unsigned long* flags) {
    static const unsigned long posix_flags = [] {
        unsigned long f = 0;
        if (H5FDdriver_query(H5FD_SEC2, &f) < 0) f = 0;
        return f;
    }();
    if (flags != nullptr) *flags = posix_flags;
    return 0;
}

haddr_t getEoa(const H5FD_t* file, H5FD_mem_t type) { return H5FDget_eoa(guarded(file)->posix, type); }

herr_t setEoa(H5FD_t* file, H5FD_mem_t type, haddr_t address) { return H5FDset_eoa(guarded(file)->posix, type, address); }

haddr_t getEof(const H5FD_t* file, H5FD_mem_t type) {
    const GuardedFile* self = guarded(file);
    const haddr_t end = H5FDget_eof(self->posix, type);
    return end == HADDR_UNDEF ? end : std::max<haddr_t>(end, self->guard.gatheredEnd());
}

herr_t getHandle(H5FD_t* file, hid_t fapl, void** handle) {
    return H5FDget_vfd_handle(guarded(file)->posix, fapl, handle);
}

herr_t readFile(H5FD_t* file, H5FD_mem_t type, hid_t dxpl, haddr_t address, size_t size, void* buffer) {
    GuardedFile* self = guarded(file);
    const herr_t status = H5FDread(self->posix, type, dxpl, address, size, buffer);
    if (status >= 0 && self->guard.gathering()) self->guard.overlay(buffer, size, address);
    return status;
}

// Metadata, and values written where the file holds bytes already, are
// gathered for the commit at the end of the flush; values written to new
// room go to the file at once (nothing on disk points to them before that
// commit).
herr_t writeFile(H5FD_t* file, H5FD_mem_t type, hid_t dxpl, haddr_t address, size_t size, const void* buffer) {
    GuardedFile* self = guarded(file);
    if (!self->guard.running()) return H5FDwrite(self->posix, type, dxpl, address, size, buffer);
    std::lock_guard<std::mutex> lock(self->writing);
    const bool in_place = type != H5FD_MEM_DRAW || self->written.overlaps(address, size);
    self->written.add(address, size);
    if (in_place) {
        if (self->guard.gather(buffer, size, address)) return 0;
        // No memory to gather it in: what is gathered goes first.
        if (commit(self, dxpl, false) < 0) return -1;
    }
    return H5FDwrite(self->posix, type, dxpl, address, size, buffer);
}

// A flush of guardedHandOn(), on this thread: its writes stay gathered.
thread_local bool handing_on = false;

// The library's flush ends here: what it gathered is committed.
herr_t flushFile(H5FD_t* file, hid_t dxpl, hbool_t closing) {
    GuardedFile* self = guarded(file);
    if (handing_on && !closing) return 0;
    herr_t status;
    {
        std::lock_guard<std::mutex> lock(self->writing);
        status = commit(self, dxpl, closing);
        noteGuardEnded(self);
    }
    return H5FDflush(self->posix, dxpl, closing) < 0 ? -1 : status;
}

// Asked in the middle of a flush, before the last of its metadata: done
// after the commit.
herr_t truncateFile(H5FD_t* file, hid_t dxpl, hbool_t closing) {
    GuardedFile* self = guarded(file);
    std::lock_guard<std::mutex> lock(self->writing);
    if (self->guard.gathering()) {
        self->truncate_asked = true;
        return 0;
    }
    return H5FDtruncate(self->posix, dxpl, closing);
}

herr_t lockFile(H5FD_t* file, hbool_t rw) { return H5FDlock(guarded(file)->posix, rw); }

herr_t unlockFile(H5FD_t* file) { return H5FDunlock(guarded(file)->posix); }

const H5FD_class_t guarded_class = {
    "vesk_guarded",                         // name
    (static_cast<haddr_t>(1) << 63) - 1,    // maxaddr: that of the POSIX driver
    H5F_CLOSE_WEAK,                         // fc_degree
    nullptr,                                // terminate
    nullptr, nullptr, nullptr,              // no driver information in the superblock
    0, nullptr, nullptr, nullptr,           // no settings of its own
    0, nullptr, nullptr,                    // nor transfer settings
    openFile, closeFile, compareFiles, queryDriver,
    nullptr,                                // get_type_map
    nullptr, nullptr,                       // alloc, free: the library's own
    getEoa, setEoa, getEof, getHandle, readFile, writeFile, flushFile, truncateFile, lockFile, unlockFile,
    H5FD_FLMAP_DICHOTOMY,
};

hid_t driverId() {
    static hid_t id = -1;
    static std::mutex registering;
    std::lock_guard<std::mutex> lock(registering);
    // Registered again after the library was closed and opened anew.
    if (id < 0 || H5Iis_valid(id) <= 0) id = H5FDregister(&guarded_class);
    return id;
}

}  // namespace

bool setGuardedFileDriver(hid_t fapl) {
    const hid_t id = driverId();
    return id >= 0 && H5Pset_driver(fapl, id, nullptr) >= 0;
}

std::string unguardedReason(hid_t file) {
    void* handle = nullptr;
    if (H5Fget_vfd_handle(file, H5P_DEFAULT, &handle) < 0 || handle == nullptr) return {};
    std::lock_guard<std::mutex> lock(files_lock);
    const auto found = openFiles().find(*static_cast<int*>(handle));
    return found == openFiles().end() ? std::string() : found->second->unguarded;
}

bool usesGuardedDriver(hid_t fapl) {
    const hid_t driver = H5Pget_driver(fapl);
    return driver >= 0 && driver == driverId();
}

void guardedHandOn(hid_t file) {
    // (Where the library cannot flush now, inside an iteration that holds
    // its nodes, the reader reads what the driver has.)
    QuietHDF5 quiet;
    unsigned intent = 0;
    HDF5Handle access(H5Fget_access_plist(file), H5Pclose);
    if (!access.valid() || !usesGuardedDriver(access) || H5Fget_intent(file, &intent) < 0 ||
        (intent & H5F_ACC_RDWR) == 0)
        return;
    handing_on = true;
    H5Fflush(file, H5F_SCOPE_LOCAL);
    handing_on = false;
}

void guardedOverlay(int descriptor, void* buffer, std::size_t size, std::uint64_t offset) {
    std::lock_guard<std::mutex> lock(files_lock);
    const auto found = openFiles().find(descriptor);
    if (found == openFiles().end() || found->second == nullptr) return;
    GuardedFile* self = found->second;
    std::lock_guard<std::mutex> writing(self->writing);
    if (self->guard.gathering()) self->guard.overlay(buffer, size, offset);
}

std::uint64_t guardedEnd(int descriptor) {
    std::lock_guard<std::mutex> lock(files_lock);
    const auto found = openFiles().find(descriptor);
    if (found == openFiles().end() || found->second == nullptr) return 0;
    std::lock_guard<std::mutex> writing(found->second->writing);
    return found->second->guard.gathering() ? found->second->guard.gatheredEnd() : 0;
}

hid_t guardedFileAccess() {
    const hid_t fapl = H5Pcreate(H5P_FILE_ACCESS);
    if (fapl >= 0) setGuardedFileDriver(fapl);
    return fapl;
}

int guardedCommitUnderWay(const char* name) {
    if (!files_lock.try_lock()) return -1;
    // (A file written under its temporary name took its own name since.)
    const std::size_t length = std::strlen(name);
    int under_way = 0;
    for (const auto& entry : openFiles()) {
        const GuardedFile* file = entry.second;
        if (file == nullptr || !file->guard.committing()) continue;
        const std::string& opened = file->name;
        if (opened.compare(0, std::string::npos, name) == 0 ||
            (opened.size() == length + 5 && opened.compare(0, length, name) == 0 &&
             opened.compare(length, 5, ".part") == 0))
            under_way = 1;
    }
    files_lock.unlock();
    return under_way;
}
