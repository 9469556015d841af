#include "domain/HDF5ChunkIndex.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

// The library's checksum of its metadata (Bob Jenkins' lookup3), which every
// build of it exports: that of each structure of the latest chunk indexes.
extern "C" std::uint32_t H5_checksum_metadata(const void* data, std::size_t length, std::uint32_t initial);

namespace hdf5_storage {

namespace {

// The most bytes of one structure of an index read into memory (a block of
// a fixed array that is not paged holds every entry of the array).
constexpr std::size_t mostStructureBytes = std::size_t{1} << 28;

// The signature, version and kind of a structure, and its checksum.
constexpr std::size_t prefixBytes = 4 + 1 + 1 + 4;

std::uint64_t le(const unsigned char* bytes, unsigned count) { return littleEndian(bytes, count); }

// floor(log2(n)) for n > 0, 0 for 0.
unsigned log2Of(std::uint64_t n) {
    unsigned bits = 0;
    while (n > 1) {
        n >>= 1;
        ++bits;
    }
    return bits;
}

// Whether an array's entry names no chunk (most entries of a sparse array:
// told by a word where the addresses take 8 bytes).
inline bool undefinedEntry(const unsigned char* bytes, unsigned a) {
    if (a != 8) return undefinedAddress(bytes, a);
    std::uint64_t word;
    std::memcpy(&word, bytes, 8);
    return word == ~std::uint64_t{0};
}

bool powerOfTwo(std::uint64_t n) { return n != 0 && (n & (n - 1)) == 0; }

// The structure of `bytes` at `at` that begins with `signature` (none for a
// page of an array's block: its entries and their checksum) and ends in the
// checksum of the rest, read into `out`; false where not so (`why`).
bool readChecked(const FileBytes& file, hsize_t at, std::size_t bytes, const char* signature,
                 std::vector<unsigned char>& out, std::string& why) {
    const bool page = *signature == '\0';
    const std::string what = page ? std::string("a page of entries") : std::string(signature);
    if (bytes < (page ? 4 : prefixBytes) || bytes > mostStructureBytes) {
        why = what + " of an unlikely size";
        return false;
    }
    out.resize(bytes);
    if (!file.read(at, bytes, out.data())) {
        // (One that begins inside the file runs past its end.)
        why = what + " at byte " + std::to_string(at) +
              (file.inside(at, 1) ? " that runs past the end of the file" : ", past the end of the file");
        return false;
    }
    if (!page && std::memcmp(out.data(), signature, 4) != 0) {
        why = "no " + what + " at byte " + std::to_string(at);
        return false;
    }
    if (!page && out[4] != 0) {
        why = what + " of version " + std::to_string(out[4]);
        return false;
    }
    if (H5_checksum_metadata(out.data(), bytes - 4, 0) != le(out.data() + bytes - 4, 4)) {
        why = what + " at byte " + std::to_string(at) + " whose checksum does not match";
        return false;
    }
    return true;
}

// The bytes a count of at most `most` takes in a B-tree's node.
unsigned countWidth(std::uint64_t most) { return log2Of(most) / 8 + 1; }

// Whether bit `k` of a bitmap of pages is set (its first bit the highest of
// its first byte).
bool bitSet(const unsigned char* bits, std::uint64_t k) { return (bits[k / 8] & (0x80u >> (k % 8))) != 0; }

}  // namespace

bool ChunkIndex::fails(const std::string& why) {
    if (problem.empty()) problem = why;
    return false;
}

bool ChunkIndex::locate(hsize_t header, int datasetRank, const hsize_t* extents, const hsize_t* largest) {
    bool found = false;
    kind = Kind::none;
    readHeader(file, header, nullptr, [&](unsigned type, unsigned, const unsigned char* body, std::size_t size) {
        if (type != 0x08) return true;
        found = locate(body, size, datasetRank, extents, largest);
        return false;
    });
    return found;
}

bool ChunkIndex::locate(const unsigned char* body, std::size_t size, int datasetRank, const hsize_t* extents,
                        const hsize_t* largest) {
    layoutChunk.clear();
    kind = Kind::none;
    rank = datasetRank;
    if (rank < 1 || rank > H5S_MAX_RANK) return false;
    std::copy(extents, extents + rank, dims);
    std::copy(largest, largest + rank, maxdims);
    return layout(body, size) && std::find(layoutChunk.begin(), layoutChunk.end(), hsize_t{0}) == layoutChunk.end();
}

bool ChunkIndex::layout(const unsigned char* body, std::size_t size) {
    const unsigned A = file.addressBytes, L = file.lengthBytes;
    if (size < 2) return false;
    std::size_t at = 0;
    auto room = [&](std::size_t k) { return at <= size && k <= size - at; };
    if (body[0] == 1 || body[0] == 2 || body[0] == 3) {
        if (body[0] == 3) {
            if (body[1] != 2 || size < 3) return false;
            dimensions = body[2];
            at = 3;
        } else {
            if (size < 8 || body[2] != 2) return false;
            dimensions = body[1];
            at = 8;
        }
        kind = Kind::btree1;
        if (dimensions < 2 || dimensions > H5S_MAX_RANK + 1 || !room(A + 4u * dimensions)) return false;
        defined = !undefinedAddress(body + at, A);
        address = le(body + at, A);
        at += A;
        for (int d = 0; d < dimensions; ++d) layoutChunk.push_back(le(body + at + 4 * d, 4));
        return dimensions == rank + 1;
    }
    if (body[0] != 4 || body[1] != 2 || size < 5) return false;
    flags = body[2];
    dimensions = body[3];
    const unsigned width = body[4];
    at = 5;
    if (dimensions != rank + 1 || width < 1 || width > 8 || !room(std::size_t{width} * dimensions + 1)) return false;
    for (int d = 0; d < dimensions; ++d, at += width) layoutChunk.push_back(le(body + at, width));
    const unsigned index = body[at++];
    std::size_t info = 0;
    switch (index) {
        case 1:
            kind = Kind::single;
            if ((flags & 2) != 0) {
                info = L + 4;
                if (!room(info)) return false;
                singleBytes = le(body + at, L);
                singleMask = static_cast<unsigned>(le(body + at + L, 4));
            }
            break;
        case 2: kind = Kind::implicit; break;
        case 3: kind = Kind::fixedArray; info = 1; break;
        case 4: kind = Kind::extensibleArray; info = 5; break;
        case 5: kind = Kind::btree2; info = 6; break;
        default: return false;
    }
    if (!room(info + A)) return false;
    at += info;
    defined = !undefinedAddress(body + at, A);
    address = le(body + at, A);
    if (kind == Kind::extensibleArray) {
        // (The one unlimited extent, which the array grows along.)
        const auto unlimited = std::count(maxdims, maxdims + rank, H5S_UNLIMITED);
        if (unlimited != 1) return false;
        unlimitedExtent = static_cast<unsigned>(std::find(maxdims, maxdims + rank, H5S_UNLIMITED) - maxdims);
    } else if (kind == Kind::fixedArray || kind == Kind::implicit) {
        if (std::count(maxdims, maxdims + rank, H5S_UNLIMITED) != 0) return false;
    }
    return true;
}

bool ChunkIndex::checked(hsize_t at, std::size_t bytes, const char* signature, std::vector<unsigned char>& out) {
    std::string why;
    if (!readChecked(file, at, bytes, signature, out, why)) return fails(why);
    return met(at, bytes, *signature == '\0' ? std::string("a page of entries") : std::string(signature));
}

bool ChunkIndex::met(hsize_t at, std::size_t bytes, const std::string& what) {
    // (Each structure of an index is named once, by the one above it: one
    // met again is a loop of the index, which would list its chunks again.)
    if (!seen.insert(at).second) return fails(what + " at byte " + std::to_string(at) + " named twice in the index");
    nodes.push_back({at, bytes});
    return true;
}

bool ChunkIndex::hand(StoredChunk& chunk, const std::function<bool(const StoredChunk&)>& each) {
    if (++listed > limit) return fails("more chunks than its grid has places");
    if (!each(chunk)) {
        halted = true;
        return false;
    }
    return true;
}

bool ChunkIndex::walk(const std::function<bool(const StoredChunk&)>& each) {
    listed = 0;
    nodes.clear();
    seen.clear();
    problem.clear();
    halted = false;
    bool read = true;
    if (defined) {
        switch (kind) {
            case Kind::btree1: read = btree1(address, -1, each); break;
            case Kind::fixedArray: read = fixedArray(each); break;
            case Kind::extensibleArray: read = extensibleArray(each); break;
            case Kind::btree2: read = btree2(each); break;
            case Kind::single:
            case Kind::implicit: {
                hsize_t nominal = 1;
                for (hsize_t e : layoutChunk) nominal *= e;
                StoredChunk chunk;
                if (kind == Kind::single) {
                    chunk.address = address;
                    chunk.size = (flags & 2) != 0 ? singleBytes : nominal;
                    chunk.mask = (flags & 2) != 0 ? singleMask : 0;
                    read = hand(chunk, each);
                    break;
                }
                // Every place of the extent's grid, in place: the places
                // are numbered over the grid of the largest extents.
                hsize_t across[H5S_MAX_RANK], place[H5S_MAX_RANK] = {};
                hsize_t grid = 1;
                for (int d = 0; d < rank; ++d) {
                    across[d] = (dims[d] + layoutChunk[d] - 1) / layoutChunk[d];
                    grid *= across[d];
                }
                chunk.size = nominal;
                for (hsize_t n = 0; n < grid && read; ++n) {
                    hsize_t index = 0;
                    for (int d = 0; d < rank; ++d) {
                        index = index * ((maxdims[d] + layoutChunk[d] - 1) / layoutChunk[d]) + place[d];
                        chunk.offset[d] = place[d] * layoutChunk[d];
                    }
                    chunk.address = address + index * nominal;
                    read = hand(chunk, each);
                    for (int d = rank - 1; d >= 0; --d) {
                        if (++place[d] < across[d]) break;
                        place[d] = 0;
                    }
                }
                break;
            }
            case Kind::none: read = false; break;
        }
    }
    return read || halted;
}

// ---- the version-1 B-tree ----------------------------------------------------------------

bool ChunkIndex::btree1(hsize_t at, int level, const std::function<bool(const StoredChunk&)>& each) {
    const unsigned a = file.addressBytes;
    const std::size_t keyBytes = 8 + 8 * static_cast<std::size_t>(dimensions);
    unsigned char head[8 + 16] = {};
    if (!file.read(at, 8 + 2 * a, head) || std::memcmp(head, "TREE", 4) != 0 || head[4] != 1)
        return fails("no node of its B-tree at byte " + std::to_string(at));
    const int own = head[5];
    if ((level >= 0 && own != level) || own > 64) return fails("a B-tree node of another level");
    const std::size_t entries = static_cast<std::size_t>(littleEndian(head + 6, 2));
    // (A node holds at most twice the file's K of its chunk trees: the
    // library reads a node into room for that many.)
    if (entries == 0 && own > 0) return fails("a B-tree node at byte " + std::to_string(at) + " of no children");
    if (entries > 2 * std::size_t{file.chunkTreeK})
        return fails("a B-tree node at byte " + std::to_string(at) + " of " + std::to_string(entries) +
                     " entries, where its nodes hold at most " + std::to_string(2 * file.chunkTreeK));
    const std::size_t bytes = (entries + 1) * keyBytes + entries * a;
    std::vector<unsigned char> body(bytes);
    if (!file.read(at + 8 + 2 * a, bytes, body.data())) return fails("a B-tree node past the end of the file");
    if (!met(at, 8 + 2 * a + bytes, "a B-tree node")) return false;
    StoredChunk chunk;
    for (std::size_t e = 0; e < entries; ++e) {
        const unsigned char* key = &body[e * (keyBytes + a)];
        const unsigned char* child = key + keyBytes;
        if (undefinedAddress(child, a)) return fails("a B-tree entry of no address");
        const hsize_t childAddress = littleEndian(child, a);
        if (own > 0) {
            if (!btree1(childAddress, own - 1, each)) return false;
            continue;
        }
        chunk.size = littleEndian(key, 4);
        chunk.mask = static_cast<unsigned>(littleEndian(key + 4, 4));
        for (int d = 0; d + 1 < dimensions; ++d) chunk.offset[d] = littleEndian(key + 8 + 8 * d, 8);
        chunk.valueOffset = littleEndian(key + 8 + 8 * static_cast<std::size_t>(dimensions - 1), 8);
        chunk.address = childAddress;
        if (!hand(chunk, each)) return false;
    }
    return true;
}

// ---- the arrays --------------------------------------------------------------------------

void ChunkIndex::placeOf(hsize_t index, hsize_t* offset) const {
    // A fixed array numbers the places of the grid of the largest extents
    // from the last extent on; an extensible array the same, its unlimited
    // extent taken first.
    const bool grows = kind == Kind::extensibleArray;
    for (int d = rank - 1; d >= 0; --d) {
        if (grows && d == static_cast<int>(unlimitedExtent)) continue;
        const hsize_t across = (maxdims[d] + layoutChunk[d] - 1) / layoutChunk[d];
        offset[d] = (index % across) * layoutChunk[d];
        index /= across;
    }
    if (grows) offset[unlimitedExtent] = index * layoutChunk[unlimitedExtent];
}

bool ChunkIndex::entry(const unsigned char* bytes, hsize_t index, const std::function<bool(const StoredChunk&)>& each) {
    const unsigned a = file.addressBytes;
    if (undefinedEntry(bytes, a)) return true;
    StoredChunk chunk;
    stored(bytes, chunk);
    placeOf(index, chunk.offset);
    return hand(chunk, each);
}

const unsigned char* ChunkIndex::stored(const unsigned char* bytes, StoredChunk& chunk) const {
    const unsigned a = file.addressBytes;
    chunk.address = le(bytes, a);
    if (!filtered) {
        chunk.size = 1;
        for (hsize_t e : layoutChunk) chunk.size *= e;
        return bytes + a;
    }
    chunk.size = le(bytes + a, sizeBytes);
    chunk.mask = static_cast<unsigned>(le(bytes + a + sizeBytes, 4));
    return bytes + a + sizeBytes + 4;
}

bool ChunkIndex::fixedArray(const std::function<bool(const StoredChunk&)>& each) {
    const unsigned A = file.addressBytes, L = file.lengthBytes;
    std::vector<unsigned char> head, block, page;
    if (!checked(address, 4 + 4 + L + A + 4, "FAHD", head)) return false;
    const unsigned client = head[5], entryBytes = head[6], pageBits = head[7];
    const hsize_t entries = le(&head[8], L);
    const bool blockDefined = !undefinedAddress(&head[8 + L], A);
    const hsize_t blockAddress = le(&head[8 + L], A);
    if (client > 1 || pageBits == 0 || pageBits > 32) return fails("a fixed array of unknown parameters");
    filtered = client == 1;
    sizeBytes = filtered ? entryBytes - A - 4 : 0;
    if (entryBytes != (filtered ? A + sizeBytes + 4 : A) || (filtered && (entryBytes < A + 5 || sizeBytes > 8)))
        return fails("a fixed array of entries of " + std::to_string(entryBytes) + " bytes");
    hsize_t places = 1;
    for (int d = 0; d < rank; ++d) places *= (maxdims[d] + layoutChunk[d] - 1) / layoutChunk[d];
    if (entries != places) return fails("a fixed array of another count of entries than its grid's places");
    if (!blockDefined) return true;
    const hsize_t perPage = hsize_t{1} << pageBits;
    const bool paged = entries > perPage;
    const hsize_t pages = paged ? (entries + perPage - 1) / perPage : 0;
    const std::size_t bitmapBytes = static_cast<std::size_t>((pages + 7) / 8);
    const std::size_t own = 6 + A + bitmapBytes + 4;
    if (!paged && entries > (mostStructureBytes - own) / entryBytes) return fails("a fixed array too large to read");
    if (!checked(blockAddress, own + (paged ? 0 : static_cast<std::size_t>(entries) * entryBytes), "FADB", block))
        return false;
    if (block[5] != client || le(&block[6], A) != address) return fails("a fixed array's block of another array");
    if (!paged) {
        for (hsize_t k = 0; k < entries; ++k)
            if (!undefinedEntry(&block[6 + A + k * entryBytes], A) && !entry(&block[6 + A + k * entryBytes], k, each))
                return false;
        return true;
    }
    // The pages follow the block, each its entries and their checksum; a
    // page whose bit is clear was never written.
    const std::vector<unsigned char> bitmap(block.begin() + 6 + A, block.begin() + 6 + A + bitmapBytes);
    const hsize_t pageBytes = perPage * entryBytes + 4;
    for (hsize_t p = 0; p < pages; ++p) {
        if (!bitSet(bitmap.data(), p)) continue;
        const hsize_t first = p * perPage, count = std::min(perPage, entries - first);
        if (!checked(blockAddress + own + p * pageBytes, static_cast<std::size_t>(count * entryBytes + 4), "",
                     page))
            return false;
        for (hsize_t k = 0; k < count; ++k)
            if (!undefinedEntry(&page[k * entryBytes], A) && !entry(&page[k * entryBytes], first + k, each))
                return false;
    }
    return true;
}

bool ChunkIndex::extensibleArray(const std::function<bool(const StoredChunk&)>& each) {
    const unsigned A = file.addressBytes, L = file.lengthBytes;
    std::vector<unsigned char> head, index, super, block, page;
    if (!checked(address, 12 + 6 * L + A + 4, "EAHD", head)) return false;
    const unsigned client = head[5], entryBytes = head[6], maxBits = head[7], indexEntries = head[8],
                   blockLeast = head[9], superLeast = head[10], pageBits = head[11];
    const hsize_t set = le(&head[12 + 4 * L], L);  // the entries up to the last one set
    const bool indexDefined = !undefinedAddress(&head[12 + 6 * L], A);
    const hsize_t indexAddress = le(&head[12 + 6 * L], A);
    if (client > 1 || maxBits == 0 || maxBits > 64 || !powerOfTwo(blockLeast) || !powerOfTwo(superLeast) ||
        superLeast < 2 || pageBits > 32 || log2Of(blockLeast) > maxBits)
        return fails("an extensible array of unknown parameters");
    filtered = client == 1;
    sizeBytes = filtered ? entryBytes - A - 4 : 0;
    if (entryBytes != (filtered ? A + sizeBytes + 4 : A) || (filtered && (entryBytes < A + 5 || sizeBytes > 8)))
        return fails("an extensible array of entries of " + std::to_string(entryBytes) + " bytes");
    // The entries up to the last one set are those the library goes through
    // where it is asked of every chunk (its count, its listing): an array
    // holds at most 2^maxBits, and the block that holds the last one set is
    // stored (the library stores a block as it sets an entry of it), none
    // past it.
    if (maxBits < 64 && set > (hsize_t{1} << maxBits))
        return fails("an extensible array whose last entry set is entry " + std::to_string(set - 1) +
                     ", past the " + std::to_string(hsize_t{1} << maxBits) + " entries it holds");
    if (!indexDefined)
        return set == 0 ? true : fails("an extensible array of entries set and no index block");
    // The super blocks: the first ones' data blocks are named by the index
    // block itself, the others' by a super block each.
    const unsigned supers = 1 + maxBits - log2Of(blockLeast);
    const unsigned direct = 2 * log2Of(superLeast);
    const std::size_t directBlocks = 2 * (std::size_t{superLeast} - 1);
    if (direct > supers) return fails("an extensible array of unknown parameters");
    const std::size_t superAddresses = supers - direct;
    const std::size_t offsetBytes = (maxBits + 7) / 8;
    if (!checked(indexAddress,
                 6 + A + std::size_t{indexEntries} * entryBytes + (directBlocks + superAddresses) * A + 4, "EAIB",
                 index))
        return false;
    if (index[5] != client || le(&index[6], A) != address) return fails("an extensible array's block of another array");
    const unsigned char* elements = &index[6 + A];
    const unsigned char* blocks = elements + std::size_t{indexEntries} * entryBytes;
    const unsigned char* supersAt = blocks + directBlocks * A;
    for (hsize_t k = 0; k < std::min<hsize_t>(indexEntries, set); ++k)
        if (!entry(elements + k * entryBytes, k, each)) return false;
    auto pastTheLast = [&](hsize_t from) {
        return fails("an extensible array that stores a block of entries from entry " + std::to_string(from) +
                     " on, past its last entry set (entry " + std::to_string(set - 1) + ")");
    };
    const hsize_t perPage = hsize_t{1} << pageBits;
    bool lastStored = set <= indexEntries;  // whether the block of the last entry set was met
    hsize_t first = indexEntries;           // the entry each data block starts at
    std::size_t blockNumber = 0;            // of the data blocks the index block names
    for (unsigned u = 0; u < supers; ++u) {
        const hsize_t count = hsize_t{1} << (u / 2), perBlock = (hsize_t{1} << ((u + 1) / 2)) * blockLeast;
        const bool paged = perBlock > perPage;
        const hsize_t pages = paged ? perBlock / perPage : 0;
        const unsigned char* addresses = nullptr;  // of this super block's data blocks
        const unsigned char* bitmap = nullptr;     // of their pages written
        if (u < direct) {
            // (The index block's own data blocks are never paged in an
            // array the library makes.)
            if (paged) return fails("an extensible array of paged blocks in its index block");
            addresses = blocks + blockNumber * A;
            blockNumber += static_cast<std::size_t>(count);
        } else {
            const unsigned char* at = supersAt + std::size_t{u - direct} * A;
            if (undefinedAddress(at, A)) {
                first += count * perBlock;
                continue;
            }
            if (first >= set) return pastTheLast(first);
            // (Each data block's bits take whole bytes; they are numbered
            // one after the other all the same.)
            const std::size_t bitmapBytes = paged ? static_cast<std::size_t>(count * ((pages + 7) / 8)) : 0;
            if (!checked(le(at, A), 6 + A + offsetBytes + bitmapBytes + static_cast<std::size_t>(count) * A + 4,
                         "EASB", super))
                return false;
            if (super[5] != client || le(&super[6], A) != address)
                return fails("an extensible array's block of another array");
            bitmap = &super[6 + A + offsetBytes];
            addresses = bitmap + bitmapBytes;
        }
        for (hsize_t b = 0; b < count; ++b, first += perBlock) {
            const unsigned char* at = addresses + b * A;
            if (undefinedAddress(at, A)) continue;
            if (first >= set) return pastTheLast(first);
            lastStored = lastStored || set - first <= perBlock;
            const hsize_t blockAddress = le(at, A);
            const std::size_t own = 6 + A + offsetBytes + 4;
            if (!paged && perBlock > (mostStructureBytes - own) / entryBytes)
                return fails("an extensible array's block too large to read");
            if (!checked(blockAddress, own + (paged ? 0 : static_cast<std::size_t>(perBlock) * entryBytes), "EADB",
                         block))
                return false;
            if (block[5] != client || le(&block[6], A) != address)
                return fails("an extensible array's block of another array");
            const hsize_t held = std::min(perBlock, set - first);
            if (!paged) {
                for (hsize_t k = 0; k < held; ++k)
                    if (!entry(&block[6 + A + offsetBytes + k * entryBytes], first + k, each)) return false;
                continue;
            }
            const hsize_t pageBytes = perPage * entryBytes + 4;
            for (hsize_t p = 0; p * perPage < held; ++p) {
                if (!bitSet(bitmap, b * pages + p)) continue;
                if (!checked(blockAddress + own + p * pageBytes, static_cast<std::size_t>(pageBytes), "", page))
                    return false;
                for (hsize_t k = 0; k < perPage && p * perPage + k < held; ++k)
                    if (!entry(&page[k * entryBytes], first + p * perPage + k, each)) return false;
            }
        }
    }
    if (!lastStored)
        return fails("an extensible array whose last entry set (entry " + std::to_string(set - 1) +
                     ") lies in no block it stores");
    return true;
}

// ---- the version-2 B-tree ----------------------------------------------------------------

bool Btree2::fails(const std::string& why) {
    if (problem.empty()) problem = why;
    return false;
}

bool Btree2::open(hsize_t address) {
    const unsigned A = file.addressBytes, L = file.lengthBytes;
    nodes.clear();
    seen.clear();
    problem.clear();
    std::vector<unsigned char> head;
    std::string why;
    if (!readChecked(file, address, 16 + A + 2 + L + 4, "BTHD", head, why)) return fails(why);
    nodes.push_back({address, head.size()});
    seen.insert(address);
    type = head[5];
    nodeBytes = static_cast<std::size_t>(le(&head[6], 4));
    recordBytes = static_cast<unsigned>(le(&head[10], 2));
    depth = static_cast<unsigned>(le(&head[12], 2));
    rootDefined = !undefinedAddress(&head[16], A);
    root = le(&head[16], A);
    rootRecords = le(&head[16 + A], 2);
    total = le(&head[18 + A], L);
    if (recordBytes == 0 || nodeBytes <= prefixBytes + recordBytes || nodeBytes > mostStructureBytes || depth > 64)
        return fails("a B-tree of unknown parameters");
    // The bytes of the counts a node keeps of its children's records: that
    // of a leaf's count, and of the records below each depth.
    std::vector<std::uint64_t> most(depth + 1), below(depth + 1);
    most[0] = below[0] = (nodeBytes - prefixBytes) / recordBytes;
    countBytes.assign(depth + 1, countWidth(most[0]));
    totalBytes.assign(depth + 1, 0);
    for (unsigned d = 1; d <= depth; ++d) {
        const std::size_t pointer = A + countBytes[0] + (d > 1 ? totalBytes[d - 1] : 0);
        if (nodeBytes < prefixBytes + pointer + recordBytes + pointer) return fails("a B-tree of unknown parameters");
        most[d] = (nodeBytes - (prefixBytes + pointer)) / (recordBytes + pointer);
        // (Past 2^64 records a tree's counts take 8 bytes.)
        const std::uint64_t none = ~std::uint64_t{0};
        below[d] = below[d - 1] > (none - most[d]) / (most[d] + 1) ? none : (most[d] + 1) * below[d - 1] + most[d];
        totalBytes[d] = below[d] == none ? 8 : countWidth(below[d]);
    }
    if (!rootDefined || rootRecords == 0) return total == 0 ? true : fails("a B-tree of records but no root");
    // (The root holds at most a node's records, the tree at most those of
    // its depth: the counts the library reads the root by, and goes by.)
    if (rootRecords > most[depth])
        return fails("a B-tree whose root of depth " + std::to_string(depth) + " holds " +
                     std::to_string(rootRecords) + " records, where a node holds at most " +
                     std::to_string(most[depth]));
    if (total > below[depth] || total < rootRecords)
        return fails("a B-tree of depth " + std::to_string(depth) + " of " + std::to_string(total) +
                     " records, where it holds " + (total < rootRecords ? "at least " + std::to_string(rootRecords)
                                                                       : "at most " + std::to_string(below[depth])));
    return true;
}

bool Btree2::walk(const std::function<bool(const unsigned char*)>& each) {
    halted = false;
    handed = 0;
    if (!problem.empty()) return false;
    if (!rootDefined || rootRecords == 0) return true;
    // (Nodes that lead to one node again end the walk: none is met twice.)
    if (!node(root, depth, rootRecords, each)) return false;
    if (handed != total) return fails("a B-tree of another count of records than its header gives");
    return true;
}

bool Btree2::node(hsize_t at, unsigned level, hsize_t records, const std::function<bool(const unsigned char*)>& each) {
    const unsigned A = file.addressBytes;
    const std::size_t pointer = level == 0 ? 0 : A + countBytes[0] + (level > 1 ? totalBytes[level - 1] : 0);
    const std::size_t bytes = prefixBytes + static_cast<std::size_t>(records) * recordBytes +
                              (level == 0 ? 0 : static_cast<std::size_t>(records + 1) * pointer);
    if (bytes > nodeBytes)
        return fails("a B-tree node at byte " + std::to_string(at) + " of depth " + std::to_string(level) +
                     " said to hold " + std::to_string(records) + " records, more than its " +
                     std::to_string(nodeBytes) + " bytes hold");
    std::vector<unsigned char> read;
    std::string why;
    if (!readChecked(file, at, bytes, level == 0 ? "BTLF" : "BTIN", read, why)) return fails(why);
    if (!seen.insert(at).second) return fails("a B-tree node at byte " + std::to_string(at) + " named twice in the tree");
    nodes.push_back({at, bytes});
    if (read[5] != type) return fails("a B-tree node at byte " + std::to_string(at) + " of another type of records");
    auto record = [&](hsize_t r) {
        ++handed;
        if (each(&read[6 + r * recordBytes])) return true;
        halted = true;
        return false;
    };
    if (level == 0) {
        for (hsize_t r = 0; r < records; ++r)
            if (!record(r)) return false;
        return true;
    }
    // The children and the records between them, in the order of their
    // keys; the counts each pointer gives, those its child holds.
    const unsigned char* pointers = &read[6 + records * recordBytes];
    for (hsize_t c = 0; c <= records; ++c) {
        const unsigned char* p = pointers + c * pointer;
        const hsize_t childRecords = le(p + A, countBytes[0]);
        const hsize_t handedBefore = handed;
        if (undefinedAddress(p, A) || childRecords == 0)
            return fails("a B-tree node at byte " + std::to_string(at) + " of an empty child");
        if (!node(le(p, A), level - 1, childRecords, each)) return false;
        if (level > 1 && handed - handedBefore != le(p + A + countBytes[0], totalBytes[level - 1]))
            return fails("a B-tree node at byte " + std::to_string(at) + " whose count of records below does not hold");
        if (c < records && !record(c)) return false;
    }
    return true;
}

bool ChunkIndex::btree2(const std::function<bool(const StoredChunk&)>& each) {
    const unsigned A = file.addressBytes;
    Btree2 tree(file);
    const bool opened = tree.open(address);
    nodes.insert(nodes.end(), tree.nodes.begin(), tree.nodes.end());
    if (!opened) return fails(tree.problem);
    if (tree.type != 10 && tree.type != 11) return fails("a B-tree of records of type " + std::to_string(tree.type));
    filtered = tree.type == 11;
    const unsigned scaled = 8 * static_cast<unsigned>(rank), recordBytes = tree.recordBytes;
    sizeBytes = filtered ? recordBytes - A - 4 - scaled : 0;
    if (recordBytes != (filtered ? A + sizeBytes + 4 + scaled : A + scaled) ||
        (filtered && (recordBytes < A + 5 + scaled || sizeBytes > 8)))
        return fails("a B-tree of records of " + std::to_string(recordBytes) + " bytes");
    const std::size_t before = tree.nodes.size();
    const bool read = tree.walk([&](const unsigned char* record) {
        StoredChunk chunk;
        const unsigned char* scaledAt = stored(record, chunk);
        for (int d = 0; d < rank; ++d) chunk.offset[d] = le(scaledAt + 8 * d, 8) * layoutChunk[d];
        return hand(chunk, each);
    });
    nodes.insert(nodes.end(), tree.nodes.begin() + static_cast<std::ptrdiff_t>(before), tree.nodes.end());
    if (!read) return tree.halted ? false : fails(tree.problem);
    return true;
}

// ---- the fractal heap ------------------------------------------------------------------

std::string fractalHeapFault(const FileBytes& file, hsize_t address) {
    const unsigned A = file.addressBytes, L = file.lengthBytes;
    // The header: its fixed fields, then (where its objects go through
    // filters) the size of a root direct block as filtered, its filter
    // mask and its pipeline, then its checksum.
    const std::size_t fixed = 22 + 3 * std::size_t{A} + 12 * std::size_t{L};
    unsigned char lead[10] = {};
    if (!file.read(address, sizeof lead, lead))
        return "a heap at byte " + std::to_string(address) + " past the end of the file";
    const std::size_t filterBytes = static_cast<std::size_t>(le(lead + 7, 2));
    std::vector<unsigned char> head;
    std::string why;
    if (!readChecked(file, address, fixed + (filterBytes > 0 ? L + 4 + filterBytes : 0) + 4, "FRHP", head, why))
        return why;
    const unsigned char* p = head.data();
    auto field = [&](std::size_t& at, unsigned bytes) {
        const std::uint64_t value = le(p + at, bytes);
        at += bytes;
        return value;
    };
    std::size_t at = 5;
    const std::uint64_t idBytes = field(at, 2);
    at += 2 + 1;  // the filters' length, the flags
    const std::uint64_t largestManaged = field(at, 4);
    at += L;  // the next huge object's identifier
    const bool hugeTree = !undefinedAddress(p + at, A);
    const hsize_t hugeAddress = field(at, A);
    at += L + A + 4 * std::size_t{L};  // free space, its manager, the managed space and objects
    at += L;                            // the bytes of huge objects
    const std::uint64_t hugeObjects = field(at, L);
    at += 2 * std::size_t{L};  // the tiny objects
    const std::uint64_t width = field(at, 2), start = field(at, L), largestDirect = field(at, L),
                        heapBits = field(at, 2), startRows = field(at, 2);
    const bool rootDefined = !undefinedAddress(p + at, A);
    const hsize_t root = field(at, A);
    const std::uint64_t rows = field(at, 2);
    const std::uint64_t filteredRoot = filterBytes > 0 ? field(at, L) : 0;

    auto number = [](std::uint64_t n) { return std::to_string(n); };
    if (!powerOfTwo(width) || width > (1u << 16))
        return "a heap whose doubling table is " + number(width) + " blocks wide";
    // (The library takes each size as 32 bits and finds its power of two.)
    if (!powerOfTwo(start) || start > (std::uint64_t{1} << 31))
        return "a heap whose starting block size is " + number(start) + " bytes";
    if (!powerOfTwo(largestDirect) || largestDirect > (std::uint64_t{1} << 31) || largestDirect < start)
        return "a heap whose largest direct block size is " + number(largestDirect) +
               " bytes, for a starting block size of " + number(start);
    if (largestManaged == 0 || largestManaged > largestDirect)
        return "a heap whose largest managed object is " + number(largestManaged) +
               " bytes, for a largest direct block of " + number(largestDirect);
    // The rows a root indirect block may hold: those of block sizes from
    // the starting one until the heap's offsets run out of bits.
    const unsigned firstRowBits = log2Of(start) + log2Of(width);
    if (heapBits > 64 || heapBits < firstRowBits || heapBits < log2Of(largestDirect))
        return "a heap of offsets of " + number(heapBits) + " bits, for a first row of " + number(width) +
               " blocks of " + number(start) + " bytes";
    const std::uint64_t rootRows = heapBits - firstRowBits + 1;
    if (startRows > rootRows || rows > rootRows)
        return "a heap whose root block holds " + number(std::max(startRows, rows)) + " rows, where it holds at most " +
               number(rootRows);
    // (An identifier holds its kind, an offset in the heap and a length.)
    const std::uint64_t offsetBytes = (heapBits + 7) / 8;
    if (idBytes < 1 + offsetBytes + 1 || idBytes > 4097)
        return "a heap of identifiers of " + number(idBytes) + " bytes, for offsets of " + number(offsetBytes);
    if (rootDefined) {
        // The root is a direct block where it has no rows, an indirect
        // block of those rows where it has some.
        const char* kind = rows == 0 ? "FHDB" : "FHIB";
        unsigned char signature[4] = {};
        if (!file.read(root, 4, signature) || std::memcmp(signature, kind, 4) != 0)
            return std::string("a heap whose root block (") + (rows == 0 ? "direct" : "indirect") +
                   ") is not at the address it gives (byte " + std::to_string(root) + ")";
        if (filterBytes > 0 && rows == 0 && (filteredRoot == 0 || !file.inside(root, filteredRoot)))
            return "a heap whose root block is " + number(filteredRoot) + " bytes as filtered";
    } else if (rows != 0) {
        return "a heap of a root block of " + number(rows) + " rows but no root block";
    }
    if (!hugeTree) {
        if (hugeObjects != 0) return "a heap of " + number(hugeObjects) + " huge objects but no tree of them";
        return "";
    }
    // The tree of huge objects: its records of the kind the heap's filters
    // give (types 2 and 4 keep the filter mask and the size unfiltered), an
    // address and a length each, and the object's identifier where it is
    // not the address itself (types 1 and 2).
    Btree2 tree(file);
    const bool opened = tree.open(hugeAddress);
    if (tree.nodes.empty()) return "a heap whose tree of huge objects does not read (" + tree.problem + ")";
    // (Its kind and record size first: the walk reads nodes by them.)
    const unsigned recordBytes[] = {0, A + 2 * L, A + 3 * L + 4, A + L, A + 2 * L + 4};
    if (tree.type < 1 || tree.type > 4 || (tree.type % 2 == 0) != (filterBytes > 0))
        return "a heap whose tree of huge objects keeps records of type " + number(tree.type) +
               (filterBytes > 0 ? ", where its objects go through filters"
                                : ", where its objects go through no filters");
    if (tree.recordBytes != recordBytes[tree.type])
        return "a heap whose tree of huge objects keeps records of " + number(tree.recordBytes) +
               " bytes, where those of type " + number(tree.type) + " take " + number(recordBytes[tree.type]);
    if (!opened || !tree.walk([](const unsigned char*) { return true; }))
        return "a heap whose tree of huge objects does not read (" + tree.problem + ")";
    return "";
}

// ---- the count --------------------------------------------------------------------------

bool storedChunks(hid_t dataset, hid_t space, hsize_t& count) {
    QuietHDF5 quiet;
    const int rank = H5Sget_simple_extent_ndims(space);
    hsize_t dims[H5S_MAX_RANK] = {}, maxdims[H5S_MAX_RANK] = {};
    H5O_info_t info{};
    const FileBytes file(dataset);
    // (A file whose bytes cannot be read, under a driver of another
    // program's: the library's count.)
    if (!file.readable()) return H5Dget_num_chunks(dataset, space, &count) >= 0;
    ChunkIndex index(file);
    if (rank < 1 || rank > H5S_MAX_RANK || H5Sget_simple_extent_dims(space, dims, maxdims) != rank ||
        H5Oget_info2(dataset, &info, H5O_INFO_BASIC) < 0 || !index.locate(info.addr, rank, dims, maxdims) ||
        !index.walk([](const StoredChunk&) { return true; }))
        return false;
    count = index.listed;
    return true;
}

}  // namespace hdf5_storage
