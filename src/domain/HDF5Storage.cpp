#include "domain/HDF5Storage.h"

#include <libdeflate.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "domain/HDF5ChunkIndex.h"
#include "domain/HDF5FileBytes.h"
#include "domain/HDF5Handle.h"
#include "domain/HDF5Headers.h"

// The library's registration of a filter. Its public form (H5Zregister)
// keeps the filters the library defines itself from being replaced; this one
// (which the public form calls, and which every build of the library
// exports) replaces the library's deflate decoder by the bounded one below.
extern "C" herr_t H5Z_register(const H5Z_class2_t* filter);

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

std::string damaged(const std::string& what) { return what + ": the file is damaged"; }

const char* const outside =
    ", which this program does not read (none of its own files stores values so): give a file that holds the "
    "values itself";

// ---- where the file keeps what a walk meets --------------------------------------

// The path of the object whose header is at `header` (the first name a
// walk of the file's objects meets), for a message; "" where none is met.
std::string pathOf(hid_t file, haddr_t header) {
    struct Search {
        haddr_t header;
        std::string path;
    } search{header, ""};
    H5Ovisit2(
        file, H5_INDEX_NAME, H5_ITER_NATIVE,
        [](hid_t, const char* name, const H5O_info_t* info, void* data) -> herr_t {
            Search& search = *static_cast<Search*>(data);
            if (info->addr != search.header) return 0;
            search.path = std::string(name) == "." ? "/" : name;
            return 1;
        },
        &search, H5O_INFO_BASIC);
    return search.path;
}

// The blocks of a file that its objects take, as a walk of every object
// meets them: each dataset's values (its contiguous block, or its chunks),
// each object's header, the nodes of a chunk index, the index and the heap
// of a group's link names, the superblock. No two share bytes in a file the
// library wrote: a dataset whose address was changed to another's reads
// that one's values, and a write into either changes both. (The blocks are
// taken at the bytes each structure holds, not the room the library gave
// it: a file is never refused for room it kept spare.) An object is known
// by the address of its header, and named only in a message: the map takes
// a few tens of bytes for each object, and for each run of a dataset's
// chunks that lie one after the other.
class StorageMap {
public:
    enum class Held : unsigned char { values, header, chunkIndex, linkIndex, linkNames, superblock, metadata };

    // The blocks added from here on are those of the object whose header is
    // at `header`.
    void object(haddr_t header) { owners.push_back(header); }
    void add(hsize_t address, hsize_t bytes, Held what) {
        if (owners.empty() || address > mostBytes || bytes > mostBytes) return;
        const auto owner = static_cast<std::uint32_t>(owners.size() - 1);
        const auto kind = static_cast<std::uint32_t>(what);
        while (bytes > 0) {
            // (The chunks of a dataset lie one after the other, mostly, and
            // the structures of a group beside its header.)
            const std::uint32_t most = std::numeric_limits<std::uint32_t>::max();
            if (!extents.empty()) {
                Extent& last = extents.back();
                const bool values = kind == valuesKind || last.what == valuesKind;
                if (last.owner == owner && last.address + last.bytes == address && (last.what == kind || !values) &&
                    bytes <= most - last.bytes) {
                    last.bytes += static_cast<std::uint32_t>(bytes);
                    if (last.what != kind) last.what = static_cast<std::uint32_t>(Held::metadata);
                    return;
                }
            }
            const auto piece = static_cast<std::uint32_t>(std::min<hsize_t>(bytes, most));
            extents.push_back({address, piece, owner, kind});
            address += piece;
            bytes -= piece;
        }
    }

    // The K of the file's group B-trees (their nodes hold 2K entries, their
    // nodes of symbols 2K symbols), where its superblock tells them: the
    // room each node takes; 0 where it does not (each node then takes the
    // bytes it holds).
    unsigned groupInternalK = 0, groupLeafK = 0;
    // "" where no two blocks share bytes, else why (the object of one of
    // them in `name`, a path of the file `file`).
    std::string overlap(hid_t file, std::string& name) {
        std::sort(extents.begin(), extents.end(), [](const Extent& a, const Extent& b) {
            return a.address != b.address ? a.address < b.address : a.bytes < b.bytes;
        });
        std::size_t reach = 0;  // of the blocks so far, the one that reaches furthest
        for (std::size_t k = 1; k < extents.size(); ++k) {
            const Extent& held = extents[reach];
            if (extents[k].address < held.address + held.bytes) return shared(file, extents[k], held, name);
            if (extents[k].address + extents[k].bytes > held.address + held.bytes) reach = k;
        }
        return "";
    }

    // The dataset whose checks add its values' blocks, while they have not,
    // and whether the statement leaves its values unread (a chunk's mask,
    // which tells what its bytes are read through, is then not read).
    hid_t dataset = H5I_INVALID_HID;
    bool unread = false;

private:
    // (Sixteen bytes a block.)
    struct Extent {
        hsize_t address;
        std::uint32_t bytes;
        std::uint32_t owner : 28;
        std::uint32_t what : 4;
    };
    static constexpr std::uint32_t valuesKind = static_cast<std::uint32_t>(Held::values);
    static Held kindOf(const Extent& e) { return static_cast<Held>(e.what); }

    std::string shared(hid_t file, const Extent& one, const Extent& two, std::string& name) const {
        // Told of the block of values where one is, of the object met last
        // where both are or neither is.
        const Held first = kindOf(one), second = kindOf(two);
        const bool swap = second == Held::superblock ? false
                          : first == Held::superblock ? true
                          : (first == Held::values) != (second == Held::values) ? second == Held::values
                                                                                 : two.owner > one.owner;
        const Extent& subject = swap ? two : one;
        const Extent& object = swap ? one : two;
        name = pathOf(file, owners[subject.owner]);
        if (name.empty()) name = "/";
        static const char* const keeps[] = {"stores its values",
                                            "keeps its object header",
                                            "keeps its chunk index",
                                            "keeps the index of its links",
                                            "keeps the heap of its link names",
                                            "",
                                            "keeps its object header and the structures beside it"};
        static const char* const held[] = {"values",           "object header", "chunk index",
                                           "index of links",   "heap of link names", "superblock",
                                           "object header and the structures beside it"};
        const bool own = subject.owner == object.owner;
        std::string other;
        if (kindOf(object) == Held::superblock) {
            other = "the file's superblock";
        } else if (own) {
            other = kindOf(object) == Held::values ? std::string("other values of its own")
                                                   : "its own " + std::string(held[object.what]);
        } else {
            const std::string path = pathOf(file, owners[object.owner]);
            other = "the " + std::string(held[object.what]) + " of " +
                    (path == "/" ? std::string("the root group") : "\"" + path + "\"");
        }
        return damaged(std::string(keeps[subject.what]) + " in bytes of the file that hold " + other + " too");
    }

    std::vector<Extent> extents;
    std::vector<haddr_t> owners;  // the header of each object met
};

// The map a walk of the file fills, on this thread, while it lives.
thread_local StorageMap* collecting = nullptr;

// The storage map of the checks of `dataset`, where a walk waits for its
// blocks: given once.
StorageMap* mapFor(hid_t dataset) {
    if (collecting == nullptr || collecting->dataset != dataset) return nullptr;
    collecting->dataset = H5I_INVALID_HID;
    return collecting;
}

// A block of an object, and what it holds.
struct HeldBlock {
    Block block;
    StorageMap::Held what;
};

// The blocks of a group of the oldest format, which a symbol-table message
// names (its B-tree of links, at `tree`, and its heap of link names, at
// `heap`), added to `blocks` as far as they read: the nodes of the tree
// (each taking the room of 2K entries where `map` knows the K), the nodes
// of symbols they lead to, the heap's header and data. (What does not read
// is left to the library's walk of the group.)
void addGroupBlocks(const FileBytes& file, hsize_t tree, hsize_t heap, const StorageMap& map,
                    std::vector<HeldBlock>& blocks) {
    const unsigned a = file.addressBytes, l = file.lengthBytes;
    unsigned char head[8 + 3 * 8] = {};
    if (file.read(heap, 8 + 2 * l + a, head) && std::memcmp(head, "HEAP", 4) == 0 && head[4] == 0) {
        blocks.push_back({{heap, 8 + 2 * l + a}, StorageMap::Held::linkNames});
        blocks.push_back({{littleEndian(head + 8 + 2 * l, a), littleEndian(head + 8, l)}, StorageMap::Held::linkNames});
    }
    // The tree's nodes, each level below the one above (a damaged tree whose
    // nodes lead to each other more than once is walked within a bound).
    std::size_t nodes = 0;
    std::function<void(hsize_t, int)> node = [&](hsize_t address, int level) {
        if (++nodes > (std::size_t{1} << 20)) return;
        unsigned char top[8 + 16] = {};
        if (!file.read(address, 8 + 2 * a, top) || std::memcmp(top, "TREE", 4) != 0 || top[4] != 0) return;
        const int own = top[5];
        if ((level >= 0 && own != level) || own > 64) return;
        const std::size_t entries = static_cast<std::size_t>(littleEndian(top + 6, 2));
        const std::size_t bytes = (entries + 1) * l + entries * a;
        std::vector<unsigned char> body(bytes);
        if (!file.read(address + 8 + 2 * a, bytes, body.data())) return;
        const std::size_t k = map.groupInternalK;
        const std::size_t room = k > 0 && 2 * k >= entries ? (2 * k + 1) * l + 2 * k * a : bytes;
        blocks.push_back({{address, 8 + 2 * a + room}, StorageMap::Held::linkIndex});
        for (std::size_t e = 0; e < entries; ++e) {
            const unsigned char* child = &body[l + e * (l + a)];
            if (undefinedAddress(child, a)) continue;
            const hsize_t at = littleEndian(child, a);
            if (own > 0) {
                node(at, own - 1);
                continue;
            }
            unsigned char symbols[8] = {};
            if (!file.read(at, 8, symbols) || std::memcmp(symbols, "SNOD", 4) != 0 || symbols[4] != 1) continue;
            const hsize_t held = littleEndian(symbols + 6, 2);
            const hsize_t leaf = map.groupLeafK > 0 && 2 * hsize_t{map.groupLeafK} >= held ? 2 * map.groupLeafK : held;
            blocks.push_back({{at, 8 + leaf * (l + a + 24)}, StorageMap::Held::linkIndex});
        }
    };
    node(tree, -1);
}

