#include "domain/HDF5Storage.h"

#include <libdeflate.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <vector>

#include "domain/HDF5Handle.h"

namespace hdf5_storage {

namespace {

// The most bytes a count of values may take: far more than any file holds,
// and far from the wrap of a 64-bit count.
constexpr hsize_t mostBytes = hsize_t{1} << 60;

std::string extentText(int rank, const hsize_t* extent) {
    if (rank == 0) return "1";
    std::string text;
    for (int d = 0; d < rank; ++d) text += (d > 0 ? " x " : "") + std::to_string(extent[d]);
    return text;
}

std::string plural(hsize_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// The size of the file that holds `object` on disk, or the largest count
// where it cannot be told.
hsize_t fileBytes(hid_t object) {
    const ssize_t length = H5Fget_name(object, nullptr, 0);
    if (length <= 0) return std::numeric_limits<hsize_t>::max();
    std::string name(static_cast<std::size_t>(length) + 1, '\0');
    if (H5Fget_name(object, name.data(), name.size()) < 0) return std::numeric_limits<hsize_t>::max();
    name.resize(static_cast<std::size_t>(length));
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(name, error);
    return error ? std::numeric_limits<hsize_t>::max() : static_cast<hsize_t>(size);
}

// What is wrong with a type for a numeric read, or "".
std::string typeFault(hid_t type) {
    const H5T_class_t kind = H5Tget_class(type);
    const std::size_t size = H5Tget_size(type);
    if (kind < 0 || size == 0) return "has a type the library cannot tell";
    if (kind == H5T_INTEGER) {
        const bool plain = (size == 1 || size == 2 || size == 4 || size == 8) && H5Tget_offset(type) == 0 &&
                           H5Tget_precision(type) == 8 * size;
        if (!plain)
            return "holds integers of a form no program writes (" + std::to_string(size) + " bytes, " +
                   std::to_string(H5Tget_precision(type)) + " bits of them used, from bit " +
                   std::to_string(H5Tget_offset(type)) + ")";
    } else if (kind == H5T_FLOAT) {
        const hid_t ieee[] = {H5T_IEEE_F32LE, H5T_IEEE_F32BE, H5T_IEEE_F64LE, H5T_IEEE_F64BE};
        if (std::none_of(std::begin(ieee), std::end(ieee), [&](hid_t t) { return H5Tequal(type, t) > 0; }))
            return "holds floating-point numbers of a form no program writes (" + std::to_string(size) +
                   " bytes, not an IEEE single or double)";
    }
    return "";
}

// The filters of a dataset's pipeline, in the order a writer applies them.
struct Filters {
    std::vector<H5Z_filter_t> ids;
    bool readable(std::string& why) const {
        for (H5Z_filter_t id : ids)
            if (id < 0) {
                why = "names a filter the library cannot tell";
                return false;
            }
        return true;
    }
};

Filters filtersOf(hid_t creation) {
    Filters filters;
    const int count = H5Pget_nfilters(creation);
    for (int i = 0; i < count && i < 32; ++i) {
        unsigned flags = 0, config = 0;
        std::size_t values = 0;
        filters.ids.push_back(H5Pget_filter2(creation, static_cast<unsigned>(i), &flags, &values, nullptr, 0,
                                             nullptr, &config));
    }
    if (count < 0 || count > 32) filters.ids.push_back(-1);
    return filters;
}

// The bytes a stored chunk comes to once the library has undone its filters
// (those its mask does not skip), as far as that can be told: `known` false
// where a filter of unknown output stands in the way. `raw` holds the stored
// bytes when a compressed chunk is to be decompressed to tell (empty
// otherwise: its size is `stored`).
struct Decoded {
    bool known = true;
    bool damaged = false;
    hsize_t bytes = 0;
};

Decoded decodedSize(const Filters& filters, unsigned mask, hsize_t stored, std::vector<unsigned char>* raw,
                    hsize_t chunkBytes) {
    Decoded out;
    out.bytes = stored;
    std::size_t begin = 0, end = raw != nullptr ? raw->size() : 0;
    bool bytesAtHand = raw != nullptr;
    for (std::size_t k = filters.ids.size(); k-- > 0;) {
        if (k < 32 && (mask & (1u << k)) != 0) continue;
        switch (filters.ids[k]) {
            case H5Z_FILTER_FLETCHER32:
                if (out.bytes < 4) {
                    out.damaged = true;
                    return out;
                }
                out.bytes -= 4;
                if (bytesAtHand) end -= 4;
                break;
            case H5Z_FILTER_SHUFFLE:
                // The same bytes in another order: the bytes at hand are no
                // longer those a later filter undoes.
                bytesAtHand = false;
                break;
            case H5Z_FILTER_DEFLATE: {
                if (!bytesAtHand) {
                    out.known = false;
                    return out;
                }
                // One byte of room beyond a chunk tells a stream that holds
                // more than a chunk from one that holds a chunk.
                std::vector<unsigned char> inflated(static_cast<std::size_t>(chunkBytes) + 1);
                std::unique_ptr<libdeflate_decompressor, void (*)(libdeflate_decompressor*)> decompressor(
                    libdeflate_alloc_decompressor(), libdeflate_free_decompressor);
                std::size_t produced = 0;
                const libdeflate_result result =
                    decompressor == nullptr
                        ? LIBDEFLATE_BAD_DATA
                        : libdeflate_zlib_decompress(decompressor.get(), raw->data() + begin, end - begin,
                                                     inflated.data(), inflated.size(), &produced);
                if (result == LIBDEFLATE_INSUFFICIENT_SPACE) {
                    out.bytes = chunkBytes + 1;
                    bytesAtHand = false;
                    break;
                }
                if (result != LIBDEFLATE_SUCCESS) {
                    out.damaged = true;
                    return out;
                }
                out.bytes = produced;
                inflated.resize(produced);
                raw->swap(inflated);
                begin = 0;
                end = raw->size();
                break;
            }
            default:
                out.known = false;
                return out;
        }
    }
    return out;
}

std::string chunkedFault(hid_t dataset, hid_t creation, int rank, const hsize_t* dims, const hsize_t* maxdims,
                         std::size_t typeSize) {
    hsize_t chunk[H5S_MAX_RANK] = {};
    if (rank < 1 || H5Pget_chunk(creation, H5S_MAX_RANK, chunk) != rank)
        return "stores its " + extentText(rank, dims) + " values in chunks of another rank";
    hsize_t chunkBytes = typeSize;
    for (int d = 0; d < rank; ++d) {
        const bool fixed = maxdims[d] != H5S_UNLIMITED;
        if (chunk[d] == 0 || (fixed && chunk[d] > maxdims[d]))
            return "stores its " + extentText(rank, dims) + " values in chunks of " + extentText(rank, chunk) +
                   (chunk[d] == 0 ? ", a chunk of no values" : ", larger than the dataset");
        if (chunk[d] > mostBytes / chunkBytes) return "stores its values in chunks too large to be read";
        chunkBytes *= chunk[d];
    }
    // The library holds a chunk in less than 4 GB.
    if (chunkBytes >= (hsize_t{1} << 32))
        return "stores its values in chunks of " + extentText(rank, chunk) + ", larger than the library reads";

    Filters filters = filtersOf(creation);
    std::string why;
    if (!filters.readable(why)) return why;

    // (The library takes no H5S_ALL for the dataspace here.)
    HDF5Handle space(H5Dget_space(dataset), H5Sclose);
    hsize_t stored = 0;
    if (!space.valid() || H5Dget_num_chunks(dataset, space, &stored) < 0) return "has a chunk index that cannot be read";
    hsize_t grid = 1;
    hsize_t across[H5S_MAX_RANK];
    for (int d = 0; d < rank; ++d) {
        across[d] = (dims[d] + chunk[d] - 1) / chunk[d];
        grid = across[d] != 0 && grid > mostBytes / across[d] ? mostBytes : grid * across[d];
    }
    if (stored > grid)
        return "stores " + plural(stored, "chunk", "chunks") + ", where its " + extentText(rank, dims) +
               " values in chunks of " + extentText(rank, chunk) + " have room for " + std::to_string(grid);
    if (stored == 0) return "";

    // A compressed chunk is decompressed to see what it holds only where the
    // metadata that gives its extent carries no checksum: newer headers are
    // checked by the library when it reads them.
    H5O_info_t info{};
    const bool checkedHeader = H5Oget_info2(dataset, &info, H5O_INFO_HDR) >= 0 && info.hdr.version >= 2;
    const hsize_t onDisk = fileBytes(dataset);

    // Each stored chunk: on the grid, inside the file (where its address is
    // known), of the size a chunk takes once its filters are undone. The
    // mask of the filters a chunk skipped comes with its stored bytes; a
    // chunk whose bytes are not read is taken to pass through them all.
    auto chunkFault = [&](const hsize_t* offset, hsize_t size, haddr_t address) -> std::string {
        for (int d = 0; d < rank; ++d)
            if (offset[d] % chunk[d] != 0 || offset[d] >= dims[d])
                return "stores a chunk at " + extentText(rank, offset) + ", off the grid of its chunks of " +
                       extentText(rank, chunk);
        if (size == 0 || (address != HADDR_UNDEF && (address > onDisk || size > onDisk - address)))
            return "stores its chunk at " + extentText(rank, offset) + " past the end of the file";
        auto compressedUnder = [&](unsigned mask) {
            for (std::size_t k = 0; k < filters.ids.size(); ++k)
                if ((k >= 32 || (mask & (1u << k)) == 0) && filters.ids[k] != H5Z_FILTER_FLETCHER32 &&
                    filters.ids[k] != H5Z_FILTER_SHUFFLE)
                    return true;
            return false;
        };
        std::uint32_t mask = 0;
        std::vector<unsigned char> raw;
        const bool open = compressedUnder(0) && !checkedHeader;
        if (open) {
            raw.resize(static_cast<std::size_t>(size));
            if (H5Dread_chunk(dataset, H5P_DEFAULT, offset, &mask, raw.data()) < 0)
                return "has a chunk at " + extentText(rank, offset) + " that cannot be read";
        }
        const bool compressed = compressedUnder(mask);
        const Decoded decoded = decodedSize(filters, mask, size, open ? &raw : nullptr, chunkBytes);
        if (decoded.damaged)
            return "has a chunk at " + extentText(rank, offset) + " whose stored bytes do not decode";
        // A chunk whose bytes were not read may have skipped its checksum
        // filter: the bytes alone are a whole chunk too (a chunk that did
        // not skip it then fails its checksum).
        const bool whole = decoded.bytes == chunkBytes || (!open && size == chunkBytes);
        if (decoded.known && !whole && (open || !compressed))
            return "stores its chunk at " + extentText(rank, offset) + " in " + plural(decoded.bytes, "byte", "bytes") +
                   " where a chunk of " + extentText(rank, chunk) + " values takes " + std::to_string(chunkBytes);
        return "";
    };

    hsize_t found = 0;
    hsize_t offset[H5S_MAX_RANK] = {};
    if (grid <= 4 * stored + 65536) {
        // The grid in order, each place looked up in the index (the
        // library's lookup by place, which does not walk the whole index as
        // its calls for a chunk's address do), until every stored chunk is
        // found.
        hsize_t place[H5S_MAX_RANK] = {};
        for (hsize_t n = 0; n < grid && found < stored; ++n) {
            for (int d = 0; d < rank; ++d) offset[d] = place[d] * chunk[d];
            hsize_t size = 0;
            if (H5Dget_chunk_storage_size(dataset, offset, &size) < 0) return "has a chunk index that cannot be read";
            if (size > 0) {
                ++found;
                if (std::string fault = chunkFault(offset, size, HADDR_UNDEF); !fault.empty()) return fault;
            }
            for (int d = rank - 1; d >= 0; --d) {
                if (++place[d] < across[d]) break;
                place[d] = 0;
            }
        }
    } else if (stored <= 1024) {
        // Few chunks on a grid of many places: each by its entry (a call
        // walks the index up to its entry).
        for (hsize_t n = 0; n < stored; ++n) {
            unsigned mask = 0;
            haddr_t address = HADDR_UNDEF;
            hsize_t size = 0;
            if (H5Dget_chunk_info(dataset, space, n, offset, &mask, &address, &size) < 0)
                return "has a chunk index that cannot be read";
            ++found;
            if (std::string fault = chunkFault(offset, size, address); !fault.empty()) return fault;
        }
    } else {
        return "stores " + plural(stored, "chunk", "chunks") + " scattered over the " + std::to_string(grid) +
               " places of its chunk grid (chunks of " + extentText(rank, chunk) + " over " +
               extentText(rank, dims) + " values)";
    }
    if (found != stored)
        return "stores " + plural(stored, "chunk", "chunks") + ", " + std::to_string(stored - found) +
               " of them off the grid of its chunks of " + extentText(rank, chunk);
    return "";
}

}  // namespace

std::string fault(hid_t dataset) {
    QuietHDF5 quiet;
    HDF5Handle space(H5Dget_space(dataset), H5Sclose);
    HDF5Handle type(H5Dget_type(dataset), H5Tclose);
    HDF5Handle creation(H5Dget_create_plist(dataset), H5Pclose);
    if (!space.valid() || !type.valid() || !creation.valid()) return "cannot be opened whole (its metadata is damaged)";
    const H5S_class_t shape = H5Sget_simple_extent_type(space);
    if (shape != H5S_SCALAR && shape != H5S_SIMPLE && shape != H5S_NULL) return "has a dataspace the library cannot tell";
    const int rank = H5Sget_simple_extent_ndims(space);
    if (rank < 0 || rank > H5S_MAX_RANK) return "has a dataspace the library cannot tell";
    hsize_t dims[H5S_MAX_RANK] = {}, maxdims[H5S_MAX_RANK] = {};
    if (rank > 0 && H5Sget_simple_extent_dims(space, dims, maxdims) != rank) return "has a dataspace the library cannot tell";
    for (int d = 0; d < rank; ++d)
        if (maxdims[d] != H5S_UNLIMITED && dims[d] > maxdims[d])
            return "declares " + extentText(rank, dims) + " values, beyond its largest extents " +
                   extentText(rank, maxdims);
    if (std::string why = typeFault(type); !why.empty()) return why;
    const std::size_t typeSize = H5Tget_size(type);
    hsize_t bytes = shape == H5S_NULL ? 0 : typeSize;
    for (int d = 0; d < rank; ++d) {
        if (dims[d] != 0 && bytes > mostBytes / dims[d]) return "declares more values than can be counted";
        bytes *= dims[d];
    }

    const H5D_layout_t layout = H5Pget_layout(creation);
    switch (layout) {
        case H5D_COMPACT: {
            const hsize_t held = H5Dget_storage_size(dataset);
            if (held != bytes)
                return "keeps " + plural(held, "byte", "bytes") + " in its header where its " +
                       extentText(rank, dims) + " values take " + std::to_string(bytes);
            return "";
        }
        case H5D_CONTIGUOUS: {
            if (H5Pget_external_count(creation) > 0) return "";  // the library checks the external files' sizes
            const haddr_t address = H5Dget_offset(dataset);
            if (address == HADDR_UNDEF) return "";  // never written: the library gives its fill value
            const hsize_t held = H5Dget_storage_size(dataset);
            if (held != bytes)
                return "stores " + plural(held, "byte", "bytes") + " where its " + extentText(rank, dims) +
                       " values take " + std::to_string(bytes);
            const hsize_t onDisk = fileBytes(dataset);
            if (address > onDisk || bytes > onDisk - address) return "stores its values past the end of the file";
            return "";
        }
        case H5D_CHUNKED:
            return chunkedFault(dataset, creation, rank, dims, maxdims, typeSize);
        case H5D_VIRTUAL:
            return "";  // its values are read from the datasets it maps, each checked as it is opened
        default:
            return "has a storage layout the library cannot tell";
    }
}

std::string read(hid_t dataset, hid_t memoryType, hid_t memorySpace, hid_t fileSpace, hid_t transfer, void* values) {
    if (std::string why = fault(dataset); !why.empty()) return why;
    QuietHDF5 quiet;
    if (H5Dread(dataset, memoryType, memorySpace, fileSpace, transfer, values) >= 0) return "";
    const std::string reason = libraryReason();
    return "cannot be read: the file is damaged" + (reason.empty() ? std::string() : " (" + reason + ")");
}

std::string readWhole(hid_t dataset, hid_t memoryType, void* values) {
    return read(dataset, memoryType, H5S_ALL, H5S_ALL, H5P_DEFAULT, values);
}

namespace {

// A dataset read whole in its own type, in slabs of whole rows of about a
// million values.
std::string readThrough(hid_t dataset) {
    if (std::string why = fault(dataset); !why.empty()) return why;
    QuietHDF5 quiet;
    HDF5Handle space(H5Dget_space(dataset), H5Sclose);
    HDF5Handle stored(H5Dget_type(dataset), H5Tclose);
    HDF5Handle type(stored.valid() ? H5Tget_native_type(stored, H5T_DIR_DEFAULT) : H5I_INVALID_HID, H5Tclose);
    if (!space.valid() || !type.valid()) return "has a type the library cannot read";
    const std::size_t size = H5Tget_size(type);
    const bool variable = H5Tdetect_class(type, H5T_VLEN) > 0 || H5Tis_variable_str(type) > 0;
    const int rank = H5Sget_simple_extent_ndims(space);
    hsize_t dims[H5S_MAX_RANK] = {};
    if (rank > 0) H5Sget_simple_extent_dims(space, dims, nullptr);
    if (H5Sget_simple_extent_type(space) == H5S_NULL) return "";
    hsize_t rowValues = 1;
    for (int d = 1; d < rank; ++d) rowValues *= dims[d];
    const hsize_t rows = rank > 0 ? dims[0] : 1;
    const hsize_t slabRows = rowValues == 0 ? rows : std::max<hsize_t>(1, (hsize_t{1} << 20) / rowValues);
    std::vector<unsigned char> bytes;
    for (hsize_t first = 0; first < rows && rowValues > 0; first += slabRows) {
        hsize_t start[H5S_MAX_RANK] = {}, count[H5S_MAX_RANK];
        for (int d = 0; d < rank; ++d) count[d] = dims[d];
        start[0] = first;
        count[0] = std::min(slabRows, rows - first);
        const hsize_t n = rank > 0 ? count[0] * rowValues : 1;
        bytes.assign(static_cast<std::size_t>(n * size), 0);
        HDF5Handle memory(rank > 0 ? H5Screate_simple(rank, count, nullptr) : H5Screate(H5S_SCALAR), H5Sclose);
        bool read = memory.valid() &&
                    (rank == 0 || H5Sselect_hyperslab(space, H5S_SELECT_SET, start, nullptr, count, nullptr) >= 0);
        read = read && H5Dread(dataset, type, memory, rank > 0 ? hid_t(space) : H5S_ALL, H5P_DEFAULT, bytes.data()) >= 0;
        if (read && variable) H5Dvlen_reclaim(type, memory, H5P_DEFAULT, bytes.data());
        if (!read) {
            const std::string reason = libraryReason();
            return "cannot be read: the file is damaged" + (reason.empty() ? std::string() : " (" + reason + ")");
        }
    }
    return "";
}

// Each attribute of an object read whole in its own type.
std::string attributesThrough(hid_t object) {
    QuietHDF5 quiet;
    std::string why;
    const herr_t walked = H5Aiterate2(
        object, H5_INDEX_NAME, H5_ITER_NATIVE, nullptr,
        [](hid_t location, const char* name, const H5A_info_t*, void* data) -> herr_t {
            std::string& why = *static_cast<std::string*>(data);
            HDF5Handle attribute(H5Aopen(location, name, H5P_DEFAULT), H5Aclose);
            HDF5Handle space(attribute.valid() ? H5Aget_space(attribute) : H5I_INVALID_HID, H5Sclose);
            HDF5Handle stored(attribute.valid() ? H5Aget_type(attribute) : H5I_INVALID_HID, H5Tclose);
            HDF5Handle type(stored.valid() ? H5Tget_native_type(stored, H5T_DIR_DEFAULT) : H5I_INVALID_HID,
                            H5Tclose);
            const hssize_t points = space.valid() ? H5Sget_simple_extent_npoints(space) : -1;
            const std::size_t size = type.valid() ? H5Tget_size(type) : 0;
            bool read = points >= 0 && size > 0 && static_cast<hsize_t>(points) <= mostBytes / size;
            if (read && points > 0) {
                std::vector<unsigned char> bytes(static_cast<std::size_t>(points) * size);
                read = H5Aread(attribute, type, bytes.data()) >= 0;
                if (read && (H5Tdetect_class(type, H5T_VLEN) > 0 || H5Tis_variable_str(type) > 0))
                    H5Dvlen_reclaim(type, space, H5P_DEFAULT, bytes.data());
            }
            if (read) return 0;
            why = "holds an attribute \"" + std::string(name) + "\" that cannot be read";
            return 1;
        },
        &why);
    if (walked < 0 && why.empty()) why = "holds attributes that cannot be read";
    return why;
}

}  // namespace

std::string firstUnreadable(hid_t file, std::string& name) {
    QuietHDF5 quiet;
    struct Walk {
        std::string name, why;
    } walk;
    // The links, each met before the library opens its object (a walk of
    // the objects would fail on a damaged one before naming it).
    walk.why = attributesThrough(file);
    if (!walk.why.empty()) walk.name = "/";
    const herr_t visited = !walk.why.empty() ? 0 : H5Lvisit(
        file, H5_INDEX_NAME, H5_ITER_NATIVE,
        [](hid_t location, const char* name, const H5L_info_t* link, void* data) -> herr_t {
            Walk& walk = *static_cast<Walk*>(data);
            walk.name = name;
            if (link->type != H5L_TYPE_HARD) return 0;  // soft and external links are not followed
            HDF5Handle object(H5Oopen(location, name, H5P_DEFAULT), H5Oclose);
            if (!object.valid()) {
                walk.why = "cannot be opened (its metadata is damaged)";
                return 1;
            }
            if (H5Iget_type(object) == H5I_DATASET) walk.why = readThrough(object);
            if (walk.why.empty()) walk.why = attributesThrough(object);
            return walk.why.empty() ? 0 : 1;
        },
        &walk);
    if (visited < 0 && walk.why.empty()) {
        walk.why = "cannot be read: the links of its groups are damaged";
        if (walk.name.empty()) walk.name = "/";
    }
    if (walk.why.empty()) return "";
    name = walk.name;
    return walk.why;
}

}  // namespace hdf5_storage
