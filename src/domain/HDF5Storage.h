#ifndef VESK_DOMAIN_HDF5STORAGE_H
#define VESK_DOMAIN_HDF5STORAGE_H

// The check every reader of an HDF5 input file makes before it reads a
// dataset, and the reads themselves: that the way the file stores the
// dataset agrees with its shape and its type, and that each compressed chunk
// expands to exactly the bytes of a chunk.
//
// The library trusts the metadata of a file: a chunk declared larger than
// the values stored for it (one byte of a chunk's extent changed) is copied
// out of a buffer the size of the values the file holds, and the process
// ends on a segmentation fault inside the library, or, for a chunk stored
// without a filter, the library reads the bytes that follow it in the file
// as values; a contiguous or compact block shorter than its dataspace is
// read past its end; a compressed chunk is expanded for as long as its
// stream goes on (2 MB of a stream made 2 GiB) and a shorter one leaves the
// rest of the chunk as it found the memory. Nothing of this is caught by
// the checksum of a chunk, and files in the library's oldest format (the
// default of most programs) keep no checksum of their metadata.
#include <hdf5.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "domain/HDF5Headers.h"

namespace hdf5_storage {

// What is wrong with the stored form of `dataset`, in words that follow "it"
// in a message ("stores its values in chunks of 6 x 44546, larger than its 6
// x 12 values"), or "" when it can be read:
// - its values are in the file: a dataset whose values are stored outside
//   it (external raw storage, or a virtual dataset that maps other
//   datasets) is refused, as is one compressed by a filter this program
//   does not have (named);
// - each of its filters has the parameters the library gives it for the
//   dataset's type and chunks (the shuffle's element size, deflate's level,
//   scale-offset's and n-bit's sizes, order and precision, szip's bits): a
//   filter of other parameters decodes every chunk into other values;
// - its dataspace: a rank the library knows, extents within its maximum
//   ones, and values whose bytes can be counted;
// - its type: numbers of a width the library converts (an integer of 1, 2,
//   4 or 8 bytes that uses them all, an IEEE float of 4 or 8 bytes), text,
//   or a type of another class, which the library converts or refuses;
// - a compact or contiguous dataset stores as many bytes as its values take
//   on disk (a variable-length value takes its place in the dataset, its
//   content lies in the file's heap), inside the file (past its user block,
//   where it has one: the file's addresses count from there);
// - a chunked one has chunks of its rank, each extent at least 1 and within
//   the dataset's fixed extents, of less than the 4 GB the library holds;
//   each chunk it stores lies on the chunk grid of its extent, inside the
//   file, at most one at each place of the grid, no two in the same bytes;
//   each holds what the filters its mask does not skip make of a chunk's
//   values: the values' bytes themselves where it skipped every filter (or
//   through the shuffle alone), 4 bytes more for each checksum, a stream
//   deflate can expand to them. The chunk index is read once from the
//   file's bytes, entry by entry, whatever its kind (HDF5ChunkIndex.h), each
//   structure of the newer ones read where its checksum holds; the checks
//   take time with what the file stores (its chunks, the blocks and pages
//   of its index), not with the extent it declares. An index that does not
//   read so is refused as damage: it is never handed to the library's
//   calls that go through every place it declares (its count and its
//   listing of an array's chunks).
// A compressed chunk is checked as it is read (Reading).
std::string fault(hid_t dataset);
// The checks of fault() for a dataset whose values the statement does not
// compute with (it copies them, reads them through, or passes them by): its
// storage alone, whatever form of numbers it holds (numbers of 16 bits, long
// doubles), its damage refused.
std::string storageFault(hid_t dataset);
// storageFault(), and where a chunked dataset that stores chunks at fewer places
// than its grid holds (the rest read as its fill value) stores them: each
// chunk's offset, rank values each, in `sparseOffsets` (empty for any other
// dataset), as readThrough() reads such a dataset chunk by chunk.
std::string fault(hid_t dataset, std::vector<hsize_t>& sparseOffsets);

// What each chunk of a dataset that deflate compresses expands to: the
// bytes of a chunk's values (and of what the filters applied before deflate
// add: 4 for each checksum), exactly, or at most `bytes` where a filter of
// its pipeline changes the size by its own rule. `bytes` is 0 for a dataset
// of no such chunks.
struct ChunkBound {
    unsigned long long bytes = 0;
    bool exact = false;
    std::string chunk;  // the chunk's extents, "24 x 256"
};
ChunkBound chunkBound(hid_t dataset);

// While a Reading lives, the library's reads of chunks compressed by
// deflate on this thread expand each chunk into no more than the bytes its
// ChunkBound gives (taking no more memory than that), and fail on a chunk
// that holds more or, where the bound is exact, fewer: the read (H5Dread)
// of the dataset then fails, and failure() says why. One dataset is read at
// a time on a thread: the last Reading made holds, until it ends. A read of
// a compressed chunk under no Reading (a writer that reads back a chunk of
// its own file) expands it as the library does.
class Reading {
public:
    explicit Reading(hid_t dataset);
    // For a reader that reads a dataset piece by piece: its bound found once.
    explicit Reading(const ChunkBound& bound);
    ~Reading();
    Reading(const Reading&) = delete;
    Reading& operator=(const Reading&) = delete;

    // Why the last read failed, as words that follow the dataset's name:
    // the chunk refused under this Reading ("has a compressed chunk that
    // expands to ...: the file is damaged"), else that it cannot be read,
    // with the library's own words for its last failure.
    std::string failure() const;
    // The same, for a reader whose message gives it in brackets: the
    // refusal, else the library's words ("" when it gives none).
    std::string reason() const;