// The blocks of the object whose header is at `header`: the header's own,
// and a group's of the oldest format (its index and heap of link names),
// added to `map` in the order they lie in the file (one block of those
// that follow each other).
void addObjectBlocks(const FileBytes& file, hsize_t header, StorageMap& map) {
    std::vector<Block> own;
    hsize_t tree = 0, heap = 0;
    bool table = false;
    const unsigned a = file.addressBytes;
    readHeader(file, header, &own, [&](unsigned type, unsigned, const unsigned char* body, std::size_t bytes) {
        if (type == 0x11 && bytes >= 2u * a && !undefinedAddress(body, a) && !undefinedAddress(body + a, a)) {
            tree = littleEndian(body, a);
            heap = littleEndian(body + a, a);
            table = true;
        }
        return true;
    });
    std::vector<HeldBlock> blocks;
    for (const Block& block : own) blocks.push_back({block, StorageMap::Held::header});
    if (table) addGroupBlocks(file, tree, heap, map, blocks);
    std::sort(blocks.begin(), blocks.end(),
              [](const HeldBlock& x, const HeldBlock& y) { return x.block.address < y.block.address; });
    for (const HeldBlock& b : blocks) map.add(b.block.address, b.block.bytes, b.what);
}

// The superblock's bytes, at the file's base: its version tells its fields
// (the oldest give the K of the group B-trees).
void addSuperblock(const FileBytes& file, StorageMap& map) {
    unsigned char head[20] = {};
    if (!file.read(0, sizeof head, head) || std::memcmp(head, "\x89HDF\r\n\x1a\n", 8) != 0) return;
    const hsize_t a = file.addressBytes, l = file.lengthBytes;
    if (head[8] == 0 || head[8] == 1) {
        map.add(0, 24 + (head[8] == 1 ? 4 : 0) + 4 * a + (l + a + 24), StorageMap::Held::superblock);
        map.groupLeafK = static_cast<unsigned>(littleEndian(head + 16, 2));
        map.groupInternalK = static_cast<unsigned>(littleEndian(head + 18, 2));
    } else if (head[8] == 2 || head[8] == 3) {
        map.add(0, 12 + 4 * a + 4, StorageMap::Held::superblock);
    }
}

// ---- types ----------------------------------------------------------------

// What is wrong with a type for a numeric read, or "".
std::string typeFault(hid_t type) {
    const H5T_class_t kind = H5Tget_class(type);
    const std::size_t size = H5Tget_size(type);
    if (kind < 0 || size == 0) return damaged("has a type the library cannot tell");
    if (kind == H5T_INTEGER) {
        const bool plain = (size == 1 || size == 2 || size == 4 || size == 8) && H5Tget_offset(type) == 0 &&
                           H5Tget_precision(type) == 8 * size;
        if (!plain)
            return damaged("holds integers of a form no program writes (" + std::to_string(size) + " bytes, " +
                           std::to_string(H5Tget_precision(type)) + " bits of them used, from bit " +
                           std::to_string(H5Tget_offset(type)) + ")");
    } else if (kind == H5T_FLOAT) {
        const hid_t ieee[] = {H5T_IEEE_F32LE, H5T_IEEE_F32BE, H5T_IEEE_F64LE, H5T_IEEE_F64BE};
        if (std::none_of(std::begin(ieee), std::end(ieee), [&](hid_t t) { return H5Tequal(type, t) > 0; })) {
            // A float of fewer bits than its bytes (the library's reduced
            // precision, which its n-bit filter stores packed) is a form a
            // program writes on purpose: the values it keeps are rounded.
            std::size_t sign = 0, exponentAt = 0, exponentBits = 0, mantissaAt = 0, mantissaBits = 0;
            const std::size_t bits = H5Tget_precision(type);
            if (H5Tget_fields(type, &sign, &exponentAt, &exponentBits, &mantissaAt, &mantissaBits) < 0 || bits == 0 ||
                bits + H5Tget_offset(type) > 8 * size)
                return damaged("holds floating-point numbers of a form the library cannot tell (" +
                               std::to_string(size) + " bytes, not an IEEE single or double)");
            const std::string form = std::to_string(bits) + " bits (" + std::to_string(exponentBits) +
                                     " of exponent, " + std::to_string(mantissaBits) + " of mantissa) in " +
                                     std::to_string(size) + " bytes";
            if (bits < 32)
                return "keeps its floating-point numbers to " + form +
                       ", fewer bits than the IEEE single precision (32 bits, 23 of mantissa) this program reads, "
                       "computes and writes them in: its values are rounded where the program's are not; store it "
                       "as IEEE single or double numbers";
            return "holds floating-point numbers of " + form +
                   ", not IEEE single or double numbers, which are the ones this program reads: store it as those";
        }
    }
    return "";
}

// Whether values of `type` are of variable length, or hold such values (a
// text or a sequence of variable length, at any depth of a compound or an
// array).
bool variableInside(hid_t type) {
    switch (H5Tget_class(type)) {
        case H5T_VLEN:
            return true;
        case H5T_STRING:
            return H5Tis_variable_str(type) > 0;
        case H5T_ARRAY: {
            HDF5Handle base(H5Tget_super(type), H5Tclose);
            return base.valid() && variableInside(base);
        }
        case H5T_COMPOUND: {
            const int members = H5Tget_nmembers(type);
            for (int m = 0; m < members; ++m) {
                HDF5Handle member(H5Tget_member_type(type, static_cast<unsigned>(m)), H5Tclose);
                if (member.valid() && variableInside(member)) return true;
            }
            return false;
        }
        default:
            return false;
    }
}

// The bytes a value of `type` (a dataset's type as the library hands it,
// laid out in memory) takes in the file, as the library lays it out there: a
// text or a sequence of variable length is its length and the address and
// index of its content in the file's heap, an object reference the address
// of its object, an array or a compound the bytes of its members so laid
// out; 0 where that cannot be told.
hsize_t layoutBytes(hid_t type, unsigned addressBytes) {
    const std::size_t size = H5Tget_size(type);
    const hsize_t heapId = addressBytes == 0 ? 0 : 4 + hsize_t{addressBytes} + 4;
    switch (H5Tget_class(type)) {
        case H5T_VLEN:
            return heapId;
        case H5T_STRING:
            return H5Tis_variable_str(type) > 0 ? heapId : size;
        case H5T_REFERENCE:
            // (A region reference keeps its bytes in memory and in the file.)
            return H5Tequal(type, H5T_STD_REF_OBJ) > 0 ? hsize_t{addressBytes} : size;
        case H5T_ARRAY: {
            HDF5Handle base(H5Tget_super(type), H5Tclose);
            const std::size_t baseSize = base.valid() ? H5Tget_size(base) : 0;
            const hsize_t bytes = base.valid() ? layoutBytes(base, addressBytes) : 0;
            return baseSize == 0 || bytes == 0 ? 0 : size / baseSize * bytes;
        }
        case H5T_COMPOUND: {
            // (The library moves each member on by what those before it
            // grew or shrank.)
            hsize_t bytes = size;
            const int members = H5Tget_nmembers(type);
            for (int m = 0; m < members; ++m) {
                HDF5Handle member(H5Tget_member_type(type, static_cast<unsigned>(m)), H5Tclose);
                const hsize_t own = member.valid() ? layoutBytes(member, addressBytes) : 0;
                if (own == 0) return 0;
                bytes = bytes + own - H5Tget_size(member);
            }
            return bytes;
        }
        default:
            return size;
    }
}

// The bytes a value of `dataset`, of `type`, takes in the file: the size its
// datatype message gives, where the header is read from the file's bytes,
// else as the library lays the type out there.
hsize_t diskValueBytes(hid_t dataset, hid_t type, const FileBytes& file) {
    if (const std::uint64_t stored = storedValueBytes(dataset, file); stored != 0) return stored;
    return layoutBytes(type, file.addressBytes);
}

// ---- filters ----------------------------------------------------------------

struct Filter {
    H5Z_filter_t id = -1;
    std::string name;
    std::size_t count = 0;        // the parameters the file gives it
    std::vector<unsigned> values;  // the first of them
};

// The filters of a dataset's pipeline, in the order a writer applies them;
// false (with why) where one cannot be told or is not in this program.
bool filtersOf(hid_t creation, std::vector<Filter>& filters, std::string& why) {
    const int count = H5Pget_nfilters(creation);
    if (count < 0 || count > 32) {
        why = damaged("names filters the library cannot tell");
        return false;
    }
    for (int i = 0; i < count; ++i) {
        unsigned flags = 0, config = 0;
        unsigned values[32] = {};
        std::size_t held = std::size(values);
        char name[80] = {};
        Filter filter;
        filter.id = H5Pget_filter2(creation, static_cast<unsigned>(i), &flags, &held, values, sizeof name, name,
                                   &config);
        if (filter.id < 0) {
            why = damaged("names a filter the library cannot tell");
            return false;
        }
        filter.name.assign(name, strnlen(name, sizeof name));
        filter.count = held;
        filter.values.assign(values, values + std::min(held, std::size(values)));
        filters.push_back(std::move(filter));
    }
    for (const Filter& filter : filters)
        if (H5Zfilter_avail(filter.id) <= 0) {
            why = "is compressed by the filter " + (filter.name.empty() ? std::string() : "\"" + filter.name + "\" ") +
                  "(HDF5 filter " + std::to_string(filter.id) +
                  "), which this program does not have: give the file written without it, or with gzip "
                  "(deflate) compression";
            return false;
        }
    return true;
}

// A filter as a message names it.
std::string filterName(const Filter& filter) {
    switch (filter.id) {
        case H5Z_FILTER_SHUFFLE: return "shuffle";
        case H5Z_FILTER_DEFLATE: return "deflate";
        case H5Z_FILTER_FLETCHER32: return "Fletcher-32 checksum";
        case H5Z_FILTER_SCALEOFFSET: return "scale-offset";
        case H5Z_FILTER_NBIT: return "n-bit";
        case H5Z_FILTER_SZIP: return "szip";
        default: return filter.name.empty() ? "HDF5 filter " + std::to_string(filter.id) : "\"" + filter.name + "\"";
    }
}

