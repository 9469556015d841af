#ifndef VESK_DOMAIN_HDF5FILEBYTES_H
#define VESK_DOMAIN_HDF5FILEBYTES_H

// The bytes of an HDF5 file as they lie on disk, for the checks that read
// the file's structures before the library decodes them (a chunk index, an
// object header, a group's heap of names).
#include <hdf5.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "domain/GuardedFileDriver.h"
#include "domain/HDF5Handle.h"

namespace hdf5_storage {

// The file an object lives in, as the library sees it: the sizes of its
// addresses and lengths, and, where the library reads it through its POSIX
// driver (every file this program opens to read) or through the guarded
// driver over it (every file it writes into), its bytes: those of a file
// open for writing as the library would read them now (the metadata it
// holds changed handed to the driver first, and the writes the driver
// gathers for its next commit laid over those on the disk).
class FileBytes {
public:
    explicit FileBytes(hid_t object) {
        HDF5Handle file(H5Iget_file_id(object), H5Fclose);
        if (!file.valid()) return;
        const Fixed& fixed = fixedOf(file);
        if (!fixed.known) return;
        addressBytes = fixed.addressBytes;
        lengthBytes = fixed.lengthBytes;
        chunkTreeK = fixed.chunkTreeK;
        base = fixed.base;
        guarded = fixed.guarded;
        if (guarded) guardedHandOn(file);
        // (The library reads nothing past the end its superblock gives.)
        haddr_t end = HADDR_UNDEF;
        if (H5Fget_eoa(file, &end) >= 0 && end != HADDR_UNDEF) allocated = end;
        struct stat status {};
        if (fixed.descriptor >= 0 && ::fstat(fixed.descriptor, &status) == 0 && S_ISREG(status.st_mode)) {
            descriptor = fixed.descriptor;
            size = static_cast<hsize_t>(status.st_size);
            if (guarded) size = std::max<hsize_t>(size, guardedEnd(descriptor));
            identity = {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino),
                        static_cast<std::uint64_t>(status.st_size),
                        static_cast<std::uint64_t>(status.st_mtim.tv_sec) * 1000000000u +
                            static_cast<std::uint64_t>(status.st_mtim.tv_nsec)};
        } else {
            size = sizeByName(file);
        }
    }

    bool readable() const { return descriptor >= 0 && addressBytes >= 2 && addressBytes <= 8 && lengthBytes >= 2 && lengthBytes <= 8; }

    // The file's addresses count from its base, past its user block (a
    // block of the file's start that HDF5 leaves to another program: MATLAB
    // keeps 512 bytes there). The library's address of a contiguous block
    // (H5Dget_offset) counts from the file's first byte, for a reader of
    // the file's bytes; its addresses of chunks (H5Dget_chunk_info) count
    // as the file's own do in this library, and from the first byte in
    // others. Each is made an address from the base here: every check and
    // read of this file takes those.
    // The address from the base of a block the library places at `offset`
    // from the file's first byte; false for one inside the user block.
    bool fromStart(haddr_t offset, hsize_t& address) const {
        if (offset < base) return false;
        address = offset - base;
        return true;
    }
    haddr_t chunkAddress(haddr_t address) const {
        if (address == HADDR_UNDEF || base == 0 || !chunkAddressesFromStart()) return address;
        return address >= base ? address - base : HADDR_UNDEF;
    }

    // The bytes the file holds beyond its base, where its addresses count
    // from: an object at `address` of `bytes` lies inside it.
    bool inside(hsize_t address, hsize_t bytes) const {
        if (size == std::numeric_limits<hsize_t>::max()) return true;  // its size cannot be told
        const hsize_t end = std::min<hsize_t>(size > base ? size - base : 0, allocated);
        return address <= end && bytes <= end - address;
    }

