#ifndef VESK_DOMAIN_HDF5STORAGE_H
#define VESK_DOMAIN_HDF5STORAGE_H

// The check every reader of an HDF5 input file makes before it reads a
// dataset: that the way the file stores the dataset agrees with its shape
// and its type. The library trusts the metadata of a file: a chunk declared
// larger than the values stored for it (one byte of a chunk's extent
// changed) is copied out of a buffer the size of the values the file holds,
// and the process ends on a segmentation fault inside the library; a
// contiguous or compact block shorter than its dataspace is read past its
// end. Nothing of this is caught by the checksum of a chunk, and files in
// the library's oldest format (the default of most programs, this one's own
// random-field and DRM files among them) keep no checksum of their metadata.
#include <hdf5.h>

#include <string>

namespace hdf5_storage {

// What is wrong with the stored form of `dataset`, in words that follow "it"
// in a message ("stores its values in chunks of 6 x 44546, larger than its 6
// x 12 values"), or "" when it can be read:
// - its dataspace: a rank the library knows, extents within its maximum
//   ones, and values whose bytes can be counted;
// - its type: numbers of a width the library converts (an integer of 1, 2,
//   4 or 8 bytes that uses them all, an IEEE float of 4 or 8 bytes), text,
//   or a type of another class, which the library converts or refuses;
// - a compact or contiguous dataset stores as many bytes as its values take,
//   inside the file;
// - a chunked one has chunks of its rank, each extent at least 1 and within
//   the dataset's fixed extents; each chunk it stores lies on the chunk grid
//   of its shape, inside the file, and holds what a chunk of its values
//   takes: the bytes themselves when it passes through no filter, 4 bytes
//   more with a Fletcher-32 checksum alone; a compressed chunk of a dataset
//   whose metadata carries no checksum (the oldest format, where one changed
//   byte of a chunk's extent goes unseen) is decompressed once to see that
//   it holds a whole chunk.
std::string fault(hid_t dataset);

// The dataset read (the selection `fileSpace` of it into `memorySpace`, as
// H5Dread takes them) after fault() finds nothing: "" when it was read, else
// why not (the fault, or that the library could not read it, with the
// library's own words where it gives them).
std::string read(hid_t dataset, hid_t memoryType, hid_t memorySpace, hid_t fileSpace, hid_t transfer, void* values);

// The whole dataset into `values` (as many values of `memoryType` as it
// holds), as read() does.
std::string readWhole(hid_t dataset, hid_t memoryType, void* values);

// Every dataset of the file `file` (every object its groups reach) read
// whole in its own type: "" when each reads, else the first that does not,
// in `name`, with why. The library's own walk of the file's groups must
// succeed too: a group whose links cannot be read is named.
std::string firstUnreadable(hid_t file, std::string& name);

}  // namespace hdf5_storage

#endif