// What is wrong with the parameters of a dataset's filters for its type (of
// `size` bytes a value in the file) and its chunks of `chunkValues` values,
// or "". Each filter the library
// decodes takes its parameters as they are: a shuffle of another element
// size gives every value read other bytes, a scale-offset or n-bit filter
// set for values of another size or order decodes a chunk into another
// one. Their parameters are the ones the library sets as it makes a dataset
// of the type (a filter's "set local" step): the element size for the
// shuffle; the level for deflate, from 0 to 9; none for the checksum; the
// chunk's count of values and the type's class, size, sign and byte order
// for scale-offset; the count, size, order, precision and offset for n-bit;
// the bits of a value and the byte order for szip.
std::string parameterFault(const std::vector<Filter>& filters, hid_t type, hsize_t size, hsize_t chunkValues) {
    const H5T_class_t kind = H5Tget_class(type);
    const bool number = kind == H5T_INTEGER || kind == H5T_FLOAT;
    const unsigned order = number && H5Tget_order(type) == H5T_ORDER_BE ? 1 : 0;
    const std::size_t precision = number ? H5Tget_precision(type) : 8 * size;
    const std::size_t bitOffset = number ? static_cast<std::size_t>(std::max(H5Tget_offset(type), 0)) : 0;
    const std::string values = plural(chunkValues, "value", "values") + " of " + plural(size, "byte", "bytes");
    for (const Filter& f : filters) {
        const auto told = [&](const std::string& what) {
            return damaged("is stored through the " + filterName(f) + " filter " + what);
        };
        const auto count = [&](const char* what) {
            return told("with " + plural(f.count, "parameter", "parameters") + ", where it takes " + what);
        };
        const auto at = [&](std::size_t k) { return k < f.values.size() ? hsize_t{f.values[k]} : ~hsize_t{0}; };
        switch (f.id) {
            case H5Z_FILTER_SHUFFLE:
                // (The library sets no element size for values of variable
                // length, and its chunks skip the filter.)
                if (f.count == 0 && variableInside(type)) break;
                if (f.count != 1) return count("one (the bytes of a value)");
                if (at(0) != size)
                    return told("for values of " + plural(at(0), "byte", "bytes") +
                                ", where each of its values takes " + std::to_string(size) +
                                ": its values would read as other bytes");
                break;
            case H5Z_FILTER_DEFLATE:
                if (f.count != 1) return count("one (its level)");
                if (at(0) > 9) return told("at level " + std::to_string(at(0)) + ", where its levels run from 0 to 9");
                break;
            case H5Z_FILTER_FLETCHER32:
                if (f.count != 0) return count("none");
                break;
            case H5Z_FILTER_SCALEOFFSET: {
                if (!number) return told("over values that are not numbers, which it does not store");
                const bool integer = kind == H5T_INTEGER;
                const bool sign = integer && H5Tget_sign(type) == H5T_SGN_2;
                // (The library takes any of its scale types for either
                // class: h5repack writes floats of the integers' type.)
                const bool scale = at(0) == H5Z_SO_INT || at(0) == H5Z_SO_FLOAT_DSCALE || at(0) == H5Z_SO_FLOAT_ESCALE;
                const bool fits = f.count >= 8 && at(2) == chunkValues && at(3) == (integer ? 0u : 1u) &&
                                  at(4) == size && at(6) == order && (!integer || at(5) == (sign ? 1u : 0u)) &&
                                  scale && (!integer || at(0) != H5Z_SO_INT || at(1) <= 8 * size);
                if (!fits)
                    return told("with parameters for other values than its chunks of " + values + " (" +
                                (integer ? std::string(sign ? "signed" : "unsigned") + " integers"
                                         : std::string("floating-point numbers")) +
                                ", " + (order == 1 ? "big" : "little") + "-endian)");
                break;
            }
            case H5Z_FILTER_NBIT: {
                const bool atomic = number && f.count == 8 && at(3) == 1 && at(4) == size && at(5) == order &&
                                    at(6) == precision && at(7) == bitOffset &&
                                    at(1) == (precision == 8 * size ? 1u : 0u);
                if (at(0) != f.count || at(2) != chunkValues || (number && !atomic))
                    return told("with parameters for other values than its chunks of " + values +
                                (number ? " (" + std::to_string(precision) + " bits of each, from bit " +
                                              std::to_string(bitOffset) + ", " + (order == 1 ? "big" : "little") +
                                              "-endian)"
                                        : std::string()));
                break;
            }
            case H5Z_FILTER_SZIP: {
                // Values of up to 24 bits from the first are coded at their
                // precision, others at 32 or 64 bits.
                const hsize_t bits = bitOffset == 0 && precision <= 24 ? precision : precision <= 32 ? 32 : 64;
                const unsigned lsb = 8, msb = 16;  // the byte orders of its options
                const bool orderFits = size == 1 || (at(0) & (order == 1 ? msb : lsb)) != 0;
                if (f.count != 4 || (at(2) != bits && at(2) != 8 * size) || !orderFits || at(1) < 2 || at(1) > 32 ||
                    at(1) % 2 != 0 || at(3) == 0 || at(3) > chunkValues)
                    return told("with parameters for other values than its chunks of " + values + " (" +
                                std::to_string(bits) + " bits of each, " + (order == 1 ? "big" : "little") +
                                "-endian)");
                break;
            }
            default:
                break;
        }
    }
    return "";
}

// What a chunk of `nominal` bytes becomes through the filters of its
// dataset that its filter mask does not skip: exactly `least` bytes where
// `exact`, else at least `least`; `through` names those filters. The
// shuffle keeps the size, each checksum adds 4 bytes; a deflate stream
// expands at most 1100 times (less 1 KiB); any other filter that changes
// the size (scale-offset, n-bit, szip) gives a byte or more.
struct Through {
    hsize_t least = 0;
    bool exact = true;
    std::string through;
};

Through throughFilters(const std::vector<Filter>& filters, unsigned mask, hsize_t nominal) {
    Through t{nominal, true, ""};
    for (std::size_t k = 0; k < filters.size() && k < 32; ++k) {
        if ((mask & (1u << k)) != 0) continue;
        const Filter& f = filters[k];
        t.through += (t.through.empty() ? "" : ", ") + filterName(f);
        if (f.id == H5Z_FILTER_SHUFFLE) continue;
        if (f.id == H5Z_FILTER_FLETCHER32) {
            t.least += 4;
            continue;
        }
        t.least = f.id == H5Z_FILTER_DEFLATE && t.least > 1024 ? (t.least - 1024 + 1099) / 1100 : 1;
        t.exact = false;
    }
    return t;
}

// ---- the bounded deflate decoder --------------------------------------------

thread_local Reading* current = nullptr;

libdeflate_decompressor* decompressor() {
    thread_local std::unique_ptr<libdeflate_decompressor, void (*)(libdeflate_decompressor*)> own(
        libdeflate_alloc_decompressor(), libdeflate_free_decompressor);
    return own.get();
}

// The most a deflate stream of `stored` bytes can expand to (a stream's
// longest match, 258 bytes, takes at least a bit and a fifth of a byte).
hsize_t mostExpansion(std::size_t stored) { return 1100 * hsize_t{stored} + 1024; }

// A chunk expanded as the library's own filter does (until its stream ends,
// in as much memory as it takes): for a chunk no Reading bounds.
std::size_t expandUnbounded(std::size_t nbytes, std::size_t* bufferSize, void** buffer) {
    std::size_t room = std::max<std::size_t>(*bufferSize, 1024);
    auto* out = static_cast<unsigned char*>(H5allocate_memory(room, false));
    if (out == nullptr) return 0;
    z_stream stream{};
    stream.next_in = static_cast<Bytef*>(*buffer);
    stream.avail_in = static_cast<uInt>(nbytes);
    stream.next_out = out;
    stream.avail_out = static_cast<uInt>(std::min<std::size_t>(room, std::numeric_limits<uInt>::max()));
    if (nbytes > std::numeric_limits<uInt>::max() || inflateInit(&stream) != Z_OK) {
        H5free_memory(out);
        return 0;
    }
    int status = Z_OK;
    while (true) {
        status = inflate(&stream, Z_SYNC_FLUSH);
        if (status == Z_STREAM_END) break;
        if (status != Z_OK) break;
        if (stream.avail_out == 0) {
            if (room > (std::size_t{1} << 32)) {
                status = Z_MEM_ERROR;
                break;
            }
            room *= 2;
            auto* grown = static_cast<unsigned char*>(H5resize_memory(out, room));
            if (grown == nullptr) {
                status = Z_MEM_ERROR;
                break;
            }
            out = grown;
            stream.next_out = out + stream.total_out;
            stream.avail_out = static_cast<uInt>(std::min<std::size_t>(room - stream.total_out,
                                                                       std::numeric_limits<uInt>::max()));
        }
    }
    const std::size_t produced = stream.total_out;
    inflateEnd(&stream);
    if (status != Z_STREAM_END) {
        H5free_memory(out);
        return 0;
    }
    H5free_memory(*buffer);
    *buffer = out;
    *bufferSize = room;
    return produced;
}

std::size_t deflateFilter(unsigned flags, std::size_t valueCount, const unsigned values[], std::size_t nbytes,
                          std::size_t* bufferSize, void** buffer) {
    if ((flags & H5Z_FLAG_REVERSE) == 0) {
        // Compression, as the library's own filter makes it.
        if (valueCount != 1 || values[0] > 9) return 0;
        uLongf room = compressBound(static_cast<uLong>(nbytes));
        void* out = H5allocate_memory(room, false);
        if (out == nullptr) return 0;
        if (compress2(static_cast<Bytef*>(out), &room, static_cast<const Bytef*>(*buffer), static_cast<uLong>(nbytes),
                      static_cast<int>(values[0])) != Z_OK) {
            H5free_memory(out);
            return 0;
        }
        H5free_memory(*buffer);
        *buffer = out;
        *bufferSize = compressBound(static_cast<uLong>(nbytes));
        return room;
    }
    Reading* reading = current;
    if (reading == nullptr || reading->bound().bytes == 0) return expandUnbounded(nbytes, bufferSize, buffer);
    const ChunkBound& bound = reading->bound();
    const std::string chunk = "a chunk of " + bound.chunk + " values";
    if (bound.exact && bound.bytes > mostExpansion(nbytes)) {
        reading->refuse(damaged("has a chunk compressed into " + plural(nbytes, "byte", "bytes") +
                                ", which no deflate stream expands to the " + std::to_string(bound.bytes) +
                                " bytes of " + chunk),
                        *buffer, nbytes);
        return 0;
    }
    libdeflate_decompressor* expander = decompressor();
    void* out = expander == nullptr ? nullptr : H5allocate_memory(static_cast<std::size_t>(bound.bytes), false);
    if (out == nullptr) {
        reading->refuse("cannot be read: the " + std::to_string(bound.bytes) + " bytes of " + chunk +
                        " could not be had from memory");
        return 0;
    }
    std::size_t produced = 0;
    const libdeflate_result result = libdeflate_zlib_decompress(
        expander, *buffer, nbytes, out, static_cast<std::size_t>(bound.bytes), &produced);
    if (result == LIBDEFLATE_SUCCESS && (!bound.exact || produced == bound.bytes)) {
        H5free_memory(*buffer);
        *buffer = out;
        *bufferSize = static_cast<std::size_t>(bound.bytes);
        return produced;
    }
    H5free_memory(out);
    if (result == LIBDEFLATE_INSUFFICIENT_SPACE)
        reading->refuse(damaged("has a compressed chunk that expands to more than the " +
                                std::to_string(bound.bytes) + " bytes " +
                                (bound.exact ? "of " + chunk : "that " + chunk + " can take")),
                        *buffer, nbytes);
    else if (result == LIBDEFLATE_SUCCESS)
        reading->refuse(damaged("has a compressed chunk that expands to " + plural(produced, "byte", "bytes") +
                                ", where " + chunk + " takes " + std::to_string(bound.bytes)),
                        *buffer, nbytes);
    else
        reading->refuse(damaged("has a compressed chunk whose stream does not expand (its bytes are not deflate's)"),
                        *buffer, nbytes);
    return 0;
}

