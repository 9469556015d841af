#ifndef VESK_DOMAIN_HDF5HEADERS_H
#define VESK_DOMAIN_HDF5HEADERS_H

// The checks of an HDF5 input file's headers, made from the file's bytes
// before the library decodes them.
//
// The library decodes the messages of an object's header as it opens the
// object or is asked about its attributes, and trusts what it reads: a chunk
// extent of 0 in a layout message ends the process by a division by zero as
// the dataset opens; a length in an attribute, filter or link message that
// runs past the message is copied from the bytes behind it; a global-heap ID
// whose index the heap lacks is read from outside the heap's table; a
// symbol node that lists more entries than it has room for is decoded past
// its end. None of this is covered by a checksum in the oldest format (the
// default of most programs), and the latest format's checksums hold for a
// header that was written damaged. So every object of the file is walked
// from its root group once, before the library is asked about any of them:
// - each object header (versions 1 and 2, their continuation blocks, the
//   checksums of version 2) and the messages a reader's calls decode:
//   dataspace, datatype (nested types within their message), fill value,
//   layout (chunk extents of at least 1, of the dataset's rank and of less
//   than the 4 GB the library holds), filter pipeline (names and values
//   within the message), external file list (names in the group's heap),
//   attributes (name, type, dataspace and values within the message; their
//   values of variable length in the file's global heap), links;
// - each group's links: the oldest format's tree of symbol nodes and its
//   heap of names (each name inside the heap, in the order a search goes,
//   listed once, no name inside another), the links a header holds (each
//   name once). A group that holds its links in a fractal heap (dense
//   storage, a structure with checksums) is listed by the library once the
//   trees that index its links (of their names, of their creation order)
//   read through from the file's bytes, as do those of an object's
//   attributes kept so: each node read where its checksum holds, of no
//   more records than its bytes hold (the library reads a node by the
//   count of records it is given, and a larger count past the node's
//   bytes);
// - each dataset's chunk index, walked through from the file's bytes
//   (HDF5ChunkIndex.h) before the library reads any of it.
// The file's verdict is kept while the file is open: the checks read the
// headers once per file, not per dataset.
#include <hdf5.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace hdf5_storage {

// What is wrong with the headers of the file that holds `location` (a file,
// a group, a dataset): "" when nothing, else the words that follow the
// object's name in a message ("has a damaged layout message (...): the file
// is damaged"), and the object in `object` (its path from the root group,
// "/" for the root group itself). A fault is also left as the library's last
// error, in words that name the object (libraryReason() gives it), for a
// reader that tells the library's reason of a failed open. Where the file's
// bytes cannot be read (a file the library reads through a driver of its
// own) nothing is checked.
std::string headersFault(hid_t location, std::string* object = nullptr);

// Each attribute that the header of the open `object` holds in its
// messages (every attribute of an object of the oldest format, and of a
// newer one of few), read from the file's bytes as the library reads it:
// its message as headersFault() checks it (its name, type and dataspace,
// its values within the message and those of variable length in the
// file's global heap), its type one the library decodes and converts to
// the machine's own (each type once), its values of a count that memory
// takes. "" when each reads, else the words that follow the object's name;
// `checked` false where the header keeps its attributes elsewhere (dense
// storage: the library finds each by its name through a tree), holds one
// in the heap of shared messages or of a shared type or dataspace, or
// cannot be read from the file's bytes: the library is asked of those. (The
// library finds an attribute of a header by its name by going through the
// header's messages up to it: one opened by name at a time, n attributes
// take n^2 / 2 steps.)
std::string headerAttributesFault(hid_t object, bool& checked);

// How a reader meets a link to an object of another file (an external
// link) on the way to what it reads. A statement that only reads the file
// follows it as the library does, the other file checked as the first is
// (`followed`); one that writes into the file, or reads what it writes
// from it (a combination's case files), refuses it: its writes would go
// into the other file, or the values would not be the file's (`refused`).
enum class OtherFiles { refused, followed };

// The dataset at `path` of `location` opened (H5Dopen2, with the dataset
// access properties `access`), once the headers of its file pass
// headersFault() and each link on the path that leads to another file is
// refused or followed as `links` says (the other file's headers passing
// too): H5I_INVALID_HID otherwise, the library's last error (and `*why`,
// where given) saying why, in words that name the object at fault.
hid_t openDataset(hid_t location, const char* path, std::string* why = nullptr, hid_t access = H5P_DEFAULT,
                  OtherFiles links = OtherFiles::refused);