    bool read(hsize_t address, std::size_t bytes, unsigned char* out) const {
        if (!readable() || !inside(address, bytes)) return false;
        // A small read goes through the few pages of the file kept here: a
        // header, the nodes and the heap of a group lie close together, on
        // one page or on pages side by side. A page lies on a multiple of
        // its size (or ends where the read does, for one across such a
        // bound), so that a walk that meets the objects from the last one
        // written down takes each page once, as one that meets them from the
        // first does; the page used longest ago gives way to a new one.
        if (bytes <= pageBytes / 4) {
            Page* page = nullptr;
            for (Page& kept : pages)
                if (kept.held > 0 && address >= kept.at && address + bytes <= kept.at + kept.held) page = &kept;
            if (page == nullptr) {
                page = &*std::min_element(pages.begin(), pages.end(),
                                          [](const Page& a, const Page& b) { return a.used < b.used; });
                page->bytes.resize(pageBytes);
                hsize_t start = address - address % pageBytes;
                if (address + bytes > start + pageBytes) start = address + bytes - pageBytes;
                page->at = start;
                page->held = 0;
                const hsize_t end = size == std::numeric_limits<hsize_t>::max() || size < base ? start + pageBytes
                                                                                               : size - base;
                const std::size_t want = static_cast<std::size_t>(std::min<hsize_t>(pageBytes, end - start));
                if (!readRaw(start, want, page->bytes.data())) return false;
                page->held = want;
            }
            page->used = ++reads;
            std::memcpy(out, page->bytes.data() + (address - page->at), bytes);
            return true;
        }
        return readRaw(address, bytes, out);
    }

    unsigned addressBytes = 0, lengthBytes = 0;
    // The most entries of a node of a version-1 B-tree of chunks is twice
    // this (the file's "K" of its chunk trees).
    unsigned chunkTreeK = 32;
    // The file on its disk as it was when this was made (device, inode,
    // size, time of its last change), where its bytes can be read.
    std::array<std::uint64_t, 4> identity{};

private:
    // Whether the library's addresses of chunks count from the file's first
    // byte: told once, by a file made in memory with a user block, whose one
    // chunk the library places and whose bytes show where it lies.
    static bool chunkAddressesFromStart() {
        static const bool fromStart = [] {
            QuietHDF5 quiet;
            constexpr hsize_t block = 512, values = 4;
            const double mark[values] = {1.0e-300, -2.5e+300, 3.75e-200, -4.125e+200};
            HDF5Handle access(H5Pcreate(H5P_FILE_ACCESS), H5Pclose);
            HDF5Handle creation(H5Pcreate(H5P_FILE_CREATE), H5Pclose);
            HDF5Handle layout(H5Pcreate(H5P_DATASET_CREATE), H5Pclose);
            if (!access.valid() || !creation.valid() || !layout.valid() || H5Pset_fapl_core(access, 1 << 16, 0) < 0 ||
                H5Pset_userblock(creation, block) < 0 || H5Pset_chunk(layout, 1, &values) < 0)
                return false;
            HDF5Handle file(H5Fcreate("vesk chunk origin", H5F_ACC_TRUNC, creation, access), H5Fclose);
            HDF5Handle space(H5Screate_simple(1, &values, nullptr), H5Sclose);
            HDF5Handle dataset(file.valid() && space.valid() ? H5Dcreate2(file, "d", H5T_IEEE_F64LE, space, H5P_DEFAULT,
                                                                           layout, H5P_DEFAULT)
                                                              : H5I_INVALID_HID,
                               H5Dclose);
            hsize_t offset[1] = {0}, size = 0;
            unsigned mask = 0;
            haddr_t address = HADDR_UNDEF;
            if (!dataset.valid() || H5Dwrite(dataset, H5T_NATIVE_DOUBLE, H5S_ALL, H5S_ALL, H5P_DEFAULT, mark) < 0 ||
                H5Fflush(file, H5F_SCOPE_LOCAL) < 0 ||
                H5Dget_chunk_info(dataset, space, 0, offset, &mask, &address, &size) < 0)
                return false;
            const ssize_t bytes = H5Fget_file_image(file, nullptr, 0);
            if (bytes <= 0) return false;
            std::vector<unsigned char> image(static_cast<std::size_t>(bytes));
            if (H5Fget_file_image(file, image.data(), image.size()) != bytes) return false;
            // (The image may begin at the superblock or hold the user block.)
            const auto* first = reinterpret_cast<const unsigned char*>(mark);
            const auto* signature = reinterpret_cast<const unsigned char*>("\x89HDF\r\n\x1a\n");
            const auto at = std::search(image.begin(), image.end(), first, first + sizeof mark);
            const auto superblock = std::search(image.begin(), image.end(), signature, signature + 8);
            return at != image.end() && superblock != image.end() && at > superblock &&
                   static_cast<haddr_t>(at - superblock) + block == address;
        }();
        return fromStart;
    }