// Whether zlib expands the stream of `nbytes` at `data` to its end, as the
// library's own deflate filter reads a chunk (it fails where inflate() does,
// and takes whatever the stream gives): its output passed through a window
// and not kept, up to the 4 GiB this program's own unbounded expansion
// takes (expandUnbounded).
bool libraryExpands(const unsigned char* data, std::size_t nbytes) {
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) return false;
    std::vector<unsigned char> window(std::size_t{1} << 16);
    std::size_t given = 0;
    unsigned long long produced = 0;
    int status = Z_OK;
    while (status == Z_OK) {
        if (stream.avail_in == 0 && given < nbytes) {
            const std::size_t piece = std::min<std::size_t>(nbytes - given, std::size_t{1} << 30);
            stream.next_in = const_cast<Bytef*>(data + given);
            stream.avail_in = static_cast<uInt>(piece);
            given += piece;
        }
        stream.next_out = window.data();
        stream.avail_out = static_cast<uInt>(window.size());
        status = inflate(&stream, Z_SYNC_FLUSH);
        produced += window.size() - stream.avail_out;
        if (produced > (1ull << 32)) break;
    }
    inflateEnd(&stream);
    return status == Z_STREAM_END;
}

// ---- the shuffle, in place ---------------------------------------------------

// The shuffle filter (the bytes of the values regrouped, each value's first
// bytes first, so that deflate finds them alike), as the library's own
// makes it, done in place through a buffer each thread keeps: the library's
// own takes a second buffer of the chunk's bytes for each chunk and frees
// the first, so that with deflate's output three chunk-sized blocks come
// and go for every chunk read; the heap grows and is given back for each,
// and a DRM load from a shuffled file spent more time in page faults than
// in expanding its chunks.
std::size_t shuffleFilter(unsigned flags, std::size_t valueCount, const unsigned values[], std::size_t nbytes,
                          std::size_t*, void** buffer) {
    if (valueCount != 1 || values[0] == 0) return 0;
    const std::size_t width = values[0];
    const std::size_t count = nbytes / width;
    if (width == 1 || count <= 1) return nbytes;
    // (Bytes after the last whole value stay where they are.)
    const std::size_t body = count * width;
    thread_local std::vector<unsigned char> scratch;
    if (scratch.size() < body) scratch.resize(body);
    auto* bytes = static_cast<unsigned char*>(*buffer);
    std::memcpy(scratch.data(), bytes, body);
    const unsigned char* from = scratch.data();
    if ((flags & H5Z_FLAG_REVERSE) != 0) {
        for (std::size_t b = 0; b < width; ++b) {
            const unsigned char* plane = from + b * count;
            unsigned char* to = bytes + b;
            for (std::size_t i = 0; i < count; ++i, to += width) *to = plane[i];
        }
    } else {
        for (std::size_t b = 0; b < width; ++b) {
            unsigned char* plane = bytes + b * count;
            const unsigned char* source = from + b;
            for (std::size_t i = 0; i < count; ++i, source += width) plane[i] = *source;
        }
    }
    // A buffer kept for one chunk of an unusual size is not held for good.
    if (scratch.size() > (std::size_t{64} << 20)) std::vector<unsigned char>().swap(scratch);
    return nbytes;
}

// The shuffle's one parameter, the bytes of a value, set as a dataset that
// uses it is made (as the library's own filter sets it).
herr_t shuffleSetLocal(hid_t creation, hid_t type, hid_t) {
    unsigned flags = 0, values[1] = {0};
    std::size_t count = 1;
    if (H5Pget_filter_by_id2(creation, H5Z_FILTER_SHUFFLE, &flags, &count, values, 0, nullptr, nullptr) < 0)
        return -1;
    values[0] = static_cast<unsigned>(H5Tget_size(type));
    if (values[0] == 0) return -1;
    return H5Pmodify_filter(creation, H5Z_FILTER_SHUFFLE, flags, 1, values);
}

// Whether the bounded decoder stands in for the library's own (and the
// shuffle done in place for the library's).
bool boundedDecoder() {
    static const bool installed = [] {
        if (H5open() < 0) return false;
        static const H5Z_class2_t filter = {H5Z_CLASS_T_VERS, H5Z_FILTER_DEFLATE, 1, 1, "deflate", nullptr, nullptr,
                                            deflateFilter};
        static const H5Z_class2_t shuffle = {H5Z_CLASS_T_VERS, H5Z_FILTER_SHUFFLE, 1, 1, "shuffle", nullptr,
                                             shuffleSetLocal, shuffleFilter};
        QuietHDF5 quiet;
        return H5Z_register(&filter) >= 0 && H5Z_register(&shuffle) >= 0;
    }();
    return installed;
}

// ---- the chunks a dataset stores --------------------------------------------

// The bytes the file stores for the chunk at `offset` of a dataset, 0 where
// it stores none; false where its index cannot be read.
bool storedAt(hid_t dataset, const hsize_t* offset, hsize_t& size) {
    size = 0;
    if (H5Dget_chunk_storage_size(dataset, offset, &size) >= 0) return true;
    // The library's answer for a place where no chunk is stored is an error
    // of its own words.
    const bool absent = libraryReason() == "chunk storage is not allocated";
    H5Eclear2(H5E_DEFAULT);
    size = 0;
    return absent;
}

// The places of chunks (`rank` values each) from `from` of `offsets` put in
// the order of the chunk grid.
void sortPlaces(std::vector<hsize_t>& offsets, std::size_t from, int rank) {
    const std::size_t r = static_cast<std::size_t>(rank);
    auto less = [&](std::size_t a, std::size_t b) {
        return std::lexicographical_compare(&offsets[a], &offsets[a] + r, &offsets[b], &offsets[b] + r);
    };
    bool ordered = true;
    for (std::size_t k = from + r; ordered && k < offsets.size(); k += r) ordered = less(k - r, k);
    if (ordered) return;
    std::vector<std::size_t> order;
    for (std::size_t k = from; k < offsets.size(); k += r) order.push_back(k);
    std::sort(order.begin(), order.end(), less);
    std::vector<hsize_t> sorted;
    sorted.reserve(offsets.size() - from);
    for (std::size_t k : order) sorted.insert(sorted.end(), &offsets[k], &offsets[k] + r);
    std::copy(sorted.begin(), sorted.end(), offsets.begin() + static_cast<std::ptrdiff_t>(from));
}

// What a chunked dataset holds, as the checks found it.
struct Chunks {
    hsize_t stored = 0;  // chunks in the file
    hsize_t grid = 0;    // places of the chunk grid over the extent
    std::vector<hsize_t> offsets;  // where each stored chunk stands (rank values each), when asked for
};

