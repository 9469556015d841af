#ifndef VESK_DOMAIN_HDF5CHUNKINDEX_H
#define VESK_DOMAIN_HDF5CHUNKINDEX_H

// The chunks a chunked dataset stores, read from the file's bytes: its
// chunk index walked once, structure by structure, in time of what the file
// stores (its chunks, the nodes, blocks and pages of the index it wrote),
// never of the chunk grid its extents declare.
//
// The library tells a chunk's entry by its number only by going through the
// index up to it at each call (a listing of n chunks takes n^2 / 2 steps),
// counts the chunks of a fixed or an extensible array by going through every
// place of the array, and lists the chunks of an extensible array whose
// unlimited extent is not the first at other places than they stand. The
// reading here knows each index of the format: the version-1 B-tree of the
// oldest layout, and the single chunk, the chunks in place (implicit), the
// fixed array (its pages, of which only those written are read), the
// extensible array (its index block, super blocks, data blocks and their
// pages) and the version-2 B-tree of the latest one. Each structure that
// carries a checksum is read only where its checksum holds, as the library
// reads it, each met once; the fields that size the walk are held against
// the structures the file stores (an extensible array's last entry set lies
// in a block it stores, and none past it; a fixed array has an entry for
// each place of its grid; a B-tree's nodes hold the records they are said
// to hold, within their bytes; a node of the oldest index holds at most
// twice the file's K of its chunk trees). A structure that is not as the
// format has it ends the walk: the caller refuses the index as damage, and
// never hands it to the library's calls that go through every place it
// declares.
#include <hdf5.h>

#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

#include "domain/HDF5FileBytes.h"

namespace hdf5_storage {

// One stored chunk: where it stands in the dataset, its bytes in the file,
// the mask of the filters it skipped, and its address (from the file's base;
// HADDR_UNDEF where it was not told).
struct StoredChunk {
    hsize_t offset[H5S_MAX_RANK] = {};
    hsize_t size = 0;
    unsigned mask = 0;
    haddr_t address = HADDR_UNDEF;
    hsize_t valueOffset = 0;  // the key's offset in the bytes of a value (the oldest index keeps one: always 0)
};

// A version-2 B-tree of the file (the latest format's index of a dataset's
// chunks, of a group's links or of an object's attributes kept densely),
// read from its bytes before the library reads it: the library reads a
// node by the count of records the header or the node above gives it, and
// takes a count larger than the node holds past the node's bytes. Its
// header and each node are read where their checksums hold and the count
// of records each is given fits its bytes; no node is met twice, each child
// holds the records below it that its parent counts, and the tree the
// records its header counts.
class Btree2 {
public:
    explicit Btree2(const FileBytes& file) : file(file) {}

    // The header at `address`: false where it is not as the format has it
    // (why in `problem`).
    bool open(hsize_t address);
    // Each record's bytes (recordBytes of them) handed to `each` in the
    // order of their keys, until it says stop (false; `halted` then). False
    // where a node is not as the format has it, or `each` stopped the walk.
    bool walk(const std::function<bool(const unsigned char*)>& each);

    // Of the header: its type of records, their bytes, the tree's depth and
    // count of records.
    unsigned type = 0, recordBytes = 0, depth = 0;
    hsize_t total = 0;
    // The structures read (each at the bytes it holds), why the walk ended
    // where it is not as the format has it, whether `each` stopped it.
    std::vector<Block> nodes;
    std::string problem;
    bool halted = false;

private:
    bool fails(const std::string& why);
    bool node(hsize_t at, unsigned depth, hsize_t records, const std::function<bool(const unsigned char*)>& each);

    const FileBytes& file;
    std::size_t nodeBytes = 0;
    hsize_t root = 0, rootRecords = 0;
    bool rootDefined = false;
    // The bytes of a node's count of a child's records, and of the records
    // below a child of each depth.
    std::vector<unsigned> countBytes, totalBytes;
    hsize_t handed = 0;
    std::unordered_set<hsize_t> seen;
};

// The fractal heap at `address` that holds a group's links or an object's
// attributes kept densely, checked from its header before the library
// opens it: the library sizes its tables of rows and blocks from the
// doubling table's width, its starting and largest direct block sizes and
// the heap's largest size in bits, and divides by some of them, without
// asking whether they are sound; it finds a huge object through the
// heap's version-2 B-tree of them, read by that tree's record size and
// node size. "" where the header, the root block it names and the tree of
// huge objects are as the format has them; else the words that tell what
// is not ("a heap whose doubling table is 0 blocks wide").
std::string fractalHeapFault(const FileBytes& file, hsize_t address);

class ChunkIndex {
public:
    enum class Kind { none, btree1, single, implicit, fixedArray, extensibleArray, btree2 };