    // What an open file keeps while it stays open: the sizes of its
    // addresses and lengths, its user block, and the descriptor its POSIX
    // driver reads through (-1 under another driver). A walk makes one of
    // these for every object it checks; the library's property lists that
    // tell them cost more than the check itself, so the last few files are
    // kept here by the identifier the library gives the open file (an
    // identifier stays the file's while it is open and is not given again).
    struct Fixed {
        hid_t file = H5I_INVALID_HID;
        bool known = false;
        unsigned addressBytes = 0, lengthBytes = 0, chunkTreeK = 32;
        hsize_t base = 0;
        int descriptor = -1;
        bool guarded = false;
        std::uint64_t used = 0;
    };
    static const Fixed& fixedOf(hid_t file) {
        thread_local std::array<Fixed, 4> kept;
        thread_local std::uint64_t uses = 0;
        for (Fixed& fixed : kept)
            if (fixed.file == file) {
                fixed.used = ++uses;
                return fixed;
            }
        Fixed& fixed = *std::min_element(kept.begin(), kept.end(),
                                         [](const Fixed& a, const Fixed& b) { return a.used < b.used; });
        fixed = Fixed{};
        fixed.file = file;
        fixed.used = ++uses;
        HDF5Handle creation(H5Fget_create_plist(file), H5Pclose);
        std::size_t address = 0, length = 0;
        hsize_t userBlock = 0;
        if (!creation.valid() || H5Pget_sizes(creation, &address, &length) < 0 ||
            H5Pget_userblock(creation, &userBlock) < 0) {
            fixed.file = H5I_INVALID_HID;  // asked again next time
            return fixed;
        }
        fixed.known = true;
        fixed.addressBytes = static_cast<unsigned>(address);
        fixed.lengthBytes = static_cast<unsigned>(length);
        fixed.base = userBlock;
        unsigned k = 0;
        if (H5Pget_istore_k(creation, &k) >= 0 && k > 0) fixed.chunkTreeK = k;
        HDF5Handle access(H5Fget_access_plist(file), H5Pclose);
        void* handle = nullptr;
        fixed.guarded = access.valid() && usesGuardedDriver(access);
        if (access.valid() && (H5Pget_driver(access) == H5FD_SEC2 || fixed.guarded) &&
            H5Fget_vfd_handle(file, access, &handle) >= 0 && handle != nullptr)
            fixed.descriptor = *static_cast<int*>(handle);
        return fixed;
    }

    static hsize_t sizeByName(hid_t file) {
        const ssize_t length = H5Fget_name(file, nullptr, 0);
        if (length <= 0) return std::numeric_limits<hsize_t>::max();
        std::string name(static_cast<std::size_t>(length) + 1, '\0');
        if (H5Fget_name(file, name.data(), name.size()) < 0) return std::numeric_limits<hsize_t>::max();
        name.resize(static_cast<std::size_t>(length));
        std::error_code error;
        const std::uintmax_t bytes = std::filesystem::file_size(name, error);
        return error ? std::numeric_limits<hsize_t>::max() : static_cast<hsize_t>(bytes);
    }

    bool readRaw(hsize_t address, std::size_t bytes, unsigned char* out) const {
        std::size_t done = 0;
        while (done < bytes) {
            const ssize_t got =
                ::pread(descriptor, out + done, bytes - done, static_cast<off_t>(base + address + done));
            if (got == 0 && guarded) {
                // (Past the disk's end: the gathered writes hold it.)
                std::memset(out + done, 0, bytes - done);
                break;
            }
            if (got <= 0) return false;
            done += static_cast<std::size_t>(got);
        }
        if (guarded) guardedOverlay(descriptor, out, bytes, base + address);
        return true;
    }

    int descriptor = -1;
    bool guarded = false;
    hsize_t base = 0;
    hsize_t allocated = std::numeric_limits<hsize_t>::max();  // the end of the file's space, as its superblock gives it
    hsize_t size = std::numeric_limits<hsize_t>::max();
    static constexpr std::size_t pageBytes = 16384;
    struct Page {
        std::vector<unsigned char> bytes;
        hsize_t at = 0;
        std::size_t held = 0;
        std::uint64_t used = 0;  // the read that last took it
    };
    mutable std::array<Page, 4> pages;
    mutable std::uint64_t reads = 0;
};

inline std::uint64_t littleEndian(const unsigned char* bytes, unsigned count) {
    std::uint64_t value = 0;
    for (unsigned k = count; k-- > 0;) value = (value << 8) | bytes[k];
    return value;
}

inline bool undefinedAddress(const unsigned char* bytes, unsigned count) {
    return std::all_of(bytes, bytes + count, [](unsigned char b) { return b == 0xFF; });
}

// ---- object headers ------------------------------------------------------------