// (`exact`: each chunk's place kept with where it stands in the dataset, to
// name the two chunks that share bytes; else only the runs of chunks that lie
// one after the other, a few bytes for a dataset written in order, and the
// check is made again exactly where two runs share bytes.)
std::string chunkedFault(hid_t dataset, const FileBytes& file, hid_t creation, hid_t type, hsize_t storedBytes,
                         int rank, const hsize_t* dims, const hsize_t* maxdims, const std::vector<Filter>& filters,
                         Chunks* out, StorageMap* map, bool exact = false) {
    hsize_t chunk[H5S_MAX_RANK] = {};
    if (rank < 1 || H5Pget_chunk(creation, H5S_MAX_RANK, chunk) != rank)
        return damaged("stores its " + extentText(rank, dims) + " values in chunks of another rank");
    // (A value's bytes as the file stores it: a chunk holds those.)
    const hsize_t valueBytes = std::max<hsize_t>(1, storedBytes != 0 ? storedBytes : H5Tget_size(type));
    hsize_t chunkBytes = valueBytes;
    for (int d = 0; d < rank; ++d) {
        const bool fixed = maxdims[d] != H5S_UNLIMITED;
        if (chunk[d] == 0 || (fixed && chunk[d] > maxdims[d]))
            return damaged("stores its " + extentText(rank, dims) + " values in chunks of " + extentText(rank, chunk) +
                           (chunk[d] == 0 ? ", a chunk of no values" : ", larger than the dataset"));
        if (chunk[d] > mostBytes / chunkBytes) return damaged("stores its values in chunks too large to be read");
        chunkBytes *= chunk[d];
    }
    // The library holds a chunk in less than 4 GB.
    if (chunkBytes >= (hsize_t{1} << 32))
        return damaged("stores its values in chunks of " + extentText(rank, chunk) + ", larger than the library reads");
    if (std::string why = parameterFault(filters, type, valueBytes, chunkBytes / valueBytes); !why.empty())
        return why;

    // (The library takes no H5S_ALL for the dataspace here.)
    HDF5Handle space(H5Dget_space(dataset), H5Sclose);
    if (!space.valid()) return damaged("has a chunk index that cannot be read");
    // The index is read from the file's bytes, structure by structure, in
    // time of what the file stores. It is never handed to the library's
    // calls that go through every place it declares (its count and its
    // listing of the chunks of an array, which a damaged index, or a sparse
    // one, holds for hours): an index that does not read so is refused.
    if (!file.readable())
        return "is kept in a file whose bytes this program cannot read (opened through a driver of another kind): "
               "its chunk index is not checked";
    ChunkIndex own(file);
    H5O_info_t header{};
    if (H5Oget_info2(dataset, &header, H5O_INFO_BASIC) < 0) return damaged("has a chunk index that cannot be read");
    if (!own.locate(header.addr, rank, dims, maxdims))
        return damaged("has a layout message that names no chunk index the format keeps for its extents");
    for (int d = 0; d < rank; ++d)
        if (own.layoutChunk[static_cast<std::size_t>(d)] != chunk[d])
            return damaged("has a layout message of chunks of another shape than the library reads");
    auto unread = [&]() {
        return damaged("has a chunk index that does not read (" +
                       (own.problem.empty() ? std::string("a structure not as the format has it") : own.problem) + ")");
    };
    hsize_t stored = 0;
    hsize_t grid = 1;
    hsize_t across[H5S_MAX_RANK];
    for (int d = 0; d < rank; ++d) {
        across[d] = (dims[d] + chunk[d] - 1) / chunk[d];
        grid = across[d] != 0 && grid > mostBytes / across[d] ? mostBytes : grid * across[d];
    }
    bool keep = out != nullptr;
    // The chunks stored against the places of the grid.
    auto tally = [&]() -> std::string {
        if (out != nullptr) {
            out->stored = stored;
            out->grid = grid;
        }
        keep = out != nullptr && stored < grid;
        if (stored > grid)
            return damaged("stores " + plural(stored, "chunk", "chunks") + ", where its " + extentText(rank, dims) +
                           " values in chunks of " + extentText(rank, chunk) + " have room for " +
                           std::to_string(grid));
        return "";
    };
    // An index of entries for the chunks stored (a B-tree) lists them in the
    // order of their places; the library finds a chunk in it by a search
    // through its nodes by their keys, and tells its first entry at once.
    // (An array's lookup reads the entry at the number its place gives.)
    const bool keyed = own.kind == ChunkIndex::Kind::btree1 || own.kind == ChunkIndex::Kind::btree2;
    StoredChunk first;
    bool counted = false;
    if (keyed) {
        // A tree is read through before the library is asked of any of its
        // chunks: its search may go through any of its nodes, and the
        // library reads a node by the counts of records it is given.
        if (!own.walk([](const StoredChunk&) { return true; })) return unread();
        stored = own.listed;
        counted = true;
        if (std::string why = tally(); !why.empty()) return why;
        if (stored == 0) return "";
        if (H5Dget_chunk_info(dataset, space, 0, first.offset, &first.mask, &first.address, &first.size) < 0)
            return damaged("has a chunk index that cannot be read");
        first.address = file.chunkAddress(first.address);
    }

    auto onGrid = [&](const hsize_t* offset) {
        for (int d = 0; d < rank; ++d)
            if (offset[d] % chunk[d] != 0 || offset[d] >= dims[d]) return false;
        return true;
    };
    auto offGrid = [&](const hsize_t* offset) {
        return damaged("stores a chunk at " + extentText(rank, offset) + ", off the grid of its chunks of " +
                       extentText(rank, chunk) + " over its " + extentText(rank, dims) + " values");
    };
    auto pastTheEnd = [&](const hsize_t* offset) {
        return damaged("stores its chunk at " + extentText(rank, offset) + " past the end of the file");
    };
    // A chunk holds what its filters, but those its mask skips, make of a
    // chunk's values: the values' bytes themselves where it skipped every
    // filter (or has none), as many where it went through the shuffle alone;
    // a chunk of fewer bytes would be copied out of a shorter buffer.
    // (What the filters give is found once for each mask met: most chunks
    // have the same.)
    Through t;
    unsigned lastMask = 0;
    hsize_t lastNominal = 0;
    auto sizeFault = [&](const StoredChunk& c, hsize_t nominal) -> std::string {
        if (lastNominal == 0 || c.mask != lastMask || nominal != lastNominal) {
            t = throughFilters(filters, c.mask, nominal);
            lastMask = c.mask;
            lastNominal = nominal;
        }
        if (t.exact ? c.size == t.least : c.size >= t.least) return "";
        const std::string through =
            t.through.empty() ? "" : " through the filters it was stored with (" + t.through + ")";
        return damaged("stores its chunk at " + extentText(rank, c.offset) + " in " + plural(c.size, "byte", "bytes") +
                       " where a chunk of " + extentText(rank, chunk) + " values" + through + " takes " +
                       (t.exact ? "" : "at least ") + std::to_string(t.least));
    };

    // Where each chunk lies in the file, and where it stands in the dataset
    // (rank values from `at` of placeOffsets), where `exact`; else the runs
    // of chunks that lie one after the other in the file.
    struct Place {
        hsize_t address, size;
        std::size_t at;
    };
    struct Run {
        hsize_t address, bytes;
    };
    std::vector<Place> places;
    std::vector<hsize_t> placeOffsets;
    std::vector<Run> runs;
    const std::size_t keptBefore = keep ? out->offsets.size() : 0;
    if (exact) places.reserve(static_cast<std::size_t>(std::min<hsize_t>(stored, hsize_t{1} << 20)));
    auto note = [&](const StoredChunk& c) {
        if (!exact) {
            if (!runs.empty() && runs.back().address + runs.back().bytes == c.address)
                runs.back().bytes += c.size;
            else
                runs.push_back({c.address, c.size});
            return;
        }
        places.push_back({c.address, c.size, placeOffsets.size()});
        placeOffsets.insert(placeOffsets.end(), c.offset, c.offset + rank);
    };
    // The dataset's blocks of the file: its chunks, and the nodes of the
    // index where they were read.
    auto held = [&](const std::vector<Block>* nodes) {
        if (map == nullptr) return;
        if (nodes != nullptr)
            for (const Block& node : *nodes) map->add(node.address, node.bytes, StorageMap::Held::chunkIndex);
        for (const Run& r : runs) map->add(r.address, r.bytes, StorageMap::Held::values);
        for (const Place& p : places) map->add(p.address, p.size, StorageMap::Held::values);
    };
    // No two chunks in the same bytes (one chunk would be read at two places
    // of the dataset).
    auto placed = [&](const std::vector<Block>* nodes) -> std::string {
        if (!exact) {
            // (The chunks of a run lie one after the other: two share bytes
            // only where two runs do.)
            std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.address < b.address; });
            for (std::size_t k = 1; k < runs.size(); ++k)
                if (runs[k].address - runs[k - 1].address < runs[k - 1].bytes) {
                    if (keep) out->offsets.resize(keptBefore);
                    return chunkedFault(dataset, file, creation, type, storedBytes, rank, dims, maxdims, filters, out, map,
                                        true);
                }
            held(nodes);
            return "";
        }
        std::sort(places.begin(), places.end(), [](const Place& a, const Place& b) { return a.address < b.address; });
        for (std::size_t k = 1; k < places.size(); ++k) {
            const Place& a = places[k - 1];
            const Place& b = places[k];
            if (b.address - a.address >= a.size) continue;
            return damaged("stores its chunks at " + extentText(rank, &placeOffsets[a.at]) + " and " +
                           extentText(rank, &placeOffsets[b.at]) +
                           " in the same bytes of the file (its chunk index lists one chunk at two places)");
        }
        held(nodes);
        return "";
    };

    // The index read entry by entry: every chunk on the grid, inside the
    // file, at one place, of the size its filters give it. The first entry
    // of a B-tree as the library tells it shows that the index is read as
    // the library reads it.
    // (The places are kept, as the walk goes, of at most `most` chunks of
    // an array not yet counted: those of more are read again where the
    // array proves sparse.)
    const std::size_t most = std::size_t{1} << 16;
    bool passed = false;
    hsize_t nominal = 1;
    for (hsize_t e : own.layoutChunk) nominal *= e;
    std::string why;
    hsize_t before[H5S_MAX_RANK] = {};
    const std::size_t kept = keep ? out->offsets.size() : 0;
    // The library reads a chunk where a search of the index by its place
    // leads: an entry whose key the search passes by (a byte of a key
    // changed) is read as the fill value. (The lookup of a chunk's size
    // searches the index; that of its address goes through every entry.)
    // (An array's lookup reads the entry at the number its place gives, the
    // one the walk read: its chunks are looked up at the first, the second,
    // the fourth, ... and the last, which shows that the walk numbers the
    // places as the library does.)
    auto lookedUp = [&](const StoredChunk& c) {
        hsize_t size = 0;
        return storedAt(dataset, c.offset, size) && size == c.size;
    };
    auto foundWhereListed = [&](const StoredChunk& c) {
        return (!keyed && (own.listed & (own.listed - 1)) != 0) || lookedUp(c);
    };
    StoredChunk last;
    bool same = true;  // the first entry is the library's
    const bool walked = own.walk([&](const StoredChunk& c) {
        if (keyed && own.listed == 1) {
            same = c.address == first.address && c.size == first.size && c.mask == first.mask &&
                   std::equal(first.offset, first.offset + rank, c.offset);
            if (!same) {
                why = damaged("lists its chunk at " + extentText(rank, c.offset) +
                              " first in its chunk index, where the library's reading of the index lists that at " +
                              extentText(rank, first.offset));
                return false;
            }
        } else if (keyed && !std::lexicographical_compare(before, before + rank, c.offset, c.offset + rank)) {
            why = damaged("lists its chunk at " + extentText(rank, c.offset) + " after that at " +
                          extentText(rank, before) + " in its chunk index");
            return false;
        }
        if (!onGrid(c.offset))
            why = offGrid(c.offset);
        else if (c.valueOffset != 0)
            why = damaged("lists its chunk at " + extentText(rank, c.offset) + " in its chunk index " +
                          std::to_string(c.valueOffset) +
                          " bytes into a value, where every chunk starts at a value's first byte");
        else if (c.size == 0 || !file.inside(c.address, c.size))
            why = pastTheEnd(c.offset);
        else if (std::string wrong = sizeFault(c, nominal); !wrong.empty())
            why = wrong;
        else if (!foundWhereListed(c))
            why = damaged("lists its chunk at " + extentText(rank, c.offset) +
                          " in its chunk index where a search of the index does not find it");
        if (!why.empty()) return false;
        if (keep && (counted || own.listed <= most)) out->offsets.insert(out->offsets.end(), c.offset, c.offset + rank);
        passed = passed || own.listed > most;
        note(c);
        std::copy(c.offset, c.offset + rank, before);
        if (!keyed) last = c;
        return true;
    });
    if (!walked) return unread();
    if (!why.empty()) return why;
    if (!keyed && own.listed > 0 && !lookedUp(last))
        return damaged("lists its chunk at " + extentText(rank, last.offset) +
                       " in its chunk index where a search of the index does not find it");
    if (counted) {
        if (own.listed != stored) return unread();
    } else {
        counted = true;
        stored = own.listed;
        if (std::string wrong = tally(); !wrong.empty()) return wrong;
        if (stored == 0) return "";
        if (!keep && out != nullptr) {
            out->offsets.resize(kept);
            out->offsets.shrink_to_fit();
        }
        if (keep && passed) {
            out->offsets.resize(kept);
            if (!own.walk([&](const StoredChunk& c) {
                    out->offsets.insert(out->offsets.end(), c.offset, c.offset + rank);
                    return true;
                }))
                return unread();
        }
    }
    // (An extensible array lists its chunks along its unlimited extent
    // first: the places are kept in the order of the grid.)
    if (keep) sortPlaces(out->offsets, kept, rank);
    return placed(&own.nodes);
}