    explicit ChunkIndex(const FileBytes& file) : file(file) {}

    // The index that the layout message of the object header at `header`
    // names, for a dataset of `rank` extents `dims` of largest extents
    // `maxdims` (the extents the library finds a chunk's place by); false
    // where the header cannot be read or holds no chunked layout.
    bool locate(hsize_t header, int rank, const hsize_t* dims, const hsize_t* maxdims);
    // The same from the body of the layout message itself.
    bool locate(const unsigned char* layoutBody, std::size_t size, int rank, const hsize_t* dims,
                const hsize_t* maxdims);

    // Each stored chunk handed to `each` until it says stop (false), in the
    // order of the index: that of their places in the dataset (an extensible
    // array's: along its unlimited extent first). False where a structure is
    // not as the format has it (why in `problem`); true where the index was
    // read through, or up to where `each` stopped it.
    bool walk(const std::function<bool(const StoredChunk&)>& each);

    Kind kind = Kind::none;
    // The most chunks a walk lists before it gives up (a damaged index whose
    // nodes lead to each other).
    hsize_t limit = hsize_t{1} << 40;
    // The layout's count of extents (the rank and the value's size) and its
    // extents (the last the bytes of a value).
    int dimensions = 0;
    std::vector<hsize_t> layoutChunk;
    // Of the last walk: the chunks listed, the structures of the index read
    // (each at the bytes it holds), and why it ended where it is not as the
    // format has it.
    hsize_t listed = 0;
    std::vector<Block> nodes;
    std::string problem;

private:
    bool layout(const unsigned char* body, std::size_t size);
    bool fails(const std::string& why);
    bool hand(StoredChunk& chunk, const std::function<bool(const StoredChunk&)>& each);
    // A structure of `bytes` at `address` that begins with `signature` and
    // ends in the checksum of the rest, read into `out`.
    bool checked(hsize_t address, std::size_t bytes, const char* signature, std::vector<unsigned char>& out);
    // The structure of `bytes` at `address` taken as one of the index's
    // (false where the walk met it already).
    bool met(hsize_t address, std::size_t bytes, const std::string& what);
    // The place of the chunk at `index` of an array (fixed or extensible).
    void placeOf(hsize_t index, hsize_t* offset) const;
    // An entry of an array: a chunk's address, and for filtered chunks its
    // size and mask; handed on where it is defined.
    bool entry(const unsigned char* bytes, hsize_t index, const std::function<bool(const StoredChunk&)>& each);
    // The chunk's address, size and mask as an entry or a record holds them
    // from `bytes`; the bytes after them.
    const unsigned char* stored(const unsigned char* bytes, StoredChunk& chunk) const;

    bool btree1(hsize_t address, int level, const std::function<bool(const StoredChunk&)>& each);
    bool fixedArray(const std::function<bool(const StoredChunk&)>& each);
    bool extensibleArray(const std::function<bool(const StoredChunk&)>& each);
    bool btree2(const std::function<bool(const StoredChunk&)>& each);

    const FileBytes& file;
    int rank = 0;
    hsize_t dims[H5S_MAX_RANK] = {}, maxdims[H5S_MAX_RANK] = {};
    hsize_t address = 0;        // of the index (or of the single chunk, of the chunks in place)
    bool defined = false;       // whether the index was ever written
    unsigned flags = 0;         // the layout's flags (the latest layout)
    hsize_t singleBytes = 0;    // a single filtered chunk's bytes and mask
    unsigned singleMask = 0;
    bool filtered = false;      // whether the entries carry a size and a mask
    unsigned sizeBytes = 0;     // the bytes of a filtered chunk's size in an entry
    unsigned unlimitedExtent = 0;  // of an extensible array
    bool halted = false;
    std::unordered_set<hsize_t> seen;  // the structures read, by their addresses
};

}  // namespace hdf5_storage

#endif