// A block of the file: its address (from the base) and its bytes.
struct Block {
    hsize_t address = 0, bytes = 0;
};

// Each message of an object header: its type, its flags (0x02: the message
// is shared, its body a reference to where it lies), its body and the
// body's bytes; false to stop.
using HeaderMessage =
    std::function<bool(unsigned type, unsigned flags, const unsigned char* body, std::size_t bytes)>;

// The object header at `header` read from the file's bytes, in either
// format (the oldest, or the one that begins "OHDR"), its continuations
// followed: each message handed to `message` until it says stop, and the
// blocks the header takes in the file added to `blocks` where given. False
// where the header is not as the format has it (or `message` stopped), with
// why in `why` (where given; the words that follow the object's name, "has
// an object header that runs past the end of the file") unless `message`
// gave it.
inline bool readHeader(const FileBytes& file, hsize_t header, std::vector<Block>* blocks, const HeaderMessage& message,
                       std::string* why = nullptr) {
    auto fails = [&](const std::string& words) {
        if (why != nullptr) *why = words;
        return false;
    };
    unsigned char prefix[40] = {};
    if (!file.read(header, 16, prefix))
        return fails("has no object header inside the file (at byte " + std::to_string(header) + ")");
    struct Messages {
        hsize_t address, bytes;  // where the messages of a block lie
    };
    std::vector<Messages> chunks;
    const bool second = std::memcmp(prefix, "OHDR", 4) == 0;
    bool creationOrder = false;
    if (second) {
        if (prefix[4] != 2)
            return fails("has an object header of version " + std::to_string(prefix[4]) +
                         ", which the library does not know");
        const unsigned flags = prefix[5];
        const unsigned at = 6 + ((flags & 0x20) != 0 ? 16 : 0) + ((flags & 0x10) != 0 ? 4 : 0);
        const unsigned width = 1u << (flags & 3);
        if (!file.read(header, at + width, prefix)) return fails("has an object header cut short by the end of the file");
        creationOrder = (flags & 0x04) != 0;
        const hsize_t bytes = littleEndian(prefix + at, width);
        chunks.push_back({header + at + width, bytes});
        if (blocks != nullptr) blocks->push_back({header, at + width + bytes + 4});  // its checksum last
    } else {
        if (prefix[0] != 1) return fails("has no object header at its address (byte " + std::to_string(header) + ")");
        const hsize_t bytes = littleEndian(prefix + 8, 4);
        chunks.push_back({header + 16, bytes});
        if (blocks != nullptr) blocks->push_back({header, 16 + bytes});
    }
    for (std::size_t b = 0; b < chunks.size(); ++b) {
        const auto [address, bytes] = chunks[b];
        if (b >= 4096) return fails("has an object header of more blocks than can be read");
        if (bytes > (hsize_t{1} << 24)) return fails("has an object header block of " + std::to_string(bytes) + " bytes");
        std::vector<unsigned char> block(static_cast<std::size_t>(bytes));
        if (!file.read(address, block.size(), block.data()))
            return fails("has an object header that runs past the end of the file");
        std::size_t at = 0, end = block.size();
        if (second && b > 0) {
            if (end < 8 || std::memcmp(block.data(), "OCHK", 4) != 0)
                return fails("has an object header whose continuation is not at its address");
            at = 4;
            end -= 4;
        }
        const std::size_t head = second ? (creationOrder ? 6 : 4) : 8;
        while (at + head <= end) {
            const unsigned type = second ? block[at] : static_cast<unsigned>(littleEndian(&block[at], 2));
            const std::size_t size = static_cast<std::size_t>(littleEndian(&block[at + (second ? 1 : 2)], 2));
            const unsigned flags = block[at + (second ? 3 : 4)];
            const std::size_t body = at + head;
            if (body + size > end)
                return fails("has an object header whose message of type " + std::to_string(type) +
                             " runs past its block");
            if (type == 0x10 && size >= file.addressBytes + file.lengthBytes) {
                Messages more{littleEndian(&block[body], file.addressBytes),
                              littleEndian(&block[body + file.addressBytes], file.lengthBytes)};
                if (std::any_of(chunks.begin(), chunks.end(), [&](const Messages& c) { return c.address == more.address; }))
                    return fails("has an object header whose blocks form a loop");
                chunks.push_back(more);
                if (blocks != nullptr) blocks->push_back({more.address, more.bytes});
            } else if (!message(type, flags, &block[body], size)) {
                return false;
            }
            at = body + size;
        }
    }
    return true;
}

}  // namespace hdf5_storage

#endif