// The checks of fault(), with what they found of a chunked dataset's chunks
// in `chunks` (where given). `numbers`: whether the statement computes with
// the dataset's values (a reader of them), which must then be numbers of a
// form it computes in; a dataset it reads through or copies, or that a walk
// leaves unread, is checked for its storage alone (its damage refused).
std::string inspect(hid_t dataset, Chunks* chunks, bool numbers = true) {
    QuietHDF5 quiet;
    // Where a walk of the file waits for the dataset's blocks.
    StorageMap* map = mapFor(dataset);
    HDF5Handle space(H5Dget_space(dataset), H5Sclose);
    HDF5Handle type(H5Dget_type(dataset), H5Tclose);
    HDF5Handle creation(H5Dget_create_plist(dataset), H5Pclose);
    if (!space.valid() || !type.valid() || !creation.valid())
        return damaged("cannot be opened whole");
    const H5D_layout_t layout = H5Pget_layout(creation);
    if (layout == H5D_VIRTUAL) return "is stored outside the file (a virtual dataset, which maps others)" + std::string(outside);
    if (H5Pget_external_count(creation) > 0)
        return "is stored outside the file (external raw storage)" + std::string(outside);
    const H5S_class_t shape = H5Sget_simple_extent_type(space);
    if (shape != H5S_SCALAR && shape != H5S_SIMPLE && shape != H5S_NULL)
        return damaged("has a dataspace the library cannot tell");
    const int rank = H5Sget_simple_extent_ndims(space);
    if (rank < 0 || rank > H5S_MAX_RANK) return damaged("has a dataspace the library cannot tell");
    hsize_t dims[H5S_MAX_RANK] = {}, maxdims[H5S_MAX_RANK] = {};
    if (rank > 0 && H5Sget_simple_extent_dims(space, dims, maxdims) != rank)
        return damaged("has a dataspace the library cannot tell");
    for (int d = 0; d < rank; ++d)
        if (maxdims[d] != H5S_UNLIMITED && dims[d] > maxdims[d])
            return damaged("declares " + extentText(rank, dims) + " values, beyond its largest extents " +
                           extentText(rank, maxdims));
    if (std::string why = typeFault(type);
        !why.empty() && ((numbers && (map == nullptr || !map->unread)) ||
                         why.find(": the file is damaged") != std::string::npos))
        return why;
    std::vector<Filter> filters;
    std::string why;
    if (!filtersOf(creation, filters, why)) return why;
    if (!boundedDecoder() &&
        std::any_of(filters.begin(), filters.end(), [](const Filter& f) { return f.id == H5Z_FILTER_DEFLATE; }))
        return "is compressed by deflate, which this build of the program cannot expand within a chunk's bounds";

    hsize_t values = shape == H5S_NULL ? 0 : 1;
    for (int d = 0; d < rank; ++d) {
        if (dims[d] != 0 && values > mostBytes / dims[d]) return damaged("declares more values than can be counted");
        values *= dims[d];
    }
    const FileBytes file(dataset);
    const hsize_t valueBytes = diskValueBytes(dataset, type, file);
    if (valueBytes != 0 && values > mostBytes / valueBytes) return damaged("declares more values than can be counted");
    const hsize_t bytes = values * valueBytes;
    switch (layout) {
        case H5D_COMPACT: {
            const hsize_t held = H5Dget_storage_size(dataset);
            if (valueBytes != 0 && held != bytes)
                return damaged("keeps " + plural(held, "byte", "bytes") + " in its header where its " +
                               extentText(rank, dims) + " values take " + std::to_string(bytes));
            return "";
        }
        case H5D_CONTIGUOUS: {
            const haddr_t offset = H5Dget_offset(dataset);
            if (offset == HADDR_UNDEF) return "";  // never written: the library gives its fill value
            const hsize_t held = H5Dget_storage_size(dataset);
            if (valueBytes != 0 && held != bytes)
                return damaged("stores " + plural(held, "byte", "bytes") + " where its " + extentText(rank, dims) +
                               " values take " + std::to_string(bytes));
            hsize_t address = 0;
            if (!file.fromStart(offset, address))
                return damaged("stores its values inside the file's user block, before its HDF5 content");
            if (!file.inside(address, held)) return damaged("stores its values past the end of the file");
            if (map != nullptr) map->add(address, held, StorageMap::Held::values);
            return "";
        }
        case H5D_CHUNKED:
            return chunkedFault(dataset, file, creation, type, valueBytes, rank, dims, maxdims, filters, chunks, map);
        default:
            return damaged("has a storage layout the library cannot tell");
    }
}

}  // namespace

std::string fault(hid_t dataset) { return inspect(dataset, nullptr); }

std::string storageFault(hid_t dataset) { return inspect(dataset, nullptr, false); }

std::string fault(hid_t dataset, std::vector<hsize_t>& sparseOffsets) {
    Chunks chunks;
    std::string why = inspect(dataset, &chunks, false);
    sparseOffsets.clear();
    if (why.empty() && chunks.stored < chunks.grid) sparseOffsets = std::move(chunks.offsets);
    return why;
}

ChunkBound chunkBound(hid_t dataset) {
    ChunkBound bound;
    QuietHDF5 quiet;
    HDF5Handle creation(H5Dget_create_plist(dataset), H5Pclose);
    HDF5Handle type(H5Dget_type(dataset), H5Tclose);
    if (!creation.valid() || !type.valid() || H5Pget_layout(creation) != H5D_CHUNKED) return bound;
    const int count = H5Pget_nfilters(creation);
    std::vector<H5Z_filter_t> ids;
    for (int i = 0; i < count && i < 32; ++i) {
        unsigned flags = 0, config = 0;
        std::size_t values = 0;
        ids.push_back(H5Pget_filter2(creation, static_cast<unsigned>(i), &flags, &values, nullptr, 0, nullptr, &config));
    }
    const auto deflate = std::find(ids.begin(), ids.end(), H5Z_FILTER_DEFLATE);
    if (deflate == ids.end()) return bound;
    hsize_t chunk[H5S_MAX_RANK] = {};
    const int rank = H5Pget_chunk(creation, H5S_MAX_RANK, chunk);
    if (rank < 1 || rank > H5S_MAX_RANK) return bound;
    hsize_t values = 1;
    for (int d = 0; d < rank; ++d) values = chunk[d] != 0 && values > mostBytes / chunk[d] ? mostBytes : values * chunk[d];
    const FileBytes file(dataset);
    const hsize_t valueBytes = diskValueBytes(dataset, type, file);
    bool exact = valueBytes != 0 && std::count(ids.begin(), ids.end(), H5Z_FILTER_DEFLATE) == 1;
    hsize_t bytes = values * std::max<hsize_t>(valueBytes, std::max<std::size_t>(H5Tget_size(type), 16) + 8);
    if (exact) bytes = values * valueBytes;
    // What the filters before deflate made of the chunk: a checksum adds 4
    // bytes, the shuffle none; another changes it by its own rule.
    for (auto k = ids.begin(); k != deflate; ++k) {
        if (*k == H5Z_FILTER_FLETCHER32)
            bytes += 4;
        else if (*k != H5Z_FILTER_SHUFFLE)
            exact = false;
    }
    if (!exact) bytes += bytes / 8 + 4096;
    bound.bytes = std::min<hsize_t>(bytes, hsize_t{1} << 33);
    bound.exact = exact;
    bound.chunk = extentText(rank, chunk);
    return bound;
}

Reading::Reading(hid_t dataset) : own(chunkBound(dataset)), held(&own), outer(current) {
    boundedDecoder();
    current = this;
}

Reading::Reading(const ChunkBound& bound) : held(&bound), outer(current) {
    boundedDecoder();
    current = this;
}

Reading::~Reading() { current = outer; }

void Reading::refuse(std::string why, const void* chunkStream, std::size_t bytes) {
    refused = std::move(why);
    const auto* first = static_cast<const unsigned char*>(chunkStream);
    stream.assign(first, first == nullptr ? first : first + bytes);
    unjudged = first == nullptr;
    libraryReads = -1;
}

bool Reading::refusedByBound() const {
    if (refused.empty()) return false;
    // (A chunk refused for the memory its bound takes is not judged: as
    // before, it is taken as one the library reads.)
    if (unjudged) return true;
    if (libraryReads < 0) libraryReads = libraryExpands(stream.data(), stream.size()) ? 1 : 0;
    return libraryReads == 1;
}

std::string Reading::failure() const { return refused.empty() ? unreadable(libraryReason()) : refused; }

std::string Reading::reason() const { return refused.empty() ? libraryReason() : refused; }

std::string notADataset(hid_t object) {
    switch (H5Iget_type(object)) {
    case H5I_GROUP: return damaged("is held as a group, not as a dataset");
    case H5I_DATATYPE: return damaged("is held as a named datatype (a type kept under a name), not as a dataset");
    default: return "";
    }
}

std::string notADataset(hid_t location, const char* path) {
    QuietHDF5 quiet;
    HDF5Handle object(openObject(location, path), H5Oclose);
    return object.valid() ? notADataset(object) : std::string();
}

std::string unreadable(const std::string& reason) {
    return "cannot be read: the file is damaged" + (reason.empty() ? std::string() : " (" + reason + ")");
}

std::string read(hid_t dataset, hid_t memoryType, hid_t memorySpace, hid_t fileSpace, hid_t transfer, void* values) {
    if (std::string why = fault(dataset); !why.empty()) return why;
    QuietHDF5 quiet;
    Reading reading(dataset);
    if (H5Dread(dataset, memoryType, memorySpace, fileSpace, transfer, values) >= 0) return "";
    return reading.failure();
}

std::string readWhole(hid_t dataset, hid_t memoryType, void* values) {
    return read(dataset, memoryType, H5S_ALL, H5S_ALL, H5P_DEFAULT, values);
}