// The same for an object of any kind (H5Oopen).
hid_t openObject(hid_t location, const char* path, std::string* why = nullptr,
                 OtherFiles links = OtherFiles::refused);

// The first link on the way to `path` of `location` that leads to another
// file, a soft link on the way taken to the path it names as the library
// takes it: the path up to that link ("" where there is none), and in
// `rest` the path past it ("" or starting with '/').
// Where the soft links on the way never reach an object (they lead back to
// a path they met, or there are more than the library follows), "" is
// returned and `loop`, where given, says so in words that follow the path's
// name in a message.
std::string otherFileLinkOnPath(hid_t location, const std::string& path, std::string& rest,
                                std::string* loop = nullptr);

// The file that the external link at `link` of `location` names, opened to
// read where the library looks for it: the name itself where it is a full
// path, else (or where that file does not open, by the last part of its
// name) in each folder of the environment's HDF5_EXT_PREFIX (folders
// parted by ':'), in the folder of the file that holds the link, and as the
// name stands (from the folder the program runs in): the first of these
// that opens as an HDF5 file. `object` is the object's path there; `why`
// says, where no file is found or the link's value does not read, why not
// (in words that follow the link's name).
struct LinkedFile {
    hid_t file = H5I_INVALID_HID;  // the caller's to close
    std::string name, object, why;  // the file as the link names it, the object's path in it
};
// `open`: files open on the way to the link (its file first); one of them
// found where the link leads is that file, opened again (the link leads
// back: the library opens no file twice).
LinkedFile openLinkedFile(hid_t location, const char* link, const std::vector<hid_t>& open = {});

// The links to other files that a reader or a walk follows on one way,
// from the place it starts at (a file and a path in it): each link's
// object and file, the places met, and the files open on the way. A link
// that leads back to a place met is a cycle that never reaches an object
// (the library follows it 16 times and gives up, and its search for a file
// open already fails: "not found"); a way of more links than the library
// follows (16), a chain it refuses.
class LinkWay {
public:
    LinkWay(hid_t file, const std::string& path);
    // The file the external link at `link` of `location` names, found as
    // openLinkedFile() finds it (a file open on the way is that file), the
    // way going on at the link's object there and `past` (the rest of the
    // way past the link): "" where it goes on (the file in `target`, the
    // caller's to close; back() undoes the step), else why not. Where
    // `whole` comes back true the words follow the name of the way's start
    // and tell the whole way (a cycle, a chain too long), else they follow
    // the link's name (a file not found).
    std::string follow(hid_t location, const char* link, const std::string& past, LinkedFile& target, bool& whole);
    void back();
    // The links followed, in words that follow the name of the way's start:
    // the first and, where there are more, the last ("is a link to /d of
    // a.h5, which leads through 3 more such links to /d of e.h5").
    std::string words() const;
    bool empty() const { return hops.empty(); }

private:
    std::vector<std::pair<std::string, std::string>> hops;  // the object's path, the file's name
    std::vector<std::pair<std::array<std::uint64_t, 2>, std::string>> met;
    std::vector<hid_t> open;
};

// The bytes a value of the open `dataset` takes in the file, as its
// datatype message gives them (a text or a sequence of variable length is
// its length and its heap ID there, not the pointer it is in memory, and a
// compound that holds one is laid out with it); 0 where the header cannot be
// read from the file's bytes (`bytes`, those of the dataset's file).
class FileBytes;
std::uint64_t storedValueBytes(hid_t dataset, const FileBytes& bytes);

// Before the library reads the values of variable length (texts, sequences)
// of an open dataset: each global-heap ID its stored values hold names an
// object of a heap collection of the file, of the length the ID gives. ""
// when so (or where the dataset holds no such values), else why not, in
// words that follow the dataset's name. Values the file stores in chunks
// compressed by a filter other than deflate, the shuffle and Fletcher-32
// cannot be checked, and are refused.
std::string variableFault(hid_t dataset);

}  // namespace hdf5_storage

#endif