    // (For the filter that expands the chunks: why it refused a chunk, and
    // the chunk's stream as deflate was given it, where it has one.)
    const ChunkBound& bound() const { return *held; }
    void refuse(std::string why, const void* stream = nullptr, std::size_t bytes = 0);
    // Whether the last read failed by this program's bound on a chunk that
    // the library itself reads: a chunk refused under this Reading whose
    // stream zlib expands to its end, as the library's own deflate filter
    // does (into a buffer it grows to whatever the stream gives), whatever
    // it expands to; not a stream that does not decode (bytes that are not
    // deflate's, a checksum that fails, a stream cut short), which no
    // program expands, nor a failure of the library's own.
    bool refusedByBound() const;

private:
    ChunkBound own;
    const ChunkBound* held;
    Reading* outer;
    std::string refused;
    std::vector<unsigned char> stream;  // the refused chunk's stream
    bool unjudged = false;              // whether the library's reading of it is known
    mutable int libraryReads = -1;      // -1: not asked yet
};

// The dataset read (the selection `fileSpace` of it into `memorySpace`, as
// H5Dread takes them) after fault() finds nothing: "" when it was read, else
// why not (the fault, or that the library could not read it, with the
// library's own words where it gives them).
std::string read(hid_t dataset, hid_t memoryType, hid_t memorySpace, hid_t fileSpace, hid_t transfer, void* values);

// The whole dataset into `values` (as many values of `memoryType` as it
// holds), as read() does.
std::string readWhole(hid_t dataset, hid_t memoryType, void* values);

// The dataset read through in its own type after storageFault() finds nothing,
// keeping nothing: "" when every value it stores reads. A chunked dataset
// that stores chunks at few places of its grid (a sparse one) is read chunk
// by chunk, in time and memory of what it stores.
std::string readThrough(hid_t dataset);

// The slabs a dataset's values are read in, one after the other, about a
// million values each (at least a chunk or a row), in the order the file
// stores them: of whole chunks of a chunked dataset (each chunk read and
// expanded once, whatever the shape of its chunks), of whole rows of any
// other; one slab of no extents for a scalar, none for a dataset of no
// values.
struct Slab {
    std::vector<hsize_t> start, count;
};
std::vector<Slab> slabsOf(hid_t dataset);

// Every object of the file `file` (every object its groups reach) opened and
// its attributes read, and each dataset checked and read through
// (readThrough, or `readDataset` where given: it is handed the dataset's
// path and the open dataset, reads it as readThrough would, checks
// included, and says why it does not read, or ""): "" when each reads, else
// the first that does not, in `name`, with why. The library's own walk of
// the file's groups must succeed too: a group whose links cannot be read is
// named. A link to an object of another file (an external link) is refused
// where the statement goes through it: the values would not be this file's.
// `used` lists the paths of the datasets the statement reads or writes (an
// object of another kind at one of them, a group or a named datatype, is
// refused as damage (notADataset); a link at one of them or at a group on
// the way is refused; any other is
// passed over, as a reader that never opens it does, and so is a dataset
// outside them stored in a form this program does not read, where it is not
// damaged); none given: every object of the file is used. Where `links`
// follows such links (a statement that only reads the file), the other
// file's object is walked in its turn as this file is (its file's headers,
// its storage, its blocks apart from each other), and refused, named by the
// link, where it does not read. Two names of one
// object (hard links) are one object. No two objects may keep anything in
// the same bytes of the file (the values of two datasets, a chunk and an
// object header, a dataset's values and a group's heap of link names, ...):
// the first object met in another's bytes is named, with the other. The
// memory the walk takes grows with the blocks of the file it meets (a few
// tens of bytes for each object, and for each run of a dataset's chunks
// that lie one after the other), not with the values they hold.
std::string firstUnreadable(hid_t file, std::string& name,
                            const std::function<std::string(const std::string&, hid_t)>& readDataset = {},
                            const std::vector<std::string>* used = nullptr, OtherFiles links = OtherFiles::refused);

// The structure of the open file `file` walked as firstUnreadable() does,
// each dataset's storage checked (fault()) and its values left unread: for
// a statement that reads the file, or writes into it (whose writes go
// through that structure: a damaged file that took the writes would not
// read); the datasets it reads are checked again as it reads them. `used`:
// the datasets the statement reads or writes. `name` is the object as a
// message names it ("the root group" for "/").
std::string firstUnreadableOf(hid_t file, std::string& name, const std::vector<std::string>& used,
                              OtherFiles links = OtherFiles::refused);

// firstUnreadableOf() of the file at `path`, opened to read; "" as well
// where the file does not open (its caller tells that).
std::string firstUnreadableIn(const std::string& path, std::string& name, const std::vector<std::string>& used);

// Where a statement reads (or writes) a dataset at `path` of `location` and
// the file holds an object of another kind there, a group or a named
// datatype (a type kept under a name): the words that follow the object's
// name in a message ("is held as a group, not as a dataset: the file is
// damaged"); "" where it holds a dataset there, or nothing, or where the
// path cannot be followed (the reader's own open tells why).
std::string notADataset(hid_t location, const char* path);
// The same of an open object.
std::string notADataset(hid_t object);

// The words of a failure as they follow a dataset's name in a message ("
// cannot be read: the file is damaged (...)"): the file's own damage is
// told once.
std::string unreadable(const std::string& reason);

}  // namespace hdf5_storage

#endif