std::vector<Slab> slabsOf(hid_t dataset) {
    QuietHDF5 quiet;
    std::vector<Slab> slabs;
    HDF5Handle space(H5Dget_space(dataset), H5Sclose);
    if (!space.valid() || H5Sget_simple_extent_type(space) == H5S_NULL) return slabs;
    const int rank = H5Sget_simple_extent_ndims(space);
    if (rank < 0 || rank > H5S_MAX_RANK) return slabs;
    hsize_t dims[H5S_MAX_RANK] = {};
    if (rank > 0 && H5Sget_simple_extent_dims(space, dims, nullptr) != rank) return slabs;
    for (int d = 0; d < rank; ++d)
        if (dims[d] == 0) return slabs;
    // The unit a slab is made of: a chunk, or a row.
    hsize_t unit[H5S_MAX_RANK] = {};
    HDF5Handle creation(H5Dget_create_plist(dataset), H5Pclose);
    const bool chunked = rank > 0 && creation.valid() && H5Pget_layout(creation) == H5D_CHUNKED &&
                         H5Pget_chunk(creation, H5S_MAX_RANK, unit) == rank;
    for (int d = 0; d < rank; ++d) {
        if (!chunked || unit[d] == 0) unit[d] = d == 0 ? 1 : dims[d];
        unit[d] = std::min(unit[d], dims[d]);
    }
    // A slab grows from one unit along the last extent, then along the one
    // before it where it spans the last whole, and so on.
    hsize_t extent[H5S_MAX_RANK] = {};
    hsize_t values = 1;
    for (int d = 0; d < rank; ++d) {
        extent[d] = unit[d];
        values = extent[d] > mostBytes / values ? mostBytes : values * extent[d];
    }
    const hsize_t most = hsize_t{1} << 20;
    for (int d = rank - 1; d >= 0; --d) {
        if (d < rank - 1 && extent[d + 1] < dims[d + 1]) break;
        const hsize_t others = std::max<hsize_t>(1, values / extent[d]);
        const hsize_t units = std::max<hsize_t>(1, most / others / unit[d]);
        extent[d] = units > dims[d] / unit[d] ? dims[d] : units * unit[d];
        values = others > mostBytes / extent[d] ? mostBytes : others * extent[d];
    }
    std::vector<hsize_t> start(static_cast<std::size_t>(rank), 0);
    for (bool more = true; more;) {
        Slab slab{start, std::vector<hsize_t>(static_cast<std::size_t>(rank))};
        for (int d = 0; d < rank; ++d) slab.count[d] = std::min(extent[d], dims[d] - start[d]);
        slabs.push_back(std::move(slab));
        more = false;
        for (int d = rank - 1; d >= 0 && !more; --d) {
            start[d] += extent[d];
            more = start[d] < dims[d];
            if (!more) start[d] = 0;
        }
    }
    return slabs;
}

std::string readThrough(hid_t dataset) {
    Chunks chunks;
    if (std::string why = inspect(dataset, &chunks, false); !why.empty()) return why;
    QuietHDF5 quiet;
    HDF5Handle space(H5Dget_space(dataset), H5Sclose);
    HDF5Handle stored(H5Dget_type(dataset), H5Tclose);
    HDF5Handle type(stored.valid() ? H5Tget_native_type(stored, H5T_DIR_DEFAULT) : H5I_INVALID_HID, H5Tclose);
    if (!space.valid() || !type.valid()) return damaged("has a type the library cannot read");
    if (H5Sget_simple_extent_type(space) == H5S_NULL) return "";
    const std::size_t size = H5Tget_size(type);
    const bool variable = variableInside(type);
    // (The library reads a value of variable length where its heap ID says.)
    if (std::string why = variable ? variableFault(dataset) : std::string(); !why.empty()) return why;
    const int rank = H5Sget_simple_extent_ndims(space);
    hsize_t dims[H5S_MAX_RANK] = {};
    if (rank > 0) H5Sget_simple_extent_dims(space, dims, nullptr);
    Reading reading(dataset);
    std::vector<unsigned char> bytes;
    // The block of `count` values from `start` read.
    auto readBlock = [&](const hsize_t* start, const hsize_t* count) -> std::string {
        hsize_t n = 1;
        for (int d = 0; d < rank; ++d) n *= count[d];
        if (n == 0) return "";
        bytes.assign(static_cast<std::size_t>(n * size), 0);
        HDF5Handle memory(rank > 0 ? H5Screate_simple(rank, count, nullptr) : H5Screate(H5S_SCALAR), H5Sclose);
        bool read = memory.valid() &&
                    (rank == 0 || H5Sselect_hyperslab(space, H5S_SELECT_SET, start, nullptr, count, nullptr) >= 0);
        read = read && H5Dread(dataset, type, memory, rank > 0 ? hid_t(space) : H5S_ALL, H5P_DEFAULT, bytes.data()) >= 0;
        if (read && variable) H5Dvlen_reclaim(type, memory, H5P_DEFAULT, bytes.data());
        return read ? std::string() : reading.failure();
    };
    if (rank > 0 && chunks.stored < chunks.grid && !chunks.offsets.empty()) {
        // A sparse dataset: each stored chunk (the places the file stores
        // nothing at read as the fill value).
        HDF5Handle creation(H5Dget_create_plist(dataset), H5Pclose);
        hsize_t chunk[H5S_MAX_RANK] = {};
        H5Pget_chunk(creation, H5S_MAX_RANK, chunk);
        for (std::size_t k = 0; k < chunks.offsets.size(); k += static_cast<std::size_t>(rank)) {
            const hsize_t* start = &chunks.offsets[k];
            hsize_t count[H5S_MAX_RANK];
            for (int d = 0; d < rank; ++d) count[d] = std::min(chunk[d], dims[d] - start[d]);
            if (std::string why = readBlock(start, count); !why.empty()) return why;
        }
        return "";
    }
    for (const Slab& slab : slabsOf(dataset))
        if (std::string why = readBlock(slab.start.data(), slab.count.data()); !why.empty()) return why;
    return "";
}

namespace {

// Each attribute of an object read whole in its own type. The library
// decodes every attribute message of the header as it lists them: the
// object is one of a file whose headers passed the checks (the walk below
// asks them of the file first, and opens each object through them). Those
// the header holds in its messages are read from the file's bytes (the
// library finds each by its name through the messages before it: n of them
// opened by name took n^2 / 2 steps), the others (kept in a fractal heap,
// which the library finds by name through a tree) by the library.
std::string attributesThrough(hid_t object) {
    QuietHDF5 quiet;
    bool checked = false;
    std::string why = headerAttributesFault(object, checked);
    if (checked || !why.empty()) return why;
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
                if (read && variableInside(type))
                    H5Dvlen_reclaim(type, space, H5P_DEFAULT, bytes.data());
            }
            if (read) return 0;
            why = damaged("holds an attribute \"" + std::string(name) + "\" that cannot be read");
            return 1;
        },
        &why);
    if (walked < 0 && why.empty()) why = damaged("holds attributes that cannot be read");
    return why;
}

// The indexes of an object's storage (a group's tree of links and heap of
// names, a dataset's chunk index, the heaps of its attributes) are read
// through, node after node, as the library tells all it knows of the object
// (H5Oget_info2 with H5O_INFO_ALL): a lookup by name or by place reads only
// the nodes on its way, and a file whose other nodes are damaged opens,
// reads, and takes a write that the library then cannot place.
const char* const indexDamage =
    "cannot be read: the file is damaged (the index of its links, chunks or attributes does not read through)";

}  // namespace

namespace {

// The library's cache of a file's metadata bounded to 1 MiB while it lives,
// and given back its settings after: a walk of every object of a file meets
// each object once, and the cache, which grows to hold what it has met (its
// bound counts the bytes on disk, not the larger structures read from them),
// took 1.4 KB of memory for each of 100000 groups.
class SmallMetadataCache {
public:
    explicit SmallMetadataCache(hid_t file) : file(file) {
        saved.version = H5AC__CURR_CACHE_CONFIG_VERSION;
        if (H5Fget_mdc_config(file, &saved) < 0) return;
        H5AC_cache_config_t small = saved;
        small.set_initial_size = true;
        small.initial_size = small.min_size = small.max_size = std::size_t{1} << 20;
        small.incr_mode = H5C_incr__off;
        small.flash_incr_mode = H5C_flash_incr__off;
        small.decr_mode = H5C_decr__off;
        bounded = H5Fset_mdc_config(file, &small) >= 0;
    }
    ~SmallMetadataCache() {
        if (bounded) H5Fset_mdc_config(file, &saved);
    }
    SmallMetadataCache(const SmallMetadataCache&) = delete;
    SmallMetadataCache& operator=(const SmallMetadataCache&) = delete;

private:
    hid_t file;
    H5AC_cache_config_t saved{};
    bool bounded = false;
};

// Whether the object at `path` (from the root, without its first "/") is
// one of `used`, or a group on the way to one.
bool onTheWay(const std::string& path, const std::vector<std::string>* used) {
    if (used == nullptr) return true;
    return std::any_of(used->begin(), used->end(), [&](const std::string& u) {
        const std::string whole = !u.empty() && u[0] == '/' ? u.substr(1) : u;
        return whole == path || (whole.size() > path.size() && whole.compare(0, path.size(), path) == 0 &&
                                 whole[path.size()] == '/');
    });
}

// Whether the object at `path` (from the root, without its first "/") is
// one of `used` itself.
bool isUsed(const char* path, const std::vector<std::string>* used) {
    return used != nullptr && std::any_of(used->begin(), used->end(), [&](const std::string& u) {
               std::string_view whole(u);
               if (!whole.empty() && whole.front() == '/') whole.remove_prefix(1);
               return whole == path;
           });
}

}  // namespace

namespace {

std::string walkOf(hid_t file, std::string& name, const std::function<std::string(const std::string&, hid_t)>& readDataset,
                   const std::vector<std::string>* used, OtherFiles links, LinkWay* way, bool* whole);

// The object an external link at `link` of `file` names walked as the file
// itself is, where `used` (the paths the statement reads, or every one)
// goes through it: "" when it reads, else why, in words that follow the
// link's name, or (`whole` true) the name of the start of `way`, the links
// followed to `file` (none: a way that starts at `via`). The statement's
// paths go through `via`, the link itself or a soft link that leads to it
// and on to `past` beyond it.
std::string linkedWalk(hid_t file, const std::string& via, const std::string& link, const std::string& past,
                       const std::function<std::string(const std::string&, hid_t)>& readDataset,
                       const std::vector<std::string>* used, LinkWay* way, bool& whole) {
    whole = false;
    std::optional<LinkWay> own;
    if (way == nullptr) way = &own.emplace(file, via);
    LinkedFile target;
    if (std::string why = way->follow(file, link.c_str(), past, target, whole); !why.empty()) return why;
    HDF5Handle other(target.file, H5Fclose);
    struct Back {
        LinkWay* way;
        ~Back() { way->back(); }
    } back{way};
    std::string object = target.object;
    while (object.size() > 1 && object.back() == '/') object.pop_back();
    // The paths of the other file the statement reads through the link.
    std::vector<std::string> inner;
    const std::string prefix = (object == "/" ? std::string() : object) + past;
    if (used == nullptr) inner.push_back(prefix.empty() ? std::string("/") : prefix);
    for (const std::string& u : used != nullptr ? *used : std::vector<std::string>{}) {
        const std::string whole = !u.empty() && u[0] == '/' ? u.substr(1) : u;
        if (whole == via)
            inner.push_back(prefix.empty() ? std::string("/") : prefix);
        else if (whole.size() > via.size() && whole.compare(0, via.size(), via) == 0 && whole[via.size()] == '/')
            inner.push_back(prefix + whole.substr(via.size()));
    }
    std::string innerName;
    const std::string why = walkOf(other, innerName, readDataset, &inner, OtherFiles::followed, way, &whole);
    if (why.empty() || whole) return why;
    const std::string named = innerName.empty() || innerName == "/" ? std::string("its root group")
                                                                     : "\"" + innerName + "\"";
    return "is a link to " + target.object + " of " + target.name + ", where " + named + " " + why;
}

}  // namespace

std::string firstUnreadable(hid_t file, std::string& name,
                            const std::function<std::string(const std::string&, hid_t)>& readDataset,
                            const std::vector<std::string>* used, OtherFiles links) {
    return walkOf(file, name, readDataset, used, links, nullptr, nullptr);
}

namespace {

std::string walkOf(hid_t file, std::string& name, const std::function<std::string(const std::string&, hid_t)>& readDataset,
                   const std::vector<std::string>* used, OtherFiles links, LinkWay* way, bool* whole) {
    QuietHDF5 quiet;
    SmallMetadataCache cache(file);
    const FileBytes bytes(file);
    StorageMap map;
    // The checks of the datasets the walk meets add their blocks to the map.
    struct Collecting {
        StorageMap* outer;
        explicit Collecting(StorageMap& map) : outer(std::exchange(collecting, &map)) {}
        ~Collecting() { collecting = outer; }
        Collecting(const Collecting&) = delete;
        Collecting& operator=(const Collecting&) = delete;
    } collect(map);
    struct Walk {
        std::string name, why;
        const std::function<std::string(const std::string&, hid_t)>* read;
        const std::vector<std::string>* used;
        const FileBytes* bytes;
        StorageMap* map;
        // The objects of more than one name met so far (by their headers'
        // addresses): another name of one is not walked again.
        std::unordered_set<haddr_t> named;
        // The links to other files the statement reads through, where it
        // follows them: walked once this file's walk is done.
        bool follow = false;
        // (Each: the name the statement's paths go through, the link to
        // the other file it leads to, the path past that link.)
        std::vector<std::array<std::string, 3>> linked;
    } walk;
    walk.follow = links == OtherFiles::followed;
    walk.read = &readDataset;
    walk.used = used;
    walk.bytes = &bytes;
    walk.map = &map;
    // The links, each met before the library opens its object (a walk of
    // the objects would fail on a damaged one before naming it). Each
    // object is opened, checked and closed in turn: the walk holds the
    // library's path to where it is, and the blocks of the file each object
    // met takes (a few for a group or a dataset of contiguous values, a
    // dataset's chunks where they do not lie one after the other).
    // The headers of the file, checked from its bytes before the library
    // decodes any of them.
    if (std::string why = headersFault(file, &name); !why.empty()) return why;
    H5O_info_t root{};
    walk.why = H5Oget_info2(file, &root, H5O_INFO_ALL) >= 0 ? attributesThrough(file) : std::string(indexDamage);
    if (!walk.why.empty()) walk.name = "/";
    map.object(root.addr);
    if (walk.why.empty() && bytes.readable()) {
        addSuperblock(bytes, map);
        addObjectBlocks(bytes, root.addr, map);
    }
    if (root.rc > 1) walk.named.insert(root.addr);
    const herr_t visited = !walk.why.empty() ? 0 : H5Lvisit(
        file, H5_INDEX_NAME, H5_ITER_NATIVE,
        [](hid_t location, const char* name, const H5L_info_t* link, void* data) -> herr_t {
            Walk& walk = *static_cast<Walk*>(data);
            walk.name = name;
            if (link->type == H5L_TYPE_SOFT) {
                // Another name of an object of the file, or of none; where
                // the statement goes through it, the path it names is
                // taken as the library takes it: through a link to another
                // file, or to an object of another kind than a dataset.
                if (!onTheWay(name, walk.used)) return 0;
                std::string past, loop;
                const std::string other = otherFileLinkOnPath(location, name, past, &loop);
                if (!loop.empty()) {
                    walk.why = loop;
                    return 1;
                }
                if (other.empty()) {
                    if (isUsed(name, walk.used)) walk.why = notADataset(location, name);
                    return walk.why.empty() ? 0 : 1;
                }
                if (walk.follow) {
                    walk.linked.push_back({name, other[0] == '/' ? other.substr(1) : other, past});
                    return 0;
                }
                walk.why = "is a soft link to " + other + ", a link to an object of another file, which this program "
                           "does not follow: the values would not be this file's; give the file with the object in it";
                return 1;
            }
            if (link->type != H5L_TYPE_HARD && link->type != H5L_TYPE_EXTERNAL) {
                walk.why = "is a link of a kind this program does not follow (user-defined, of type " +
                           std::to_string(static_cast<int>(link->type)) + "): give the file with the object in it";
                return 1;
            }
            if (link->type == H5L_TYPE_EXTERNAL) {
                // A name of an object of another file, which the walk does
                // not follow: nothing of this file is behind it. Refused
                // where the statement reads or writes through it.
                if (!onTheWay(name, walk.used)) return 0;
                if (walk.follow) {
                    walk.linked.push_back({name, name, ""});
                    return 0;
                }
                std::string target;
                if (link->u.val_size > 0 && link->u.val_size < 65536) {
                    std::vector<char> value(link->u.val_size);
                    const char *file = nullptr, *object = nullptr;
                    unsigned flags = 0;
                    if (H5Lget_val(location, name, value.data(), value.size(), H5P_DEFAULT) >= 0 &&
                        H5Lunpack_elink_val(value.data(), value.size(), &flags, &file, &object) >= 0 &&
                        file != nullptr && object != nullptr)
                        target = std::string(" (") + object + " of " + file + ")";
                }
                walk.why = "is a link to an object of another file" + target +
                           ", which this program does not follow: the values would not be this file's; give the file "
                           "with the object in it";
                return 1;
            }
            HDF5Handle object(openObject(location, name), H5Oclose);
            if (!object.valid()) {
                walk.why = damaged("cannot be opened");
                return 1;
            }
            H5O_info_t info{};
            if (H5Oget_info2(object, &info, H5O_INFO_ALL) < 0) {
                walk.why = indexDamage;
                return 1;
            }
            // Two names of one object (hard links, as a file may give) are
            // one object: its blocks are its own once. (What reads it is
            // handed each of its names.)
            const bool first = info.rc <= 1 || walk.named.insert(info.addr).second;
            if (first) {
                walk.map->object(info.addr);
                if (walk.bytes->readable()) addObjectBlocks(*walk.bytes, info.addr, *walk.map);
            }
            // A dataset the statement reads or writes, held as an object of
            // another kind.
            if (H5Iget_type(object) != H5I_DATASET && isUsed(name, walk.used)) {
                walk.why = notADataset(object);
                if (!walk.why.empty()) return 1;
            }
            if (H5Iget_type(object) == H5I_DATASET) {
                walk.map->dataset = first ? hid_t(object) : H5I_INVALID_HID;
                walk.map->unread = !onTheWay(name, walk.used);
                walk.why = *walk.read ? (*walk.read)(name, object) : readThrough(object);
                // Its blocks, where what read it did not check its storage.
                if (first && walk.map->dataset == object) {
                    const std::string own = inspect(object, nullptr, false);
                    if (walk.why.empty()) walk.why = own;
                }
                walk.map->dataset = H5I_INVALID_HID;
                // A dataset the statement does not read, stored in a form
                // this program does not read (a filter it lacks, values kept
                // in another file), is passed over, as by a reader that
                // never opens it; damage is not.
                if (!walk.why.empty() && !onTheWay(name, walk.used) &&
                    walk.why.find("the file is damaged") == std::string::npos)
                    walk.why.clear();
            }
            if (walk.why.empty()) walk.why = attributesThrough(object);
            return walk.why.empty() ? 0 : 1;
        },
        &walk);
    if (visited < 0 && walk.why.empty()) {
        // The links of the group the walk was in, after the last it met.
        walk.why = damaged("cannot be read: the links of its groups");
        const std::size_t slash = walk.name.rfind('/');
        walk.name = slash == std::string::npos || slash == 0 ? "/" : walk.name.substr(0, slash);
    }
    // No two objects in the same bytes of the file.
    if (walk.why.empty()) walk.why = map.overlap(file, walk.name);
    for (std::size_t k = 0; walk.why.empty() && k < walk.linked.size(); ++k) {
        const auto& [via, link, past] = walk.linked[k];
        walk.name = via;
        bool told = false;
        walk.why = linkedWalk(file, via, link, past, readDataset, used, way, told);
        // (Told of the whole way, from its start: that of the walk that
        // began it.)
        if (told && whole != nullptr) *whole = true;
    }
    if (walk.why.empty()) return "";
    name = walk.name;
    return walk.why;
}

}  // namespace

std::string firstUnreadableOf(hid_t file, std::string& name, const std::vector<std::string>& used, OtherFiles links) {
    // What a statement needs of a file it reads or writes into goes through
    // its structure (every group's links and their index, every object's
    // header and attributes, every dataset's storage and chunk index, which
    // fault() checks entry by entry, and where each lies in the file), so
    // that is read whole. The values a dataset stores are not read here:
    // those the statement reads are checked as it reads them, and the
    // others (a large compressed dataset the statement never reads) are not
    // expanded.
    std::string why = firstUnreadable(
        file, name, [](const std::string&, hid_t dataset) { return fault(dataset); }, &used, links);
    if (name == "/") name = "the root group";
    return why;
}

std::string firstUnreadableIn(const std::string& path, std::string& name, const std::vector<std::string>& used) {
    QuietHDF5 quiet;
    HDF5Handle file(openHdf5File(path.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT), H5Fclose);
    if (!file.valid()) return "";
    // What a write into the file needs of it: the library adds links to its
    // groups, takes room at its end or from its free space, and removes the
    // datasets it replaces; each of these goes through the structure of the
    // file.
    return firstUnreadableOf(file, name, used);
}

}  // namespace hdf5_storage
